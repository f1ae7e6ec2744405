#!/usr/bin/env bash
# Installs what is missing, builds Slotweave and starts it from the folder that holds CFGSNAP.sys.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default
cd build/default/bin
exec ./slotweave "$@"

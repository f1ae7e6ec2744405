#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Installs what is missing, builds what running Slotweave needs (the program and its driver, not
# the tests or benchmarks) and starts it. Arguments go to slotweave (a saved bus, Qt's options).
set -euo pipefail
here="$(pwd)"
repo="$(cd "$(dirname "$0")/.." && pwd)"
cd "$repo"
bash scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --target slotweave
# Started from the folder the script was started in, so a saved bus named relative to it keeps
# its meaning; the program enters its driver's folder by itself (see slotweave(1)).
cd "$here"
exec "$repo/build/default/bin/slotweave" "$@"

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Installs what is missing for building and running (not the test or packaging tools), builds
# what running Slotweave needs (the program, its driver and the driver host, in build/run) and
# starts it. Arguments go to slotweave (a saved bus, Qt's options). The program needs a desktop
# session or an X display; without one it says so and exits 1.
set -euo pipefail
here="$(pwd)"
repo="$(cd "$(dirname "$0")/.." && pwd)"
cd "$repo"
bash scripts/install-deps.sh run
cmake --preset run >/dev/null
cmake --build --preset run
# Started from the folder the script was started in, so a saved bus named relative to it keeps
# its meaning; the program enters its driver's folder by itself (see slotweave(1)).
cd "$here"
exec "$repo/build/run/bin/slotweave" "$@"

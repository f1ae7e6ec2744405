#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Runs every GUI test program of a build many times over in one process each, as
# `--gtest_repeat` does: a timer or a window that outlives its test shows up here even when a
# single run passes. Usage: scripts/repeat-gui-tests.sh [preset] [count]  (default: default 20)
set -euo pipefail

preset="${1:-default}"
count="${2:-20}"
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/$preset"
if [ ! -d "$build/bin" ]; then
    echo "No build in $build: run 'cmake --preset $preset && cmake --build --preset $preset' first." >&2
    exit 2
fi

export QT_QPA_PLATFORM=offscreen
export SLOTWEAVE_BIN_DIR="$build/bin"
export SLOTWEAVE_TEST_DRIVER_DIR="$build/test-drivers"

failed=0
for program in "$build"/bin/*_gui_tests; do
    name="$(basename "$program")"
    started=$(date +%s)
    if (cd "$build/bin" && "$program" --gtest_repeat="$count" --gtest_brief=1 >"$build/$name.repeat.log" 2>&1); then
        echo "$name: passed $count times ($(($(date +%s) - started)) s)"
    else
        echo "$name: FAILED (see $build/$name.repeat.log)"
        failed=1
    fi
done
exit $failed

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds the libFuzzer targets with clang (preset "fuzz") and runs each of them for a fixed time,
# 30 seconds unless the first argument says otherwise; a crash, a leak, a hang or a broken
# invariant fails the script. Each target starts from a corpus of real files: the saved buses in
# tests/data, the driver images of the normal build, real settings databases and real
# configuration spaces (fuzz/corpus). What a run finds is kept in build/fuzz/findings/.
#   bash fuzz/run.sh            # about 30 s per target, as CI runs it
#   bash fuzz/run.sh 3600       # an hour per target
#   bash fuzz/run.sh 600 fuzz_saved_bus   # one target only
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-30}"
only="${2:-}"

bash scripts/install-deps.sh fuzz
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

bin=build/fuzz/bin
findings=build/fuzz/findings
mkdir -p "$findings"
work="$(mktemp -d)"
# The store syncs every commit; on a RAM disk the runs are not spent waiting for the disk.
scratch="$work"
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    scratch="$(mktemp -d -p /dev/shm)"
fi
trap 'rm -rf "$work" "$scratch"' EXIT

# Real images to start the ELF check from: the driver and the test drivers of the normal build,
# when it is there, and a program of the system.
images="$work/images"
mkdir -p "$images"
for image in build/default/bin/CFGSNAP.sys build/default/test-drivers/*.sys /bin/true; do
    [ -f "$image" ] && cp "$image" "$images/"
done

failed=0
run() {
    local name="$1"
    shift
    [ -n "$only" ] && [ "$only" != "$name" ] && return 0
    mkdir -p "$work/$name"
    echo "fuzz: $name for ${seconds}s"
    if ! "$bin/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$findings/$name-" "$work/$name" "$@" >"$work/$name.log" 2>&1; then
        tail -n 60 "$work/$name.log"
        echo "fuzz: $name failed; the input is in $findings/" >&2
        failed=1
    else
        grep -E '^stat::number_of_executed_units' "$work/$name.log" || true
    fi
}

run fuzz_saved_bus tests/data
run fuzz_elf_image "$images"
TMPDIR="$scratch" run fuzz_registry_file fuzz/corpus/registry_file
run fuzz_capability_walk fuzz/corpus/capability_walk
run fuzz_decode_function fuzz/corpus/decode_function
exit "$failed"

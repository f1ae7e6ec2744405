#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# Peak memory of the whole process with the browser open, at two bus sizes, each in a process of
# its own (a peak only grows), and what each function beyond the smaller bus added to it.
# Usage: bench/startup/sheet_memory.sh [build folder]   (default build/default)
set -eu
build=$(cd "${1:-build/default}" && pwd)
bench="$build/bin/bench_scan_to_sheet"
# The benchmark finds CFGSNAP.sys there; the run prints its own diagnostic line on stdout, so
# the figures go through a file.
export SLOTWEAVE_BIN_DIR="$build/bin"
out=$(mktemp)
trap 'rm -f "$out"' EXIT
peak() {
    "$bench" --benchmark_filter="BM_ScanToSheet/$1/" --benchmark_out="$out" --benchmark_out_format=json \
        >/dev/null 2>&1
    awk -F: '/"peak_kib"/ { gsub(/[ ,]/, "", $2); printf "%.0f\n", $2 + 0 }' "$out"
}
small=$(peak 1024)
large=$(peak 16384)
echo "peak at 1024 functions: $small KiB; at 16384 functions: $large KiB"
awk -v s="$small" -v l="$large" 'BEGIN { printf "growth per function: %.0f bytes\n", (l - s) * 1024 / (16384 - 1024) }'

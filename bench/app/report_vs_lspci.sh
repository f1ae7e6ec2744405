#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Times `slotweave --report` (text and JSON) against `lspci -vvv -F` on one saved bus of many
# functions, as whole processes side by side (farm-bench pairs the runs). The bus is made of
# real functions: those of the saved buses named (default: this repository's captures),
# repeated under new addresses until there are COUNT of them.
# Usage: bench/app/report_vs_lspci.sh [-n COUNT] [BUILD-BIN-FOLDER] [SAVED-BUS]...
set -euo pipefail
cd "$(dirname "$0")/../.."
count=16384
if [[ "${1:-}" == "-n" ]]; then
    count="$2"
    shift 2
fi
bin="${1:-build/default/bin}"
shift || true
sources=("$@")
if [[ ${#sources[@]} -eq 0 ]]; then
    # Real functions: PCI Express ports and endpoints with their extended lists, and a virtual
    # machine's conventional ones.
    sources=(tests/data/decode_bus.txt tests/data/extended_*.txt tests/data/machine_kvm_xxxx.txt)
fi
for tool in farm-bench lspci; do
    command -v "$tool" >/dev/null || { echo "report_vs_lspci: $tool is needed" >&2; exit 1; }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
bus="$work/bus.txt"

# Every function block of the sources, renumbered (patterns without intervals, for mawk): two functions per device, 32 devices per bus,
# 256 buses per domain, as a large machine would number them.
awk -v count="$count" '
    /^[0-9a-f:]+\.[0-7] / { if (block != "") blocks[n++] = block; block = ""; keep = 1; next }
    /^[0-9a-f]+:/ && keep { block = block $0 "\n"; next }
    /^$/ { if (block != "") blocks[n++] = block; block = ""; keep = 0 }
    END {
        if (block != "") blocks[n++] = block
        for (i = 0; i < count; i++) {
            printf "%04x:%02x:%02x.%d Device\n%s\n", int(i / 16384), int(i / 64) % 256, int(i / 2) % 32, i % 2, blocks[i % n]
        }
    }' "${sources[@]}" > "$bus"
echo "saved bus: $count functions, $(du -h "$bus" | cut -f1) ($(grep -c '^100:' "$bus") with 4096 bytes)"

export CFGSNAP_DUMP=
# The report starts in its driver's folder, as the installed program does.
for mode in text json; do
    args=(--report)
    [[ "$mode" == json ]] && args+=(--json)
    echo "== slotweave ${args[*]} vs lspci -vvv -F"
    farm-bench -n 5 --timeout 300 --vs "sh -c 'lspci -vvv -F $bus > /dev/null'" -- \
        sh -c "\"$bin/slotweave\" ${args[*]} \"$bus\" > /dev/null 2>&1"
done

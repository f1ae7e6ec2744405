#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Every timer in the tests runs its functor in a context object that ends with what the functor
# touches: a timer without one may still fire after its test, on a dialog or local that has
# gone. Lists each QTimer::singleShot and each connect to QTimer::timeout whose functor comes
# straight after the interval or the signal, with no context object between.
# Usage: scripts/check-test-timers.sh [folder]  (default: the repository's tests/)
set -uo pipefail

folder="${1:-$(cd "$(dirname "$0")/.." && pwd)/tests}"
# A call may break its line after the interval or the signal: the next line then starts with
# the functor.
found=0
while IFS= read -r -d '' file; do
    hits=$(awk '
        function bare(text) {
            return text ~ /QTimer::singleShot\([^,;]*,[ \t]*\[/ || text ~ /&QTimer::timeout,[ \t]*\[/
        }
        {
            if (bare($0) || (pending != "" && bare(pending " " $0)))
                print (bare($0) ? NR : NR - 1)
            pending = ($0 ~ /(QTimer::singleShot\([^,;]*|&QTimer::timeout),[ \t]*$/) ? $0 : ""
        }' "$file")
    for line in $hits; do
        echo "$file:$line: timer functor without a context object"
        found=1
    done
done < <(find "$folder" \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
exit $found

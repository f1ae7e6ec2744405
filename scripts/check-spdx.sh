#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Every source file names its licence in an SPDX line among its first three lines (after a #!
# line, where there is one). Lists the files that do not and fails when there are any.
# Usage: scripts/check-spdx.sh [source folder]  (default: the repository)
set -uo pipefail

root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
found=0
while IFS= read -r -d '' file; do
    if ! head -n 3 "$file" | grep -q 'SPDX-License-Identifier: GPL-2.0-or-later'; then
        echo "${file#"$root"/}: no SPDX-License-Identifier line"
        found=1
    fi
done < <(find "$root" \( -name build -o -name .git -o -name .cache \) -prune -o -type f \
    \( -name '*.cpp' -o -name '*.h' -o -name '*.c' -o -name '*.py' -o -name '*.sh' -o -name '*.cmake' \
       -o -name CMakeLists.txt \) -print0 | sort -z)
exit $found

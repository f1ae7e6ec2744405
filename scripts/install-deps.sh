#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Installs every Debian package that building, running and testing Slotweave needs,
# and only those that are missing. With the argument "fuzz": only what the fuzz targets need on
# top (clang and its libFuzzer), for fuzz/run.sh.
set -euo pipefail

packages=(
    g++ cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev
    libpci-dev pciutils pci.ids
    libsqlite3-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    # the manual page, and the checks of the desktop entry, the metainfo and the .deb
    perl desktop-file-utils appstream lintian
)
if [ "${1:-}" = fuzz ]; then
    packages=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
        sudo_cmd=(sudo)
    else
        # Without root and without sudo nothing can be installed from here: say what to run.
        echo "These Debian packages are missing: ${missing[*]}" >&2
        echo "Install them as root, then run this again:" >&2
        echo "    su -c 'apt-get update && apt-get install ${missing[*]}'" >&2
        exit 1
    fi
fi
echo "Installing: ${missing[*]}"
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Installs the Debian packages that Slotweave needs, and only those that are missing. Without an
# argument: what building, running and testing need. With "run": only what building and
# running the program need (scripts/run.sh). With "fuzz": only what the fuzz targets need on top
# (clang and its libFuzzer), for fuzz/run.sh.
set -euo pipefail

# Building and running: the compiler and build tools, Qt, libpci with the system's PCI ID list,
# SQLite, and perl's pod2man, which the build needs for the manual page.
run_packages=(
    g++ cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev libfontconfig-dev
    libpci-dev libkmod-dev pciutils pci.ids
    libsqlite3-dev
    perl
)
case "${1:-}" in
    run) packages=("${run_packages[@]}") ;;
    fuzz) packages=(clang libclang-rt-14-dev) ;;
    "")
        packages=(
            "${run_packages[@]}"
            libgtest-dev libgmock-dev libbenchmark-dev
            # the checks of the desktop entry, the metainfo and the .deb
            desktop-file-utils appstream lintian
        )
        ;;
    *)
        echo "usage: $0 [run|fuzz]" >&2
        exit 2
        ;;
esac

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
    # sudo only where it works without a question: a sudo that is installed but not allowed for
    # this user would ask for a password three times and fail anyway.
    if command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
        sudo_cmd=(sudo -n)
    else
        # Nothing can be installed from here: say what to run.
        echo "These Debian packages are missing: ${missing[*]}" >&2
        echo "Install them as root, then run this again:" >&2
        echo "    su -c 'apt-get update && apt-get install ${missing[*]}'" >&2
        if command -v sudo >/dev/null 2>&1; then
            echo "or, if you may use sudo:" >&2
            echo "    sudo apt-get update && sudo apt-get install ${missing[*]}" >&2
        fi
        exit 1
    fi
fi
echo "Installing: ${missing[*]}"
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"

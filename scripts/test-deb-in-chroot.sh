#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Installs the .deb into a fresh Debian 12 root made with debootstrap, starts the installed
# slotweave there from another folder on a saved bus, as root and then as a user without rights,
# and checks each time that the browser sheet comes up and is drawn on a virtual X server. Needs
# root, debootstrap, Xvfb, xdotool, ImageMagick and the network (or a mirror); the first run
# downloads the base system (about 40 MB), later runs reuse it.
#
#   sudo scripts/test-deb-in-chroot.sh [PACKAGE.deb]
#
# Without a package, scripts/make-deb.sh builds one. SLOTWEAVE_CHROOT_DIR (default
# /var/tmp/slotweave-chroot) holds the roots, outside the repository; KEEP_ROOT=1 keeps the
# root afterwards; SLOTWEAVE_DISPLAY=:N picks the X display (by default a free one);
# DEBIAN_MIRROR overrides http://deb.debian.org/debian.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
parent="${SLOTWEAVE_CHROOT_DIR:-/var/tmp/slotweave-chroot}"
mirror="${DEBIAN_MIRROR:-http://deb.debian.org/debian}"

fail() { echo "test-deb-in-chroot: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || fail "needs root (debootstrap, chroot and mounts)"
for tool in debootstrap Xvfb xdotool import convert; do
    command -v "$tool" >/dev/null || fail "$tool is missing (apt-get install debootstrap xvfb xdotool imagemagick)"
done
case "$parent" in "$repo"|"$repo"/*) fail "SLOTWEAVE_CHROOT_DIR must lie outside the repository" ;; esac

deb="${1:-}"
if [ -z "$deb" ]; then
    deb="$(bash "$repo/scripts/make-deb.sh")"
fi
deb="$(realpath "$deb")"
[ -f "$deb" ] || fail "no package $deb"

mkdir -p "$parent"
tarball="$parent/bookworm-minbase.tar.gz"
if [ ! -s "$tarball" ]; then
    echo "Downloading the Debian 12 base system once into $tarball"
    work="$(mktemp -d "$parent/download.XXXXXX")"
    debootstrap --variant=minbase --make-tarball="$tarball.part" bookworm "$work" "$mirror" >/dev/null
    mv "$tarball.part" "$tarball"
    rm -rf "$work"
fi

root="$(mktemp -d "$parent/root.XXXXXX")"
# mktemp makes the folder for its owner alone; a system's root folder is open to every user, and
# apt and the users inside need it so.
chmod 0755 "$root"
mounts=()
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do umount -l "${mounts[i]}" 2>/dev/null || true; done
    if [ "${KEEP_ROOT:-0}" = 1 ]; then
        echo "The root stays in $root"
    else
        rm -rf --one-file-system "$root"
    fi
}
trap cleanup EXIT

echo "Making a fresh Debian 12 root in $root"
debootstrap --variant=minbase --unpack-tarball="$tarball" bookworm "$root" "$mirror" >/dev/null
# Only /proc, /sys and /dev, as package builders mount them: the root itself is no mount point.
for fs in proc sys dev; do
    mount --rbind "/$fs" "$root/$fs"
    mount --make-rslave "$root/$fs"
    mounts+=("$root/$fs")
done
# The X server runs outside; its socket is shared with the root.
mkdir -p "$root/tmp/.X11-unix"
mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
mounts+=("$root/tmp/.X11-unix")
cp /etc/resolv.conf "$root/etc/resolv.conf"

echo "Installing $(basename "$deb") and the packages it depends on"
cp "$deb" "$root/tmp/slotweave.deb"
chroot "$root" apt-get update -qq
chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends /tmp/slotweave.deb >/dev/null

log="$root/tmp/xvfb.log"
if [ -n "${SLOTWEAVE_DISPLAY:-}" ]; then
    display="$SLOTWEAVE_DISPLAY"
    Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp 2>"$log" &
    pids+=($!)
    sleep 1
else
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$root/tmp/display" 2>"$log" &
    pids+=($!)
    for _ in $(seq 50); do [ -s "$root/tmp/display" ] && break; sleep 0.1; done
    display=":$(cat "$root/tmp/display")"
fi

# A saved bus in a folder of its own, named relative to it: the program starts away from its
# driver's folder and still finds the driver with the default setting.
mkdir -p "$root/srv/buses"
cp "$repo/tests/data/cfgsnap_bus.txt" "$root/srv/buses/"
chmod -R a+rX "$root/srv/buses"
# A user of the system without any rights, as most who start the program are.
chroot "$root" useradd --create-home --shell /bin/sh slotweave-user
user_id="$(chroot "$root" id -u slotweave-user)"
group_id="$(chroot "$root" id -g slotweave-user)"

caption="Slotweave - cfgsnap_bus.txt"
wmclass="$(sed -n 's/^StartupWMClass=//p' "$root/usr/share/applications/org.orvane.Slotweave.desktop")"

# Whether the window's picture holds more than one colour: a window that is mapped but not yet
# drawn is all black.
drawn() {
    local deviation
    deviation="$(DISPLAY="$display" import -window "$1" png:- 2>/dev/null | convert png:- -format '%[fx:standard_deviation]' info: 2>/dev/null)" || return 1
    [ -n "$deviation" ] && [ "$deviation" != 0 ]
}

# Starts the installed program as `who` (user:group ids), waits for the browser sheet to be up
# and drawn, checks it and ends the program again.
check_run() {
    local who="$1" label="$2" home="$3"
    local log="$root/tmp/slotweave-$label.log"
    chroot --userspec="$who" "$root" /usr/bin/env -i PATH=/usr/bin:/bin HOME="$home" DISPLAY="$display" \
        /bin/sh -c 'cd /srv/buses && exec slotweave cfgsnap_bus.txt' >"$log" 2>&1 &
    local program=$!
    pids+=("$program")
    local window=""
    for _ in $(seq 300); do
        window="$(DISPLAY="$display" xdotool search --onlyvisible --name "^$caption\$" 2>/dev/null | head -1)" || true
        [ -n "$window" ] && break
        kill -0 "$program" 2>/dev/null || break
        sleep 0.1
    done
    if [ -z "$window" ]; then
        echo "The program ($label) said:" >&2
        cat "$log" >&2
        fail "no window \"$caption\" within 30 s as $label"
    fi
    local painted=0
    for _ in $(seq 100); do
        if drawn "$window"; then painted=1; break; fi
        sleep 0.1
    done
    [ "$painted" = 1 ] || fail "the window \"$caption\" was not drawn within 10 s as $label"
    local shot="$parent/installed-sheet-$label.png"
    DISPLAY="$display" import -window root "$shot" && echo "Screenshot ($label): $shot"
    grep -q '^CreateService SUCCESS$' "$log" || fail "the sheet is up but the driver's installation line is missing ($label)"
    # The desktop entry's StartupWMClass names the window's class, so docks group the window
    # under the entry's icon.
    if command -v xprop >/dev/null; then
        DISPLAY="$display" xprop -id "$window" WM_CLASS | grep -q "\"$wmclass\"\$" ||
            fail "the window's class is not the desktop entry's StartupWMClass \"$wmclass\""
    fi
    # The program ends with its window; one run at a time holds the driver.
    kill "$program" 2>/dev/null || true
    wait "$program" 2>/dev/null || true
    echo "PASS ($label): the installed slotweave, started in /srv/buses, found its driver and shows \"$caption\""
}

check_run 0:0 root /root
check_run "$user_id:$group_id" user /home/slotweave-user

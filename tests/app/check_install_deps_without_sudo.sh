#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# scripts/install-deps.sh run by a user who is not root and has no sudo, with packages missing:
# it names them and says what to run instead, and fails without trying to install anything.
#   check_install_deps_without_sudo.sh <repo> <scratch folder>
set -euo pipefail
repo="$1"
bin="$2/bin"
rm -rf "$2" && mkdir -p "$bin"
# A user (uid 1000) on a machine where no package is installed yet and neither sudo nor apt-get
# can be reached.
printf '#!/bin/sh\necho 1000\n' >"$bin/id"
printf '#!/bin/sh\nexit 1\n' >"$bin/dpkg-query"
ln -s "$(command -v grep)" "$bin/grep"
chmod +x "$bin/id" "$bin/dpkg-query"
status=0
output="$(PATH="$bin" "$BASH" "$repo/scripts/install-deps.sh" 2>&1)" || status=$?
fail() { echo "$1"; echo "--- output:"; echo "$output"; exit 1; }
[ "$status" -eq 1 ] || fail "exit status $status, expected 1"
case "$output" in *"sudo: command not found"* | *"apt-get: command not found"*) fail "it tried to install" ;; esac
grep -q '^These Debian packages are missing: g++ cmake ' <<<"$output" || fail "the missing packages are not named"
grep -q "Install them as root" <<<"$output" || fail "it does not say what to do"
grep -q "su -c 'apt-get update && apt-get install g++ " <<<"$output" || fail "no command to run as root"

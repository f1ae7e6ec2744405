#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# scripts/install-deps.sh run by a user who is not root and cannot use sudo (none installed, or
# one that is not allowed for the user), with packages missing: it names them and says what to
# run instead, and fails without trying to install anything or asking for a password. With "run"
# it names only what building and running need.
#   check_install_deps_without_sudo.sh <repo> <scratch folder>
set -euo pipefail
repo="$1"
scratch="$2"

# A user (uid 1000) on a machine where no package is installed yet and apt-get cannot be
# reached. With `sudo` "refusing", a sudo that refuses this user is installed; every call of it
# is logged.
run_script() {
    local sudo="$1"
    shift
    local bin="$scratch/bin"
    rm -rf "$scratch" && mkdir -p "$bin"
    printf '#!/bin/sh\necho 1000\n' >"$bin/id"
    printf '#!/bin/sh\nexit 1\n' >"$bin/dpkg-query"
    if [ "$sudo" = refusing ]; then
        cat >"$bin/sudo" <<EOS
#!/bin/sh
printf '%s\\n' "\$*" >>"$scratch/sudo-calls"
[ "\$1" = -n ] && exit 1
read -r password
exit 1
EOS
    fi
    chmod +x "$bin"/*
    ln -s "$(command -v grep)" "$bin/grep"
    status=0
    output="$(PATH="$bin" "$BASH" "$repo/scripts/install-deps.sh" "$@" 2>&1 </dev/null)" || status=$?
}

fail() { echo "$1"; echo "--- output:"; echo "$output"; exit 1; }

check_advice() {
    [ "$status" -eq 1 ] || fail "exit status $status, expected 1"
    case "$output" in *"command not found"*) fail "it tried to install" ;; esac
    grep -q '^These Debian packages are missing: g++ cmake ' <<<"$output" || fail "the missing packages are not named"
    grep -q "Install them as root" <<<"$output" || fail "it does not say what to do"
    grep -q "su -c 'apt-get update && apt-get install g++ " <<<"$output" || fail "no command to run as root"
}

run_script none
check_advice
grep -q 'libgtest-dev' <<<"$output" || fail "the test packages are not named"

run_script refusing
check_advice
[ "$(cat "$scratch/sudo-calls")" = "-n true" ] || fail "sudo was called for more than a check: $(cat "$scratch/sudo-calls")"
grep -q "sudo apt-get update && sudo apt-get install g++ " <<<"$output" || fail "no command for sudo"

run_script none run
check_advice
case "$output" in *libgtest-dev* | *lintian* | *libbenchmark-dev*) fail "running needs no test or packaging tools" ;; esac
grep -q 'qt6-base-dev' <<<"$output" || fail "what running needs is not named"
echo "install-deps.sh gives its advice in every case"

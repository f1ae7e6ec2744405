#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds the Debian package build/deb/slotweave_<version>_<arch>.deb with CPack (prefix /usr, no
# tests or benchmarks, dependencies from dpkg-shlibdeps) and checks it with lintian, which must
# report no error. Prints the package's path.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# Debian's own compiler and linker flags, with every hardening feature (as debhelper builds do).
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake --preset deb \
    -DCMAKE_C_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CFLAGS)" \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" \
    -DCMAKE_SHARED_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" \
    -DCMAKE_MODULE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build --preset deb >/dev/null
(cd build/deb && rm -f slotweave_*.deb && cpack -G DEB >/dev/null 2>&1)
deb="$(ls "$PWD"/build/deb/slotweave_*.deb)"
# lintian's own note that it runs as root says nothing about the package.
if ! lintian --fail-on error "$deb" 2> >(grep -v '^running with root privileges' >&2); then
    echo "make-deb: lintian found errors in $deb" >&2
    exit 1
fi
echo "$deb"

# SPDX-License-Identifier: GPL-2.0-or-later
# The Debian package, made by CPack from the install rules: `cpack -G DEB` in a build tree
# configured with the "deb" preset (prefix /usr, no tests or benchmarks); see
# scripts/make-deb.sh, which also runs lintian on the result.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME slotweave)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Orvane)
set(CPACK_PACKAGE_CONTACT "Orvane <slotweave@orvane.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "PCI bus browser")
# The summary above is the synopsis line; this is the extended description under it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Slotweave reads every function on the machine's PCI bus through a small
driver of its own and shows, in a property sheet, the decoded configuration
header of each, the vendor's and the chip's names and the device-specific
bytes. Buses saved with lspci -x on other machines can be browsed too.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
if(SLOTWEAVE_HOMEPAGE)
    set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${SLOTWEAVE_HOMEPAGE})
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The dependencies are those of the shared libraries the installed files link (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The driver opens libkmod when it first looks up a function's modules, so no link names it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS libkmod2)
# Reading the whole configuration space as a user starts the driver host through pkexec.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS pkexec)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)

# SPDX-License-Identifier: GPL-2.0-or-later
# Removes what `cmake --install` put in place: every file that the install manifest lists, then
# every folder that held one and is empty now, up to the install prefix. The prefix and the
# folders that every prefix has (bin, lib, libexec, share, share/man, share/man/man1 ...) stay.
# A folder that still holds anything stays too: other programs' files are never touched.
#
#   cmake -DMANIFEST=<build>/install_manifest.txt [-DPREFIX=<prefix>] -P SlotweaveUninstall.cmake
#
# Without PREFIX, the prefix is the folder above the installed bin/slotweave, so an install made
# with `--prefix` is removed from where it went.
cmake_minimum_required(VERSION 3.25)
if(NOT DEFINED MANIFEST OR NOT EXISTS "${MANIFEST}")
    message(FATAL_ERROR "No install manifest \"${MANIFEST}\": nothing was installed from this build")
endif()
file(STRINGS "${MANIFEST}" installed)
if(NOT DEFINED PREFIX)
    foreach(file IN LISTS installed)
        if(file MATCHES "^(.*)/bin/slotweave$")
            set(PREFIX "${CMAKE_MATCH_1}")
        endif()
    endforeach()
    if(NOT DEFINED PREFIX)
        message(FATAL_ERROR "The manifest names no bin/slotweave; give the prefix with -DPREFIX=...")
    endif()
endif()
get_filename_component(PREFIX "${PREFIX}" ABSOLUTE)

set(standard_folders "${PREFIX}")
foreach(folder bin sbin lib libexec include etc share share/man share/man/man1)
    list(APPEND standard_folders "${PREFIX}/${folder}")
endforeach()

set(folders)
foreach(file IN LISTS installed)
    if(IS_SYMLINK "${file}" OR EXISTS "${file}")
        message(STATUS "Removing ${file}")
        file(REMOVE "${file}")
    endif()
    get_filename_component(folder "${file}" DIRECTORY)
    list(APPEND folders "${folder}")
endforeach()

# From each emptied folder upwards, as long as a folder is empty and no standard one.
list(REMOVE_DUPLICATES folders)
foreach(folder IN LISTS folders)
    while(IS_DIRECTORY "${folder}" AND NOT IS_SYMLINK "${folder}" AND NOT folder IN_LIST standard_folders)
        string(FIND "${folder}" "${PREFIX}/" at)
        if(NOT at EQUAL 0)
            break()
        endif()
        file(GLOB left LIST_DIRECTORIES true "${folder}/*" "${folder}/.*")
        if(left)
            break()
        endif()
        message(STATUS "Removing the empty folder ${folder}")
        file(REMOVE_RECURSE "${folder}")
        get_filename_component(folder "${folder}" DIRECTORY)
    endwhile()
endforeach()

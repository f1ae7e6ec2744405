# SPDX-License-Identifier: GPL-2.0-or-later
# Per-target defaults: warnings and, in the sanitizer build, the sanitizers.
function(slotweave_target_defaults target)
    target_compile_features(${target} PUBLIC cxx_std_20)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
    if(SLOTWEAVE_SANITIZE)
        target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
                                                 -fno-sanitize-recover=undefined)
        target_link_options(${target} PUBLIC -fsanitize=address,undefined)
    endif()
endfunction()

# A GoogleTest executable registered with CTest. GUI tests run on Qt's offscreen platform,
# so no display server is needed.
function(slotweave_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    slotweave_target_defaults(${name})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin
        PROPERTIES ENVIRONMENT
            "QT_QPA_PLATFORM=offscreen;SLOTWEAVE_BIN_DIR=${CMAKE_BINARY_DIR}/bin;SLOTWEAVE_TEST_DRIVER_DIR=${SLOTWEAVE_TEST_DRIVER_DIR}")
endfunction()

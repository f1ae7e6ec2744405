// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// libkmod, opened the first time a function's modules are looked up rather than with the driver:
// it brings its compression and crypto libraries along, and loading those would be most of the
// cost of starting the driver, which a scan that never asks for the modules does not need.

#include <libkmod.h>

namespace cfgsnap {

struct KmodLibrary {
    kmod_ctx* (*newContext)(const char*, const char* const*) = nullptr;
    kmod_ctx* (*unrefContext)(kmod_ctx*) = nullptr;
    int (*loadResources)(kmod_ctx*) = nullptr;
    int (*newFromLookup)(kmod_ctx*, const char*, kmod_list**) = nullptr;
    kmod_list* (*listNext)(const kmod_list*, const kmod_list*) = nullptr;
    kmod_module* (*getModule)(const kmod_list*) = nullptr;
    const char* (*getName)(const kmod_module*) = nullptr;
    kmod_module* (*unrefModule)(kmod_module*) = nullptr;
    int (*unrefList)(kmod_list*) = nullptr;
};

// The library's entry points, or nullptr when the system has no libkmod (then the modules are
// not known, as on a system without the kernel's module data).
const KmodLibrary* Kmod();

} // namespace cfgsnap

// SPDX-License-Identifier: GPL-2.0-or-later
#include "cfgsnap/kmod_library.h"

#include <memory>

#include <dlfcn.h>

namespace cfgsnap {
namespace {

// The library's name as its ABI is numbered, the one the build's libkmod.h describes.
constexpr const char* kLibraryName = "libkmod.so.2";

struct LibraryCloser {
    void operator()(void* library) const { ::dlclose(library); }
};
using Library = std::unique_ptr<void, LibraryCloser>;

template <typename Function> bool Bind(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(::dlsym(library, name));
    return function != nullptr;
}

struct LoadedKmod {
    Library library;
    KmodLibrary entries;
    bool complete = false;

    LoadedKmod() : library(::dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL))
    {
        void* handle = library.get();
        complete = handle != nullptr && Bind(handle, "kmod_new", entries.newContext) &&
                   Bind(handle, "kmod_unref", entries.unrefContext) &&
                   Bind(handle, "kmod_load_resources", entries.loadResources) &&
                   Bind(handle, "kmod_module_new_from_lookup", entries.newFromLookup) &&
                   Bind(handle, "kmod_list_next", entries.listNext) &&
                   Bind(handle, "kmod_module_get_module", entries.getModule) &&
                   Bind(handle, "kmod_module_get_name", entries.getName) &&
                   Bind(handle, "kmod_module_unref", entries.unrefModule) &&
                   Bind(handle, "kmod_module_unref_list", entries.unrefList);
    }
};

} // namespace

const KmodLibrary* Kmod()
{
    // Opened once, on the first call from whichever thread; closed with the driver.
    static const LoadedKmod loaded;
    return loaded.complete ? &loaded.entries : nullptr;
}

} // namespace cfgsnap

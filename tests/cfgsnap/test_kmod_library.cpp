// SPDX-License-Identifier: GPL-2.0-or-later
// libkmod, opened when a function's modules are first looked up: every entry point the lookup
// calls is found in the system's library, and they work together on a real context.

#ifdef SLOTWEAVE_HAVE_LIBKMOD

#include "cfgsnap/kmod_library.h"

#include <gtest/gtest.h>

namespace {

TEST(KmodLibrary, EveryEntryPointIsFoundInTheSystemsLibrary)
{
    const cfgsnap::KmodLibrary* kmod = cfgsnap::Kmod();
    ASSERT_NE(kmod, nullptr) << "the build found libkmod, so the system has it";
    EXPECT_EQ(cfgsnap::Kmod(), kmod) << "opened once";

    kmod_ctx* context = kmod->newContext(nullptr, nullptr);
    ASSERT_NE(context, nullptr);
    // An alias no module has: the lookup succeeds with an empty list, whether or not this
    // system has the kernel's module data.
    kmod_list* modules = nullptr;
    const int looked = kmod->newFromLookup(context, "pci:v0000FFFFd0000FFFFsv*sd*bc*sc*i*", &modules);
    if (looked >= 0) {
        EXPECT_EQ(modules, nullptr);
        kmod->unrefList(modules);
    }
    EXPECT_EQ(kmod->unrefContext(context), nullptr) << "the last reference went";
}

} // namespace

#endif

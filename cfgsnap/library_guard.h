// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Calling libpci without letting it end the process: the library reports a fatal error through
// a hook that must not return, and its default hook exits. Ours jumps back to the step that
// called into the library, which then fails with what the library said and the errno of the
// call that failed.

#include <cstdint>
#include <memory>

extern "C" {
#include <pci/pci.h>
}

namespace cfgsnap {

struct AccessCloser {
    void operator()(pci_access* access) const { pci_cleanup(access); }
};
using AccessHandle = std::unique_ptr<pci_access, AccessCloser>;

// Sets our hooks on `access` and forgets the last failure.
void InstallLibraryHooks(pci_access* access);

using LibraryStep = void (*)(pci_access* access, void* data);

// Runs one step of libpci calls; false when the library gave up inside it. Nothing with a
// destructor may live in the frames between here and the library, since the hook jumps over them.
bool RunGuarded(pci_access* access, LibraryStep step, void* data);

// What the library said when it last gave up on this thread, and the errno of its failed call.
[[nodiscard]] const char* LibraryErrorText();
[[nodiscard]] int LibraryErrno();

// A failure that says nothing about one function but about this process (no file descriptor or
// memory left), as a Win32 code; 0 for any other errno.
[[nodiscard]] std::uint32_t ProcessFailure(int error);

} // namespace cfgsnap

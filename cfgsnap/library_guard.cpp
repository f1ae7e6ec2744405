// SPDX-License-Identifier: GPL-2.0-or-later
#include "cfgsnap/library_guard.h"

#include "platform/win32_errors.h"

#include <cerrno>
#include <csetjmp>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace cfgsnap {
namespace {

thread_local std::jmp_buf* t_errorJump = nullptr;
thread_local char t_errorText[256];
thread_local int t_errorErrno = 0;

[[noreturn]] void OnLibraryError(char* format, ...)
{
    t_errorErrno = errno;
    std::va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(t_errorText, sizeof t_errorText, format, arguments);
    va_end(arguments);
    // Every library call that can report an error runs inside RunGuarded.
    if (t_errorJump == nullptr)
        std::abort();
    std::longjmp(*t_errorJump, 1);
}

void OnLibraryWarning(char* format, ...)
{
    // Warnings concern single functions, which then read as missing or short; the errno of the
    // failed call stays for the caller to judge.
    (void)format;
}

} // namespace

void InstallLibraryHooks(pci_access* access)
{
    access->error = OnLibraryError;
    access->warning = OnLibraryWarning;
    t_errorErrno = 0;
    t_errorText[0] = '\0';
}

bool RunGuarded(pci_access* access, LibraryStep step, void* data)
{
    std::jmp_buf jump;
    std::jmp_buf* const outer = t_errorJump;
    t_errorJump = &jump;
    if (setjmp(jump) != 0) {
        t_errorJump = outer;
        return false;
    }
    step(access, data);
    t_errorJump = outer;
    return true;
}

const char* LibraryErrorText()
{
    return t_errorText;
}

int LibraryErrno()
{
    return t_errorErrno;
}

std::uint32_t ProcessFailure(int error)
{
    switch (error) {
    case EMFILE:
    case ENFILE:
        return win32::ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM:
        return win32::ERROR_NOT_ENOUGH_MEMORY;
    default:
        return 0;
    }
}

} // namespace cfgsnap

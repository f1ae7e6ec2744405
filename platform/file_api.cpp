// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/file_api.h"

#include "platform/last_error.h"
#include "platform/read_only_file.h"
#include "platform/share_lock.h"
#include "platform/system_state.h"
#include "platform/win32_errors.h"

#include <string_view>

namespace win32 {
namespace {

using platform::FileObject;
using platform::System;

constexpr DWORD CREATE_NEW = 1;
constexpr DWORD TRUNCATE_EXISTING = 5;
constexpr DWORD GENERIC_ALL = 0x10000000;
constexpr DWORD FILE_WRITE_DATA = 0x00000002;
constexpr DWORD FILE_APPEND_DATA = 0x00000004;
constexpr DWORD DELETE_ACCESS = 0x00010000;
constexpr DWORD kWriteAccess = GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA | DELETE_ACCESS;

constexpr std::string_view kDevicePrefix = "\\\\.\\";

HANDLE FailHandle(DWORD code)
{
    SetLastError(code);
    return INVALID_HANDLE_VALUE;
}

BOOL Fail(DWORD code)
{
    SetLastError(code);
    return FALSE;
}

HANDLE NewHandle(std::unique_ptr<FileObject> object)
{
    return reinterpret_cast<HANDLE>(System().fileHandles.add(std::move(object)));
}

FileObject* FindHandle(HANDLE handle)
{
    return System().fileHandles.find(reinterpret_cast<std::uintptr_t>(handle));
}

HANDLE OpenDevice(std::string_view name)
{
    const auto it = System().devices.find(name);
    if (name.empty() || it == System().devices.end())
        return FailHandle(ERROR_FILE_NOT_FOUND);
    platform::DriverHost* driver = it->second;
    if (driver->deviceOpen())
        return FailHandle(ERROR_SHARING_VIOLATION);
    if (const platform::Status opened = driver->openDevice(); !opened.ok())
        return FailHandle(opened.error());
    auto object = std::make_unique<FileObject>();
    object->driver = driver;
    return NewHandle(std::move(object));
}

// Opens and locks the file without the system's lock held: a slow or dead file system then
// keeps only this caller waiting, never another thread's device or service calls.
HANDLE OpenFile(LPCSTR path, DWORD desiredAccess, DWORD shareMode)
{
    if (desiredAccess & kWriteAccess)
        return FailHandle(ERROR_NOT_SUPPORTED);
    platform::Result<platform::ReadOnlyFile> file = platform::OpenReadOnly(path);
    if (!file.ok())
        return FailHandle(file.error());
    // Every open here is a read, so two opens clash when either of them does not share reading.
    const bool exclusive = (shareMode & FILE_SHARE_READ) == 0;
    const platform::Status locked = platform::TryShareLock(
        file.value().fd.get(), exclusive ? platform::ShareLock::Exclusive : platform::ShareLock::Shared);
    if (!locked.ok())
        return FailHandle(locked.error());

    auto object = std::make_unique<FileObject>();
    object->fd = std::move(file.value().fd);
    object->device = file.value().info.st_dev;
    object->inode = file.value().info.st_ino;
    object->shareMode = shareMode;
    std::lock_guard lock(System().mutex);
    return NewHandle(std::move(object));
}

} // namespace

HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode, SECURITY_ATTRIBUTES* securityAttributes,
                   DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile)
{
    // Security descriptors, attributes and templates only matter when a file is created.
    (void)securityAttributes;
    (void)flagsAndAttributes;
    (void)templateFile;
    if (creationDisposition < CREATE_NEW || creationDisposition > TRUNCATE_EXISTING)
        return FailHandle(ERROR_INVALID_PARAMETER);
    if (creationDisposition != OPEN_EXISTING)
        return FailHandle(ERROR_NOT_SUPPORTED);
    if (fileName == nullptr || *fileName == '\0')
        return FailHandle(ERROR_PATH_NOT_FOUND);

    const std::string_view name(fileName);
    if (name.substr(0, kDevicePrefix.size()) == kDevicePrefix) {
        std::lock_guard lock(System().mutex);
        return OpenDevice(name.substr(kDevicePrefix.size()));
    }
    return OpenFile(fileName, desiredAccess, shareMode);
}

BOOL DeviceIoControl(HANDLE device, DWORD ioControlCode, LPVOID inBuffer, DWORD inBufferSize, LPVOID outBuffer,
                     DWORD outBufferSize, LPDWORD bytesReturned, OVERLAPPED* overlapped)
{
    std::lock_guard lock(System().mutex);
    FileObject* object = FindHandle(device);
    if (object == nullptr)
        return Fail(ERROR_INVALID_HANDLE);
    if (bytesReturned != nullptr)
        *bytesReturned = 0;
    if (object->driver == nullptr)
        return Fail(ERROR_INVALID_FUNCTION);
    // Every call completes before it returns; there is no asynchronous I/O to overlap.
    if (overlapped != nullptr || (inBuffer == nullptr && inBufferSize != 0) ||
        (outBuffer == nullptr && outBufferSize != 0))
        return Fail(ERROR_INVALID_PARAMETER);

    platform::Result<std::uint32_t> copied =
        object->driver->control(ioControlCode, inBuffer, inBufferSize, outBuffer, outBufferSize);
    if (!copied.ok())
        return Fail(copied.error());
    if (bytesReturned != nullptr)
        *bytesReturned = copied.value();
    return TRUE;
}

BOOL CloseHandle(HANDLE handle)
{
    std::lock_guard lock(System().mutex);
    const std::unique_ptr<FileObject> object = System().fileHandles.remove(reinterpret_cast<std::uintptr_t>(handle));
    if (!object)
        return Fail(ERROR_INVALID_HANDLE);
    if (object->driver != nullptr) {
        // The handle is gone either way; a host that died during the close says so.
        if (const platform::Status closed = object->driver->closeDevice(); !closed.ok())
            return Fail(closed.error());
    }
    return TRUE;
}

} // namespace win32

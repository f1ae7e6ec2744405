// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Files and devices. CreateFileA opens a device that a loaded driver registered when the
// name has the form "\\.\NAME", and a file of the file system otherwise.

#include "platform/win32_types.h"

namespace win32 {

inline constexpr DWORD GENERIC_READ = 0x80000000;
inline constexpr DWORD GENERIC_WRITE = 0x40000000;
inline constexpr DWORD OPEN_EXISTING = 3;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;
inline constexpr DWORD FILE_SHARE_READ = 0x00000001;
inline constexpr DWORD FILE_SHARE_WRITE = 0x00000002;
inline constexpr DWORD FILE_SHARE_DELETE = 0x00000004;

struct SECURITY_ATTRIBUTES;
struct OVERLAPPED;

// Files are opened for reading only (OPEN_EXISTING; write access fails with
// ERROR_NOT_SUPPORTED), and only regular files: a folder, device, FIFO or socket fails with
// ERROR_ACCESS_DENIED without being opened. Share modes hold among Slotweave's own openers
// (share_lock.h): an open without FILE_SHARE_READ fails with ERROR_SHARING_VIOLATION while
// another of our opens of the file, in any process, or a service's hold on its image lives, and
// any open fails so while one of ours without FILE_SHARE_READ lives. A process that merely
// reads the file does not count. A device is open once at a time: a second open fails with
// ERROR_SHARING_VIOLATION, an unknown device with ERROR_FILE_NOT_FOUND.
HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode, SECURITY_ATTRIBUTES* securityAttributes,
                   DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile);
// Passes the request to the device's driver, buffered: only the bytes the driver reports are
// copied to `outBuffer`, never more than `outBufferSize` (a driver of direct output writes the
// whole buffer, and its count says how much of it holds data). A file handle fails with
// ERROR_INVALID_FUNCTION. `bytesReturned` may be null; `overlapped` must be.
BOOL DeviceIoControl(HANDLE device, DWORD ioControlCode, LPVOID inBuffer, DWORD inBufferSize, LPVOID outBuffer,
                     DWORD outBufferSize, LPDWORD bytesReturned, OVERLAPPED* overlapped);
BOOL CloseHandle(HANDLE handle);

} // namespace win32

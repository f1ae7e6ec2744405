// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/message_table.h"

#include "platform/win32_errors.h"

#include <algorithm>
#include <array>

namespace platform {
namespace {

struct Entry {
    win32::DWORD code;
    std::string_view text;
};

using namespace win32;

// Kept in ascending order of code, so a lookup is a binary search.
constexpr std::array kMessages = {
    Entry{ERROR_SUCCESS, "The operation succeeded.\r\n"},
    Entry{ERROR_INVALID_FUNCTION, "The device or file does not support this function.\r\n"},
    Entry{ERROR_FILE_NOT_FOUND, "No file exists under the given name.\r\n"},
    Entry{ERROR_PATH_NOT_FOUND, "A folder named in the path does not exist.\r\n"},
    Entry{ERROR_TOO_MANY_OPEN_FILES, "The process has too many files open.\r\n"},
    Entry{ERROR_ACCESS_DENIED, "Access to the file or object was refused.\r\n"},
    Entry{ERROR_INVALID_HANDLE, "The handle does not refer to an open object.\r\n"},
    Entry{ERROR_NOT_ENOUGH_MEMORY, "There is not enough memory to finish the operation.\r\n"},
    Entry{ERROR_BAD_FORMAT, "The system does not understand the image's format.\r\n"},
    Entry{ERROR_INVALID_DATA, "The data is not valid.\r\n"},
    Entry{ERROR_WRITE_PROTECT, "The medium is write-protected.\r\n"},
    Entry{ERROR_READ_FAULT, "The file could not be read from its device.\r\n"},
    Entry{ERROR_GEN_FAILURE, "The device or file system reported a failure.\r\n"},
    Entry{ERROR_SHARING_VIOLATION, "Another process holds the file open without sharing.\r\n"},
    Entry{ERROR_HANDLE_DISK_FULL, "The disk has no room left.\r\n"},
    Entry{ERROR_NOT_SUPPORTED, "This kind of request is not supported.\r\n"},
    Entry{ERROR_BAD_NETPATH, "The named machine could not be reached.\r\n"},
    Entry{ERROR_INVALID_PARAMETER, "A parameter is not valid.\r\n"},
    Entry{ERROR_OPEN_FAILED, "The name is not that of a regular file.\r\n"},
    Entry{ERROR_DISK_FULL, "There is not enough space left on the disk.\r\n"},
    Entry{ERROR_INSUFFICIENT_BUFFER, "The buffer is too small for the data.\r\n"},
    Entry{ERROR_INVALID_NAME, "The name is not in a form that is allowed here.\r\n"},
    Entry{ERROR_MOD_NOT_FOUND, "The image, or a module it needs, could not be loaded.\r\n"},
    Entry{ERROR_PROC_NOT_FOUND, "The image lacks the routine that was asked for.\r\n"},
    Entry{ERROR_BAD_PATHNAME, "The path is not in a valid form.\r\n"},
    Entry{ERROR_BUSY, "The resource is busy.\r\n"},
    Entry{ERROR_ALREADY_EXISTS, "An object of that name already exists.\r\n"},
    Entry{ERROR_BAD_EXE_FORMAT, "The file is not an image that this system can load.\r\n"},
    Entry{ERROR_FILENAME_EXCED_RANGE, "The file name or path is too long.\r\n"},
    Entry{ERROR_EXE_MACHINE_TYPE_MISMATCH, "The image is built for another processor or word size.\r\n"},
    Entry{ERROR_FILE_TOO_LARGE, "The file is larger than this operation allows.\r\n"},
    Entry{ERROR_MORE_DATA, "More data is available than the buffer can hold.\r\n"},
    Entry{ERROR_NO_MORE_ITEMS, "There are no more items.\r\n"},
    Entry{ERROR_DIRECTORY, "The name is that of a folder, not of a file.\r\n"},
    Entry{ERROR_MR_MID_NOT_FOUND, "No text exists for this message number.\r\n"},
    Entry{ERROR_INVALID_ADDRESS, "An address passed to the call is not valid.\r\n"},
    Entry{ERROR_STOPPED_ON_SYMLINK, "The file is a symbolic link, which is not followed here.\r\n"},
    Entry{ERROR_BADDB, "The settings database is damaged.\r\n"},
    Entry{ERROR_BADKEY, "The settings key is not valid.\r\n"},
    Entry{ERROR_CANTOPEN, "The settings key could not be opened.\r\n"},
    Entry{ERROR_CANTREAD, "The settings key could not be read.\r\n"},
    Entry{ERROR_CANTWRITE, "The settings key could not be written.\r\n"},
    Entry{ERROR_REGISTRY_CORRUPT, "The structure of the settings store is damaged.\r\n"},
    Entry{ERROR_REGISTRY_IO_FAILED, "Reading or writing the settings store failed.\r\n"},
    Entry{ERROR_KEY_DELETED, "The settings key has been marked for deletion.\r\n"},
    Entry{ERROR_DEPENDENT_SERVICES_RUNNING, "Other running services depend on this service.\r\n"},
    Entry{ERROR_INVALID_SERVICE_CONTROL, "This control request is not valid for the service.\r\n"},
    Entry{ERROR_SERVICE_REQUEST_TIMEOUT, "The service did not answer the request in time.\r\n"},
    Entry{ERROR_SERVICE_ALREADY_RUNNING, "The service is already running.\r\n"},
    Entry{ERROR_INVALID_SERVICE_ACCOUNT, "The account name is not valid or does not exist.\r\n"},
    Entry{ERROR_SERVICE_DISABLED, "The service is disabled and cannot be started.\r\n"},
    Entry{ERROR_SERVICE_DOES_NOT_EXIST, "No service of that name is installed.\r\n"},
    Entry{ERROR_SERVICE_CANNOT_ACCEPT_CTRL, "The service cannot take control requests now.\r\n"},
    Entry{ERROR_SERVICE_NOT_ACTIVE, "The service is not running.\r\n"},
    Entry{ERROR_DATABASE_DOES_NOT_EXIST, "The service database does not exist.\r\n"},
    Entry{ERROR_SERVICE_SPECIFIC_ERROR, "The service failed with an error code of its own.\r\n"},
    Entry{ERROR_PROCESS_ABORTED, "The process that ran the driver ended unexpectedly.\r\n"},
    Entry{ERROR_SERVICE_MARKED_FOR_DELETE, "The service has been marked for deletion.\r\n"},
    Entry{ERROR_SERVICE_EXISTS, "A service of that name is already installed.\r\n"},
    Entry{ERROR_FILE_CORRUPT, "The file is damaged and cannot be read.\r\n"},
    Entry{ERROR_TIMEOUT, "The operation did not finish in the time allowed.\r\n"},
    Entry{ERROR_RESOURCE_LANG_NOT_FOUND, "No message text exists in the requested language.\r\n"},
    Entry{ERROR_CANT_RESOLVE_FILENAME, "The path's links loop or nest too deeply.\r\n"},
};

constexpr bool IsSortedByCode()
{
    for (std::size_t i = 1; i < kMessages.size(); ++i) {
        if (kMessages[i - 1].code >= kMessages[i].code)
            return false;
    }
    return true;
}
static_assert(IsSortedByCode(), "message table entries must be in ascending order of code");

} // namespace

std::optional<std::string_view> MessageText(win32::DWORD code)
{
    const auto it = std::lower_bound(kMessages.begin(), kMessages.end(), code,
                                     [](const Entry& entry, win32::DWORD value) { return entry.code < value; });
    if (it == kMessages.end() || it->code != code)
        return std::nullopt;
    return it->text;
}

} // namespace platform

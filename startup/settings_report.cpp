// SPDX-License-Identifier: GPL-2.0-or-later
// The driver path as a stored setting: what is stored must read back, and whenever the setting
// could not be read or kept, or its file had to be made afresh, the error box says so.

#include "startup/pci_startup.h"

#include "platform/last_error.h"
#include "platform/registry.h"
#include "platform/win32_errors.h"
#include "registry/registry_string.h"
#include "startup/startup_ids.h"

using namespace startup;

namespace {

// The longest text that reads back from the setting (256 bytes with its NUL).
constexpr std::size_t kLongestStoredPath = 255;

} // namespace

win32::BOOL CPCIStartup::StoreDriverPath(const std::string& path)
{
    // Stored, a longer path would read back as absent and the next start would quietly take the
    // default instead: it is refused, and the user told why.
    if (path.size() > kLongestStoredPath) {
        win32::SetLastError(win32::ERROR_FILENAME_EXCED_RANGE);
        return win32::FALSE;
    }
    registry::CRegistryString driverPath(kStringDriverValueName, win32::HKEY_CURRENT_USER);
    driverPath.m_value = path;
    return driverPath.Store();
}

std::string CPCIStartup::SettingsReport(ui::UINT messageId, win32::DWORD failure, const std::string& path)
{
    if (const std::string movedTo = win32::RegTakeMovedAsideDatabase(); !movedTo.empty())
        return ComposeReport(win32::ERROR_BADDB, kStringSettingsRenewed, movedTo);
    if (failure == 0 || (messageId == kStringPathNotRead && failure == win32::ERROR_FILE_NOT_FOUND))
        return {};
    std::string detail;
    if (failure == win32::ERROR_FILENAME_EXCED_RANGE)
        detail = "The path has " + std::to_string(path.size()) + " bytes; at most " +
                 std::to_string(kLongestStoredPath) + " can be stored";
    else if (failure == win32::ERROR_MORE_DATA)
        detail = "The stored path is longer than " + std::to_string(kLongestStoredPath) + " bytes";
    else if (failure == win32::ERROR_BUSY)
        detail = win32::RegUserDatabaseFile() + " is kept locked by another program";
    else
        detail = win32::RegUserDatabaseFile();
    return ComposeReport(failure, messageId, detail);
}

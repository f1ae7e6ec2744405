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

constexpr const char* kKeptAs = "Kept as ";
constexpr const char* kLockedByOther = " is kept locked by another program";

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

BoxText CPCIStartup::SettingsReport(ui::UINT messageId, win32::DWORD failure, const std::string& path)
{
    // The box shows the settings file by its base name; the whole path is in the full text.
    if (const std::string movedTo = win32::RegTakeMovedAsideDatabase(); !movedTo.empty())
        return ComposeReport(win32::ERROR_BADDB, kStringSettingsRenewed,
                             BoxText(kKeptAs + BaseName(movedTo), kKeptAs + movedTo));
    if (failure == 0 || (messageId == kStringPathNotRead && failure == win32::ERROR_FILE_NOT_FOUND))
        return {};
    const std::string file = win32::RegUserDatabaseFile();
    BoxText detail;
    if (failure == win32::ERROR_FILENAME_EXCED_RANGE)
        detail = "The path has " + std::to_string(path.size()) + " bytes; at most " +
                 std::to_string(kLongestStoredPath) + " can be stored";
    else if (failure == win32::ERROR_MORE_DATA)
        detail = "The stored path is longer than " + std::to_string(kLongestStoredPath) + " bytes";
    else if (failure == win32::ERROR_BUSY)
        detail = {BaseName(file) + kLockedByOther, file + kLockedByOther};
    else
        detail = {BaseName(file), file};
    return ComposeReport(failure, messageId, detail);
}

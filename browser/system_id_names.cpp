// SPDX-License-Identifier: GPL-2.0-or-later
#include "browser/system_id_names.h"

extern "C" {
#include <pci/pci.h>
}

#include <csetjmp>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace browser {

namespace {

// libpci reports a malformed list through its error hook, which must not return. The hook
// jumps back to the load instead of ending the process, and the list counts as missing.
thread_local std::jmp_buf* t_loadFailure = nullptr;

[[noreturn]] void loadError(char*, ...)
{
    if (t_loadFailure != nullptr)
        std::longjmp(*t_loadFailure, 1);
    // Only a load can fail this way; anything else is libpci running out of memory.
    std::abort();
}

void quiet(char*, ...) {}

struct FreeAccess {
    void operator()(pci_access* access) const { pci_cleanup(access); }
};

// No object with a destructor lives in this frame, so the jump back leaves nothing undone.
bool loadList(pci_access* access)
{
    std::jmp_buf failure;
    t_loadFailure = &failure;
    if (setjmp(failure) != 0) {
        t_loadFailure = nullptr;
        pci_free_name_list(access);
        return false;
    }
    const bool loaded = pci_load_name_list(access) != 0;
    t_loadFailure = nullptr;
    return loaded;
}

constexpr int kLookupFlags = PCI_LOOKUP_NO_NUMBERS | PCI_LOOKUP_NO_HWDB;

std::optional<std::string> answer(const char* name)
{
    if (name == nullptr || *name == '\0')
        return std::nullopt;
    return std::string(name);
}

struct SharedList {
    bool opened = false;
    std::uint64_t choice = 0;
    std::string path;
    std::unique_ptr<SystemIdNames> names;
};

SharedList& sharedList()
{
    static SharedList list;
    return list;
}

} // namespace

void SystemIdNames::AccessDeleter::operator()(pci_access* access) const
{
    pci_cleanup(access);
}

SystemIdNames::SystemIdNames(std::unique_ptr<pci_access, AccessDeleter> access) : m_access(std::move(access)) {}

SystemIdNames::~SystemIdNames() = default;

std::unique_ptr<SystemIdNames> SystemIdNames::Open(const std::string& path)
{
    std::unique_ptr<pci_access, AccessDeleter> access(pci_alloc());
    if (!access)
        return nullptr;
    access->error = loadError;
    access->warning = quiet;
    access->debug = quiet;
    // libpci's default would consult a cache of names fetched from the network.
    access->id_lookup_mode = 0;
    if (!path.empty()) {
        char* copy = strdup(path.c_str());
        if (copy == nullptr)
            return nullptr;
        pci_set_name_list_path(access.get(), copy, 1);
    }
    if (!loadList(access.get()))
        return nullptr;
    return std::unique_ptr<SystemIdNames>(new SystemIdNames(std::move(access)));
}

std::optional<std::string> SystemIdNames::vendor(std::uint16_t vendorId) const
{
    char buffer[256];
    return answer(pci_lookup_name(m_access.get(), buffer, sizeof buffer, PCI_LOOKUP_VENDOR | kLookupFlags,
                                  static_cast<int>(vendorId)));
}

std::optional<std::string> SystemIdNames::device(std::uint16_t vendorId, std::uint16_t deviceId) const
{
    char buffer[256];
    return answer(pci_lookup_name(m_access.get(), buffer, sizeof buffer, PCI_LOOKUP_DEVICE | kLookupFlags,
                                  static_cast<int>(vendorId), static_cast<int>(deviceId)));
}

std::optional<std::string> SystemIdNames::subsystem(std::uint16_t vendorId, std::uint16_t deviceId,
                                                    std::uint16_t subsystemVendorId, std::uint16_t subsystemId) const
{
    char buffer[256];
    return answer(pci_lookup_name(m_access.get(), buffer, sizeof buffer,
                                  PCI_LOOKUP_SUBSYSTEM | PCI_LOOKUP_DEVICE | kLookupFlags, static_cast<int>(vendorId),
                                  static_cast<int>(deviceId), static_cast<int>(subsystemVendorId),
                                  static_cast<int>(subsystemId)));
}

std::optional<std::string> SystemIdNames::subClass(std::uint8_t baseClass, std::uint8_t subClass) const
{
    char buffer[256];
    const int classId = baseClass << 8 | subClass;
    const char* name = pci_lookup_name(m_access.get(), buffer, sizeof buffer, PCI_LOOKUP_CLASS | kLookupFlags, classId);
    // For a sub-class it does not know, libpci answers with the base class's name followed by
    // the class number in brackets; that is no name of the sub-class.
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, " [%04x]", static_cast<unsigned>(classId));
    if (name != nullptr) {
        const std::size_t length = std::strlen(name);
        const std::size_t suffixLength = std::strlen(suffix);
        if (length >= suffixLength && std::strcmp(name + length - suffixLength, suffix) == 0)
            return std::nullopt;
    }
    return answer(name);
}

std::optional<std::string> SystemIdNames::baseClass(std::uint8_t baseClass) const
{
    // libpci names a base class only through a sub-class the list does not know, so ask with
    // sub-classes from the top down until one is not listed.
    for (int subClass = 0xFF; subClass >= 0; --subClass) {
        char buffer[256];
        const int classId = baseClass << 8 | subClass;
        const char* name =
            pci_lookup_name(m_access.get(), buffer, sizeof buffer, PCI_LOOKUP_CLASS | kLookupFlags, classId);
        if (name == nullptr)
            return std::nullopt;
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, " [%04x]", static_cast<unsigned>(classId));
        const std::size_t length = std::strlen(name);
        const std::size_t suffixLength = std::strlen(suffix);
        if (length > suffixLength && std::strcmp(name + length - suffixLength, suffix) == 0)
            return std::string(name, length - suffixLength);
    }
    return std::nullopt;
}

std::optional<std::string> SystemIdNames::programmingInterface(std::uint8_t baseClass, std::uint8_t subClass,
                                                               std::uint8_t interface) const
{
    char buffer[256];
    return answer(pci_lookup_name(m_access.get(), buffer, sizeof buffer, PCI_LOOKUP_PROGIF | kLookupFlags,
                                  baseClass << 8 | subClass, static_cast<int>(interface)));
}

const SystemIdNames* SharedSystemIdNames()
{
    SharedList& list = sharedList();
    if (!list.opened) {
        list.opened = true;
        list.names = SystemIdNames::Open(list.path);
    }
    return list.names.get();
}

void UseSystemIdList(const std::string& path)
{
    SharedList& list = sharedList();
    list.names.reset();
    list.path = path;
    // An empty path means no list at all here, not libpci's default.
    list.opened = path.empty();
    ++list.choice;
}

std::optional<std::string> SystemIdListPath()
{
    const SharedList& list = sharedList();
    if (!list.path.empty())
        return list.path;
    if (list.opened && !list.names)
        return std::nullopt; // none chosen, or the default that failed to load
    std::unique_ptr<pci_access, FreeAccess> access(pci_alloc());
    if (!access || access->id_file_name == nullptr)
        return std::nullopt;
    return std::string(access->id_file_name);
}

std::uint64_t SystemIdListChoice()
{
    return sharedList().choice;
}

} // namespace browser

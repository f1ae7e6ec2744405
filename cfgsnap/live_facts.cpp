// SPDX-License-Identifier: GPL-2.0-or-later
#include "cfgsnap/live_facts.h"

#include "cfgsnap/cfgsnap_ioctl.h"
#include "cfgsnap/library_guard.h"
#include "platform/win32_errors.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string_view>

#include <sys/stat.h>

#ifdef SLOTWEAVE_HAVE_LIBKMOD
#include "cfgsnap/kmod_library.h"
#endif

namespace cfgsnap {
namespace {

constexpr unsigned kBarCount = 6;

// What libpci is asked for; pci_fill_info answers with the part of it the back end knows.
constexpr unsigned kWanted = PCI_FILL_DRIVER | PCI_FILL_IOMMU_GROUP | PCI_FILL_NUMA_NODE | PCI_FILL_PHYS_SLOT |
                             PCI_FILL_MODULE_ALIAS | PCI_FILL_LABEL | PCI_FILL_SIZES | PCI_FILL_IO_FLAGS;

std::string FunctionFolderName(std::uint32_t busNumber, std::uint32_t slotNumber)
{
    char name[32];
    std::snprintf(name, sizeof name, "%04x:%02x:%02x.%u", busNumber / 256, busNumber % 256, DeviceNumber(slotNumber),
                  FunctionNumber(slotNumber));
    return name;
}

std::string Basename(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// libpci keeps an attribute's text as the kernel wrote it, with its line break.
std::string_view WithoutLineEnd(std::string_view text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.remove_suffix(1);
    return text;
}

std::string Hex(std::uint64_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

// An attribute's lines joined by ", ", without the line break the kernel ends each with.
// Nothing when the attribute is absent or cannot be read.
std::optional<std::string> ReadAttribute(const std::string& path)
{
    std::ifstream file(path);
    if (!file)
        return std::nullopt;
    std::string joined;
    std::string line;
    bool any = false;
    while (std::getline(file, line)) {
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r'))
            line.pop_back();
        if (line.empty())
            continue;
        if (any)
            joined += ", ";
        joined += line;
        any = true;
    }
    if (file.bad() || !any)
        return std::nullopt;
    return joined;
}

struct FillRequest {
    int domain, bus, device, function;
    FunctionFacts* facts;
};

void Fill(pci_access* access, void* data)
{
    auto* request = static_cast<FillRequest*>(data);
    FunctionFacts& facts = *request->facts;
    pci_init(access);
    pci_dev* device = pci_get_dev(access, request->domain, request->bus, request->device, request->function);
    if (device == nullptr)
        return;
    // The slots are matched against the access's list of devices, which only a scan of the whole
    // bus would fill; this one device is listed instead, and pci_cleanup frees it with the list.
    device->next = access->devices;
    access->devices = device;
    const unsigned known = static_cast<unsigned>(pci_fill_info(device, static_cast<int>(kWanted)));
    if ((known & PCI_FILL_DRIVER) != 0) {
        if (const char* driver = pci_get_string_property(device, PCI_FILL_DRIVER))
            facts.set(fact::kDriver, kSourceLibpci, Basename(driver));
    }
    if ((known & PCI_FILL_IOMMU_GROUP) != 0) {
        if (const char* group = pci_get_string_property(device, PCI_FILL_IOMMU_GROUP))
            facts.set(fact::kIommuGroup, kSourceLibpci, Basename(group));
    }
    // As the kernel's attribute reads: -1 where the function belongs to no node.
    if ((known & PCI_FILL_NUMA_NODE) != 0)
        facts.set(fact::kNumaNode, kSourceLibpci, std::to_string(device->numa_node));
    if ((known & PCI_FILL_PHYS_SLOT) != 0 && device->phy_slot != nullptr)
        facts.set(fact::kPhySlot, kSourceLibpci, WithoutLineEnd(device->phy_slot));
    if ((known & PCI_FILL_LABEL) != 0 && device->label != nullptr)
        facts.set(fact::kLabel, kSourceLibpci, WithoutLineEnd(device->label));
    if ((known & PCI_FILL_SIZES) != 0) {
        for (unsigned i = 0; i < kBarCount; ++i)
            facts.set(RegionSizeKey(i), kSourceLibpci, std::to_string(device->size[i]));
        facts.set(RegionSizeKey(kRomRegion), kSourceLibpci, std::to_string(device->rom_size));
    }
    if ((known & PCI_FILL_IO_FLAGS) != 0) {
        for (unsigned i = 0; i < kBarCount; ++i)
            facts.set(RegionFlagsKey(i), kSourceLibpci, Hex(device->flags[i]));
        facts.set(RegionFlagsKey(kRomRegion), kSourceLibpci, Hex(device->rom_flags));
    }
    // The alias is kept past the device's end: the modules are looked up from it afterwards.
    if ((known & PCI_FILL_MODULE_ALIAS) != 0 && device->module_alias != nullptr)
        facts.set(fact::kModuleAlias, kSourceLibpci, WithoutLineEnd(device->module_alias));
}

#ifdef SLOTWEAVE_HAVE_LIBKMOD
struct KmodContext {
    explicit KmodContext(const KmodLibrary& kmod) : kmod(kmod), context(kmod.newContext(nullptr, nullptr)) {}
    ~KmodContext()
    {
        if (context != nullptr)
            kmod.unrefContext(context);
    }
    KmodContext(const KmodContext&) = delete;
    KmodContext& operator=(const KmodContext&) = delete;

    const KmodLibrary& kmod;
    kmod_ctx* context;
};

struct ModuleList {
    explicit ModuleList(const KmodLibrary& kmod) : kmod(kmod) {}
    ~ModuleList() { kmod.unrefList(list); }
    ModuleList(const ModuleList&) = delete;
    ModuleList& operator=(const ModuleList&) = delete;

    const KmodLibrary& kmod;
    kmod_list* list = nullptr;
};

// The modules whose aliases match, as `lspci -k` lists them; nothing without the module data
// of the running kernel (a container, a system without /lib/modules).
std::optional<std::string> MatchingModules(const std::string& alias)
{
    const KmodLibrary* kmod = Kmod();
    if (kmod == nullptr)
        return std::nullopt;
    const KmodContext context(*kmod);
    if (context.context == nullptr || kmod->loadResources(context.context) < 0)
        return std::nullopt;
    ModuleList modules(*kmod);
    if (kmod->newFromLookup(context.context, alias.c_str(), &modules.list) < 0)
        return std::nullopt;
    std::string names;
    for (const kmod_list* entry = modules.list; entry != nullptr; entry = kmod->listNext(modules.list, entry)) {
        kmod_module* module = kmod->getModule(entry);
        if (!names.empty())
            names += ", ";
        names += kmod->getName(module);
        kmod->unrefModule(module);
    }
    return names;
}
#else
std::optional<std::string> MatchingModules(const std::string&)
{
    return std::nullopt;
}
#endif

// The attributes of the function's own folder that libpci does not read.
void ReadAttributes(const std::string& folder, FunctionFacts& facts)
{
    struct Attribute {
        std::string_view file;
        std::string_view key;
    };
    static constexpr Attribute kAttributes[] = {
        {"current_link_speed", fact::kLinkSpeed},
        {"current_link_width", fact::kLinkWidth},
        {"max_link_speed", fact::kMaxLinkSpeed},
        {"max_link_width", fact::kMaxLinkWidth},
        {"power_state", fact::kPowerState},
        {"enable", fact::kEnable},
        {"sriov_numvfs", fact::kSriovNumVfs},
        {"sriov_totalvfs", fact::kSriovTotalVfs},
        {"aer_dev_correctable", fact::kAerCorrectable},
        {"aer_dev_fatal", fact::kAerFatal},
        {"aer_dev_nonfatal", fact::kAerNonFatal},
    };
    for (const Attribute& attribute : kAttributes) {
        if (const auto value = ReadAttribute(folder + "/" + std::string(attribute.file)))
            facts.set(attribute.key, kSourceSysfs, *value);
    }
}

} // namespace

LiveFacts ReadLiveFacts(std::uint32_t busNumber, std::uint32_t slotNumber, const std::string& sysfsPath)
{
    LiveFacts result;
    const std::string folder = sysfsPath + "/devices/" + FunctionFolderName(busNumber, slotNumber);
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        result.error = win32::ERROR_FILE_NOT_FOUND;
        return result;
    }
    AccessHandle access(pci_alloc());
    if (!access) {
        result.error = win32::ERROR_NOT_ENOUGH_MEMORY;
        return result;
    }
    InstallLibraryHooks(access.get());
    // The sysfs back end alone knows these facts; it needs no rights for them.
    access->method = PCI_ACCESS_SYS_BUS_PCI;
    std::string pathParameter = sysfsPath;
    pci_set_param(access.get(), const_cast<char*>("sysfs.path"), pathParameter.data());
    FillRequest request{static_cast<int>(busNumber / 256), static_cast<int>(busNumber % 256),
                        static_cast<int>(DeviceNumber(slotNumber)), static_cast<int>(FunctionNumber(slotNumber)),
                        &result.facts};
    if (!RunGuarded(access.get(), Fill, &request)) {
        if (const std::uint32_t failure = ProcessFailure(LibraryErrno()); failure != 0) {
            result.error = failure;
            return result;
        }
    }
    if (const Fact* alias = result.facts.find(fact::kModuleAlias)) {
        if (const auto modules = MatchingModules(alias->value))
            result.facts.set(fact::kModules, kSourceLibkmod, *modules);
    }
    ReadAttributes(folder, result.facts);
    return result;
}

} // namespace cfgsnap

// SPDX-License-Identifier: GPL-2.0-or-later
#include "decode/system_facts.h"

#include "decode/decode_header.h"
#include "decode/render_function.h"
#include "decode/render_json.h"

#include <string_view>

namespace decode {
namespace {

namespace fact = cfgsnap::fact;

struct Labelled {
    std::string_view key;
    const char* label;
};

// Before the regions.
constexpr Labelled kIdentity[] = {
    {fact::kDriver, "Kernel driver in use"}, {fact::kModules, "Kernel modules"}, {fact::kIommuGroup, "IOMMU group"},
    {fact::kNumaNode, "NUMA node"},          {fact::kPhySlot, "Physical slot"},  {fact::kLabel, "Firmware label"},
};

// After them.
constexpr Labelled kState[] = {
    {fact::kLinkSpeed, "Link speed"},
    {fact::kLinkWidth, "Link width"},
    {fact::kMaxLinkSpeed, "Maximum link speed"},
    {fact::kMaxLinkWidth, "Maximum link width"},
    {fact::kPowerState, "Power state"},
    {fact::kEnable, "Enable count"},
    {fact::kSriovNumVfs, "VFs enabled"},
    {fact::kSriovTotalVfs, "VFs in all"},
    {fact::kAerCorrectable, "AER correctable errors"},
    {fact::kAerNonFatal, "AER non-fatal errors"},
    {fact::kAerFatal, "AER fatal errors"},
};

// The keys of the JSON object that are always there.
constexpr std::string_view kJsonKeys[] = {fact::kDriver,   fact::kModules, fact::kIommuGroup,
                                          fact::kNumaNode, fact::kPhySlot, fact::kLabel};

const cfgsnap::Fact* Find(const cfgsnap::FunctionFacts* facts, std::string_view key)
{
    return facts != nullptr ? facts->find(key) : nullptr;
}

FactRow Row(const cfgsnap::FunctionFacts* facts, std::string_view key, std::string label)
{
    const cfgsnap::Fact* known = Find(facts, key);
    if (known == nullptr)
        return {std::move(label), kFactNotKnown, {}};
    // A lookup that matched no module is known all the same.
    if (key == fact::kModules && known->value.empty())
        return {std::move(label), "none", known->source};
    return {std::move(label), known->value, known->source};
}

std::string RegionName(unsigned region)
{
    return region == cfgsnap::kRomRegion ? "Expansion ROM" : "Region " + std::to_string(region);
}

void AppendLine(std::string& out, const cfgsnap::FunctionFacts* facts, std::string_view key, const char* label)
{
    const cfgsnap::Fact* known = Find(facts, key);
    if (known == nullptr || (key == fact::kModules && known->value.empty()))
        return;
    out += '\t';
    out += label;
    out += ": ";
    out += known->value;
    out += '\n';
}

bool IsRegionKey(std::string_view key)
{
    return key.substr(0, 6) == "Region";
}

} // namespace

std::optional<std::string> RegionSizeText(const cfgsnap::FunctionFacts* facts, unsigned region)
{
    const auto size = facts != nullptr ? facts->regionSize(region) : std::nullopt;
    if (!size || *size == 0)
        return std::nullopt;
    return SizeText(*size);
}

std::vector<FactRow> FactRows(const cfgsnap::FunctionFacts* facts)
{
    std::vector<FactRow> rows;
    for (const Labelled& item : kIdentity)
        rows.push_back(Row(facts, item.key, item.label));
    bool anySize = false;
    for (unsigned region = 0; region < cfgsnap::kRegionCount; ++region) {
        anySize = anySize || Find(facts, cfgsnap::RegionSizeKey(region)) != nullptr;
        if (const auto size = RegionSizeText(facts, region))
            rows.push_back({RegionName(region) + " size", *size, Find(facts, cfgsnap::RegionSizeKey(region))->source});
    }
    if (!anySize)
        rows.push_back({"Region sizes", kFactNotKnown, {}});
    for (const Labelled& item : kState)
        rows.push_back(Row(facts, item.key, item.label));
    return rows;
}

void AppendFactLinesAfterHeader(std::string& out, const cfgsnap::FunctionFacts* facts)
{
    AppendLine(out, facts, fact::kPhySlot, "Physical Slot");
    AppendLine(out, facts, fact::kLabel, "DeviceName");
    // lspci leaves out the node of a function that belongs to none.
    if (const cfgsnap::Fact* node = Find(facts, fact::kNumaNode); node == nullptr || node->value != "-1")
        AppendLine(out, facts, fact::kNumaNode, "NUMA node");
    AppendLine(out, facts, fact::kIommuGroup, "IOMMU group");
}

void AppendFactLinesAtEnd(std::string& out, const cfgsnap::FunctionFacts* facts)
{
    AppendLine(out, facts, fact::kDriver, "Kernel driver in use");
    AppendLine(out, facts, fact::kModules, "Kernel modules");
}

void AppendJsonFacts(std::string& out, const cfgsnap::FunctionFacts* facts)
{
    out += ",\"system\":{";
    bool first = true;
    const auto key = [&](std::string_view name) {
        if (!first)
            out += ',';
        first = false;
        AppendJsonString(out, name);
        out += ':';
    };
    for (std::string_view name : kJsonKeys) {
        key(name);
        const cfgsnap::Fact* known = Find(facts, name);
        if (known == nullptr) {
            out += "null";
        } else if (name == fact::kModules) {
            out += '[';
            std::string_view rest = known->value;
            bool firstModule = true;
            while (!rest.empty()) {
                const std::size_t comma = rest.find(',');
                std::string_view module = rest.substr(0, comma);
                rest.remove_prefix(comma == std::string_view::npos ? rest.size() : comma + 1);
                while (!module.empty() && module.front() == ' ')
                    module.remove_prefix(1);
                if (module.empty())
                    continue;
                if (!firstModule)
                    out += ',';
                firstModule = false;
                AppendJsonString(out, module);
            }
            out += ']';
        } else {
            AppendJsonString(out, known->value);
        }
    }
    key("regions");
    out += '[';
    bool firstRegion = true;
    for (unsigned region = 0; region < cfgsnap::kRegionCount; ++region) {
        const auto size = facts != nullptr ? facts->regionSize(region) : std::nullopt;
        if (!size || *size == 0)
            continue;
        if (!firstRegion)
            out += ',';
        firstRegion = false;
        out += "{\"index\":";
        AppendDecimal(out, region);
        out += ",\"size\":";
        AppendDecimal(out, *size);
        out += '}';
    }
    out += ']';
    if (facts != nullptr) {
        for (const cfgsnap::Fact& known : facts->all()) {
            bool always = false;
            for (std::string_view name : kJsonKeys)
                always = always || known.key == name;
            if (always || IsRegionKey(known.key) || known.key == fact::kModuleAlias)
                continue;
            key(known.key);
            AppendJsonString(out, known.value);
        }
    }
    key("sources");
    out += '{';
    bool firstSource = true;
    if (facts != nullptr) {
        for (const cfgsnap::Fact& known : facts->all()) {
            if (!firstSource)
                out += ',';
            firstSource = false;
            AppendJsonString(out, known.key);
            out += ':';
            AppendJsonString(out, known.source);
        }
    }
    out += "}}";
}

} // namespace decode

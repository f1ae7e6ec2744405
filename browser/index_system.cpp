// SPDX-License-Identifier: GPL-2.0-or-later
#include "browser/index_system.h"

#include "decode/decode_function.h"
#include "decode/render_function.h"
#include "decode/system_facts.h"

#include <string_view>

namespace browser {
namespace {

constexpr std::string_view kDowngraded = "(downgraded)";

// The LnkSta fields that the decoder marks as running below the link's capability.
std::string DowngradedFields(const decode::DecodedFunction& decoded)
{
    std::string fields;
    for (const decode::Node& node : decoded.capabilities) {
        for (const decode::Register& reg : node.registers) {
            if (reg.name != "LnkSta")
                continue;
            for (const decode::Field& field : reg.fields) {
                if (field.meaning.find(kDowngraded) == std::string::npos)
                    continue;
                fields += fields.empty() ? "LnkSta " : ", ";
                fields += decode::FieldText(field);
            }
        }
    }
    return fields;
}

} // namespace

std::string SystemTooltipLines(std::span<const std::uint8_t> bytes, const cfgsnap::FunctionFacts* facts)
{
    const cfgsnap::Fact* driver = facts != nullptr ? facts->find(cfgsnap::fact::kDriver) : nullptr;
    std::string text = "Kernel driver in use: ";
    text += driver != nullptr ? driver->value + " (" + driver->source + ")" : std::string(decode::kFactNotKnown);
    const std::string downgraded = DowngradedFields(decode::DecodeFunction(bytes.data(), bytes.size()));
    if (!downgraded.empty())
        text += "\nLink downgraded: " + downgraded;
    return text;
}

} // namespace browser

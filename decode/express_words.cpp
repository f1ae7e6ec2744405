// SPDX-License-Identifier: GPL-2.0-or-later
#include "decode/express_words.h"

#include "decode/format_text.h"

#include <array>
#include <cmath>

namespace decode::express {
namespace {

// The entry for `code`, or `otherwise` past the table's end.
template <std::size_t N>
std::string pick(const std::array<const char*, N>& table, unsigned code, const char* otherwise = "Unknown")
{
    return code < N && table[code] != nullptr ? table[code] : otherwise;
}

} // namespace

std::string PortTypeText(unsigned type)
{
    static constexpr std::array<const char*, 11> kTypes{
        "Endpoint",
        "Legacy Endpoint",
        nullptr,
        nullptr,
        "Root Port",
        "Upstream Port",
        "Downstream Port",
        "PCI-Express to PCI/PCI-X Bridge",
        "PCI/PCI-X to PCI-Express Bridge",
        "Root Complex Integrated Endpoint",
        "Root Complex Event Collector",
    };
    if (type < kTypes.size() && kTypes[type] != nullptr)
        return kTypes[type];
    return FormatText("Unknown type %u", type);
}

std::string PayloadText(unsigned code)
{
    return std::to_string(128u << (code & 7u)) + " bytes";
}

std::string L0sLatencyText(unsigned code)
{
    static constexpr std::array<const char*, 8> kLatencies{"<64ns", "<128ns", "<256ns", "<512ns",
                                                           "<1us",  "<2us",   "<4us",   "unlimited"};
    return pick(kLatencies, code);
}

std::string L1LatencyText(unsigned code)
{
    static constexpr std::array<const char*, 8> kLatencies{"<1us",  "<2us",  "<4us",  "<8us",
                                                           "<16us", "<32us", "<64us", "unlimited"};
    return pick(kLatencies, code);
}

std::string PowerLimitText(unsigned value, unsigned scale)
{
    // Scale 0 counts watts, 1 tenths, 2 hundredths, 3 thousandths; values above 0xEF at
    // scale 0 stand for more than 239 W, as PCI Express lists them.
    static constexpr std::array<double, 4> kScales{1.0, 0.1, 0.01, 0.001};
    double watts = value * kScales[scale & 3u];
    if (scale == 0 && value >= 0xF0) {
        static constexpr std::array<double, 3> kLarge{250.0, 275.0, 300.0};
        watts = value - 0xF0 < kLarge.size() ? kLarge[value - 0xF0] : 300.0;
    }
    return FormatText("%gW", watts);
}

std::string LinkSpeedText(unsigned code)
{
    static constexpr std::array<const char*, 7> kSpeeds{nullptr,  "2.5GT/s", "5GT/s", "8GT/s",
                                                        "16GT/s", "32GT/s",  "64GT/s"};
    return pick(kSpeeds, code, "unknown");
}

std::string LinkCompareText(unsigned status, unsigned capability)
{
    if (status < capability)
        return " (downgraded)";
    if (status > capability)
        return " (overdriven)";
    return {};
}

std::string AspmSupportText(unsigned code)
{
    static constexpr std::array<const char*, 4> kSupport{"not supported", "L0s", "L1", "L0s L1"};
    return pick(kSupport, code, "unknown");
}

std::string AspmEnabledText(unsigned code)
{
    static constexpr std::array<const char*, 4> kEnabled{"Disabled", "L0s Enabled", "L1 Enabled", "L0s L1 Enabled"};
    return pick(kEnabled, code);
}

std::string IndicatorText(unsigned code)
{
    static constexpr std::array<const char*, 4> kNames{"Unknown", "On", "Blink", "Off"};
    return pick(kNames, code);
}

std::string TimeoutRangeText(unsigned code)
{
    static constexpr std::array<const char*, 16> kRanges{
        "Not Supported", "Range A", "Range B", "Range AB", nullptr, nullptr, "Range BC",  "Range ABC",
        nullptr,         nullptr,   nullptr,   nullptr,    nullptr, nullptr, "Range BCD", "Range ABCD"};
    return pick(kRanges, code);
}

std::string TimeoutValueText(unsigned code)
{
    static constexpr std::array<const char*, 15> kValues{
        "50us to 50ms", "50us to 100us",  "1ms to 10ms", nullptr, nullptr, "16ms to 55ms", "65ms to 210ms", nullptr,
        nullptr,        "260ms to 900ms", "1s to 3.5s",  nullptr, nullptr, "4s to 13s",    "17s to 64s"};
    return pick(kValues, code);
}

std::string ObffSupportText(unsigned code)
{
    static constexpr std::array<const char*, 4> kSupport{"Not Supported", "Via message", "Via WAKE#",
                                                         "Via message/WAKE#"};
    return pick(kSupport, code);
}

std::string ObffControlText(unsigned code)
{
    static constexpr std::array<const char*, 4> kControl{"Disabled", "Via message A", "Via message B", "Via WAKE#"};
    return pick(kControl, code);
}

std::string EmergencyPowerText(unsigned code)
{
    static constexpr std::array<const char*, 4> kKinds{"Not Supported", "Dev Specific", "Form Factor Dev Specific",
                                                       "Reserved"};
    return pick(kKinds, code);
}

std::string LnClsText(unsigned code)
{
    static constexpr std::array<const char*, 4> kKinds{"Not Supported", "64byte cachelines", "128byte cachelines",
                                                       "Reserved"};
    return pick(kKinds, code);
}

std::string SupportedSpeedsText(unsigned vector)
{
    // A port supports every rate from 2.5GT/s up to its highest: the highest bit names them.
    if (vector & 0x40u)
        return "2.5-64GT/s";
    if (vector & 0x20u)
        return "RsvdP";
    static constexpr std::array<const char*, 5> kUpTo{"2.5GT/s", "2.5-5GT/s", "2.5-8GT/s", "2.5-16GT/s", "2.5-32GT/s"};
    for (unsigned bit = kUpTo.size(); bit-- > 0;) {
        if (vector & (1u << bit))
            return kUpTo[bit];
    }
    return "Unknown";
}

std::string TargetSpeedText(unsigned code)
{
    // 0 is what a port that supports only 2.5GT/s may leave there.
    return code == 0 ? "2.5GT/s" : LinkSpeedText(code) == "unknown" ? "Unknown" : LinkSpeedText(code);
}

std::string DeemphasisText(unsigned code)
{
    static constexpr std::array<const char*, 2> kLevels{"-6dB", "-3.5dB"};
    return pick(kLevels, code);
}

std::string TransmitMarginText(unsigned code)
{
    static constexpr std::array<const char*, 6> kMargins{"Normal Operating Range",
                                                         "800-1200mV(full-swing)/400-700mV(half-swing)",
                                                         "200-400mV(full-swing)/100-200mV(half-swing)",
                                                         "200-400mV(full-swing)/100-200mV(half-swing)",
                                                         "200-400mV(full-swing)/100-200mV(half-swing)",
                                                         "200-400mV(full-swing)/100-200mV(half-swing)"};
    return pick(kMargins, code);
}

std::string CompliancePresetText(unsigned code)
{
    static constexpr std::array<const char*, 11> kPresets{"-6dB de-emphasis, 0dB preshoot",
                                                          "-3.5dB de-emphasis, 0dB preshoot",
                                                          "-4.4dB de-emphasis, 0dB preshoot",
                                                          "-2.5dB de-emphasis, 0dB preshoot",
                                                          "0dB de-emphasis, 0dB preshoot",
                                                          "0dB de-emphasis, 1.9dB preshoot",
                                                          "0dB de-emphasis, 2.5dB preshoot",
                                                          "-6.0dB de-emphasis, 3.5dB preshoot",
                                                          "-3.5dB de-emphasis, 3.5dB preshoot",
                                                          "0dB de-emphasis, 3.5dB preshoot",
                                                          "Reserved"};
    return pick(kPresets, code, "Reserved");
}

std::string CrosslinkText(unsigned code)
{
    static constexpr std::array<const char*, 4> kResults{"unsupported", "Upstream Port", "Downstream Port",
                                                         "incomplete"};
    return pick(kResults, code);
}

std::string ComponentText(unsigned code)
{
    static constexpr std::array<const char*, 6> kStates{
        "Link Down - Not Determined", "Link Down - Not Present",           "Link Down - Present", nullptr,
        "Link Up - Present",          "Link Up - Present and DRS Received"};
    return pick(kStates, code, "Reserved");
}

} // namespace decode::express

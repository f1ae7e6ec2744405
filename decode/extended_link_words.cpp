// SPDX-License-Identifier: GPL-2.0-or-later
#include "decode/extended_link_words.h"

#include <array>

namespace decode::ext {

std::string LinkSpeedText(std::uint64_t code)
{
    static constexpr std::array<const char*, 7> kSpeeds{"unknown", "2.5GT/s", "5GT/s", "8GT/s",
                                                        "16GT/s",  "32GT/s",  "64GT/s"};
    return code < kSpeeds.size() ? kSpeeds[code] : "unknown";
}

std::string LinkWidthText(std::uint64_t width)
{
    return "x" + std::to_string(width);
}

std::string AspmSupportText(std::uint64_t code)
{
    static constexpr std::array<const char*, 4> kSupport{"not supported", "L0s", "L1", "L0s L1"};
    return kSupport[code & 3];
}

std::string AspmControlText(std::uint64_t code)
{
    static constexpr std::array<const char*, 4> kControl{"Disabled", "L0s Enabled", "L1 Enabled", "L0s L1 Enabled"};
    return kControl[code & 3];
}

std::string L0sLatencyText(std::uint64_t code)
{
    static constexpr std::array<const char*, 8> kLatency{"<64ns", "<128ns", "<256ns", "<512ns",
                                                         "<1us",  "<2us",   "<4us",   "unlimited"};
    return kLatency[code & 7];
}

std::string L1LatencyText(std::uint64_t code)
{
    static constexpr std::array<const char*, 8> kLatency{"<1us",  "<2us",  "<4us",  "<8us",
                                                         "<16us", "<32us", "<64us", "unlimited"};
    return kLatency[code & 7];
}

} // namespace decode::ext

// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// A second reader of `lspci -x`/`-xxx`/`-xxxx` dumps, independent of libpci, that tells the
// tests what the driver should have delivered from a fixture.

#include <array>
#include <cstdint>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace cfgsnaptest {

struct DumpFunction {
    unsigned domain = 0, bus = 0, device = 0, function = 0;
    std::array<std::uint8_t, 256> config{}; // bytes the dump does not give stay zero
};

inline std::vector<DumpFunction> ReadDump(const std::string& path)
{
    std::ifstream in(path);
    const std::regex address(R"(^(?:([0-9a-f]{4}):)?([0-9a-f]{2}):([0-9a-f]{2})\.([0-7]) )");
    const std::regex bytes(R"(^([0-9a-f]{2,3}):((?: [0-9a-f]{2})+)$)");
    std::vector<DumpFunction> functions;
    std::string line;
    std::smatch match;
    while (std::getline(in, line)) {
        if (std::regex_search(line, match, address)) {
            DumpFunction function;
            function.domain = match[1].matched ? std::stoul(match[1], nullptr, 16) : 0;
            function.bus = std::stoul(match[2], nullptr, 16);
            function.device = std::stoul(match[3], nullptr, 16);
            function.function = std::stoul(match[4], nullptr, 16);
            functions.push_back(function);
        } else if (!functions.empty() && std::regex_match(line, match, bytes)) {
            std::size_t offset = std::stoul(match[1], nullptr, 16);
            const std::string values = match[2];
            for (std::size_t i = 1; i + 2 <= values.size(); i += 3, ++offset) {
                if (offset < 256)
                    functions.back().config[offset] =
                        static_cast<std::uint8_t>(std::stoul(values.substr(i, 2), nullptr, 16));
            }
        }
    }
    return functions;
}

} // namespace cfgsnaptest

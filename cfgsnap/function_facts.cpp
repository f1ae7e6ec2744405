// SPDX-License-Identifier: GPL-2.0-or-later
#include "cfgsnap/function_facts.h"

#include <algorithm>
#include <charconv>

namespace cfgsnap {
namespace {

// One line per fact: no field may hold the characters that split them.
std::string Clean(std::string_view text)
{
    std::string clean(text.substr(0, kMaxFactValue));
    for (char& c : clean) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f)
            c = ' ';
    }
    return clean;
}

} // namespace

std::string RegionSizeKey(unsigned region)
{
    return "Region" + std::to_string(region) + "Size";
}

std::string RegionFlagsKey(unsigned region)
{
    return "Region" + std::to_string(region) + "Flags";
}

void FunctionFacts::set(std::string_view key, std::string_view source, std::string_view value)
{
    Fact fact{Clean(key), Clean(source), Clean(value)};
    const auto same = std::find_if(m_facts.begin(), m_facts.end(), [&](const Fact& f) { return f.key == fact.key; });
    if (same != m_facts.end())
        *same = std::move(fact);
    else
        m_facts.push_back(std::move(fact));
}

const Fact* FunctionFacts::find(std::string_view key) const
{
    const auto found = std::find_if(m_facts.begin(), m_facts.end(), [&](const Fact& f) { return f.key == key; });
    return found != m_facts.end() ? &*found : nullptr;
}

std::optional<std::uint64_t> FunctionFacts::regionSize(unsigned region) const
{
    const Fact* size = find(RegionSizeKey(region));
    if (size == nullptr)
        return std::nullopt;
    std::uint64_t value = 0;
    const char* end = size->value.data() + size->value.size();
    const auto [at, error] = std::from_chars(size->value.data(), end, value);
    if (error != std::errc() || at != end || size->value.empty())
        return std::nullopt;
    return value;
}

std::string EncodeFacts(const FunctionFacts& facts)
{
    std::string text(kFactsHeader);
    text += '\n';
    for (const Fact& fact : facts.all()) {
        // The key and source hold no tab: Clean turned it into a blank.
        text += fact.key + '\t' + fact.source + '\t' + fact.value + '\n';
    }
    return text;
}

std::optional<FunctionFacts> DecodeFacts(std::string_view text)
{
    const std::size_t firstBreak = text.find('\n');
    if (text.substr(0, firstBreak) != kFactsHeader)
        return std::nullopt;
    FunctionFacts facts;
    if (firstBreak == std::string_view::npos)
        return facts;
    text.remove_prefix(firstBreak + 1);
    while (!text.empty()) {
        const std::size_t lineEnd = text.find('\n');
        const std::string_view line = text.substr(0, lineEnd);
        text.remove_prefix(lineEnd == std::string_view::npos ? text.size() : lineEnd + 1);
        const std::size_t keyEnd = line.find('\t');
        const std::size_t sourceEnd = keyEnd == std::string_view::npos ? keyEnd : line.find('\t', keyEnd + 1);
        if (sourceEnd == std::string_view::npos || keyEnd == 0)
            continue;
        facts.set(line.substr(0, keyEnd), line.substr(keyEnd + 1, sourceEnd - keyEnd - 1), line.substr(sourceEnd + 1));
    }
    return facts;
}

} // namespace cfgsnap

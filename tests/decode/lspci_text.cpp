// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/decode/lspci_text.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

namespace decode_test {
namespace {

bool isAddressLine(const std::string& line)
{
    static const std::regex address(R"(^([0-9a-f]{4}:)?[0-9a-f]{2}:[0-9a-f]{2}\.[0-7] )");
    return std::regex_search(line, address);
}

std::string addressOf(const std::string& line)
{
    std::string address = line.substr(0, line.find(' '));
    // lspci leaves out domain 0000; the files may give it.
    if (address.size() > 7 && address.compare(0, 5, "0000:") == 0)
        address = address.substr(5);
    return address;
}

} // namespace

std::vector<SavedFunction> ReadSavedBus(const std::string& path)
{
    std::ifstream in(path);
    std::vector<SavedFunction> functions;
    std::string line;
    static const std::regex bytesLine(R"(^([0-9a-f]{2,3}):((?: [0-9a-f]{2})+)\s*$)");
    while (std::getline(in, line)) {
        std::smatch match;
        if (isAddressLine(line)) {
            functions.push_back({addressOf(line), {}});
        } else if (!functions.empty() && std::regex_match(line, match, bytesLine)) {
            const std::size_t offset = std::strtoul(match[1].str().c_str(), nullptr, 16);
            std::istringstream hex(match[2].str());
            std::vector<std::uint8_t>& bytes = functions.back().bytes;
            if (bytes.size() < offset)
                bytes.resize(offset);
            std::string byte;
            std::size_t at = offset;
            while (hex >> byte) {
                if (bytes.size() <= at)
                    bytes.resize(at + 1);
                bytes[at++] = static_cast<std::uint8_t>(std::strtoul(byte.c_str(), nullptr, 16));
            }
        }
    }
    return functions;
}

std::map<std::string, LspciFunction> ReadLspciVerbose(const std::string& path)
{
    std::ifstream in(path);
    std::map<std::string, LspciFunction> functions;
    LspciFunction* current = nullptr;
    LspciSection* section = nullptr;
    std::string line;
    static const std::regex capability(R"(^\tCapabilities: \[([0-9a-f]+)(?: v([0-9]+))?\] (.*)$)");
    while (std::getline(in, line)) {
        std::smatch match;
        if (isAddressLine(line)) {
            const std::string address = addressOf(line);
            current = &functions[address];
            current->address = address;
            section = &current->header;
            section->title = line;
        } else if (current && std::regex_match(line, match, capability)) {
            LspciSection next;
            next.offset = static_cast<std::uint16_t>(std::strtoul(match[1].str().c_str(), nullptr, 16));
            if (match[2].matched)
                next.version = std::atoi(match[2].str().c_str());
            next.title = match[3].str();
            next.lines.push_back(next.title);
            current->capabilities.push_back(std::move(next));
            section = &current->capabilities.back();
        } else if (section && !line.empty()) {
            section->lines.push_back(line);
        }
    }
    return functions;
}

std::vector<std::pair<std::string, bool>> Flags(const LspciSection& section)
{
    std::vector<std::pair<std::string, bool>> flags;
    static const std::regex pmeStates(R"(PME\(([^)]*)\))");
    static const std::regex flag(R"(^([A-Za-z0-9<>/_.#-]*[A-Za-z0-9<>_#])([+-])$)");
    for (std::string line : section.lines) {
        // "Key:" at the start of a line is no flag's name; the rest is a row of words.
        std::smatch states;
        while (std::regex_search(line, states, pmeStates)) {
            std::istringstream list(states[1].str());
            std::string state;
            while (std::getline(list, state, ',')) {
                if (state.size() > 1)
                    flags.emplace_back("PME(" + state.substr(0, state.size() - 1) + ")", state.back() == '+');
            }
            line = states.prefix().str() + " " + states.suffix().str();
        }
        std::istringstream words(line);
        std::string word;
        while (words >> word) {
            while (!word.empty() && (word.back() == ',' || word.back() == ';' || word.back() == ')'))
                word.pop_back();
            while (!word.empty() && word.front() == '(')
                word.erase(word.begin());
            std::smatch match;
            if (std::regex_match(word, match, flag))
                flags.emplace_back(match[1].str(), match[2].str() == "+");
        }
    }
    return flags;
}

std::string Value(const LspciSection& section, const std::string& key, const std::string& name)
{
    for (const std::string& line : section.lines) {
        const std::size_t start = line.find_first_not_of('\t');
        if (start == std::string::npos || line.compare(start, key.size() + 1, key + ":") != 0)
            continue;
        // The line's parts are separated by commas: "Speed 5GT/s (downgraded), Width x4".
        std::istringstream parts(line.substr(start + key.size() + 1));
        std::string part;
        while (std::getline(parts, part, ',')) {
            const std::size_t first = part.find_first_not_of(" \t");
            if (first != std::string::npos && part.compare(first, name.size() + 1, name + " ") == 0)
                return part.substr(first + name.size() + 1);
        }
        return {};
    }
    return {};
}

std::optional<std::string> FieldValue(const LspciSection& section, const std::string& key, const std::string& name,
                                      bool toLineEnd)
{
    // The key's own line, and those below it indented further: lspci continues a register's
    // line one tab deeper. A capability's own line (kept without its tabs) has none.
    std::vector<std::string> lines;
    std::size_t depth = 0;
    for (const std::string& line : section.lines) {
        const std::size_t start = std::min(line.find_first_not_of('\t'), line.size());
        if (!lines.empty()) {
            if (depth == 0 || start <= depth)
                break;
            lines.push_back(line.substr(start));
            continue;
        }
        if (line.compare(start, key.size() + 1, key + ":") == 0) {
            depth = start;
            lines.push_back(line.substr(start + key.size() + 1));
        }
    }
    if (lines.empty())
        return std::nullopt;
    if (name.empty()) {
        const std::size_t first = lines[0].find_first_not_of(" \t");
        return first == std::string::npos ? std::string() : lines[0].substr(first);
    }
    static const std::regex flag(R"(^[A-Za-z0-9<>/_.#()-]*[+-]$)");
    // "Name=value" is one word, whose value may hold commas ("Rate=x4,x8").
    for (const std::string& line : lines) {
        std::istringstream words(line);
        std::string word;
        while (words >> word) {
            if (word.rfind(name + "=", 0) != 0)
                continue;
            while (!word.empty() && (word.back() == ',' || word.back() == ';'))
                word.pop_back();
            return word.substr(name.size() + 1);
        }
    }
    for (const std::string& line : lines) {
        std::string text = line;
        for (char& c : text) {
            if (c == ';')
                c = ',';
        }
        std::istringstream parts(text);
        std::string part;
        while (std::getline(parts, part, ',')) {
            std::istringstream words(part);
            std::vector<std::string> list;
            std::string word;
            while (words >> word)
                list.push_back(word);
            // Skip what stands before the field: flags, and a "Word:" that groups them.
            std::size_t at = 0;
            while (at < list.size() && (std::regex_match(list[at], flag) ||
                                        (list[at].back() == ':' && list[at].find(' ') == std::string::npos &&
                                         name.find(':') == std::string::npos && list[at] != name + ":")))
                ++at;
            std::string rest;
            for (std::size_t i = at; i < list.size(); ++i)
                rest += (rest.empty() ? "" : " ") + list[i];
            if (rest.rfind(name + ": ", 0) == 0) {
                if (toLineEnd)
                    return line.substr(line.find(name + ": ") + name.size() + 2);
                return rest.substr(name.size() + 2);
            }
            if (rest.rfind(name + " ", 0) == 0)
                return rest.substr(name.size() + 1);
        }
    }
    return std::nullopt;
}

} // namespace decode_test

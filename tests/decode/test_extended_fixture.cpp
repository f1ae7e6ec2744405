// SPDX-License-Identifier: GPL-2.0-or-later
#include "test_extended_fixture.h"

#include "decode/config_view.h"
#include "decode/extended_capabilities.h"

#include <cctype>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace decode::test {
namespace {

std::ifstream Open(const std::string& name)
{
    std::ifstream in(DataPath(name));
    if (!in)
        throw std::runtime_error("cannot open " + DataPath(name));
    return in;
}

bool StartsFunction(const std::string& line)
{
    // "00:01.0 Class: ..." starts a function, in the saved bus and in lspci's output.
    static const std::regex kAddress("^[0-9a-f]{2}:[0-9a-f]{2}\\.[0-7] .*");
    return std::regex_match(line, kAddress);
}

} // namespace

std::string DataPath(const std::string& name)
{
    return std::string(SLOTWEAVE_TEST_DATA_DIR) + "/" + name;
}

std::vector<SavedFunction> ReadSavedBus(const std::string& name)
{
    std::ifstream in = Open(name);
    std::vector<SavedFunction> functions;
    static const std::regex kHexLine("^([0-9a-f]{2,3}): ((?:[0-9a-f]{2} ?){16})$");
    std::string line;
    while (std::getline(in, line)) {
        if (StartsFunction(line)) {
            functions.push_back({line.substr(0, line.find(' ')), {}});
            continue;
        }
        std::smatch match;
        if (functions.empty() || !std::regex_match(line, match, kHexLine))
            continue;
        std::istringstream bytes(match[2].str());
        std::string byte;
        while (bytes >> byte)
            functions.back().bytes.push_back(static_cast<std::uint8_t>(std::stoul(byte, nullptr, 16)));
    }
    return functions;
}

std::map<std::string, std::vector<LspciCapability>> ReadLspciExtended(const std::string& name)
{
    std::ifstream in = Open(name);
    std::map<std::string, std::vector<LspciCapability>> result;
    static const std::regex kCapability("^\\tCapabilities: \\[([0-9a-f]+) v([0-9]+)\\] (.*)$");
    std::string address;
    LspciCapability* open = nullptr;
    std::string line;
    while (std::getline(in, line)) {
        if (StartsFunction(line)) {
            address = line.substr(0, line.find(' '));
            result[address];
            open = nullptr;
            continue;
        }
        std::smatch match;
        if (std::regex_match(line, match, kCapability)) {
            result[address].push_back({static_cast<std::uint16_t>(std::stoul(match[1].str(), nullptr, 16)),
                                       static_cast<std::uint8_t>(std::stoul(match[2].str())), match[3].str(),
                                       line + "\n"});
            open = &result[address].back();
            continue;
        }
        if (line.rfind("\t\t", 0) == 0 && open)
            open->text += line + "\n";
        else
            open = nullptr;
    }
    for (auto& [function, capabilities] : result)
        std::erase_if(capabilities, [](const LspciCapability& c) { return c.offset < 0x100; });
    return result;
}

Node DecodeAt(const std::vector<std::uint8_t>& bytes, std::uint16_t offset)
{
    const ConfigView view(bytes);
    Node node;
    node.kind = NodeKind::ExtendedCapability;
    node.offset = offset;
    node.id = static_cast<std::uint16_t>(view.u32(offset) & 0xFFFF);
    node.version = static_cast<std::uint8_t>((view.u32(offset) >> 16) & 0xF);
    DecodeExtendedCapability(view, node);
    return node;
}

std::vector<std::string> FlagTokens(const std::string& text)
{
    // A flag is a name (which may hold '-' itself, as PCI-PM_L1.2 does) ending in + or -,
    // ("??4" for an undefined bit that is set), and then a space, a comma or the end of the line; lspci puts a colon
    // before the sign in a few places.
    static const std::regex kFlag("(?:^|[\\s,])([A-Za-z0-9_./#?-]*[A-Za-z?][A-Za-z0-9_./#?-]*?):?([+-])(?=[\\s,]|$)");
    std::vector<std::string> flags;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), kFlag); it != std::sregex_iterator(); ++it)
        flags.push_back((*it)[1].str() + (*it)[2].str());
    return flags;
}

std::vector<std::string> FlagsOf(const Node& node, bool lastWord)
{
    std::vector<std::string> flags;
    for (const Register& reg : node.registers)
        for (const Field& field : reg.fields)
            if (field.flag) {
                const std::string name = lastWord ? field.name.substr(field.name.rfind(' ') + 1) : field.name;
                flags.push_back(name + (field.set() ? "+" : "-"));
            }
    return flags;
}

const Register* FindRegister(const Node& node, const std::string& name)
{
    for (const Register& reg : node.registers)
        if (reg.name == name)
            return &reg;
    return nullptr;
}

const Field* FindField(const Node& node, const std::string& registerName, const std::string& field)
{
    const Register* reg = FindRegister(node, registerName);
    if (!reg)
        return nullptr;
    for (const Field& candidate : reg->fields)
        if (candidate.name == field)
            return &candidate;
    return nullptr;
}

std::string Meaning(const Node& node, const std::string& registerName, const std::string& field)
{
    const Field* found = FindField(node, registerName, field);
    return found && !found->flag ? found->meaning : "<absent>";
}

std::string Flag(const Node& node, const std::string& registerName, const std::string& field)
{
    const Field* found = FindField(node, registerName, field);
    if (!found || !found->flag)
        return "<absent>";
    return found->set() ? "+" : "-";
}

} // namespace decode::test

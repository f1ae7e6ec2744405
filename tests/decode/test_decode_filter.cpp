// SPDX-License-Identifier: GPL-2.0-or-later
// A decoding that makes only the registers a filter takes: on every real function of the
// fixtures, for a window moved over the whole space, it makes exactly the registers of the whole
// decoding that touch the window, each with the same value and fields, and keeps every
// structure and how each list ends.

#include "decode/decode_function.h"
#include "decode/render_function.h"
#include "tests/decode/test_extended_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each register as a line: where it is, its name, value and fields.
std::vector<std::string> Lines(const decode::Node& node)
{
    std::vector<std::string> lines;
    for (const decode::Register& reg : node.registers) {
        std::string line = std::to_string(reg.offset) + "+" + std::to_string(reg.size) + " " + reg.name + " " +
                           std::to_string(reg.value);
        for (const decode::Field& field : reg.fields)
            line += " " + decode::FieldText(field);
        lines.push_back(std::move(line));
    }
    return lines;
}

TEST(DecodeFilter, MakesExactlyTheRegistersItTakes)
{
    constexpr std::size_t kWindow = 8;
    std::size_t made = 0;
    for (const char* name : {"decode_bus.txt", "extended_errors.txt", "extended_link.txt", "extended_power.txt",
                             "extended_virtualization.txt", "extended_security.txt", "extended_bars.txt"}) {
        for (const decode::test::SavedFunction& function : decode::test::ReadSavedBus(name)) {
            const decode::DecodedFunction whole = decode::DecodeFunction(function.bytes.data(), function.bytes.size());
            for (std::size_t from = 0; from < function.bytes.size(); from += kWindow / 2) {
                const decode::RegisterFilter window = [&](std::size_t begin, std::size_t end) {
                    return begin < from + kWindow && from < end;
                };
                const decode::DecodedFunction some =
                    decode::DecodeFunction(function.bytes.data(), function.bytes.size(), window);
                const auto wholeNodes = decode::AllNodes(whole);
                const auto someNodes = decode::AllNodes(some);
                ASSERT_EQ(someNodes.size(), wholeNodes.size()) << name << " " << function.address;
                EXPECT_EQ(some.capabilityEnd, whole.capabilityEnd);
                EXPECT_EQ(some.extendedEnd, whole.extendedEnd);
                for (std::size_t i = 0; i < wholeNodes.size(); ++i) {
                    const decode::Node& node = *wholeNodes[i];
                    EXPECT_EQ(someNodes[i]->name, node.name);
                    EXPECT_EQ(someNodes[i]->offset, node.offset);
                    decode::Node touching = node;
                    std::erase_if(touching.registers, [&](const decode::Register& reg) {
                        return !window(reg.offset, reg.offset + reg.size);
                    });
                    EXPECT_EQ(Lines(*someNodes[i]), Lines(touching))
                        << name << " " << function.address << " " << node.name << " window " << from;
                    made += touching.registers.size();
                }
            }
        }
    }
    EXPECT_GT(made, 0u);
}

} // namespace

// SPDX-License-Identifier: GPL-2.0-or-later
// One function's comparison decodes only what holds a byte that differs, and tells the same as
// a reading of both sides decoded whole: for one bit changed at each offset of real functions,
// the changes name exactly the registers whose bytes differ in the whole decoding, and raw bytes
// only where no register of that decoding lies.

#include "cfgsnap/dump_file.h"
#include "compare/bus_compare.h"
#include "decode/decode_function.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using Named = std::set<std::pair<std::uint16_t, std::string>>; // structure offset, register

std::vector<std::vector<std::uint8_t>> Functions(const std::string& name)
{
    const std::string path = std::string(SLOTWEAVE_TEST_DATA_DIR) + "/" + name;
    const cfgsnap::DumpFile dump = cfgsnap::ReadDumpFile(path.c_str());
    EXPECT_EQ(dump.error, 0u) << dump.reason;
    std::vector<std::vector<std::uint8_t>> functions;
    auto extended = dump.extended.begin();
    for (std::size_t i = 0; i < dump.records.size(); ++i) {
        std::vector<std::uint8_t> bytes(dump.records[i].configSpace, dump.records[i].configSpace + dump.configBytes[i]);
        if (extended != dump.extended.end() && extended->record == i) {
            bytes.insert(bytes.end(), extended->bytes.begin(), extended->bytes.end());
            ++extended;
        }
        functions.push_back(std::move(bytes));
    }
    return functions;
}

// What the whole decoding of both sides says differs: each register that a structure both have
// holds on both sides alike and whose bytes differ, and every byte such a register covers.
struct Whole {
    Named registers;
    std::vector<bool> covered;
};

Whole WholeReading(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
    const decode::DecodedFunction x = decode::DecodeFunction(a.data(), a.size());
    const decode::DecodedFunction y = decode::DecodeFunction(b.data(), b.size());
    Whole whole{{}, std::vector<bool>(a.size(), false)};
    const auto cover = [&](const decode::Register& reg) {
        for (std::size_t i = reg.offset; i < std::min<std::size_t>(a.size(), reg.offset + reg.size); ++i)
            whole.covered[i] = true;
    };
    for (const decode::Node* node : decode::AllNodes(x)) {
        for (const decode::Node* other : decode::AllNodes(y)) {
            if (node->kind != other->kind || node->offset != other->offset || node->id != other->id)
                continue;
            for (const decode::Register& reg : node->registers) {
                for (const decode::Register& same : other->registers) {
                    if (same.offset != reg.offset || same.size != reg.size || same.name != reg.name)
                        continue;
                    cover(reg);
                    if (!std::equal(a.begin() + reg.offset, a.begin() + reg.offset + reg.size, b.begin() + reg.offset))
                        whole.registers.emplace(node->offset, reg.name);
                }
            }
        }
    }
    return whole;
}

TEST(CompareFunction, TellsWhatTheWholeDecodingOfBothSidesTells)
{
    std::size_t compared = 0;
    for (const char* name : {"decode_bus.txt", "machine_kvm_xxxx.txt"}) {
        for (const std::vector<std::uint8_t>& a : Functions(name)) {
            for (std::size_t at = 0; at < a.size(); ++at) {
                std::vector<std::uint8_t> b = a;
                b[at] ^= static_cast<std::uint8_t>(1u << (at % 8));
                const std::vector<compare::Change> changes = compare::CompareFunction(a, b);
                const Whole whole = WholeReading(a, b);
                Named told;
                for (const compare::Change& change : changes) {
                    if (!change.registerName.empty()) {
                        told.emplace(change.offset, change.registerName);
                    } else if (change.structure.empty()) {
                        EXPECT_FALSE(whole.covered[change.offset]) << name << " byte " << at;
                    }
                }
                // A structure that comes or goes is told as one line, its registers not.
                const bool structureChanged = std::any_of(changes.begin(), changes.end(), [](const compare::Change& c) {
                    return c.registerName.empty() && !c.structure.empty();
                });
                if (!structureChanged) {
                    EXPECT_EQ(told, whole.registers) << name << " byte " << at;
                }
                EXPECT_FALSE(changes.empty()) << name << " byte " << at;
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 4096u);
}

} // namespace

// SPDX-License-Identifier: GPL-2.0-or-later
// Two buses compared, made from real saved buses: one bit changed gives exactly one named
// change, a function removed, added or moved is told as such, and bytes one side did not read
// are never a change. The JSON is read back by Qt's parser, one that is not ours.

#include "cfgsnap/dump_file.h"
#include "compare/bus_compare.h"
#include "compare/render_compare.h"
#include "decode/decode_function.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using compare::BusFunction;

std::vector<BusFunction> LoadBus(const std::string& name)
{
    const std::string path = std::string(SLOTWEAVE_TEST_DATA_DIR) + "/" + name;
    const cfgsnap::DumpFile dump = cfgsnap::ReadDumpFile(path.c_str());
    EXPECT_EQ(dump.error, 0u) << dump.reason;
    std::vector<BusFunction> bus;
    auto extended = dump.extended.begin();
    for (std::size_t i = 0; i < dump.records.size(); ++i) {
        const cfgsnap::ScanRecord& record = dump.records[i];
        BusFunction function;
        function.address = {record.busNumber / 256, record.busNumber % 256, cfgsnap::DeviceNumber(record.slotNumber),
                            cfgsnap::FunctionNumber(record.slotNumber)};
        function.bytes.assign(record.configSpace, record.configSpace + dump.configBytes[i]);
        if (extended != dump.extended.end() && extended->record == i) {
            function.bytes.assign(record.configSpace, record.configSpace + cfgsnap::kConfigSpaceSize);
            function.bytes.insert(function.bytes.end(), extended->bytes.begin(), extended->bytes.end());
            ++extended;
        }
        bus.push_back(std::move(function));
    }
    return bus;
}

std::string Text(const compare::Comparison& comparison, const std::vector<BusFunction>& a,
                 const std::vector<BusFunction>& b)
{
    std::string text;
    compare::AppendComparisonText(text, comparison, a, b);
    return text;
}

BusFunction& At(std::vector<BusFunction>& bus, std::uint32_t bus_, std::uint32_t device, std::uint32_t function)
{
    const auto found = std::find_if(bus.begin(), bus.end(), [&](const BusFunction& f) {
        return f.address.bus == bus_ && f.address.device == device && f.address.function == function;
    });
    EXPECT_NE(found, bus.end());
    return *found;
}

// The offset of register `name` of the structure `structure` in the function's decoded tree.
std::size_t RegisterOffset(const BusFunction& function, const std::string& structure, const std::string& name)
{
    const decode::DecodedFunction decoded = decode::DecodeFunction(function.bytes.data(), function.bytes.size());
    for (const decode::Node& node : decoded.capabilities) {
        if (node.name != structure)
            continue;
        for (const decode::Register& reg : node.registers) {
            if (reg.name == name)
                return reg.offset;
        }
    }
    ADD_FAILURE() << structure << " " << name << " not found";
    return 0;
}

TEST(CompareBuses, ABusIsEqualToItself)
{
    for (const char* name : {"machine_kvm_xxxx.txt", "decode_bus.txt", "cfgsnap_bus.txt", "extended_link.txt"}) {
        SCOPED_TRACE(name);
        const std::vector<BusFunction> bus = LoadBus(name);
        const compare::Comparison comparison = compare::CompareBuses(bus, bus);
        EXPECT_TRUE(comparison.equal()) << Text(comparison, bus, bus);
    }
}

struct BitCase {
    const char* name;
    std::uint32_t bus, device, function;
    const char* structure; // empty: the header
    const char* registerName;
    std::size_t byteOffset; // in the register (or from 0 for the header)
    std::uint8_t mask;      // the bits flipped
    const char* line;
};

class OneBit : public ::testing::TestWithParam<BitCase> {};

// One bit changed in a real function: exactly that change, named, and nothing else.
TEST_P(OneBit, GivesExactlyOneNamedChange)
{
    const BitCase& c = GetParam();
    const std::vector<BusFunction> a = LoadBus("decode_bus.txt");
    std::vector<BusFunction> b = a;
    BusFunction& changed = At(b, c.bus, c.device, c.function);
    const std::size_t offset =
        (std::string(c.structure).empty() ? 0 : RegisterOffset(changed, c.structure, c.registerName)) + c.byteOffset;
    changed.bytes.at(offset) ^= c.mask;
    const compare::Comparison comparison = compare::CompareBuses(a, b);
    EXPECT_EQ(Text(comparison, a, b), std::string(c.line) + "\n");
    ASSERT_EQ(comparison.functions.size(), 1u);
    EXPECT_FALSE(comparison.functions[0].moved);
    EXPECT_EQ(comparison.functions[0].changes.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, OneBit,
    ::testing::Values(
        BitCase{"BusMaster", 0x00, 0x1c, 0, "", "", 0x04, 0x04, "00:1c.0 Control BusMaster+ -> BusMaster-"},
        // LnkSta Width is bits 4-9: x4 (000100b) becomes x8 (001000b) with bits 6 and 7 flipped.
        BitCase{"LinkWidth", 0x00, 0x1c, 0, "Express", "LnkSta", 0, 0xC0, "00:1c.0 Express LnkSta Width x4 -> x8"},
        // Byte 0xf0 of this function lies in no structure: told as raw bytes.
        BitCase{"RawByte", 0x00, 0x14, 0, "", "", 0xf0, 0x01, "00:14.0 bytes 0f0: 00 -> 01"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CompareBuses, AFunctionRemovedAddedOrMovedIsToldAsSuch)
{
    const std::vector<BusFunction> a = LoadBus("machine_kvm_xxxx.txt");
    ASSERT_GE(a.size(), 3u);
    std::vector<BusFunction> b = a;
    const BusFunction removed = b[1];
    b.erase(b.begin() + 1);
    BusFunction added = removed;
    added.address.bus = 5;
    // An added function of IDs no other function has would pair with the removed one as a move;
    // a new device ID makes it another function.
    added.bytes[2] ^= 0xFF;
    b.push_back(added);
    const compare::Comparison comparison = compare::CompareBuses(a, b);
    EXPECT_EQ(Text(comparison, a, b), "Only in A: 00:01.0 [1af4:1045]\nOnly in B: 05:01.0 [1af4:10ba]\n");

    // The same function at another address pairs with itself by its IDs, with no change.
    std::vector<BusFunction> moved = a;
    moved[2].address.device = 0x1e;
    const compare::Comparison move = compare::CompareBuses(a, moved);
    ASSERT_EQ(move.functions.size(), 1u);
    EXPECT_TRUE(move.functions[0].moved);
    EXPECT_TRUE(move.functions[0].changes.empty());
    EXPECT_EQ(Text(move, a, moved), "00:02.0 -> 00:1e.0 moved, paired by its IDs [1af4:1042]\n");
}

// Two functions of the same IDs that both moved: no pairing can be told apart, so none is made.
TEST(CompareBuses, AnAmbiguousMoveIsNotPairedAndSaysSo)
{
    const std::vector<BusFunction> a = LoadBus("cfgsnap_bus.txt");
    std::vector<BusFunction> b = a;
    // 02:00.0 and 02:00.1 are two functions of one device with the same IDs.
    At(b, 2, 0, 0).address.bus = 3;
    At(b, 2, 0, 1).address.bus = 3;
    const compare::Comparison comparison = compare::CompareBuses(a, b);
    EXPECT_TRUE(comparison.functions.empty());
    EXPECT_EQ(comparison.onlyInA.size(), 2u);
    EXPECT_EQ(comparison.onlyInB.size(), 2u);
    ASSERT_EQ(comparison.unpaired.size(), 1u);
    EXPECT_EQ(comparison.unpaired[0].inA, 2u);
    EXPECT_EQ(comparison.unpaired[0].inB, 2u);
    EXPECT_NE(Text(comparison, a, b).find("2 functions only in A and 2 only in B have the IDs 8086:10c9"),
              std::string::npos)
        << Text(comparison, a, b);
}

// What one side did not read is no change: a header-only listing of the same bus is equal to
// the whole one, and a change past what one side read is not seen.
TEST(CompareBuses, BytesOneSideDidNotReadAreNoChange)
{
    const std::vector<BusFunction> whole = LoadBus("machine_kvm_xxxx.txt");
    const std::vector<BusFunction> header = LoadBus("machine_kvm_x.txt");
    ASSERT_EQ(header.front().bytes.size(), 64u);
    EXPECT_TRUE(compare::CompareBuses(whole, header).equal());
    EXPECT_TRUE(compare::CompareBuses(header, whole).equal());

    std::vector<BusFunction> changed = whole;
    changed.front().bytes.at(0x80) ^= 0xFF;
    changed.front().bytes.at(0x400) ^= 0xFF;
    EXPECT_TRUE(compare::CompareBuses(changed, header).equal());
    // Against the whole bus, both are seen.
    EXPECT_EQ(compare::CompareBuses(whole, changed).functions.at(0).changes.size(), 2u);
}

TEST(CompareBuses, TheJsonHoldsEveryChangeByItsParts)
{
    const std::vector<BusFunction> a = LoadBus("decode_bus.txt");
    std::vector<BusFunction> b = a;
    BusFunction& changed = At(b, 0x00, 0x1c, 0);
    changed.bytes.at(RegisterOffset(changed, "Express", "LnkSta")) ^= 0xC0;
    b.erase(b.begin());
    std::string json;
    compare::AppendComparisonJson(json, compare::CompareBuses(a, b), a, b);
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(json), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << json;
    EXPECT_EQ(document["format"].toString(), "slotweave-compare");
    EXPECT_FALSE(document["equal"].toBool());
    EXPECT_EQ(document["onlyInA"].toArray().at(0)["slot"].toString(), "00:0a.0");
    const QJsonObject function = document["functions"].toArray().at(0).toObject();
    EXPECT_EQ(function["slotA"].toString(), "00:1c.0");
    const QJsonObject change = function["changes"].toArray().at(0).toObject();
    EXPECT_EQ(change["structure"].toString(), "Express");
    EXPECT_EQ(change["register"].toString(), "LnkSta");
    EXPECT_EQ(change["field"].toString(), "Width");
    EXPECT_EQ(change["before"].toString(), "x4");
    EXPECT_EQ(change["after"].toString(), "x8");
    EXPECT_EQ(change["text"].toString(), "Express LnkSta Width x4 -> x8");
}

} // namespace

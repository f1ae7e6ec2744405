// SPDX-License-Identifier: GPL-2.0-or-later
// The parser on its own: a file arrives in pieces of any size, and the result must not depend on
// where the pieces were cut.

#include "cfgsnap/dump_parser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

namespace {

std::string Fixture(const std::string& name)
{
    std::ifstream in(std::string(SLOTWEAVE_SOURCE_DIR) + "/tests/data/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct Parsed {
    std::vector<cfgsnap::ScanRecord> records;
    std::optional<cfgsnap::DumpRefusal> refusal;
};

Parsed ParseInPieces(const std::string& text, std::size_t piece)
{
    cfgsnap::DumpParser parser;
    for (std::size_t at = 0; at < text.size(); at += piece) {
        if (!parser.feed(std::string_view(text).substr(at, piece)))
            break;
    }
    if (!parser.refusal())
        parser.finish();
    return {parser.takeRecords(), parser.refusal()};
}

TEST(DumpParser, PiecesOfAnySizeGiveTheSameResult)
{
    const std::string good = Fixture("machine_kvm_vvv_xxx.txt");
    const std::string bad = Fixture("machine_kvm_xxx.txt") + "00:1f.0 x\n" + "00: 00\n";
    for (const std::string* text : {&good, &bad}) {
        const Parsed whole = ParseInPieces(*text, text->size());
        for (std::size_t piece : {1u, 2u, 3u, 7u, 16u, 53u, 4097u}) {
            SCOPED_TRACE(piece);
            const Parsed cut = ParseInPieces(*text, piece);
            ASSERT_EQ(cut.records.size(), whole.records.size());
            EXPECT_EQ(std::memcmp(cut.records.data(), whole.records.data(), cut.records.size() * 264), 0);
            ASSERT_EQ(cut.refusal.has_value(), whole.refusal.has_value());
            if (cut.refusal) {
                EXPECT_EQ(cut.refusal->line, whole.refusal->line);
                EXPECT_EQ(cut.refusal->what, whole.refusal->what);
            }
        }
    }
    EXPECT_EQ(ParseInPieces(good, 5).records.size(), 6u);
    EXPECT_EQ(ParseInPieces(bad, 5).refusal->line, 110u);
}

// A line longer than the bound is refused as soon as the bound is passed, whatever follows, so a
// file without line breaks costs no more memory than one line.
TEST(DumpParser, ALineIsRefusedOnceItPassesTheBound)
{
    cfgsnap::DumpParser parser;
    const std::string chunk(1000, 'a');
    int fed = 0;
    while (parser.feed(chunk))
        ++fed;
    EXPECT_EQ(fed, 4);
    ASSERT_TRUE(parser.refusal());
    EXPECT_EQ(parser.refusal()->line, 1u);
    EXPECT_FALSE(parser.finish());
    EXPECT_TRUE(parser.takeRecords().empty());
}

} // namespace

// SPDX-License-Identifier: GPL-2.0-or-later
// What the Details view shows, as plain data: the tree's lines and their spoken names, the hex
// lines with the bytes that were not read marked as the device page marks them, and the copy
// text's indentation.

#include "browser/details_content.h"

#include "tests/decode/render_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

std::vector<std::string> Texts(const std::vector<browser::DetailsNode>& nodes)
{
    std::vector<std::string> texts;
    for (const browser::DetailsNode& node : nodes)
        texts.push_back(node.text);
    return texts;
}

TEST(DetailsContent, EveryNodeOfTheTreeWithItsOffsetVersionAndFields)
{
    const decode::DecodedFunction decoded = decodetest::SampleFunction();
    std::array<std::uint8_t, 0x200> bytes{};
    bytes[0x1ff] = 0xab;
    const auto nodes = browser::BuildDetails(decoded, bytes, "not read");
    ASSERT_EQ(Texts(nodes), (std::vector<std::string>{"Header", "Capabilities", "Extended capabilities",
                                                      "Configuration space (512 bytes read)"}));

    const browser::DetailsNode& control = nodes[0].children.at(0);
    EXPECT_EQ(control.text, "Control (0x004): I/O- Mem+ BusMaster+");
    EXPECT_EQ(control.accessibleName, "Control at 0x004: I/O off, Mem on, BusMaster on");
    EXPECT_EQ(Texts(control.children),
              (std::vector<std::string>{"I/O- (bit 0)", "Mem+ (bit 1)", "BusMaster+ (bit 2)"}));
    EXPECT_EQ(control.children[2].accessibleName, "BusMaster on, bit 2");
    EXPECT_EQ(nodes[0].children.at(2).text, "Region 0 (0x010): f7d00004");

    const auto& caps = nodes[1].children;
    ASSERT_EQ(Texts(caps), (std::vector<std::string>{"[50] MSI", "[70] Express (v2) Endpoint, MSI 00", "[c0] #fb"}));
    EXPECT_EQ(caps[0].accessibleName, "MSI, capability 05 at 0x50");
    // The fields of the capability's own line are a register of the capability's name.
    EXPECT_EQ(caps[0].children.at(0).text, "MSI (0x052): Enable+ Count=1/1 Maskable- 64bit+");
    EXPECT_EQ(caps[0].children.at(0).children.at(1).text, "Count=1/1 (bits 1-6: 0x0)");
    EXPECT_EQ(caps[1].children.at(0).children.at(0).text, "Speed 2.5GT/s (bits 0-3: 0x1)");
    EXPECT_EQ(Texts(caps[2].children), (std::vector<std::string>{"0c0: fb 00 12 34"}));

    const auto& ext = nodes[2].children;
    ASSERT_EQ(Texts(ext), (std::vector<std::string>{"[100 v2] Advanced Error Reporting",
                                                    "[1f8 v1] Device Serial Number", "<chain looped>"}));
    EXPECT_EQ(ext[0].accessibleName, "Advanced Error Reporting, extended capability 0001 version 2 at 0x100");
    EXPECT_EQ(Texts(ext[1].children), (std::vector<std::string>{"<not read past here>"}));

    const auto& lines = nodes[3].children;
    ASSERT_EQ(lines.size(), 32u);
    EXPECT_EQ(lines[0].text, "000: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
    EXPECT_EQ(lines[31].text, "1f0: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 ab");
    EXPECT_EQ(lines[31].accessibleName.rfind("Bytes 0x1f0 to 0x1ff:", 0), 0u);
}

TEST(DetailsContent, BytesNotReadAreMarkedUpToTheEndOfTheConventionalSpace)
{
    struct Case {
        std::size_t read;
        std::size_t lines;
        std::size_t firstUnread; // line index
    };
    for (const Case& c : {Case{64, 16, 4}, Case{256, 16, 16}, Case{4096, 256, 256}, Case{0, 16, 0}}) {
        SCOPED_TRACE(c.read);
        std::vector<std::uint8_t> bytes(c.read, 0x5a);
        decode::DecodedFunction decoded;
        decoded.bytesRead = c.read;
        const auto nodes = browser::BuildDetails(decoded, bytes, "not read");
        const browser::DetailsNode& space = nodes.back();
        ASSERT_EQ(space.children.size(), c.lines);
        for (std::size_t i = 0; i < c.lines; ++i) {
            const bool unread = i >= c.firstUnread;
            EXPECT_EQ(space.children[i].text.ends_with(": not read"), unread) << space.children[i].text;
            EXPECT_EQ(space.children[i].text.ends_with(" 5a"), !unread) << space.children[i].text;
        }
        // The extended list shows only where something past 0xFF was read.
        EXPECT_EQ(nodes.size(), c.read > 256 ? 4u : 3u);
    }
}

TEST(DetailsContent, CopyTextIndentsEachLevel)
{
    browser::DetailsNode leaf{"leaf", "leaf", {}};
    browser::DetailsNode middle{"middle", "middle", {leaf, leaf}};
    browser::DetailsNode top{"top", "top", {middle}};
    EXPECT_EQ(browser::CopyText(top), "top\n  middle\n    leaf\n    leaf\n");
    EXPECT_EQ(browser::CopyText(leaf), "leaf\n");
    EXPECT_EQ(browser::CopyAllText("Details of 0:1:0", {top, leaf}),
              "Details of 0:1:0\n  top\n    middle\n      leaf\n      leaf\n  leaf\n");
}

} // namespace

// SPDX-License-Identifier: GPL-2.0-or-later
// The parser on its own: a file arrives in pieces of any size, and the result must not depend on
// where the pieces were cut.

#include "cfgsnap/dump_parser.h"

#include "cfgsnap/dump_file.h"
#include "platform/win32_errors.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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
            if (!cut.records.empty()) {
                EXPECT_EQ(std::memcmp(cut.records.data(), whole.records.data(), cut.records.size() * 264), 0);
            }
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
// The bytes past 0xFF are kept only for functions whose dump gave them, each with its record.
TEST(DumpParser, KeepsTheExtendedSpaceOfJustTheFunctionsThatHaveIt)
{
    std::string text;
    const auto function = [&](const char* address, std::size_t size, unsigned seed) {
        text += std::string(address) + " Device\n";
        for (std::size_t line = 0; line < size; line += 16) {
            char offset[8];
            std::snprintf(offset, sizeof offset, "%02zx:", line);
            text += offset;
            for (std::size_t i = line; i < line + 16; ++i) {
                char byte[4];
                std::snprintf(byte, sizeof byte, " %02x", static_cast<unsigned>((i + seed) & 0xff));
                text += byte;
            }
            text += '\n';
        }
        text += '\n';
    };
    // Out of order in the file: the index follows the record once sorted.
    function("00:1f.0", 4096, 9);
    function("00:00.0", 256, 1);
    function("00:02.0", 4096, 5);
    function("00:01.0", 64, 3);

    cfgsnap::DumpParser parser;
    ASSERT_TRUE(parser.feed(text));
    ASSERT_TRUE(parser.finish());
    std::vector<std::uint16_t> counts;
    std::vector<cfgsnap::ExtendedBytes> extended;
    const std::vector<cfgsnap::ScanRecord> records = parser.takeRecords(&counts, &extended);
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(counts, (std::vector<std::uint16_t>{256, 64, 256, 256}));
    ASSERT_EQ(extended.size(), 2u);
    EXPECT_EQ(extended[0].record, 2u);
    EXPECT_EQ(extended[1].record, 3u);
    for (std::size_t i = 0; i < extended[0].bytes.size(); ++i) {
        ASSERT_EQ(extended[0].bytes[i], (0x100 + i + 5) & 0xff) << i;
        ASSERT_EQ(extended[1].bytes[i], (0x100 + i + 9) & 0xff) << i;
    }
}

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

std::size_t OpenDescriptors()
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

// Every way of failing closes the file it opened.
TEST(DumpFile, FailedReadsLeaveNoFileOpen)
{
    const testsupport::TempDir folder;
    const std::string bad = (folder / "bad.txt").string();
    std::ofstream(bad) << "00:00.0 x\n80000000: 00\n";
    const std::string empty = (folder / "empty.txt").string();
    std::ofstream(empty) << "";
    const std::size_t before = OpenDescriptors();
    for (int i = 0; i < 50; ++i) {
        for (const std::string& path : {bad, empty, folder.path().string(), std::string("/dev/null")})
            EXPECT_NE(cfgsnap::ReadDumpFile(path.c_str()).error, 0u);
    }
    EXPECT_EQ(OpenDescriptors(), before);
}

// A process out of file descriptors is told so, not that the data is not valid.
TEST(DumpFile, TooManyOpenFilesIsSaid)
{
    const std::string path = std::string(SLOTWEAVE_SOURCE_DIR) + "/tests/data/machine_kvm_xxx.txt";
    const pid_t child = fork();
    if (child == 0) {
        const rlimit none{0, 0};
        setrlimit(RLIMIT_NOFILE, &none);
        const cfgsnap::DumpFile dump = cfgsnap::ReadDumpFile(path.c_str());
        const bool said = dump.reason == path + ": too many files are open to open one more";
        _exit(dump.error == win32::ERROR_TOO_MANY_OPEN_FILES && said ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

} // namespace

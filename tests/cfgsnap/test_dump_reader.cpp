// SPDX-License-Identifier: GPL-2.0-or-later
// Saved buses read by the real CFGSNAP.sys through its device: every real dump gives the records
// that libpci's dump method gives, and every malformed one is refused with the file, the line
// and what is wrong, never read as a bus that looks real.

#include "platform/win32_errors.h"
#include "tests/cfgsnap/cfgsnap_service.h"
#include "tests/cfgsnap/libpci_dump.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>

namespace {

using namespace win32;
using cfgsnaptest::CfgsnapService;

std::string Fixture(const std::string& name)
{
    return std::string(SLOTWEAVE_SOURCE_DIR) + "/tests/data/" + name;
}

std::string HexLines(unsigned count, unsigned char fill = 0x11)
{
    std::string text;
    char line[80];
    for (unsigned offset = 0; offset < count * 16; offset += 16) {
        std::snprintf(line, sizeof line, "%02x:", offset);
        text += line;
        for (int i = 0; i < 16; ++i) {
            std::snprintf(line, sizeof line, " %02x", static_cast<unsigned>(fill + offset + i) & 0xff);
            text += line;
        }
        text += '\n';
    }
    return text;
}

const std::string kHeader = HexLines(4);

std::string WriteFile(const testsupport::TempDir& folder, const std::string& content)
{
    const std::string path = (folder / "bus.txt").string();
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

bool SameRecords(const std::vector<cfgsnap::ScanRecord>& a, const std::vector<cfgsnap::ScanRecord>& b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0);
}

class DumpReader : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_driver.started()); }
    CfgsnapService m_driver;
    testsupport::TempDir m_folder;
};

// Every real dump we have, from the project's machines and from lspci on this one (-x, -xxx,
// -xxxx, with -vvv detail lines, with domains and numeric ids).
TEST_F(DumpReader, EveryRealDumpGivesTheRecordsThatLibpciGives)
{
    for (const char* name :
         {"cfgsnap_bus.txt", "cfgsnap_header_only.txt", "cfgsnap_extended.txt", "machine_kvm_x.txt",
          "machine_kvm_xxx.txt", "machine_kvm_xxxx.txt", "machine_kvm_vvv_xxx.txt", "machine_kvm_domain_numeric.txt"}) {
        SCOPED_TRACE(name);
        const auto scan = m_driver.read(Fixture(name));
        EXPECT_EQ(scan.firstError, 0u) << scan.reason;
        const auto expected = cfgsnaptest::ReadWithLibpci(Fixture(name));
        ASSERT_FALSE(expected.empty());
        EXPECT_TRUE(SameRecords(scan.records, expected)) << scan.records.size() << " vs " << expected.size();
    }
}

// What libpci refused or misread although nothing is wrong with the bytes: the records are those
// of the same dump in the form libpci reads.
TEST_F(DumpReader, HarmlessVariantsOfARealDumpReadTheSame)
{
    std::ifstream in(Fixture("machine_kvm_xxx.txt"), std::ios::binary);
    const std::string original((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto expected = cfgsnaptest::ReadWithLibpci(Fixture("machine_kvm_xxx.txt"));

    std::string crlf;
    for (char c : original)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    std::string longName = original;
    longName.insert(longName.find('\n'), std::string(600, 'n'));
    std::string noFinalNewline = original;
    while (noFinalNewline.back() == '\n')
        noFinalNewline.pop_back();
    std::string noBlankLines;
    for (std::size_t at = 0; at < original.size();) {
        const std::size_t end = original.find('\n', at);
        const std::string line = original.substr(at, end - at + 1);
        if (line != "\n")
            noBlankLines += line;
        at = end + 1;
    }

    const std::vector<std::pair<const char*, std::string>> variants = {
        {"lines ended by CR LF", crlf},
        {"a device name of 600 more characters", longName},
        {"no line break after the last line", noFinalNewline},
        {"no blank line between functions", noBlankLines},
    };
    for (const auto& [what, content] : variants) {
        SCOPED_TRACE(what);
        const auto scan = m_driver.read(WriteFile(m_folder, content));
        EXPECT_EQ(scan.firstError, 0u) << scan.reason;
        EXPECT_TRUE(SameRecords(scan.records, expected));
    }
}

struct Refusal {
    const char* name;
    std::string content;
    DWORD error;
    std::string reason; // after the file's path
};

class DumpRefusal : public DumpReader, public ::testing::WithParamInterface<Refusal> {};

TEST_P(DumpRefusal, IsRefusedWithTheFileTheLineAndWhatIsWrong)
{
    const std::string path = WriteFile(m_folder, GetParam().content);
    const auto scan = m_driver.read(path);
    EXPECT_TRUE(scan.records.empty());
    EXPECT_EQ(scan.firstError, GetParam().error);
    EXPECT_EQ(scan.reason, path + GetParam().reason);
}

INSTANTIATE_TEST_SUITE_P(
    Dumps, DumpRefusal,
    ::testing::Values(
        // libpci took an offset of 0x80000000 as a negative int and wrote before its buffer.
        Refusal{"TwoLineCrash", "00:00.0 x\n80000000: 00\n", ERROR_INVALID_DATA,
                ", line 2: offset 80000000 lies beyond the 4096 bytes of configuration space"},
        Refusal{"OffsetOfNineDigits", "00:00.0 x\n" + kHeader + "000000040: 00\n", ERROR_INVALID_DATA,
                ", line 6: offset 000000040 lies beyond the 4096 bytes of configuration space"},
        Refusal{"OffsetWithinALine", "00:00.0 x\n08: 00\n", ERROR_INVALID_DATA,
                ", line 2: offset 08 does not begin a line of 16 bytes"},
        // libpci masked these to another function's address.
        Refusal{"FunctionEight", "00:00.0 a\n" + kHeader + "\n00:00.8 b\n" + kHeader, ERROR_INVALID_DATA,
                ", line 7: function 8 is above 7"},
        Refusal{"FunctionInHex", "00:00.a b\n" + kHeader, ERROR_INVALID_DATA, ", line 1: function a is above 7"},
        Refusal{"DeviceAboveThirtyOne", "00:20.0 a\n" + kHeader, ERROR_INVALID_DATA, ", line 1: device 20 is above 1f"},
        // libpci dropped these, or laid their bytes over the previous function.
        Refusal{"SixDigitDomain", "0000:00:00.0 a\n" + kHeader + "\n010000:00:00.0 b\n" + kHeader, ERROR_INVALID_DATA,
                ", line 7: domain 010000 is above ffff"},
        Refusal{"ThreeDigitBus", "0000:00:00.0 a\n" + kHeader + "\n0000:100:00.0 b\n" + kHeader, ERROR_INVALID_DATA,
                ", line 7: bus 100 is above ff"},
        Refusal{"DuplicateAddress", "00:01.0 a\n" + kHeader + "\n00:00.0 b\n" + kHeader + "\n00:01.0 c\n" + kHeader,
                ERROR_INVALID_DATA, ", line 13: function 0000:00:01.0 was already listed at line 1"},
        // libpci read a missing line as ff bytes.
        Refusal{"MissingLine", "00:00.0 a\n" + HexLines(1) + "20:" + HexLines(1).substr(3), ERROR_INVALID_DATA,
                ", line 3: the line for offset 10 is missing"},
        Refusal{"RepeatedLine", "00:00.0 a\n" + HexLines(2) + HexLines(2).substr(HexLines(1).size()),
                ERROR_INVALID_DATA, ", line 4: the line for offset 10 comes a second time"},
        Refusal{"FunctionCutShort", "00:00.0 a\n" + HexLines(3) + "\n", ERROR_INVALID_DATA,
                ", line 1: function 0000:00:00.0 ends after 48 bytes, where a listing gives 64, 128, 256 or 4096"},
        Refusal{"ShortBytesLine", "00:00.0 a\n00: 00 11 22\n", ERROR_INVALID_DATA,
                ", line 2: expected 16 bytes of two hex digits after the offset"},
        Refusal{"LongLine", std::string(5000, 'x') + "\n", ERROR_INVALID_DATA,
                ", line 1: the line is longer than 4096 characters"},
        Refusal{"LongLastLineWithoutBreak", "00:00.0 a\n" + kHeader + std::string(70000, ' '), ERROR_INVALID_DATA,
                ", line 6: the line is longer than 4096 characters"},
        Refusal{"BinaryData",
                "00:00.0 a\n" + kHeader +
                    std::string("\x7f"
                                "ELF\x02\x01\x01",
                                7),
                ERROR_INVALID_DATA, ", line 6: binary data (byte 0x7f in column 1)"},
        Refusal{"NulInAName", std::string("00:00.0 a\0b\n", 12) + kHeader, ERROR_INVALID_DATA,
                ", line 1: binary data (byte 0x00 in column 10)"},
        Refusal{"BytesOfNoFunction", "00:00.0 a\n" + kHeader + "\n" + HexLines(1), ERROR_INVALID_DATA,
                ", line 7: configuration bytes that belong to no function (no address line above them)"},
        Refusal{"IndentedLineAmongTheBytes", "00:00.0 a\n" + HexLines(2) + "\tFlags: x\n" + HexLines(4).substr(106),
                ERROR_INVALID_DATA, ", line 4: an indented line among the configuration bytes"},
        Refusal{"OtherText", "lspci: Unable to load libkmod resources: error -2\n", ERROR_INVALID_DATA,
                ", line 1: not a line of an lspci -x, -xxx or -xxxx listing"},
        Refusal{"BadAddress", "00:00:00:00.0 a\n", ERROR_INVALID_DATA, ", line 1: not a valid function address"},
        Refusal{"EmptyFile", "", ERROR_NO_MORE_ITEMS, ": the file lists no PCI function"},
        Refusal{"OnlyBlankLines", std::string(100000, '\n'), ERROR_NO_MORE_ITEMS, ": the file lists no PCI function"}),
    [](const auto& info) { return std::string(info.param.name); });

// `lspci -vvv` without -x: libpci found no function and said only "There are no more items".
TEST_F(DumpReader, ListingWithoutHexIsRefusedAtItsFirstFunction)
{
    const auto scan = m_driver.read(Fixture("machine_kvm_vvv_no_hex.txt"));
    EXPECT_EQ(scan.firstError, ERROR_INVALID_DATA);
    EXPECT_EQ(scan.reason, Fixture("machine_kvm_vvv_no_hex.txt") +
                               ", line 1: function 0000:00:00.0 has no configuration bytes (was the listing made "
                               "without -x?)");
}

TEST_F(DumpReader, WhatIsNotARegularFileIsNeverOpened)
{
    const std::string fifo = (m_folder / "fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::string path;
        DWORD error;
        std::string reason;
    } cases[] = {
        {fifo, ERROR_OPEN_FAILED, fifo + ": a FIFO, not a regular file"},
        {m_folder.path().string(), ERROR_DIRECTORY, m_folder.path().string() + ": a folder, not a saved bus"},
        {"/dev/null", ERROR_OPEN_FAILED, "/dev/null: a device, not a regular file"},
        {(m_folder / "none.txt").string(), ERROR_FILE_NOT_FOUND,
         (m_folder / "none.txt").string() + ": no file of this name"},
        {(m_folder / "none/bus.txt").string(), ERROR_PATH_NOT_FOUND,
         (m_folder / "none/bus.txt").string() + ": a folder in the path does not exist"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto scan = m_driver.read(c.path);
        EXPECT_EQ(scan.firstError, c.error);
        EXPECT_EQ(scan.reason, c.reason);
    }
}

// A successful first request leaves no reason behind from a failed one before it.
TEST_F(DumpReader, TheReasonBelongsToTheLastFirstRequest)
{
    // The driver takes CFGSNAP_DUMP when its service starts, so the one file named changes
    // between the two first requests.
    const std::string path = WriteFile(m_folder, "00:00.0 x\n80000000: 00\n");
    testsupport::ScopedEnv dump("CFGSNAP_DUMP", path);
    ASSERT_TRUE(m_driver.restart());
    const HANDLE device =
        CreateFileA(cfgsnap::kDevicePath, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(device, INVALID_HANDLE_VALUE);
    cfgsnap::ScanRecord record{};
    char text[256];
    DWORD returned = 0;
    const auto first = [&] {
        return DeviceIoControl(device, cfgsnap::IOCTL_SCAN_FIRST, nullptr, 0, &record, sizeof record, &returned,
                               nullptr);
    };
    const auto reason = [&] {
        return DeviceIoControl(device, cfgsnap::IOCTL_SCAN_FAILURE_TEXT, nullptr, 0, text, sizeof text, &returned,
                               nullptr);
    };
    {
        EXPECT_FALSE(first());
        ASSERT_TRUE(reason());
        EXPECT_EQ(std::string(text, returned).substr(0, 5), (m_folder / "bus.txt").string().substr(0, 5));
        // A buffer too small for the whole text gets its beginning.
        EXPECT_TRUE(DeviceIoControl(device, cfgsnap::IOCTL_SCAN_FAILURE_TEXT, nullptr, 0, text, 4, &returned, nullptr));
        EXPECT_EQ(returned, 4u);
    }
    {
        std::filesystem::copy_file(Fixture("machine_kvm_x.txt"), path,
                                   std::filesystem::copy_options::overwrite_existing);
        EXPECT_TRUE(first());
        SetLastError(0);
        EXPECT_FALSE(reason());
        EXPECT_EQ(GetLastError(), ERROR_NO_MORE_ITEMS);
    }
    EXPECT_TRUE(CloseHandle(device));
}

} // namespace

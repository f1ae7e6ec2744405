// SPDX-License-Identifier: GPL-2.0-or-later
// Save As's writer with the real CFGSNAP.sys serving a saved bus made by lspci -vvk: the file it
// writes holds each function's facts as the driver gives them, and reads back to the same facts.

#include "browser/bus_save.h"

#include "cfgsnap/dump_file.h"
#include "tests/cfgsnap/cfgsnap_service.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> FactLines(const cfgsnap::DumpFile& dump)
{
    std::vector<std::string> lines;
    for (const cfgsnap::SavedFunctionFacts& saved : dump.facts) {
        for (const cfgsnap::Fact& known : saved.facts.all())
            lines.push_back(std::to_string(saved.record) + " " + known.key + "=" + known.value);
    }
    return lines;
}

TEST(BusSaveWithTheDriver, TheFunctionsFactsAreSavedAndReadBack)
{
    cfgsnaptest::CfgsnapService service;
    ASSERT_TRUE(service.started());
    const std::string source = std::string(SLOTWEAVE_SOURCE_DIR) + "/tests/data/machine_kvm_vvk_xxx.txt";
    testsupport::ScopedEnv env("CFGSNAP_DUMP", source);
    ASSERT_TRUE(service.restart());
    const cfgsnap::DumpFile original = cfgsnap::ReadDumpFile(source.c_str());
    ASSERT_EQ(original.error, 0u) << original.reason;
    ASSERT_FALSE(original.facts.empty());
    std::vector<browser::SavedRecord> records;
    for (const cfgsnap::ScanRecord& record : original.records)
        records.push_back({record, sizeof record});

    testsupport::TempDir folder;
    const std::string path = (folder.path() / "bus.txt").string();
    const auto failure = browser::WriteSavedBus(path, records);
    ASSERT_FALSE(failure) << *failure;
    const cfgsnap::DumpFile saved = cfgsnap::ReadDumpFile(path.c_str());
    ASSERT_EQ(saved.error, 0u) << saved.reason;
    EXPECT_EQ(FactLines(saved), FactLines(original));
    EXPECT_EQ(saved.configBytes, original.configBytes);
}

} // namespace

// SPDX-License-Identifier: GPL-2.0-or-later
// What the views and reports show of a function's system facts: every row "not known" without
// a source, each known fact with its source, the region sizes on the region lines of the text
// report and its lspci -k lines, and the JSON object with null for what is not known.

#include "decode/system_facts.h"

#include "decode/render_json.h"
#include "decode/render_text.h"
#include "tests/decode/render_fixture.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

namespace fact = cfgsnap::fact;

cfgsnap::FunctionFacts Sample()
{
    cfgsnap::FunctionFacts facts;
    facts.set(fact::kDriver, cfgsnap::kSourceLibpci, "nvme");
    facts.set(fact::kModules, cfgsnap::kSourceLibkmod, "nvme, vfio_pci");
    facts.set(fact::kNumaNode, cfgsnap::kSourceLibpci, "-1");
    facts.set(fact::kIommuGroup, cfgsnap::kSourceLibpci, "12");
    facts.set(cfgsnap::RegionSizeKey(0), cfgsnap::kSourceLibpci, "524288");
    facts.set(cfgsnap::RegionSizeKey(1), cfgsnap::kSourceLibpci, "0");
    facts.set(cfgsnap::RegionSizeKey(cfgsnap::kRomRegion), cfgsnap::kSourceLibpci, "262144");
    facts.set(fact::kPowerState, cfgsnap::kSourceSysfs, "D3hot");
    return facts;
}

const decode::FactRow* Row(const std::vector<decode::FactRow>& rows, const std::string& label)
{
    for (const decode::FactRow& row : rows) {
        if (row.label == label)
            return &row;
    }
    return nullptr;
}

TEST(SystemFacts, WithoutASourceEveryRowIsNotKnown)
{
    const auto rows = decode::FactRows(nullptr);
    ASSERT_FALSE(rows.empty());
    for (const decode::FactRow& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(row.value, "not known");
        EXPECT_TRUE(row.source.empty());
    }
    EXPECT_NE(Row(rows, "Region sizes"), nullptr);
    EXPECT_NE(Row(rows, "Kernel driver in use"), nullptr);
}

TEST(SystemFacts, KnownFactsShowTheirValueAndSource)
{
    const cfgsnap::FunctionFacts facts = Sample();
    const auto rows = decode::FactRows(&facts);
    struct Expected {
        const char* label;
        const char* value;
        const char* source;
    };
    for (const Expected& e :
         {Expected{"Kernel driver in use", "nvme", "libpci"}, Expected{"Kernel modules", "nvme, vfio_pci", "libkmod"},
          Expected{"IOMMU group", "12", "libpci"}, Expected{"Region 0 size", "512K", "libpci"},
          Expected{"Expansion ROM size", "256K", "libpci"}, Expected{"Power state", "D3hot", "sysfs"},
          Expected{"Physical slot", "not known", ""}}) {
        SCOPED_TRACE(e.label);
        const decode::FactRow* row = Row(rows, e.label);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->value, e.value);
        EXPECT_EQ(row->source, e.source);
    }
    // A region of no size is no region; sizes are known, so no row says they are not.
    EXPECT_EQ(Row(rows, "Region 1 size"), nullptr);
    EXPECT_EQ(Row(rows, "Region sizes"), nullptr);
}

TEST(SystemFacts, TheTextReportWritesTheLinesOfLspciK)
{
    const cfgsnap::FunctionFacts facts = Sample();
    decode::DecodedFunction decoded = decodetest::SampleFunction();
    decoded.header.registers.push_back(decode::Register{"Region 1", 0x14, 4, 0, {}});
    decode::RenderedFunction function;
    function.title = "Device";
    function.decoded = &decoded;
    function.facts = &facts;
    std::string text;
    decode::AppendFunctionText(text, function);
    EXPECT_NE(text.find("\tRegion 0: f7d00004 [size=512K]\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\tRegion 1: 00000000\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\tIOMMU group: 12\n"), std::string::npos) << text;
    // lspci writes no node for a function that belongs to none.
    EXPECT_EQ(text.find("NUMA node"), std::string::npos) << text;
    const std::string end = "\tKernel driver in use: nvme\n\tKernel modules: nvme, vfio_pci\n\n";
    ASSERT_GE(text.size(), end.size());
    EXPECT_EQ(text.substr(text.size() - end.size()), end) << text;

    std::string unknown;
    function.facts = nullptr;
    decode::AppendFunctionText(unknown, function);
    EXPECT_EQ(unknown.find("[size="), std::string::npos);
    EXPECT_EQ(unknown.find("Kernel"), std::string::npos);
}

QJsonObject SystemObject(const cfgsnap::FunctionFacts* facts)
{
    const decode::DecodedFunction decoded = decodetest::SampleFunction();
    decode::RenderedFunction function;
    function.decoded = &decoded;
    function.facts = facts;
    std::string text;
    decode::AppendJsonFunction(text, function, true);
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text;
    return document.object()["system"].toObject();
}

TEST(SystemFacts, TheJsonObjectHoldsNullForWhatIsNotKnown)
{
    const cfgsnap::FunctionFacts facts = Sample();
    const QJsonObject system = SystemObject(&facts);
    EXPECT_EQ(system["Driver"].toString(), "nvme");
    EXPECT_EQ(system["Modules"].toArray(), (QJsonArray{"nvme", "vfio_pci"}));
    EXPECT_EQ(system["IOMMUGroup"].toString(), "12");
    EXPECT_EQ(system["NUMANode"].toString(), "-1");
    EXPECT_TRUE(system["PhySlot"].isNull());
    EXPECT_TRUE(system["Label"].isNull());
    EXPECT_EQ(system["PowerState"].toString(), "D3hot");
    const QJsonArray regions = system["regions"].toArray();
    ASSERT_EQ(regions.size(), 2);
    EXPECT_EQ(regions[0].toObject()["index"].toInt(), 0);
    EXPECT_EQ(regions[0].toObject()["size"].toDouble(), 524288.0);
    EXPECT_EQ(regions[1].toObject()["index"].toInt(), 6);
    EXPECT_EQ(system["sources"].toObject()["PowerState"].toString(), "sysfs");

    const QJsonObject none = SystemObject(nullptr);
    for (const char* key : {"Driver", "Modules", "IOMMUGroup", "NUMANode", "PhySlot", "Label"}) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(none.contains(key));
        EXPECT_TRUE(none[key].isNull());
    }
    EXPECT_TRUE(none["regions"].toArray().isEmpty());
}

} // namespace

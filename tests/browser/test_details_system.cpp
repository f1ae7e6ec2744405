// SPDX-License-Identifier: GPL-2.0-or-later
// The Details view's System node: each fact with its source, "not known" without one.

#include "browser/details_system.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DetailsSystem, EachFactWithItsSourceAndNotKnownWithout)
{
    cfgsnap::FunctionFacts facts;
    facts.set(cfgsnap::fact::kDriver, cfgsnap::kSourceSavedBus, "virtio-pci");
    facts.set(cfgsnap::RegionSizeKey(0), cfgsnap::kSourceSavedBus, "524288");
    const browser::DetailsNode node = browser::SystemNode(&facts);
    EXPECT_EQ(node.text, "System");
    ASSERT_FALSE(node.children.empty());
    EXPECT_EQ(node.children[0].text, "Kernel driver in use: virtio-pci (saved bus)");
    EXPECT_EQ(node.children[0].accessibleName, "Kernel driver in use: virtio-pci, from saved bus");
    bool sawRegion = false;
    bool sawUnknownGroup = false;
    for (const browser::DetailsNode& line : node.children) {
        sawRegion = sawRegion || line.text == "Region 0 size: 512K (saved bus)";
        sawUnknownGroup = sawUnknownGroup || line.text == "IOMMU group: not known";
    }
    EXPECT_TRUE(sawRegion);
    EXPECT_TRUE(sawUnknownGroup);

    for (const browser::DetailsNode& line : browser::SystemNode(nullptr).children) {
        SCOPED_TRACE(line.text);
        EXPECT_NE(line.text.find(": not known"), std::string::npos);
        EXPECT_EQ(line.text.find('('), std::string::npos);
    }
}

} // namespace

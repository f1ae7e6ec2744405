// SPDX-License-Identifier: GPL-2.0-or-later
// The name tables' texts were written in code page 437: every one of them reaches the widgets
// as its code page 437 reading, none is taken for UTF-8.

#include "pciids/pci_tables.h"
#include "ui/detail/widget_text.h"
#include "ui/detail/widget_text_code_page.h"

#include <gtest/gtest.h>

#include <string>

namespace {

QString codePage437Reading(const char* text)
{
    QString reading;
    for (const char* byte = text; *byte != '\0'; ++byte)
        reading.append(QChar(ui::detail::codePage437(static_cast<unsigned char>(*byte))));
    return reading;
}

TEST(TableTexts, EveryTextReadsAsCodePage437)
{
    int nonAscii = 0;
    const auto check = [&](const char* text) {
        EXPECT_EQ(ui::detail::toQtText(text), codePage437Reading(text)) << text;
        for (const char* byte = text; *byte != '\0'; ++byte)
            nonAscii += static_cast<unsigned char>(*byte) >= 0x80 ? 1 : 0;
    };
    for (const pciids::VendorEntry& vendor : pciids::VendorTable) {
        check(vendor.shortName);
        check(vendor.fullName);
    }
    for (const pciids::DeviceEntry& device : pciids::DeviceTable) {
        check(device.chipName);
        check(device.description);
    }
    EXPECT_GT(nonAscii, 0) << "no text beyond ASCII left to read";

    std::string shortName;
    std::string fullName;
    ASSERT_TRUE(pciids::LookupVendor(0x6374, shortName, fullName));
    EXPECT_EQ(ui::detail::toQtText(fullName), QString::fromUtf8("c't Magazin f\xC3\xBCr Computertechnik"));
}

} // namespace

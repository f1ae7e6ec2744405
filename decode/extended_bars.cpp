// SPDX-License-Identifier: GPL-2.0-or-later
// Resizable BARs, of the function itself and of its virtual functions: one capability and
// one control register per BAR.
#include "decode/extended_family.h"

#include "decode/register_builder.h"

namespace decode::ext {
namespace {

constexpr std::size_t kFirstEntry = 0x04;
constexpr std::size_t kEntrySize = 8;
constexpr std::size_t kEntryControl = 4;
constexpr unsigned kMaxBars = 6;
// Sizes from 1 MB (bit 4 of the capability register) up to 2^47 bytes, and from 2^48 on in
// the control register's upper half.
constexpr unsigned kCapabilitySizesLow = 4;
constexpr unsigned kCapabilitySizes = 28;
constexpr unsigned kControlSizesLow = 16;
constexpr unsigned kControlSizes = 16;

} // namespace

void DecodeResizableBars(Context& c)
{
    unsigned bars = 1; // the first entry's control register says how many follow
    for (unsigned entry = 0; entry < bars; ++entry) {
        const std::size_t at = c.at(kFirstEntry + kEntrySize * entry);
        if (!c.view.has(at, kEntrySize)) {
            c.node.cutOff = true;
            return;
        }
        const std::uint32_t control = c.view.u32(at + kEntryControl);
        const std::string label = "BAR " + std::to_string(control & 7);
        RegisterBuilder capability(c.view, c.node, label, at, 4);
        std::string sizes;
        for (unsigned size = 0; size < kCapabilitySizes; ++size)
            if (capability.bit(kCapabilitySizesLow + size))
                sizes += (sizes.empty() ? "" : " ") + BarSizeText(size);
        for (unsigned size = 0; size < kControlSizes; ++size)
            if (control >> (kControlSizesLow + size) & 1)
                sizes += (sizes.empty() ? "" : " ") + BarSizeText(kCapabilitySizes + size);
        capability.field("supported", kCapabilitySizesLow, 31, sizes, ':');

        RegisterBuilder controlReg(c.view, c.node, label + " Ctl", at + kEntryControl, 4);
        controlReg.number("BAR Index", 0, 2, ':');
        if (entry == 0) {
            bars = static_cast<unsigned>(controlReg.bits(5, 7));
            controlReg.number("NumBARs", 5, 7, ':');
        }
        controlReg.field("current size", 8, 13, BarSizeText(static_cast<unsigned>(controlReg.bits(8, 13))), ':');
        // Out of the standard's range the count says nothing; lspci stops there too.
        if (bars < 1 || bars > kMaxBars)
            return;
    }
}

} // namespace decode::ext

// SPDX-License-Identifier: GPL-2.0-or-later
// The device page's explanations: worked out once, when the page's window is made, since the
// record never changes; the dump's lines only when one is asked about.

#include "browser/device_page.h"

#include "browser/details_source.h"
#include "browser/device_fields.h"
#include "browser/dump_line_explain.h"
#include "browser/register_explain.h"
#include "browser/system_id_names.h"

#include <cstddef>
#include <span>

void PCIData::explainFields()
{
    Controls& c = controls();
    const browser::SystemIdNames* names = browser::SharedSystemIdNames();
    // The driver's byte count covers the slot number before the configuration bytes.
    constexpr std::size_t kSlotBytes = offsetof(cfgsnap::ScanRecord, configSpace);
    const std::size_t readable = m_recordBytes > kSlotBytes ? m_recordBytes - kSlotBytes : 0;
    // The regions' sizes, for the base addresses: asked once, as the page's window is made.
    const std::optional<cfgsnap::FunctionFacts> facts = browser::FetchFunctionFacts(m_record);
    // Every numeric field, whatever the radix: the explanation shows its value in hexadecimal.
    for (const browser::NumericField& field : browser::NumericFields(m_record, browser::Radix::Hexadecimal)) {
        if (ui::Window* control = GetDlgItem(field.controlId))
            control->SetExplanation(
                browser::ExplainNumericField(m_record, field.controlId, names, readable, facts ? &*facts : nullptr));
    }
    c.m_vendorName.SetExplanation(browser::ExplainVendorName(m_record, names));
    c.m_chipName.SetExplanation(browser::ExplainChipName(m_record, names));
    c.m_dump.SetLineExplainer([this, readable](int index) {
        return browser::ExplainDumpLine(std::span<const std::uint8_t, decode::kConfigBytes>(m_record.configSpace),
                                        cfgsnap::kDeviceSpecificOffset + 4 * static_cast<std::size_t>(index), readable);
    });
}

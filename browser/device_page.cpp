// SPDX-License-Identifier: GPL-2.0-or-later
#include "browser/device_page.h"

#include "browser/compare_page.h"
#include "browser/details_access.h"
#include "browser/device_fields.h"
#include "browser/dump_line.h"
#include "browser/format_table.h"
#include "browser/page_growth.h"

#include "ui/property_sheet.h"

#include <cstring>

namespace {

constexpr int kHexButton = 1031;
constexpr int kDecimalButton = 1032;
constexpr int kFormatCombo = 1027;

ui::Window* createDevicePage()
{
    return new PCIData;
}

void showName(ui::Edit& field, const browser::NameField& name)
{
    // A hidden field keeps the text it had.
    if (name.text)
        field.SetWindowText(*name.text);
    field.ShowWindow(name.shown ? ui::SW_SHOW : ui::SW_HIDE);
}

} // namespace

const ui::RuntimeClass PCIData::runtimeClass{"PCIData", &ui::PropertyPage::runtimeClass, &createDevicePage};

PCIData::PCIData(std::string caption) : PCIData()
{
    m_title = std::make_unique<char[]>(caption.size() + 1);
    std::memcpy(m_title.get(), caption.c_str(), caption.size() + 1);
    SetTitle(m_title.get());
}

PCIData::PCIData() : PropertyPage(102)
{
    MapCommand(kHexButton, ui::BN_CLICKED, &PCIData::OnHex);
    MapCommand(kDecimalButton, ui::BN_CLICKED, &PCIData::OnDecimal);
    MapCommand(kFormatCombo, ui::CBN_SELENDOK, &PCIData::OnFormatSelected);
}

PCIData::~PCIData() = default;

void PCIData::DoDataExchange(ui::DataExchange& dx)
{
    PropertyPage::DoDataExchange(dx);
    dx.Bind(1037, m_functionNumber);
    dx.Bind(1036, m_deviceNumber);
    dx.Bind(1035, m_busNumber);
    dx.Bind(1033, m_vendorName);
    dx.Bind(1034, m_chipName);
    dx.Bind(kHexButton, m_hex);
    dx.Bind(kDecimalButton, m_decimal);
    dx.Bind(1021, m_subsystemId);
    dx.Bind(1020, m_subsystemVendorId);
    dx.Bind(1028, m_romBaseAddress);
    dx.Bind(1030, m_reserved2);
    dx.Bind(1029, m_reserved1);
    dx.Bind(1001, m_vendorId);
    dx.Bind(1007, m_subClass);
    dx.Bind(1004, m_status);
    dx.Bind(1005, m_revisionId);
    dx.Bind(1006, m_programmingInterface);
    dx.Bind(1024, m_minGnt);
    dx.Bind(1025, m_maxLat);
    dx.Bind(1010, m_latencyTimer);
    dx.Bind(1023, m_interruptPin);
    dx.Bind(1022, m_interruptLine);
    dx.Bind(1011, m_headerType);
    dx.Bind(kFormatCombo, m_format);
    dx.Bind(1002, m_deviceId);
    dx.Bind(1026, m_dump);
    dx.Bind(1003, m_command);
    dx.Bind(1019, m_cisPointer);
    dx.Bind(1009, m_cacheLineSize);
    dx.Bind(1012, m_bist);
    dx.Bind(1008, m_baseClass);
    dx.Bind(1018, m_baseAddress5);
    dx.Bind(1017, m_baseAddress4);
    dx.Bind(1016, m_baseAddress3);
    dx.Bind(1015, m_baseAddress2);
    dx.Bind(1014, m_baseAddress1);
    dx.Bind(1013, m_baseAddress0);
}

ui::BOOL PCIData::OnInitDialog()
{
    PropertyPage::OnInitDialog();
    // The fields without a label of their own get a name for assistive technology.
    m_vendorName.SetAccessibleName("Vendor name");
    m_chipName.SetAccessibleName("Chip");
    m_format.SetAccessibleName("Dump format");
    m_dump.SetAccessibleName("Device-specific bytes");

    CheckRadioButton(kHexButton, kDecimalButton, kHexButton);
    m_format.Load(formatTable);
    m_format.SetCurSel(0);
    applySelectedFormat();
    ShowFields();
    explainFields();
    browser::MarkComparedFields(*this);
    addCopyPage();
    browser::InstallDetailsAccess(*this);
    browser::FollowDevicePageGrowth(*this);
    return ui::TRUE;
}

void PCIData::ShowFields()
{
    const browser::Radix radix =
        m_hex.GetCheck() == ui::BST_CHECKED ? browser::Radix::Hexadecimal : browser::Radix::Decimal;

    showName(m_vendorName, browser::VendorField(m_record));
    showName(m_chipName, browser::ChipField(m_record));

    for (const browser::NumericField& field : browser::NumericFields(m_record, radix)) {
        if (CNumericEdit* edit = numericField(field.controlId))
            edit->SetValue(field.value, field.format);
    }

    // The dump keeps its format: the radix is for the numeric fields only.
    m_dump.ResetContent();
    const int readLines = browser::ReadDumpLineCount(m_recordBytes);
    int line = 0;
    for (const std::uint32_t value : browser::DumpValues(m_record)) {
        if (line++ < readLines)
            m_dump.AddValue(value);
        else
            m_dump.AddUnreadLine();
    }
}

void PCIData::OnHex()
{
    ShowFields();
}

void PCIData::OnDecimal()
{
    ShowFields();
}

void PCIData::OnFormatSelected()
{
    applySelectedFormat();
}

void PCIData::applySelectedFormat()
{
    const int selected = m_format.GetCurSel();
    if (selected < 0)
        return;
    m_dump.SetFormat(static_cast<std::int32_t>(m_format.GetItemData(selected)));
}

void PCIData::PostNcDestroy()
{
    SetTitle(nullptr);
    m_title.reset();
    delete this;
}

CNumericEdit* PCIData::numericField(int controlId)
{
    struct Field {
        int controlId;
        CNumericEdit PCIData::*member;
    };
    static constexpr Field fields[] = {
        {1001, &PCIData::m_vendorId},       {1002, &PCIData::m_deviceId},
        {1003, &PCIData::m_command},        {1004, &PCIData::m_status},
        {1005, &PCIData::m_revisionId},     {1006, &PCIData::m_programmingInterface},
        {1007, &PCIData::m_subClass},       {1008, &PCIData::m_baseClass},
        {1009, &PCIData::m_cacheLineSize},  {1010, &PCIData::m_latencyTimer},
        {1011, &PCIData::m_headerType},     {1012, &PCIData::m_bist},
        {1013, &PCIData::m_baseAddress0},   {1014, &PCIData::m_baseAddress1},
        {1015, &PCIData::m_baseAddress2},   {1016, &PCIData::m_baseAddress3},
        {1017, &PCIData::m_baseAddress4},   {1018, &PCIData::m_baseAddress5},
        {1019, &PCIData::m_cisPointer},     {1020, &PCIData::m_subsystemVendorId},
        {1021, &PCIData::m_subsystemId},    {1022, &PCIData::m_interruptLine},
        {1023, &PCIData::m_interruptPin},   {1024, &PCIData::m_minGnt},
        {1025, &PCIData::m_maxLat},         {1028, &PCIData::m_romBaseAddress},
        {1029, &PCIData::m_reserved1},      {1030, &PCIData::m_reserved2},
        {1035, &PCIData::m_busNumber},      {1036, &PCIData::m_deviceNumber},
        {1037, &PCIData::m_functionNumber},
    };
    for (const Field& field : fields) {
        if (field.controlId == controlId)
            return &(this->*field.member);
    }
    return nullptr;
}

int ReleaseUnshownDevicePages(ui::PropertySheet& sheet)
{
    int released = 0;
    // Each delete takes the page out of the sheet's list, so walk it from the end.
    for (int i = sheet.GetPageCount() - 1; i >= 0; --i) {
        ui::PropertyPage* page = sheet.GetPage(i);
        if (page != nullptr && page->IsKindOf(&PCIData::runtimeClass) && !page->hasWindow()) {
            delete page;
            ++released;
        }
    }
    return released;
}

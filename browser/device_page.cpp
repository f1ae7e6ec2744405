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

PCIData::Controls& PCIData::controls()
{
    if (!m_controls)
        m_controls = std::make_unique<Controls>();
    return *m_controls;
}

void PCIData::DoDataExchange(ui::DataExchange& dx)
{
    Controls& c = controls();
    PropertyPage::DoDataExchange(dx);
    dx.Bind(1037, c.m_functionNumber);
    dx.Bind(1036, c.m_deviceNumber);
    dx.Bind(1035, c.m_busNumber);
    dx.Bind(1033, c.m_vendorName);
    dx.Bind(1034, c.m_chipName);
    dx.Bind(kHexButton, c.m_hex);
    dx.Bind(kDecimalButton, c.m_decimal);
    dx.Bind(1021, c.m_subsystemId);
    dx.Bind(1020, c.m_subsystemVendorId);
    dx.Bind(1028, c.m_romBaseAddress);
    dx.Bind(1030, c.m_reserved2);
    dx.Bind(1029, c.m_reserved1);
    dx.Bind(1001, c.m_vendorId);
    dx.Bind(1007, c.m_subClass);
    dx.Bind(1004, c.m_status);
    dx.Bind(1005, c.m_revisionId);
    dx.Bind(1006, c.m_programmingInterface);
    dx.Bind(1024, c.m_minGnt);
    dx.Bind(1025, c.m_maxLat);
    dx.Bind(1010, c.m_latencyTimer);
    dx.Bind(1023, c.m_interruptPin);
    dx.Bind(1022, c.m_interruptLine);
    dx.Bind(1011, c.m_headerType);
    dx.Bind(kFormatCombo, c.m_format);
    dx.Bind(1002, c.m_deviceId);
    dx.Bind(1026, c.m_dump);
    dx.Bind(1003, c.m_command);
    dx.Bind(1019, c.m_cisPointer);
    dx.Bind(1009, c.m_cacheLineSize);
    dx.Bind(1012, c.m_bist);
    dx.Bind(1008, c.m_baseClass);
    dx.Bind(1018, c.m_baseAddress5);
    dx.Bind(1017, c.m_baseAddress4);
    dx.Bind(1016, c.m_baseAddress3);
    dx.Bind(1015, c.m_baseAddress2);
    dx.Bind(1014, c.m_baseAddress1);
    dx.Bind(1013, c.m_baseAddress0);
}

ui::BOOL PCIData::OnInitDialog()
{
    Controls& c = controls();
    PropertyPage::OnInitDialog();
    // The fields without a label of their own get a name for assistive technology.
    c.m_vendorName.SetAccessibleName("Vendor name");
    c.m_chipName.SetAccessibleName("Chip");
    c.m_format.SetAccessibleName("Dump format");
    c.m_dump.SetAccessibleName("Device-specific bytes");

    CheckRadioButton(kHexButton, kDecimalButton, kHexButton);
    c.m_format.Load(formatTable);
    c.m_format.SetCurSel(0);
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
    Controls& c = controls();
    const browser::Radix radix =
        c.m_hex.GetCheck() == ui::BST_CHECKED ? browser::Radix::Hexadecimal : browser::Radix::Decimal;

    showName(c.m_vendorName, browser::VendorField(m_record));
    showName(c.m_chipName, browser::ChipField(m_record));

    for (const browser::NumericField& field : browser::NumericFields(m_record, radix)) {
        if (CNumericEdit* edit = numericField(field.controlId))
            edit->SetValue(field.value, field.format);
    }

    // The dump keeps its format: the radix is for the numeric fields only.
    c.m_dump.ResetContent();
    const int readLines = browser::ReadDumpLineCount(m_recordBytes);
    int line = 0;
    for (const std::uint32_t value : browser::DumpValues(m_record)) {
        if (line++ < readLines)
            c.m_dump.AddValue(value);
        else
            c.m_dump.AddUnreadLine();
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
    Controls& c = controls();
    const int selected = c.m_format.GetCurSel();
    if (selected < 0)
        return;
    c.m_dump.SetFormat(static_cast<std::int32_t>(c.m_format.GetItemData(selected)));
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
        CNumericEdit Controls::*member;
    };
    static constexpr Field fields[] = {
        {1001, &Controls::m_vendorId},       {1002, &Controls::m_deviceId},
        {1003, &Controls::m_command},        {1004, &Controls::m_status},
        {1005, &Controls::m_revisionId},     {1006, &Controls::m_programmingInterface},
        {1007, &Controls::m_subClass},       {1008, &Controls::m_baseClass},
        {1009, &Controls::m_cacheLineSize},  {1010, &Controls::m_latencyTimer},
        {1011, &Controls::m_headerType},     {1012, &Controls::m_bist},
        {1013, &Controls::m_baseAddress0},   {1014, &Controls::m_baseAddress1},
        {1015, &Controls::m_baseAddress2},   {1016, &Controls::m_baseAddress3},
        {1017, &Controls::m_baseAddress4},   {1018, &Controls::m_baseAddress5},
        {1019, &Controls::m_cisPointer},     {1020, &Controls::m_subsystemVendorId},
        {1021, &Controls::m_subsystemId},    {1022, &Controls::m_interruptLine},
        {1023, &Controls::m_interruptPin},   {1024, &Controls::m_minGnt},
        {1025, &Controls::m_maxLat},         {1028, &Controls::m_romBaseAddress},
        {1029, &Controls::m_reserved1},      {1030, &Controls::m_reserved2},
        {1035, &Controls::m_busNumber},      {1036, &Controls::m_deviceNumber},
        {1037, &Controls::m_functionNumber},
    };
    for (const Field& field : fields) {
        if (field.controlId == controlId)
            return &(controls().*field.member);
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

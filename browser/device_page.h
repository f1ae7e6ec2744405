// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The page of one PCI function: its header decoded into 31 read-only numeric fields in
// hexadecimal or decimal, the vendor's and the chip's names, and the 192 device-specific bytes as
// a dump in the format chosen in the combo box. The page only shows its copy of the record.
//
// Pages live on the heap and delete themselves once their window has been destroyed. A page
// whose tab was never opened gets no window and so stays; its owner releases it after the
// sheet's run with ReleaseUnshownDevicePages.

#include "browser/data_display.h"
#include "browser/id_combo.h"
#include "browser/numeric_edit.h"

#include "cfgsnap/cfgsnap_ioctl.h"

#include "ui/button.h"
#include "ui/edit.h"
#include "ui/property_page.h"

#include <memory>
#include <string>

namespace ui {
class PropertySheet;
}

class PCIData : public ui::PropertyPage {
public:
    // The page with `caption` as its tab title; the page keeps its own copy of the text.
    explicit PCIData(std::string caption);
    // For creation from the run-time class information: no title.
    PCIData();
    ~PCIData() override;

    static const ui::RuntimeClass runtimeClass;
    [[nodiscard]] const ui::RuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }

    // Hexadecimal, "Hex Bytes", every field filled.
    ui::BOOL OnInitDialog() override;

    // Fills the name fields, the numeric fields in the checked radix and the dump from m_record.
    void ShowFields();

protected:
    void DoDataExchange(ui::DataExchange& dx) override;
    // The window is gone: the page releases its title and itself.
    void PostNcDestroy() override;

private:
    void OnHex();
    void OnDecimal();
    void OnFormatSelected();
    // Gives the dump the format of the combo box's current item, if it has one.
    void applySelectedFormat();
    [[nodiscard]] CNumericEdit* numericField(int controlId);
    // Gives every field and dump line its explanation of the record (device_page_explain.cpp).
    void explainFields();
    // The page's context menu copies the page as text (device_page_copy.cpp).
    void addCopyPage();
    [[nodiscard]] std::string pageText();

    // The page's controls, in the order of the page's layout. A sheet of a large bus holds tens of
    // thousands of pages and the user opens a few, so they are made with the first that needs
    // them (the window's making, or filling the fields) and go with the page.
    struct Controls {
        CNumericEdit m_functionNumber;
        CNumericEdit m_deviceNumber;
        CNumericEdit m_busNumber;
        ui::Edit m_vendorName;
        ui::Edit m_chipName;
        ui::RadioButton m_hex;
        ui::RadioButton m_decimal;
        CNumericEdit m_subsystemId;
        CNumericEdit m_subsystemVendorId;
        CNumericEdit m_romBaseAddress;
        CNumericEdit m_reserved2;
        CNumericEdit m_reserved1;
        CNumericEdit m_vendorId;
        CNumericEdit m_subClass;
        CNumericEdit m_status;
        CNumericEdit m_revisionId;
        CNumericEdit m_programmingInterface;
        CNumericEdit m_minGnt;
        CNumericEdit m_maxLat;
        CNumericEdit m_latencyTimer;
        CNumericEdit m_interruptPin;
        CNumericEdit m_interruptLine;
        CNumericEdit m_headerType;
        CIDCombo m_format;
        CNumericEdit m_deviceId;
        CDataDisplay m_dump;
        CNumericEdit m_command;
        CNumericEdit m_cisPointer;
        CNumericEdit m_cacheLineSize;
        CNumericEdit m_bist;
        CNumericEdit m_baseClass;
        CNumericEdit m_baseAddress5;
        CNumericEdit m_baseAddress4;
        CNumericEdit m_baseAddress3;
        CNumericEdit m_baseAddress2;
        CNumericEdit m_baseAddress1;
        CNumericEdit m_baseAddress0;
    };
    [[nodiscard]] Controls& controls();

    std::unique_ptr<Controls> m_controls;

public:
    // The function's record, copied in by the page's creator before the page joins a sheet.
    cfgsnap::ScanRecord m_record{};
    // How much of the record the driver read (its request's byte count), set with m_record:
    // the dump lines beyond it read "not read".
    std::uint32_t m_recordBytes = sizeof(cfgsnap::ScanRecord);

private:
    std::unique_ptr<char[]> m_title;
};

// After the sheet's modal run, deletes the device pages still in `sheet` that never had a
// window (the others have deleted themselves and left the sheet); each page is deleted once and
// leaves the sheet as it goes. Call it before the sheet itself goes away. Returns how many.
int ReleaseUnshownDevicePages(ui::PropertySheet& sheet);

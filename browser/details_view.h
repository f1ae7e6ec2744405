// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The Details view of one function: a window of its own beside the browser sheet, not modal,
// with everything the decoding library reads from the function's configuration space as a
// tree, and the bytes themselves below. The selected line and everything below it is copied
// with Ctrl+C or the context menu, the whole view with "Copy all". One view per function: asking
// again brings the open one forward. It closes with the sheet.

#include "browser/details_content.h"

#include <QDialog>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class PCIData;

namespace ui {
class PropertySheet;
}

namespace browser {

class DetailsView : public QDialog {
public:
    // Object names of the view's parts, for whoever looks for them (the tests among others).
    static constexpr const char* kTreeName = "detailsTree";
    static constexpr const char* kCopyAllName = "detailsCopyAll";
    static constexpr const char* kCloseName = "detailsClose";

    // `withChanges`: the first node tells the changes since a saved bus (setChanges).
    DetailsView(QWidget* sheetWindow, std::uint32_t busNumber, std::uint32_t slotNumber, std::string title,
                std::vector<DetailsNode> nodes, bool withChanges = false);

    [[nodiscard]] bool isOf(std::uint32_t busNumber, std::uint32_t slotNumber) const
    {
        return busNumber == m_busNumber && slotNumber == m_slotNumber;
    }

    // The selected node with its children as indented text, or nothing without a selection.
    [[nodiscard]] std::string selectedText() const;
    [[nodiscard]] std::string allText() const;
    // Both put their text on the clipboard.
    void copySelected();
    void copyAll();
    // What changed of the function since a saved bus compared with, as the first node, in place
    // of the one shown before; nothing: no such node.
    void setChanges(std::optional<DetailsNode> changes);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addItems(QTreeWidgetItem* parent, const std::vector<DetailsNode>& nodes);
    void showContextMenu(const QPoint& where);

    std::uint32_t m_busNumber;
    std::uint32_t m_slotNumber;
    std::string m_title;
    std::vector<DetailsNode> m_nodes;
    bool m_withChanges = false; // the first node is the changes'
    QTreeWidget* m_tree;
    QPushButton* m_copyAll;
    QPushButton* m_close;
};

// Opens the Details view of `page`'s function beside its sheet, or brings the open one forward.
// Returns the view; nullptr when the page is in no sheet with a window.
DetailsView* OpenDetails(const PCIData& page);

// The views open beside `sheetWindow`.
[[nodiscard]] std::vector<DetailsView*> OpenDetailsViews(const QWidget* sheetWindow);

} // namespace browser

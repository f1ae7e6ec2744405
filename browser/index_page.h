// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The first page of the browser: every PCI function as a tree grouped by vendor or arranged by
// connection (under the bridges that lead to it), built from the device pages the sheet holds,
// a Goto button that opens the selected function's page, and a Find field that narrows the tree
// to the functions it matches.

#include "browser/function_query.h"
#include "cfgsnap/cfgsnap_ioctl.h"
#include "ui/button.h"
#include "ui/edit.h"
#include "ui/property_page.h"
#include "ui/tree_view.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class PCIData;

class CIndex : public ui::PropertyPage {
public:
    CIndex();
    ~CIndex() override;

    static const ui::RuntimeClass runtimeClass;
    [[nodiscard]] const ui::RuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }

    // Builds the tree by vendor from the sheet's device pages, in page order; nothing is
    // expanded, selected or sorted.
    ui::BOOL OnInitDialog() override;

    // The top-level node named `shortName`, or a new one at the end with its identifier and
    // full-name lines.
    ui::HTREEITEM FindOrAddVendor(const std::string& shortName, const std::string& fullName, std::uint16_t vendorId);
    // The node of `page`, sheet page `index`, with its detail lines, under `vendor`.
    ui::HTREEITEM AddDevice(ui::HTREEITEM vendor, const PCIData& page, int index);

protected:
    void DoDataExchange(ui::DataExchange& dx) override;

private:
    void OnGoto();
    // Opens the selected function's Details view.
    void OnDetails();
    // Writes the bus shown to a file the user picks (bus_save.h).
    void OnSaveAs();
    // Compares the bus shown with a saved bus the user picks, or ends the comparison shown
    // (compare_index.cpp).
    void OnCompare();
    // A node for each function the comparison shown finds removed; the marks of the functions
    // that changed or were added are in their labels (comparedLabel).
    void markComparison();
    [[nodiscard]] std::string comparedLabel(int page, const std::string& label) const;
    // The tooltip's line of a function's mark, and the whole tooltip of a removed function's
    // node; nothing while nothing is compared.
    [[nodiscard]] std::string comparisonLine(int page) const;
    [[nodiscard]] std::optional<std::string> removedExplanation(ui::HTREEITEM node) const;
    void OnSelchangedTree(const ui::NotifyHeader& header, ui::LRESULT* result);
    // Goto and Details are enabled while the selected node belongs to a device.
    void EnableGoto();
    // Explanations of the nodes, worked out when one is asked for (index_page_explain.cpp).
    void explainTree();
    // The labels of functions' nodes and their detail lines are made when the tree wants them,
    // from the function's record, today's names and the comparison's marks, so the tree keeps
    // no text of them (index_page_explain.cpp).
    void labelTree();
    [[nodiscard]] std::string labelNode(ui::HTREEITEM node);
    // Today's name in the label of devices the built-in table does not list, taken once the
    // page is up so that opening it never waits for the system's PCI ID list to be read; the
    // tree is then told that its labels changed. Each vendor and device pair is looked up once,
    // when a node of it is first shown.
    void takeTodaysNamesSoon(bool afterIndexRead = false);
    void takeTodaysNames();
    [[nodiscard]] const std::optional<std::string>& todaysLabel(const cfgsnap::ScanRecord& record);
    [[nodiscard]] std::string explainNode(ui::HTREEITEM node) const;

    // The two arrangements: by vendor, as the page opens, and by connection.
    void OnArrange();
    void buildTree();
    void buildByVendor();
    void buildByConnection();
    // A node for `page`, sheet page `pageIndex`, with its detail lines, under `parent`.
    ui::HTREEITEM addFunctionNode(ui::HTREEITEM parent, const PCIData& page, int pageIndex, int parentNode);
    int addGroupNode(ui::HTREEITEM item, int parentNode);
    // The device pages, in page order, with their sheet page indexes.
    [[nodiscard]] std::vector<std::pair<int, const PCIData*>> devicePages() const;

    // Find: the tree shows only the functions the field's text matches (function_query.h), and
    // the nodes above them.
    void OnFindChanged();
    // Enter in the field: the first function shown in the tree gets its page.
    void GotoFirstFound();
    // Ctrl+F on any page: this page, and the field with its text selected.
    void StartFinding();
    // The drivers bound to the functions, asked of the driver in slices after the first search
    // so that no keystroke waits for them; the search is made again once they are all in.
    void gatherDriversSoon();
    void gatherDrivers();

    // A node the arrangement made: a vendor or root node (page 0) or a function's node.
    struct Node {
        ui::HTREEITEM item;
        int parent; // into m_nodes, -1 at the top
        int page;
        bool hasFunctionsBelow = false;
    };

    ui::Button m_goto;
    ui::Button m_details;
    ui::Button m_compare;
    // The nodes of the functions only the compared saved bus has, to their places in it.
    std::unordered_map<ui::HTREEITEM, std::size_t> m_removedNodes;
    ui::TreeView m_tree;
    ui::Edit m_find;
    ui::RadioButton m_byVendor;
    ui::RadioButton m_byConnection;
    std::string m_title;
    bool m_arrangedByConnection = false;
    std::vector<Node> m_nodes;                           // parents before their children
    std::vector<int> m_nodeOfPage;                       // sheet page index to m_nodes, -1 for none
    std::unordered_map<ui::HTREEITEM, int> m_groupNodes; // vendor and root nodes to m_nodes
    // Of each sheet page, whether the last search matched it.
    std::vector<char> m_found;
    // By sheet page, made at the first search: a search that is never made costs nothing.
    std::vector<browser::FunctionFacts> m_findFacts;
    // The sheet page whose driver is to be asked next.
    std::size_t m_nextDriver = 0;
    // Whether labels take today's names yet, and the labels found, by vendor and device.
    bool m_todaysNames = false;
    bool m_awaitingTodaysNames = false;
    std::unordered_map<std::uint32_t, std::optional<std::string>> m_todaysLabels;
};

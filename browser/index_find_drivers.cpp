// SPDX-License-Identifier: GPL-2.0-or-later
// The drivers the Find field matches on. Each is one request to the driver, which on a bus of
// tens of thousands of functions adds up to far more than a frame, so they are asked for a few
// milliseconds at a time between the user's keystrokes.

#include "browser/index_page.h"

#include "browser/details_source.h"
#include "browser/device_page.h"

#include "cfgsnap/function_facts.h"
#include "ui/property_sheet.h"

#include <QTimer>

#include <chrono>

namespace {

// Well inside a frame, so that typing goes on smoothly while the drivers come in.
constexpr std::chrono::milliseconds kSliceBudget{4};

} // namespace

void CIndex::gatherDriversSoon()
{
    QWidget* treeWidget = m_tree.widget();
    if (treeWidget == nullptr)
        return;
    // The tree's widget ends the timer with it; the object check covers a page that let go of
    // its tree before the timer ran.
    const ui::TreeView* tree = &m_tree;
    QTimer::singleShot(0, treeWidget, [this, treeWidget, tree] {
        if (ui::Window::FromWidget(treeWidget) == tree)
            gatherDrivers();
    });
}

void CIndex::gatherDrivers()
{
    const auto start = std::chrono::steady_clock::now();
    const browser::FunctionFactsReader reader;
    ui::PropertySheet* sheet = GetSheet();
    // Without the driver running there is nothing to ask.
    if (!reader.isOpen() || sheet == nullptr) {
        m_nextDriver = m_findFacts.size();
        return;
    }
    while (m_nextDriver < m_findFacts.size()) {
        const std::size_t index = m_nextDriver++;
        const auto* page = dynamic_cast<const PCIData*>(sheet->GetPage(static_cast<int>(index)));
        if (page == nullptr)
            continue;
        if (const std::optional<cfgsnap::FunctionFacts> facts = reader.fetch(page->m_record)) {
            if (const cfgsnap::Fact* driver = facts->find(cfgsnap::fact::kDriver); driver && !driver->value.empty()) {
                m_findFacts[index].driver.clear();
                browser::AddName(m_findFacts[index].driver, driver->value);
            }
        }
        if (std::chrono::steady_clock::now() - start >= kSliceBudget) {
            gatherDriversSoon();
            return;
        }
    }
    if (!m_find.GetWindowText().empty())
        OnFindChanged();
}

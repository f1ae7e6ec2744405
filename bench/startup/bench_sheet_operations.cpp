// SPDX-License-Identifier: GPL-2.0-or-later
// What the user waits for once the browser is open on a large bus: the real sheet with its
// index page and one device page per function, as the startup run fills it. Each figure is one
// operation and the repaint it causes (every event it posted is handled before the clock
// stops), so it can be read against one frame, 16 ms.

#include "browser/browser_sheet.h"
#include "browser/device_page.h"
#include "browser/index_page.h"
#include "ui/detail/look.h"
#include "ui/tree_view.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kStringCaption = 102;
constexpr int kTreeId = 1040;
constexpr int kGotoId = 1042;
constexpr int kFindId = 1046;
constexpr int kSettleMs = 200;

// The functions the saved-bus generator writes: two per device, 32 devices per bus.
cfgsnap::ScanRecord recordOf(std::size_t i)
{
    cfgsnap::ScanRecord record{};
    const auto function = static_cast<std::uint32_t>(i % 2);
    const auto device = static_cast<std::uint32_t>((i / 2) % 32);
    record.slotNumber = device | (function << 5);
    record.busNumber = static_cast<std::uint32_t>(i / 64);
    for (unsigned offset = 0; offset < 256; ++offset)
        record.configSpace[offset] = static_cast<std::uint8_t>(offset * 7 + i);
    record.configSpace[0] = 0x86;
    record.configSpace[1] = 0x80;
    record.configSpace[2] = static_cast<std::uint8_t>(i);
    record.configSpace[3] = static_cast<std::uint8_t>(i >> 8);
    record.configSpace[0x0e] = 0x80;
    return record;
}

std::string captionOf(const cfgsnap::ScanRecord& record)
{
    char text[32];
    std::snprintf(text, sizeof text, "%u:%u:%u", record.busNumber, cfgsnap::DeviceNumber(record.slotNumber),
                  cfgsnap::FunctionNumber(record.slotNumber));
    return text;
}

// Runs the browser on `functions` pages as the startup run does and calls `whileUp` once the
// sheet is shown; closes it afterwards unless `whileUp` did, and releases the unshown pages.
void runSheet(std::size_t functions, const std::function<void(CSlotweaveDlg&)>& whileUp)
{
    CIndex index;
    CSlotweaveDlg sheet(kStringCaption, nullptr, 0);
    sheet.AddPage(&index);
    for (std::size_t i = 0; i < functions; ++i) {
        const cfgsnap::ScanRecord record = recordOf(i);
        auto* page = new PCIData(captionOf(record));
        std::memcpy(&page->m_record, &record, sizeof record);
        sheet.AddPage(page);
    }
    QObject context;
    // Late enough for what the opening left to its event loop (explanations filled in after the
    // sheet is shown) to have run: that is not the operation measured.
    QTimer::singleShot(kSettleMs, &context, [&] {
        whileUp(sheet);
        if (sheet.hasWindow())
            sheet.EndDialog(ui::IDOK);
    });
    sheet.DoModal();
    ReleaseUnshownDevicePages(sheet);
}

// Handles every event posted so far, then paints what is waiting to be painted, as the next
// frame would (the platform asks for frames by a timer, which would not run in between).
void settle(QWidget& window)
{
    QCoreApplication::processEvents();
    QEvent frame(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(&window, &frame);
}

// Lets the work that opening the sheet left for later run before anything is timed.
void drain(QWidget& window)
{
    QCoreApplication::processEvents(QEventLoop::AllEvents, 500);
    settle(window);
}

// Runs `operation` and everything it causes up to the next painted frame; its time in seconds.
double timed(QWidget& window, const std::function<void()>& operation)
{
    const Clock::time_point start = Clock::now();
    operation();
    settle(window);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_SwitchToLastTabAndBack(benchmark::State& state)
{
    runSheet(static_cast<std::size_t>(state.range(0)), [&](CSlotweaveDlg& sheet) {
        drain(*sheet.widget());
        const int last = sheet.GetPageCount() - 1;
        for (auto _ : state) {
            state.SetIterationTime(timed(*sheet.widget(), [&] {
                sheet.SetActivePage(last);
                settle(*sheet.widget());
                sheet.SetActivePage(0);
            }));
        }
    });
}

void BM_GotoUnopenedPage(benchmark::State& state)
{
    runSheet(static_cast<std::size_t>(state.range(0)), [&](CSlotweaveDlg& sheet) {
        ui::PropertyPage* index = sheet.GetPage(0);
        auto* tree = dynamic_cast<ui::TreeView*>(index->GetDlgItem(kTreeId));
        auto* gotoButton = qobject_cast<QAbstractButton*>(index->GetDlgItem(kGotoId)->widget());
        if (tree == nullptr || gotoButton == nullptr) {
            state.SkipWithError("the index page has no tree or no Goto button");
            return;
        }
        // Every function's node, under the one vendor the generated bus has.
        std::vector<ui::HTREEITEM> devices;
        for (ui::HTREEITEM item = tree->GetChildItem(tree->GetRootItem()); item != nullptr;
             item = tree->GetNextSiblingItem(item))
            devices.push_back(item);
        drain(*sheet.widget());
        // From the end of the bus backwards, so that each page is opened for the first time.
        auto next = devices.rbegin();
        for (auto _ : state) {
            if (next == devices.rend()) {
                state.SkipWithError("more rounds than functions");
                return;
            }
            tree->SelectItem(*next++);
            settle(*sheet.widget());
            state.SetIterationTime(timed(*sheet.widget(), [&] { gotoButton->click(); }));
            sheet.SetActivePage(0);
            settle(*sheet.widget());
        }
    });
}

// One keystroke in the index page's Find field and the repaint it causes: every round narrows the
// tree to bus 1 of each domain (64 functions each), or brings back all of them, so that nearly
// every function's node changes. The first search, which gathers the functions' names, is made
// before the clock runs. With `expanded`, the vendor node the functions sit under is open, so that
// the rows changed are in view.
void findKeystrokes(benchmark::State& state, bool expanded)
{
    runSheet(static_cast<std::size_t>(state.range(0)), [&](CSlotweaveDlg& sheet) {
        ui::Window* field = sheet.GetPage(0)->GetDlgItem(kFindId);
        if (field == nullptr || qobject_cast<QLineEdit*>(field->widget()) == nullptr) {
            state.SkipWithError("the index page has no Find field");
            return;
        }
        // As typing does: the page hears of every change of the field's text.
        field->SetWindowText("1:");
        auto* tree = dynamic_cast<ui::TreeView*>(sheet.GetPage(0)->GetDlgItem(kTreeId));
        std::size_t shown = 0;
        for (ui::HTREEITEM item = tree->GetChildItem(tree->GetRootItem()); item != nullptr;
             item = tree->GetNextSiblingItem(item))
            shown += tree->GetItemData(item) != 0 && !tree->IsItemHidden(item);
        if (shown < 64 || shown > 512) {
            state.SkipWithError(("the search shows " + std::to_string(shown) + " functions, not a few buses").c_str());
            return;
        }
        field->SetWindowText("");
        if (expanded)
            tree->Expand(tree->GetRootItem(), ui::TVE_EXPAND);
        drain(*sheet.widget());
        bool narrow = true;
        for (auto _ : state) {
            state.SetIterationTime(timed(*sheet.widget(), [&] { field->SetWindowText(narrow ? "1:" : ""); }));
            narrow = !narrow;
        }
    });
}

void BM_FindKeystroke(benchmark::State& state)
{
    findKeystrokes(state, false);
}

void BM_FindKeystrokeExpanded(benchmark::State& state)
{
    findKeystrokes(state, true);
}

void BM_ScrollArrowStep(benchmark::State& state)
{
    runSheet(static_cast<std::size_t>(state.range(0)), [&](CSlotweaveDlg& sheet) {
        QToolButton* right = nullptr;
        for (QToolButton* button : sheet.widget()->findChildren<QToolButton*>()) {
            if (button->arrowType() == Qt::RightArrow && button->isVisible())
                right = button;
        }
        if (right == nullptr) {
            state.SkipWithError("the tab strip shows no scroll arrow");
            return;
        }
        drain(*sheet.widget());
        for (auto _ : state)
            state.SetIterationTime(timed(*sheet.widget(), [&] { right->click(); }));
    });
}

// From the click on Close to the last page released, with a few pages opened before;
// `release_ms` is the part spent releasing the pages never shown, after the window has gone.
void BM_CloseSheet(benchmark::State& state)
{
    const auto functions = static_cast<std::size_t>(state.range(0));
    double releasing = 0;
    for (auto _ : state) {
        Clock::time_point clicked;
        {
            CIndex index;
            CSlotweaveDlg sheet(kStringCaption, nullptr, 0);
            sheet.AddPage(&index);
            for (std::size_t i = 0; i < functions; ++i) {
                const cfgsnap::ScanRecord record = recordOf(i);
                auto* page = new PCIData(captionOf(record));
                std::memcpy(&page->m_record, &record, sizeof record);
                sheet.AddPage(page);
            }
            QObject context;
            QTimer::singleShot(kSettleMs, &context, [&] {
                for (const int page : {1, static_cast<int>(functions) / 2, static_cast<int>(functions)})
                    sheet.SetActivePage(page);
                sheet.SetActivePage(0);
                drain(*sheet.widget());
                clicked = Clock::now();
                qobject_cast<QAbstractButton*>(sheet.GetDlgItem(ui::IDOK)->widget())->click();
            });
            sheet.DoModal();
            const Clock::time_point closed = Clock::now();
            ReleaseUnshownDevicePages(sheet);
            releasing += std::chrono::duration<double, std::milli>(Clock::now() - closed).count();
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - clicked).count());
    }
    state.counters["release_ms"] = releasing / static_cast<double>(state.iterations());
}

BENCHMARK(BM_SwitchToLastTabAndBack)->Arg(16384)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_GotoUnopenedPage)->Arg(16384)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_FindKeystroke)->Arg(16384)->Arg(65536)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_FindKeystrokeExpanded)
    ->Arg(16384)
    ->Arg(65536)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK(BM_ScrollArrowStep)->Arg(16384)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_CloseSheet)->Arg(16384)->Arg(65536)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The sunken look the program asks for at its start: what the user sees and waits for.
    ui::detail::setThreeDLook(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

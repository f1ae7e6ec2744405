// SPDX-License-Identifier: GPL-2.0-or-later
// What the open browser does after it appears on a large bus: the index page renames the device
// nodes the built-in table does not list with today's names from the system's PCI ID list. Here
// the list is one of the benchmark's own that names every device of the bus, so that every node
// is renamed, and it is long, as the real list is, so that it is read on a thread of its own.
// Each round measures the longest piece of work the GUI thread did in one go (one event) from
// the sheet appearing to the last node renamed, and the time until then; a piece should stay
// well inside a frame.

#include "browser/browser_sheet.h"
#include "browser/device_page.h"
#include "browser/index_page.h"
#include "browser/system_id_names.h"
#include "ui/tree_view.h"

#include <QApplication>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kStringCaption = 102;
constexpr int kTreeId = 1040;
// The vendor the functions have, and one the built-in table does not list, so that every
// device is unlisted.
constexpr unsigned kVendor = 0x1de1;
// The longest the benchmark waits for the renaming to end.
constexpr auto kGiveUp = std::chrono::seconds(30);

// Times every event the GUI thread handles from the outermost loop; nested deliveries are part
// of the piece that caused them.
class TimingApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override
    {
        if (m_depth++ > 0 || !m_timing) {
            const bool handled = QApplication::notify(receiver, event);
            --m_depth;
            return handled;
        }
        const Clock::time_point start = Clock::now();
        const bool handled = QApplication::notify(receiver, event);
        m_longest = std::max(m_longest, Clock::now() - start);
        --m_depth;
        return handled;
    }
    // Timing starts afresh: the longest piece so far is forgotten.
    void startTiming()
    {
        m_timing = true;
        m_longest = {};
    }
    void stopTiming() { m_timing = false; }
    [[nodiscard]] Clock::duration longest() const { return m_longest; }

private:
    int m_depth = 0;
    bool m_timing = false;
    Clock::duration m_longest{};
};

cfgsnap::ScanRecord recordOf(std::size_t i)
{
    cfgsnap::ScanRecord record{};
    record.slotNumber = static_cast<std::uint32_t>((i / 2) % 32) | static_cast<std::uint32_t>(i % 2) << 5;
    record.busNumber = static_cast<std::uint32_t>(i / 64);
    record.configSpace[0] = static_cast<std::uint8_t>(kVendor);
    record.configSpace[1] = static_cast<std::uint8_t>(kVendor >> 8);
    record.configSpace[2] = static_cast<std::uint8_t>(i);
    record.configSpace[3] = static_cast<std::uint8_t>(i >> 8);
    return record;
}

// A list naming every device identifier of the vendor, as long as the system's list.
std::string writeList(const std::filesystem::path& folder)
{
    const std::string path = (folder / "pci.ids").string();
    std::ofstream list(path);
    char line[64];
    std::snprintf(line, sizeof line, "%04x  Benchmark vendor\n", kVendor);
    list << line;
    for (unsigned device = 0; device <= 0xFFFF; ++device) {
        std::snprintf(line, sizeof line, "\t%04x  Benchmark device %u\n", device, device);
        list << line;
    }
    return path;
}

void BM_RenameAfterSheetShown(benchmark::State& state)
{
    auto* app = static_cast<TimingApplication*>(qApp);
    const auto functions = static_cast<std::size_t>(state.range(0));
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "slotweave_bench_rename";
    std::filesystem::create_directories(folder);
    const std::string list = writeList(folder);
    double longestMs = 0;
    for (auto _ : state) {
        // A list chosen anew is read anew, as at the program's start.
        browser::UseSystemIdList(list);
        CIndex index;
        CSlotweaveDlg sheet(kStringCaption, nullptr, 0);
        sheet.AddPage(&index);
        for (std::size_t i = 0; i < functions; ++i) {
            auto* page = new PCIData("page");
            page->m_record = recordOf(i);
            sheet.AddPage(page);
        }
        Clock::time_point shown;
        Clock::time_point renamed;
        QObject context;
        QTimer poll;
        // The first event after the sheet is up starts the clock.
        QTimer::singleShot(0, &context, [&] {
            shown = Clock::now();
            app->startTiming();
            auto* tree = dynamic_cast<ui::TreeView*>(index.GetDlgItem(kTreeId));
            ui::HTREEITEM vendor = tree != nullptr ? tree->GetRootItem() : nullptr;
            ui::HTREEITEM last = vendor;
            for (ui::HTREEITEM node = tree->GetChildItem(vendor); node != nullptr;
                 node = tree->GetNextSiblingItem(node))
                last = node;
            const std::string before = tree->GetItemText(last);
            QObject::connect(&poll, &QTimer::timeout, &context, [&, tree, last, before] {
                if (tree->GetItemText(last) != before || Clock::now() - shown > kGiveUp) {
                    renamed = Clock::now();
                    app->stopTiming();
                    sheet.EndDialog(ui::IDOK);
                }
            });
            poll.start(1);
        });
        sheet.DoModal();
        ReleaseUnshownDevicePages(sheet);
        if (renamed - shown > kGiveUp) {
            state.SkipWithError("the nodes were not renamed");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(renamed - shown).count());
        longestMs = std::max(longestMs, std::chrono::duration<double, std::milli>(app->longest()).count());
    }
    browser::UseSystemIdList("");
    std::filesystem::remove_all(folder);
    state.counters["longest_piece_ms"] = longestMs;
}

BENCHMARK(BM_RenameAfterSheetShown)
    ->Arg(16384)
    ->Arg(65536)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TimingApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// SPDX-License-Identifier: GPL-2.0-or-later
// How long the user waits when opening a device page: its window made from the template, its
// fields filled and the page painted once, and then the first look at the index page's tree.
// Runs on Qt's offscreen platform inside a real sheet, one new sheet per round.

#include "browser/device_page.h"
#include "browser/dump_line_explain.h"
#include "browser/index_page.h"
#include "browser/register_explain.h"
#include "browser/system_id_names.h"

#include "ui/detail/look.h"
#include "ui/property_sheet.h"
#include "ui/tree_view.h"

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

using Clock = std::chrono::steady_clock;

// The header of a virtual machine's memory balloon function (lspci -xxx), with its
// capability list; the rest of its bytes are zero.
constexpr std::uint8_t kBalloon[] = {
    0xf4, 0x1a, 0x45, 0x10, 0x06, 0x04, 0x10, 0x00, 0x01, 0x00, 0xff, 0xff, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00,
    0x00, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xf4, 0x1a, 0x45, 0x10, 0x00, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x09, 0x50, 0x10, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x38, 0x00, 0x00, 0x00, 0x09, 0x60, 0x10, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x20, 0x00, 0x00, 0x01, 0x00, 0x00,
    0x00, 0x09, 0x70, 0x10, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x09, 0x84,
    0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x60, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x09,
    0x98, 0x14, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x11, 0x00, 0x04, 0x80, 0x00, 0x80, 0x00, 0x00, 0x00, 0x80, 0x04, 0x00,
};

cfgsnap::ScanRecord balloonRecord(std::uint32_t device)
{
    cfgsnap::ScanRecord record;
    std::memset(&record, 0, sizeof record);
    std::memcpy(record.configSpace, kBalloon, sizeof kBalloon);
    record.slotNumber = cfgsnap::MakeSlotNumber(device, 0);
    return record;
}

// A sheet with the index page and `pages` device pages, run modally; `whileUp` runs once it is
// up, then the sheet closes.
template <class Body> void runSheet(int pages, Body whileUp)
{
    ui::PropertySheet sheet("Bench");
    CIndex index;
    sheet.AddPage(&index);
    for (int i = 0; i < pages; ++i) {
        auto* page = new PCIData("0:" + std::to_string(i) + ":0");
        page->m_record = balloonRecord(static_cast<std::uint32_t>(i));
        sheet.AddPage(page);
    }
    QObject context;
    QTimer::singleShot(0, &context, [&] {
        whileUp(sheet);
        sheet.EndDialog(ui::IDOK);
    });
    sheet.DoModal();
    ReleaseUnshownDevicePages(sheet);
}

double seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// Opening one device page for the first time and painting it; with argument 1 in the sunken
// look the program asks for, with 0 in the flat one a window system draws by default.
void BM_OpenDevicePage(benchmark::State& state)
{
    const bool sunken = ui::detail::threeDLook();
    ui::detail::setThreeDLook(state.range(0) != 0);
    for (auto _ : state) {
        runSheet(1, [&state](ui::PropertySheet& sheet) {
            const Clock::time_point start = Clock::now();
            sheet.SetActivePage(1);
            QWidget* page = sheet.GetPage(1)->widget();
            QImage image(page->size(), QImage::Format_ARGB32_Premultiplied);
            page->render(&image);
            state.SetIterationTime(seconds(start, Clock::now()));
        });
    }
    ui::detail::setThreeDLook(sunken);
}
BENCHMARK(BM_OpenDevicePage)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Opening the sheet's index page with its tree of `pages` functions, painted once.
void BM_OpenIndexPage(benchmark::State& state)
{
    const int pages = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        runSheet(pages, [&state, &start](ui::PropertySheet& sheet) {
            QWidget* page = sheet.GetPage(0)->widget();
            QImage image(page->size(), QImage::Format_ARGB32_Premultiplied);
            page->render(&image);
            state.SetIterationTime(seconds(start, Clock::now()));
        });
    }
}
BENCHMARK(BM_OpenIndexPage)->Arg(6)->Arg(53)->UseManualTime()->Unit(benchmark::kMillisecond);

// What the index page leaves for after it is up: today's names in the labels of the devices
// the built-in table does not list (all of them here), with the system's list already read.
void BM_IndexLabelsAfterOpen(benchmark::State& state)
{
    const int pages = static_cast<int>(state.range(0));
    benchmark::DoNotOptimize(browser::SharedSystemIdNames());
    for (auto _ : state) {
        runSheet(pages, [&state](ui::PropertySheet& sheet) {
            // The page's own timer was started first, so it has run when this one fires.
            QEventLoop loop;
            const Clock::time_point start = Clock::now();
            QTimer::singleShot(0, &loop, [&] {
                state.SetIterationTime(seconds(start, Clock::now()));
                loop.quit();
            });
            loop.exec();
            auto* tree = dynamic_cast<ui::TreeView*>(sheet.GetPage(0)->GetDlgItem(1040));
            const ui::HTREEITEM first = tree->GetNextSiblingItem(tree->GetChildItem(tree->GetChildItem(nullptr)));
            if (tree->GetItemText(tree->GetNextSiblingItem(first)).rfind("1045 ", 0) != 0)
                state.SkipWithError("the labels were not given today's names");
        });
    }
}
BENCHMARK(BM_IndexLabelsAfterOpen)->Arg(53)->Arg(4096)->UseManualTime()->Unit(benchmark::kMillisecond);

// Working out the explanations of one page's 31 numeric and 2 name fields, with the list read.
void BM_ExplainPageFields(benchmark::State& state)
{
    const cfgsnap::ScanRecord record = balloonRecord(1);
    const browser::SystemIdNames* names = browser::SharedSystemIdNames();
    const int controls[] = {1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010, 1011,
                            1012, 1013, 1014, 1015, 1016, 1017, 1018, 1019, 1020, 1021, 1022,
                            1023, 1024, 1025, 1028, 1029, 1030, 1035, 1036, 1037};
    for (auto _ : state) {
        for (const int control : controls)
            benchmark::DoNotOptimize(browser::ExplainNumericField(record, control, names));
        benchmark::DoNotOptimize(browser::ExplainVendorName(record, names));
        benchmark::DoNotOptimize(browser::ExplainChipName(record, names));
    }
}
BENCHMARK(BM_ExplainPageFields)->Unit(benchmark::kMicrosecond);

// Explaining all 48 lines of the page's dump, each of which decodes the function anew: what
// the user waits for when pointing at a line is one forty-eighth of this.
void BM_ExplainDumpLines(benchmark::State& state)
{
    const cfgsnap::ScanRecord record = balloonRecord(1);
    const std::span<const std::uint8_t, decode::kConfigBytes> config(record.configSpace);
    for (auto _ : state) {
        for (std::size_t line = cfgsnap::kDeviceSpecificOffset; line < decode::kConfigBytes; line += 4)
            benchmark::DoNotOptimize(browser::ExplainDumpLine(config, line));
    }
}
BENCHMARK(BM_ExplainDumpLines)->Unit(benchmark::kMicrosecond);

// Reading the system's PCI ID list, which the program does once, after the sheet is up.
void BM_ReadSystemIdList(benchmark::State& state)
{
    for (auto _ : state) {
        auto names = browser::SystemIdNames::Open();
        if (!names) {
            state.SkipWithError("no system PCI ID list");
            return;
        }
        benchmark::DoNotOptimize(names.get());
    }
}
BENCHMARK(BM_ReadSystemIdList)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

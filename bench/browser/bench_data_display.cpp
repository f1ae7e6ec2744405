// SPDX-License-Identifier: GPL-2.0-or-later
// How long the dump list takes to draw the 48 lines of a device page's dump, and to be filled
// again and redrawn as the page does when it redisplays its fields. Runs on Qt's offscreen
// platform inside a real dialog.

#include "browser/data_display.h"

#include "ui/dialog.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>

namespace {

using namespace res;

constexpr Style kDumpStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_OWNERDRAWFIXED |
                             LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | LBS_NOSEL;

// 1026 has the device page's size; 1040 is tall enough to show all 48 lines at once.
const ControlTemplate kControls[] = {
    {ControlClass::ListBox, 1026, "", 73, 5, 81, 26, kDumpStyle},
    {ControlClass::ListBox, 1040, "", 5, 5, 81, 420, kDumpStyle},
};
const DialogTemplate kDialog = {9490, "", "MS Sans Serif", 8, 0, 0, 232, 430, WS_POPUP | WS_CAPTION, kControls};

class DumpDialog : public ui::Dialog {
public:
    DumpDialog() : Dialog(kDialog) {}
    CDataDisplay pageSized;
    CDataDisplay wholeDump;

protected:
    void DoDataExchange(ui::DataExchange& dx) override
    {
        Dialog::DoDataExchange(dx);
        dx.Bind(1026, pageSized);
        dx.Bind(1040, wholeDump);
    }
};

DumpDialog* g_dialog = nullptr;

// The device-specific bytes of a function, as varied as real ones.
std::uint32_t dumpValue(int item)
{
    return 0x9E3779B9u * static_cast<std::uint32_t>(item + 1);
}

void fill(CDataDisplay& list)
{
    list.ResetContent();
    for (int item = 0; item < 48; ++item)
        list.AddValue(dumpValue(item));
}

QImage surfaceFor(CDataDisplay& list)
{
    QImage image(list.widget()->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

// Painting the 48 lines, all visible, in the format given.
void BM_Draw48Lines(benchmark::State& state)
{
    CDataDisplay& list = g_dialog->wholeDump;
    fill(list);
    list.SetFormat(static_cast<int>(state.range(0)));
    QImage image = surfaceFor(list);
    for (auto _ : state) {
        list.widget()->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(state.iterations() * 48);
}
BENCHMARK(BM_Draw48Lines)->Arg(0)->Arg(5)->Arg(6)->Arg(7)->Unit(benchmark::kMicrosecond);

// Emptying the list, adding the 48 values and painting it, on the page-sized list and on one
// that shows every line.
void BM_FullRedisplay(benchmark::State& state)
{
    CDataDisplay& list = state.range(0) == 0 ? g_dialog->pageSized : g_dialog->wholeDump;
    list.SetFormat(0);
    QImage image = surfaceFor(list);
    for (auto _ : state) {
        fill(list);
        list.widget()->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_FullRedisplay)->ArgName("whole")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);

    DumpDialog dialog;
    QTimer::singleShot(0, [&dialog] {
        g_dialog = &dialog;
        benchmark::RunSpecifiedBenchmarks();
        dialog.EndDialog(ui::IDOK);
    });
    const int result = dialog.DoModal();
    benchmark::Shutdown();
    return result == ui::IDOK ? 0 : 1;
}

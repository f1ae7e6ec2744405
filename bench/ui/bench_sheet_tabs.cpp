// SPDX-License-Identifier: GPL-2.0-or-later
// What the sheet's tab strip costs when the sheet of a large bus is built: one tab per function,
// titled as the startup run titles them (bus, device and function in decimal), and the strip
// measured again for a new font. Runs on Qt's offscreen platform.

#include "ui/detail/sheet_tabs.h"

#include <QApplication>
#include <QFont>
#include <QString>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace {

// Two functions per device, 32 devices per bus, as the saved-bus generator numbers them.
std::vector<QString> functionTitles(int count)
{
    std::vector<QString> titles;
    titles.reserve(static_cast<std::size_t>(count) + 1);
    titles.push_back(QStringLiteral("&Index"));
    for (int i = 0; i < count; ++i)
        titles.push_back(QStringLiteral("%1:%2:%3").arg(i / 64).arg((i / 2) % 32).arg(i % 2));
    return titles;
}

void BM_AddTabs(benchmark::State& state)
{
    const std::vector<QString> titles = functionTitles(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ui::detail::SheetTabBar bar;
        bar.addTabs(titles);
        benchmark::DoNotOptimize(bar.tabRect(bar.count() - 1));
    }
    state.counters["tabs"] = static_cast<double>(titles.size());
}
BENCHMARK(BM_AddTabs)->Arg(16384)->Arg(65536)->Unit(benchmark::kMillisecond);

// A font change measures every tab again.
void BM_RemeasureForFont(benchmark::State& state)
{
    ui::detail::SheetTabBar bar;
    bar.addTabs(functionTitles(static_cast<int>(state.range(0))));
    QFont font = bar.font();
    const qreal size = font.pointSizeF();
    bool larger = false;
    for (auto _ : state) {
        larger = !larger;
        font.setPointSizeF(larger ? size + 1 : size);
        bar.setFont(font);
        benchmark::DoNotOptimize(bar.tabRect(bar.count() - 1));
    }
}
BENCHMARK(BM_RemeasureForFont)->Arg(65536)->Unit(benchmark::kMillisecond);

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

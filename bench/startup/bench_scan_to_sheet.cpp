// SPDX-License-Identifier: GPL-2.0-or-later
// How long the user waits between the scan's start and the open browser: the scan through
// CFGSNAP.sys on a saved bus, one device page per function, and the sheet opening on the
// index page with its vendor tree built. The whole startup run goes on around it.
//
// `sheet_ms` is the part of the time after the scan, from the startup dialog hiding itself to
// the sheet shown; the rest is the scan through the driver.
// `peak_kib` is the whole process's peak resident set once the sheet is shown. It only means
// something for the first size run in a process, so run one size at a time to compare sizes:
// bench/startup/sheet_memory.sh does that and prints the growth per function.

#include "bench/cfgsnap/dump_generator.h"
#include "bench/startup/process_memory.h"
#include "browser/browser_sheet.h"
#include "platform/registry.h"
#include "registry/registry_access.h"
#include "startup/pci_startup.h"
#include "tests/support/temp_dir.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <functional>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSettleMs = 200;

// Notes when the startup dialog hides itself for the browser (the scan is over then) and when
// the browser sheet's window is shown, and closes the sheet again soon after.
class SheetShownFilter : public QObject {
public:
    Clock::time_point scannedAt;
    Clock::time_point shownAt;
    bool scanned = false;
    bool shown = false;
    long peakKiB = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide && !scanned) {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget != nullptr && widget->isWindow() &&
                dynamic_cast<CPCIStartup*>(ui::Window::FromWidget(widget)) != nullptr) {
                scannedAt = Clock::now();
                scanned = true;
            }
        }
        if (event->type() == QEvent::Show && !shown) {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget != nullptr && widget->isWindow()) {
                if (auto* sheet = dynamic_cast<CSlotweaveDlg*>(ui::Window::FromWidget(widget))) {
                    shownAt = Clock::now();
                    shown = true;
                    // The peak is taken once what the opening left to the event loop (the
                    // explanations filled in after the sheet is shown) has run.
                    QTimer::singleShot(kSettleMs, widget, [this, sheet] {
                        peakKiB = startupbench::PeakResidentKiB().value_or(0);
                        sheet->EndDialog(ui::IDOK);
                    });
                }
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

void BM_ScanToSheet(benchmark::State& state)
{
    const auto functions = static_cast<std::size_t>(state.range(0));
    testsupport::TempDir folder;
    const std::string dump = (folder.path() / "bus.txt").string();
    if (!cfgsnapbench::WriteDump(dump, functions)) {
        state.SkipWithError("cannot write the dump");
        return;
    }
    const std::filesystem::path driver = folder.path() / "CFGSNAP.sys";
    std::filesystem::copy_file(testsupport::BinDir() / "CFGSNAP.sys", driver);
    testsupport::ScopedEnv home("XDG_CONFIG_HOME", (folder.path() / "config").string());
    testsupport::ScopedEnv bus("CFGSNAP_DUMP", dump);
    if (!registry::SetRegistryString(win32::HKEY_CURRENT_USER, "CfgSnap Driver", driver.string())) {
        state.SkipWithError("cannot store the driver path");
        return;
    }

    long peakKiB = 0;
    double sheetSeconds = 0;
    for (auto _ : state) {
        CPCIStartup dialog;
        SheetShownFilter filter;
        qApp->installEventFilter(&filter);
        Clock::time_point scanStart;
        QObject context;
        QTimer::singleShot(0, &context, [&] {
            auto* scanBox = qobject_cast<QAbstractButton*>(dialog.GetDlgItem(1036)->widget());
            QObject::connect(scanBox, &QAbstractButton::toggled, &context, [&](bool on) {
                if (on)
                    scanStart = Clock::now();
            });
        });
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &context, [&] {
            if (!dialog.GetDlgItemText(1041).empty())
                dialog.EndDialog(ui::IDOK);
        });
        poll.start(1);
        dialog.DoModal();
        qApp->removeEventFilter(&filter);
        if (!filter.shown) {
            state.SkipWithError("the browser did not open");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(filter.shownAt - scanStart).count());
        if (peakKiB == 0)
            peakKiB = filter.peakKiB;
        if (filter.scanned)
            sheetSeconds += std::chrono::duration<double>(filter.shownAt - filter.scannedAt).count();
    }
    state.counters["functions"] = static_cast<double>(functions);
    state.counters["peak_kib"] = static_cast<double>(peakKiB);
    // The part after the scan: the sheet built, filled and shown.
    state.counters["sheet_ms"] = 1000 * sheetSeconds / static_cast<double>(state.iterations());
}

// The first open of a device page in the real run, with the driver still serving the bus (the
// page asks it for its regions' sizes), and the page painted: each round opens a page never
// opened before, from the end of the bus backwards.
void BM_FirstOpenInTheRun(benchmark::State& state)
{
    const auto functions = static_cast<std::size_t>(state.range(0));
    testsupport::TempDir folder;
    const std::string dump = (folder.path() / "bus.txt").string();
    if (!cfgsnapbench::WriteDump(dump, functions)) {
        state.SkipWithError("cannot write the dump");
        return;
    }
    const std::filesystem::path driver = folder.path() / "CFGSNAP.sys";
    std::filesystem::copy_file(testsupport::BinDir() / "CFGSNAP.sys", driver);
    testsupport::ScopedEnv home("XDG_CONFIG_HOME", (folder.path() / "config").string());
    testsupport::ScopedEnv bus("CFGSNAP_DUMP", dump);
    if (!registry::SetRegistryString(win32::HKEY_CURRENT_USER, "CfgSnap Driver", driver.string())) {
        state.SkipWithError("cannot store the driver path");
        return;
    }
    CPCIStartup dialog;
    bool ran = false;
    QObject context;
    const auto measure = [&](CSlotweaveDlg& sheet) {
        ran = true;
        int page = sheet.GetPageCount() - 1;
        for (auto _ : state) {
            if (page < 1) {
                state.SkipWithError("more rounds than pages");
                break;
            }
            // Each open comes from the event loop, as a click does, with what the last one left
            // to paint painted.
            QCoreApplication::processEvents();
            const Clock::time_point start = Clock::now();
            sheet.SetActivePage(page);
            QWidget* shown = sheet.GetPage(page)->widget();
            QImage image(shown->size(), QImage::Format_ARGB32_Premultiplied);
            shown->render(&image);
            state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
            --page;
        }
        sheet.EndDialog(ui::IDOK);
    };
    class ShownFilter : public QObject {
    public:
        explicit ShownFilter(std::function<void(CSlotweaveDlg&)> onShown) : m_onShown(std::move(onShown)) {}

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            auto* widget = event->type() == QEvent::Show ? qobject_cast<QWidget*>(watched) : nullptr;
            if (widget != nullptr && widget->isWindow() && !m_seen) {
                if (auto* sheet = dynamic_cast<CSlotweaveDlg*>(ui::Window::FromWidget(widget))) {
                    m_seen = true;
                    QTimer::singleShot(kSettleMs, widget, [this, sheet] { m_onShown(*sheet); });
                }
            }
            return QObject::eventFilter(watched, event);
        }

    private:
        std::function<void(CSlotweaveDlg&)> m_onShown;
        bool m_seen = false;
    } filter(measure);
    qApp->installEventFilter(&filter);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &context, [&] {
        if (!dialog.GetDlgItemText(1041).empty())
            dialog.EndDialog(ui::IDOK);
    });
    poll.start(1);
    dialog.DoModal();
    qApp->removeEventFilter(&filter);
    if (!ran)
        state.SkipWithError("the browser did not open");
}
BENCHMARK(BM_FirstOpenInTheRun)->Arg(4096)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// Large buses take fewer rounds, so that the whole set stays within a few minutes.
BENCHMARK(BM_ScanToSheet)->Arg(64)->Arg(1024)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ScanToSheet)->Arg(4096)->Arg(16384)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ScanToSheet)->Arg(65536)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

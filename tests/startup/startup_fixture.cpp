// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/startup/startup_fixture.h"

#include "browser/device_page.h"
#include "platform/registry.h"
#include "platform/service_manager_testing.h"
#include "registry/registry_access.h"
#include "registry/registry_string.h"
#include "res/string_table.h"
#include "ui/file_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QThreadPool>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include <unistd.h>

namespace startuptest {

constexpr int kPoolEndBoundMs = 5000;

// Calls `hidden` when a widget is hidden.
class HideWatch : public QObject {
public:
    HideWatch(QWidget* widget, std::function<void()> hidden) : m_hidden(std::move(hidden))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide)
            m_hidden();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_hidden;
};
constexpr int kWatchdogEnded = -2;

std::size_t OpenDescriptorCount()
{
    std::error_code error;
    std::size_t count = 0;
    for (auto it = std::filesystem::directory_iterator("/proc/self/fd", error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error))
        ++count;
    return count;
}

StartupRunTest::StartupRunTest() : m_configHome("XDG_CONFIG_HOME", (m_home.path() / "config").string())
{
    win32::testing::ResetServiceManager();
}

StartupRunTest::~StartupRunTest()
{
    win32::testing::ResetServiceManager();
}

void StartupRunTest::rememberDriverPath(const std::string& path)
{
    ASSERT_TRUE(registry::SetRegistryString(win32::HKEY_CURRENT_USER, "CfgSnap Driver", path));
}

std::optional<std::string> StartupRunTest::rememberedDriverPath() const
{
    std::string text;
    if (!registry::GetRegistryString(win32::HKEY_CURRENT_USER, "CfgSnap Driver", text))
        return std::nullopt;
    return text;
}

std::string StartupRunTest::driverImage(const std::string& name)
{
    const std::filesystem::path copy = m_home.path() / name;
    if (!std::filesystem::exists(copy))
        std::filesystem::copy_file(testsupport::ImageFile(name), copy);
    return copy.string();
}

std::string StartupRunTest::dataFile(const std::string& name)
{
    return std::string(SLOTWEAVE_SOURCE_DIR) + "/tests/data/" + name;
}

ErrorBoxView ViewErrorBox(CPCIStartup& dialog)
{
    ErrorBoxView view;
    auto* box = qobject_cast<QPlainTextEdit*>(dialog.GetDlgItem(1004)->widget());
    if (box == nullptr) {
        ADD_FAILURE() << "the error box is no multi-line edit";
        return view;
    }
    // The scroll bar comes and goes as the text is laid out.
    QApplication::processEvents();
    const int margin = static_cast<int>(box->document()->documentMargin());
    const QFontMetrics metrics(box->font());
    const int width = box->viewport()->width() - 2 * margin;
    const QStringList lines = box->toPlainText().split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        // A blank at the end (the system text's last line break) shows nothing.
        QString shown = line;
        while (shown.endsWith(QLatin1Char(' ')))
            shown.chop(1);
        if (metrics.horizontalAdvance(shown) > width)
            view.cutLines.push_back(line.toStdString());
    }
    view.text = box->toPlainText().toStdString();
    view.lines = box->toPlainText().isEmpty() ? 0 : static_cast<int>(lines.size());
    view.visibleLines = (box->viewport()->height() - 2 * margin) / metrics.lineSpacing();
    view.scrollBar = box->verticalScrollBar()->isVisible();
    return view;
}

void ExpectReadable(const ErrorBoxView& view)
{
    EXPECT_EQ(view.cutLines, std::vector<std::string>()) << "lines run past the error box's edge:\n" << view.text;
    EXPECT_EQ(view.scrollBar, view.lines > view.visibleLines)
        << view.lines << " lines, " << view.visibleLines << " visible:\n"
        << view.text;
}

std::string text(unsigned id)
{
    return std::string(res::FindString(id).value());
}

std::string report(unsigned messageId, win32::DWORD code, const std::string& detail)
{
    std::string expected = text(messageId) + "\r\n" + CPCIStartup::ErrorText(code);
    if (!detail.empty())
        expected += "\r\n" + detail;
    return expected;
}

std::string StartupRunTest::systemText(win32::DWORD code)
{
    return CPCIStartup::ErrorText(code);
}

RunResult StartupRunTest::run(std::function<void(int)> whenTicked, std::function<void(CPCIStartup&)> afterRun,
                              std::function<void(CSlotweaveDlg&)> whileSheetUp)
{
    RunResult result;
    QThreadPool::globalInstance()->waitForDone(kPoolEndBoundMs);
    result.descriptorsBefore = OpenDescriptorCount();
    CPCIStartup dialog;
    QObject context;
    bool connected = false;
    bool over = false;
    std::unique_ptr<HideWatch> endWatch;

    // Queued before the dialog posts its run message, so the boxes are watched from the start.
    QTimer::singleShot(0, &context, [&] {
        for (int id : kAllSteps) {
            auto* box = qobject_cast<QAbstractButton*>(dialog.GetDlgItem(id)->widget());
            ASSERT_NE(box, nullptr);
            QObject::connect(box, &QAbstractButton::toggled, &context, [&, id](bool checked) {
                if (!checked)
                    return;
                result.ticks.push_back(id);
                if (whenTicked)
                    whenTicked(id);
            });
        }
        connected = true;
        // A run that the user asked to end ends its dialog by itself once it has cleaned up:
        // what it showed is read as the dialog goes, while its controls are still there.
        endWatch = std::make_unique<HideWatch>(dialog.widget(), [&] {
            if (over || dialog.GetDlgItemText(1041).empty())
                return;
            result.endedByItself = true;
            result.errorBox = dialog.GetDlgItemText(1004);
            result.statusLine = dialog.GetDlgItemText(1041);
            for (int id : kAllSteps) {
                if (!dialog.GetDlgItem(id)->IsWindowEnabled())
                    result.greyed.insert(id);
            }
        });
    });

    // Answers file dialogs and closes the browser as they come up. A timer of its own, so that it
    // also answers dialogs opened from within the end-of-run check below.
    QTimer answerer;
    answerer.setInterval(5);
    QObject::connect(&answerer, &QTimer::timeout, &context, [&] {
        if (auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            files != nullptr && files->objectName() == ui::FileDialog::kObjectName && files->isVisible()) {
            result.fileDialogInitialNames.push_back(files->selectedFiles().value(0).toStdString());
            result.fileDialogErrorBoxes.push_back(dialog.GetDlgItemText(1004));
            const auto* note = files->findChild<QLabel*>(ui::FileDialog::kNoteObjectName);
            result.fileDialogNotes.push_back(note != nullptr && note->isVisible() ? note->text().toStdString() : "");
            if (m_answers.empty()) {
                ADD_FAILURE() << "unexpected file dialog";
                files->reject();
                return;
            }
            FileDialogAnswer answer = m_answers.front();
            m_answers.pop_front();
            if (answer) {
                files->selectFile(QString::fromStdString(*answer));
                // What pressing Open does: the dialog accepts the name typed into it.
                QMetaObject::invokeMethod(files, "accept", Qt::DirectConnection);
            } else {
                files->reject();
            }
            return;
        }
        if (auto* sheet = dynamic_cast<CSlotweaveDlg*>(ui::Window::FromWidget(QApplication::activeModalWidget()));
            sheet != nullptr && sheet->widget()->isVisible()) {
            result.sheetShown = true;
            result.startupHiddenWhileSheetUp = !dialog.widget()->isVisible();
            for (int i = 0; i < sheet->GetPageCount(); ++i) {
                ui::PropertyPage* page = sheet->GetPage(i);
                result.pageTitles.push_back(page->GetTitle());
                if (page->IsKindOf("PCIData")) {
                    result.records.push_back(static_cast<PCIData*>(page)->m_record);
                    result.recordBytes.push_back(static_cast<PCIData*>(page)->m_recordBytes);
                }
            }
            if (whileSheetUp)
                whileSheetUp(*sheet);
            auto* close = qobject_cast<QAbstractButton*>(sheet->GetDlgItem(ui::IDOK)->widget());
            close->click();
            return;
        }
    });
    answerer.start();

    // Ends the dialog once the run is over.
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, &context, [&] {
        if (over || !connected || dialog.GetDlgItemText(1041).empty())
            return;
        over = true;
        result.errorBox = dialog.GetDlgItemText(1004);
        result.errorBoxExplanation = dialog.GetDlgItem(1004)->GetExplanation();
        result.errorBoxView = ViewErrorBox(dialog);
        result.statusLine = dialog.GetDlgItemText(1041);
        result.pathEdit = dialog.GetDlgItemText(1044);
        result.changeEnabled = dialog.GetDlgItem(1045)->IsWindowEnabled() != 0;
        for (int id : kAllSteps) {
            if (!dialog.GetDlgItem(id)->IsWindowEnabled())
                result.greyed.insert(id);
        }
        if (afterRun)
            afterRun(dialog);
        dialog.EndDialog(ui::IDOK);
    });
    poll.start();
    QTimer::singleShot(20000, &context, [&] {
        ADD_FAILURE() << "the run did not end";
        dialog.EndDialog(kWatchdogEnded);
    });

    testing::internal::CaptureStdout();
    result.dialogResult = dialog.DoModal();
    result.standardOutput = testing::internal::GetCapturedStdout();
    // Whatever the run ended with can be read in the box as it is.
    if (m_expectReadableBox)
        ExpectReadable(result.errorBoxView);
    poll.stop();
    answerer.stop();
    EXPECT_TRUE(over || result.endedByItself) << "the run did not end";

    result.servicesAfter = win32::testing::InstalledServices();
    result.childrenAfter = ChildProcesses();
    // Qt paints in threads of its pool, each with descriptors of its own, which end on Qt's
    // terms; they are ended here so that what is counted is the run's.
    QThreadPool::globalInstance()->waitForDone(kPoolEndBoundMs);
    result.descriptorsAfter = OpenDescriptorCount();
    return result;
}

} // namespace startuptest

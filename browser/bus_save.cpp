// SPDX-License-Identifier: GPL-2.0-or-later
#include "browser/bus_save.h"

#include "browser/device_page.h"
#include "ui/file_dialog.h"
#include "ui/property_sheet.h"

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <thread>

namespace browser {
namespace {

constexpr const char* kSaveTitle = "Save As";
constexpr const char* kWriterName = "busSaveWriter";

// The thread that writes, owned by the sheet's window: it ends with the window, waiting for a
// write under way rather than leaving a thread behind that uses what is gone.
class SaveWriter : public QObject {
public:
    explicit SaveWriter(QWidget* window) : QObject(window) { setObjectName(QString::fromLatin1(kWriterName)); }
    ~SaveWriter() override
    {
        if (m_thread.joinable())
            m_thread.join();
    }

    [[nodiscard]] bool busy() const { return m_busy; }

    void start(std::string path, std::vector<SavedRecord> records)
    {
        if (m_thread.joinable())
            m_thread.join();
        m_busy = true;
        QPointer<SaveWriter> self(this);
        m_thread = std::thread([self, path = std::move(path), records = std::move(records)] {
            std::optional<std::string> failure = WriteSavedBus(path, records);
            // Told on the window's thread; dropped when the window went meanwhile.
            if (!self)
                return;
            QMetaObject::invokeMethod(
                self.data(),
                [self, failure = std::move(failure)] {
                    if (self)
                        self->finished(failure);
                },
                Qt::QueuedConnection);
        });
    }

private:
    void finished(const std::optional<std::string>& failure)
    {
        m_busy = false;
        if (!failure)
            return;
        auto* window = qobject_cast<QWidget*>(parent());
        auto* box =
            new QMessageBox(QMessageBox::Warning, QString::fromLatin1(kSaveTitle),
                            QStringLiteral("The bus could not be saved.\n\n%1").arg(QString::fromStdString(*failure)),
                            QMessageBox::Ok, window);
        box->setObjectName(QString::fromLatin1(kSaveFailedBoxName));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    }

    std::thread m_thread;
    bool m_busy = false;
};

} // namespace

void SaveBusAs(ui::PropertySheet& sheet)
{
    QWidget* window = sheet.widget();
    if (window == nullptr)
        return;
    auto* writer = window->findChild<SaveWriter*>(QString::fromLatin1(kWriterName), Qt::FindDirectChildrenOnly);
    if (writer == nullptr)
        writer = new SaveWriter(window);
    // One save at a time: the one under way tells how it went.
    if (writer->busy())
        return;
    std::vector<SavedRecord> records;
    for (int i = 0; i < sheet.GetPageCount(); ++i) {
        ui::PropertyPage* page = sheet.GetPage(i);
        if (page == nullptr || !page->IsKindOf(&PCIData::runtimeClass))
            continue;
        const auto& device = static_cast<const PCIData&>(*page);
        records.push_back({device.m_record, device.m_recordBytes});
    }
    ui::FileDialog dialog("txt", "", kSaveFilter, &sheet);
    dialog.SetTitle(kSaveTitle);
    dialog.SetSaveMode();
    if (dialog.DoModal() != ui::IDOK)
        return;
    writer->start(dialog.GetPathName(), std::move(records));
}

} // namespace browser

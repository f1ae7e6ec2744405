// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/file_dialog.h"

#include "ui/application.h"
#include "ui/detail/path_bytes.h"
#include "ui/detail/widget_text.h"
#include "ui/window.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QSettings>

namespace ui {
namespace {

QWidget* dialogOwner(Window* parent)
{
    if (parent != nullptr && parent->widget() != nullptr)
        return parent->widget();
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (Application* app = Application::instance()) {
        if (Window* main = app->GetMainWindow(); main != nullptr && main->widget() != nullptr)
            return main->widget();
    }
    return nullptr;
}

QString patternsOf(const QString& patternList)
{
    QStringList patterns = patternList.split(';', Qt::SkipEmptyParts);
    for (QString& pattern : patterns) {
        pattern = pattern.trimmed();
        if (pattern == QLatin1String("*.*"))
            pattern = QStringLiteral("*");
    }
    return patterns.join(' ');
}

// Qt's file dialog keeps its history, last folder and layout in the user's QtProject.conf,
// which it reads when it opens and writes when it closes. This program keeps no settings but
// its own registry value, and nothing else here uses Qt's settings: their user-scope files are
// placed in a folder whose name no file system takes, so they read as empty and every write
// fails before a file or folder is made.
void keepNoQtSettings()
{
    static const bool placed = [] {
        const QString nowhere = QLatin1Char('/') + QString(300, QLatin1Char('_'));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, nowhere);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, nowhere);
        return true;
    }();
    (void)placed;
}

} // namespace

QStringList nameFiltersFromBarList(std::string_view barList)
{
    const QStringList parts = detail::toQtText(barList).split('|');
    QStringList filters;
    // Pairs of description and pattern; the list ends at the first empty description.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            break;
        // The shown text is the description; Qt reads the patterns from the last parentheses,
        // which the dialog hides (HideNameFilterDetails).
        filters << parts[i] + QStringLiteral(" (") + patternsOf(parts[i + 1]) + QLatin1Char(')');
    }
    return filters;
}

void FileDialog::SetTitle(std::string_view title)
{
    m_title = detail::toQtText(title);
}

void FileDialog::SetNote(std::string_view note)
{
    m_note = detail::toQtText(note);
}

FileDialog::FileDialog(std::string_view defaultExtension, std::string_view fileName, std::string_view filter,
                       Window* parent)
    : m_parent(parent)
{
    m_defaultSuffix = detail::toQtText(defaultExtension);
    if (m_defaultSuffix.startsWith('.'))
        m_defaultSuffix.remove(0, 1);
    // A path, not a text: a name that is not UTF-8 must come back as the file it names.
    m_fileName = detail::pathToQt(fileName);
    m_filters = nameFiltersFromBarList(filter);
}

void FileDialog::configure(QFileDialog& dialog) const
{
    dialog.setObjectName(QString::fromLatin1(kObjectName));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setAcceptMode(m_save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Any name may be typed; whether the file will do is for the caller to judge.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(m_defaultSuffix);
    if (!m_title.isEmpty())
        dialog.setWindowTitle(m_title);
    if (!m_filters.isEmpty())
        dialog.setNameFilters(m_filters);
    if (!m_fileName.isEmpty()) {
        const QFileInfo initial(m_fileName);
        dialog.setDirectory(initial.absolutePath());
        dialog.selectFile(initial.fileName());
    }
    // Qt's own dialog lays its controls out in a grid; the note takes a row of its own below.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()); grid != nullptr && !m_note.isEmpty()) {
        auto* note = new QLabel(m_note, &dialog);
        note->setObjectName(QString::fromLatin1(kNoteObjectName));
        note->setWordWrap(true);
        note->setTextFormat(Qt::PlainText);
        grid->addWidget(note, grid->rowCount(), 0, 1, grid->columnCount());
    }
}

int FileDialog::DoModal()
{
    keepNoQtSettings();
    QFileDialog dialog(dialogOwner(m_parent));
    configure(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return IDCANCEL;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return IDCANCEL;
    m_chosen = detail::pathFromQt(QDir::cleanPath(QFileInfo(chosen.front()).absoluteFilePath()));
    return IDOK;
}

} // namespace ui

// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The open-file dialog. Its filter is given in the "description|pattern|...||" form of the
// string table and turned into Qt's; "*.*" matches every file, dotted or not, as it does where
// that form comes from. The dialog is Qt's own (not the desktop's), so it behaves the same on
// every desktop and can be driven in tests.

#include "ui/constants.h"

#include <QString>
#include <QStringList>

#include <string>
#include <string_view>

class QFileDialog;

namespace ui {

class Window;

// "Driver Files (*.sys)|*.sys|All Files (*.*)|*.*||" -> Qt name filters whose shown text is the
// description and whose patterns are the pattern part ("*.*" becoming "*").
[[nodiscard]] QStringList nameFiltersFromBarList(std::string_view barList);

class FileDialog {
public:
    // `defaultExtension` with or without its dot; `fileName` the initial name (may be relative
    // to the current folder). `parent` null: the owner is the active modal window or the
    // application's main window.
    FileDialog(std::string_view defaultExtension, std::string_view fileName, std::string_view filter,
               Window* parent = nullptr);

    void SetTitle(std::string_view title);
    // A line shown in the dialog under its controls, saying why it was opened.
    void SetNote(std::string_view note);

    // A dialog that picks a file to write: its button saves, and a file that exists is replaced
    // only once the user said so in the dialog's own question.
    void SetSaveMode() { m_save = true; }

    // IDOK when the user chose a file, IDCANCEL when they cancelled.
    int DoModal();
    // The full path of the chosen file, after IDOK.
    [[nodiscard]] std::string GetPathName() const { return m_chosen; }

    // The object name of the dialog's window, so tests can find and answer it.
    static constexpr const char* kObjectName = "openFileDialog";
    static constexpr const char* kNoteObjectName = "openFileDialogNote";

private:
    void configure(QFileDialog& dialog) const;

    QString m_defaultSuffix;
    QString m_fileName;
    QStringList m_filters;
    QString m_title;
    QString m_note;
    Window* m_parent;
    bool m_save = false;
    std::string m_chosen;
};

} // namespace ui

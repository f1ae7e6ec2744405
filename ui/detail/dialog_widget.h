// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The Qt windows of a Dialog: a top-level QDialog for dialogs and sheets, a plain child widget
// for property pages. Both hand what happens to them to their Dialog object.

#include <QDialog>
#include <QWidget>

namespace ui {
class Dialog;
}

namespace ui::detail {

class DialogWidget : public QDialog {
public:
    DialogWidget(Dialog& owner, QWidget* parent);
    // The dialog has gone: nothing is handed to it any more.
    void disown() { m_owner = nullptr; }

    void accept() override;
    void reject() override;
    void done(int result) override;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    Dialog* m_owner;
};

class ChildDialogWidget : public QWidget {
public:
    ChildDialogWidget(Dialog& owner, QWidget* parent);
    void disown() { m_owner = nullptr; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    Dialog* m_owner;
};

} // namespace ui::detail

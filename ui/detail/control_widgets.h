// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The Qt widgets that stand for template controls where a stock widget does not behave as a
// dialog control must: edits that report every change, the program's own included; check
// boxes and radio buttons that only the program checks.

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>

#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

namespace ui::detail {

// A static icon is a label that carries its icon under this property.
inline constexpr const char* kIconProperty = "ui_staticIcon";

// Called for every change of an edit's text, from the user or from the program.
using ChangeSink = std::function<void()>;

// A key with Alt (and without Ctrl, which AltGr may bring) that carries a character: in a dialog
// it is a mnemonic, and an edit field never types it, also when no control answers to it.
[[nodiscard]] bool isMnemonicKey(const QKeyEvent& event);

class LineEdit : public QLineEdit {
public:
    explicit LineEdit(QWidget* parent);
    void setChangeSink(ChangeSink sink) { m_sink = std::move(sink); }
    // The program's text: set and reported once, also when it equals the text shown. Like any
    // text the program gives an edit, it shows from its first character.
    void setProgramText(const QString& text);
    // Sets the text without reporting it (the template's), shown from its first character.
    void setTextFromStart(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    ChangeSink m_sink;
};

class TextEdit : public QPlainTextEdit {
public:
    TextEdit(QWidget* parent, bool wantReturn);
    void setChangeSink(ChangeSink sink) { m_sink = std::move(sink); }
    void setProgramText(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    ChangeSink m_sink;
    bool m_wantReturn;
    bool m_settingText = false;
};

// A check box whose check a click changes only when it is automatic.
class CheckBoxWidget : public QCheckBox {
public:
    CheckBoxWidget(const QString& text, QWidget* parent, bool automatic);
    [[nodiscard]] bool isAutomatic() const { return m_automatic; }

protected:
    void nextCheckState() override;
    // The whole control takes the click, not only its box and text.
    [[nodiscard]] bool hitButton(const QPoint& pos) const override;

private:
    bool m_automatic;
};

// A radio button of a template group: the buttons from one with the group mark up to the
// next control with it. An automatic one, when clicked, is checked and clears the others.
// Assistive technology sees a radio button whose actions click it, so that choosing one by any
// means (mouse, keyboard, an accessibility action) clears the others and notifies the parent.
// A group that the template gives a Tab stop keeps one, on its checked button while one is
// checked and enabled (else where the template put it), so that Tab and Shift+Tab enter the
// group at the checked button, as in a dialog's radio group.
class RadioButtonWidget : public QRadioButton {
public:
    using Group = std::vector<QPointer<RadioButtonWidget>>;

    RadioButtonWidget(const QString& text, QWidget* parent, bool automatic, std::shared_ptr<Group> group);
    [[nodiscard]] bool isAutomatic() const { return m_automatic; }
    [[nodiscard]] const Group& group() const { return *m_group; }
    // Whether the template gives this button the Tab stop.
    void setTemplateTabStop(bool tabStop);

protected:
    void nextCheckState() override;
    [[nodiscard]] bool hitButton(const QPoint& pos) const override;
    // The arrow keys move through the group, and check an automatic button they reach.
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void placeGroupTabStop();

    bool m_automatic;
    bool m_templateTabStop = false;
    std::shared_ptr<Group> m_group;
};

// A group box drawn as a dialog's: its rectangle is the template's, the frame's top line runs
// through the middle of the title's height and the title breaks it. It takes no clicks and no
// focus, so that the controls it frames (often created before it) are reached through it.
class GroupBoxWidget : public QGroupBox {
public:
    GroupBoxWidget(const QString& title, QWidget* parent);

    // Where the frame's top line runs, and the part of it that the title takes, in the
    // widget's coordinates.
    [[nodiscard]] int frameTop() const;
    [[nodiscard]] QRect titleRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A progress bar that keeps the step size of StepIt, 10 until the program sets another.
class ProgressWidget : public QProgressBar {
public:
    explicit ProgressWidget(QWidget* parent);
    int step = 10;
};

} // namespace ui::detail

#include "ui/detail/control_widgets.h"

#include <QKeyEvent>

#include <algorithm>

namespace ui::detail {

LineEdit::LineEdit(QWidget* parent) : QLineEdit(parent)
{
    // textEdited is the user's change only; the program's changes report through setProgramText.
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (m_sink)
            m_sink();
    });
}

void LineEdit::setTextFromStart(const QString& text)
{
    setText(text);
    // QLineEdit leaves the cursor after the last character and so scrolls a long text to its
    // end; an edit control given a text shows its beginning.
    setCursorPosition(0);
}

void LineEdit::setProgramText(const QString& text)
{
    setTextFromStart(text);
    if (m_sink)
        m_sink();
}

TextEdit::TextEdit(QWidget* parent, bool wantReturn) : QPlainTextEdit(parent), m_wantReturn(wantReturn)
{
    // In a dialog Tab moves to the next control rather than into the text.
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_settingText && m_sink)
            m_sink();
    });
}

void TextEdit::setProgramText(const QString& text)
{
    m_settingText = true;
    setPlainText(text);
    m_settingText = false;
    if (m_sink)
        m_sink();
}

void TextEdit::keyPressEvent(QKeyEvent* event)
{
    // Without the want-return style, Enter belongs to the dialog's default button.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !m_wantReturn && event->modifiers() == Qt::NoModifier) {
        event->ignore();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

CheckBoxWidget::CheckBoxWidget(const QString& text, QWidget* parent, bool automatic)
    : QCheckBox(text, parent), m_automatic(automatic)
{
}

void CheckBoxWidget::nextCheckState()
{
    if (m_automatic)
        QCheckBox::nextCheckState();
}

bool CheckBoxWidget::hitButton(const QPoint& pos) const
{
    return rect().contains(pos);
}

bool RadioButtonWidget::hitButton(const QPoint& pos) const
{
    return rect().contains(pos);
}

RadioButtonWidget::RadioButtonWidget(const QString& text, QWidget* parent, bool automatic, std::shared_ptr<Group> group)
    : QRadioButton(text, parent), m_automatic(automatic), m_group(std::move(group))
{
    // The group is the template's, not whichever radio buttons happen to share a parent.
    setAutoExclusive(false);
    m_group->push_back(this);
}

void RadioButtonWidget::nextCheckState()
{
    if (!m_automatic)
        return;
    for (const QPointer<RadioButtonWidget>& other : *m_group) {
        if (other && other != this && other->isAutomatic())
            other->setChecked(false);
    }
    setChecked(true);
}

void RadioButtonWidget::keyPressEvent(QKeyEvent* event)
{
    int direction = 0;
    if (event->key() == Qt::Key_Down || event->key() == Qt::Key_Right)
        direction = 1;
    else if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Left)
        direction = -1;
    const auto self = std::find(m_group->begin(), m_group->end(), this);
    if (direction == 0 || self == m_group->end()) {
        QRadioButton::keyPressEvent(event);
        return;
    }
    const int count = static_cast<int>(m_group->size());
    int index = static_cast<int>(self - m_group->begin());
    for (int tried = 1; tried < count; ++tried) {
        index = (index + direction + count) % count;
        RadioButtonWidget* next = (*m_group)[index];
        if (next && next->isEnabled() && next->isVisible()) {
            next->setFocus(Qt::TabFocusReason);
            if (next->isAutomatic())
                next->click();
            break;
        }
    }
    event->accept();
}

ProgressWidget::ProgressWidget(QWidget* parent) : QProgressBar(parent)
{
    // The platform's progress bar starts at 0 of 0..100 and shows no percentage.
    setRange(0, 100);
    setValue(0);
    setTextVisible(false);
}

} // namespace ui::detail

// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/detail/control_widgets.h"

#include "ui/detail/look.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <mutex>

namespace ui::detail {
namespace {

// Qt tells assistive technology that a checkable button outside Qt's own exclusive groups is a
// check box, and its toggle action flips the check without a click: a radio button of a
// template group would then be left checked beside another, with no BN_CLICKED sent.
class RadioButtonAccessible : public QAccessibleWidget {
public:
    explicit RadioButtonAccessible(RadioButtonWidget* button) : QAccessibleWidget(button, QAccessible::RadioButton) {}

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = button()->isChecked();
        return state;
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind != QAccessible::Name || !widget()->accessibleName().isEmpty())
            return QAccessibleWidget::text(kind);
        // The text without its mnemonic mark; "&&" stands for "&".
        const QString text = button()->text();
        QString name;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] == QLatin1Char('&') && i + 1 < text.size())
                ++i;
            name += text[i];
        }
        return name;
    }

    QStringList actionNames() const override
    {
        return QStringList{pressAction(), toggleAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override
    {
        if (action != pressAction() && action != toggleAction()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        // Choosing a radio button is a click on it, whatever the action is called; a checked one
        // stays checked, as a click leaves it.
        if (widget()->isEnabled())
            button()->click();
    }

private:
    [[nodiscard]] RadioButtonWidget* button() const { return static_cast<RadioButtonWidget*>(widget()); }
};

QAccessibleInterface* radioButtonAccessible(const QString&, QObject* object)
{
    auto* button = dynamic_cast<RadioButtonWidget*>(object);
    // Qt's accessibility cache owns the interface.
    return button != nullptr ? new RadioButtonAccessible(button) : nullptr;
}

void installRadioButtonAccessible()
{
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(&radioButtonAccessible); });
}

} // namespace

bool isMnemonicKey(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    return modifiers.testFlag(Qt::AltModifier) && !modifiers.testFlag(Qt::ControlModifier) && !event.text().isEmpty() &&
           event.text().at(0).isPrint();
}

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

void LineEdit::keyPressEvent(QKeyEvent* event)
{
    // Qt's edit types Alt+C as "c" when no enabled control takes the mnemonic (Change is
    // disabled while the typed path is refused).
    if (isMnemonicKey(*event)) {
        event->ignore();
        return;
    }
    QLineEdit::keyPressEvent(event);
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
    if ((enter && !m_wantReturn && event->modifiers() == Qt::NoModifier) || isMnemonicKey(*event)) {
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
    installRadioButtonAccessible();
    // Setting the text while QRadioButton was being built already made Qt's interface, before
    // this object was a RadioButtonWidget: let the next query make ours.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(this);
    if (face != nullptr && face->role() != QAccessible::RadioButton)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(face));
    connect(this, &QAbstractButton::toggled, this, [this] { placeGroupTabStop(); });
}

void RadioButtonWidget::setTemplateTabStop(bool tabStop)
{
    m_templateTabStop = tabStop;
    placeGroupTabStop();
}

void RadioButtonWidget::changeEvent(QEvent* event)
{
    QRadioButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        placeGroupTabStop();
}

void RadioButtonWidget::placeGroupTabStop()
{
    RadioButtonWidget* templateStop = nullptr;
    RadioButtonWidget* checked = nullptr;
    for (const QPointer<RadioButtonWidget>& member : *m_group) {
        if (!member)
            continue;
        if (member->m_templateTabStop && templateStop == nullptr)
            templateStop = member;
        if (member->isChecked() && member->isEnabled() && checked == nullptr)
            checked = member;
    }
    // A group without a Tab stop of its own is reached by mnemonic or click only.
    if (templateStop == nullptr)
        return;
    RadioButtonWidget* stop = checked != nullptr ? checked : templateStop;
    for (const QPointer<RadioButtonWidget>& member : *m_group) {
        if (member)
            member->setFocusPolicy(member == stop ? Qt::StrongFocus : Qt::ClickFocus);
    }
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

GroupBoxWidget::GroupBoxWidget(const QString& title, QWidget* parent) : QGroupBox(title, parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

int GroupBoxWidget::frameTop() const
{
    return fontMetrics().height() / 2;
}

QRect GroupBoxWidget::titleRect() const
{
    if (title().isEmpty())
        return {};
    const QFontMetrics metrics = fontMetrics();
    // The title stands one character in from the frame's left edge, with a little room on
    // either side where the line stops.
    const int gap = std::max(1, metrics.averageCharWidth() / 3);
    const int width = metrics.horizontalAdvance(QString(title()).remove(QLatin1Char('&'))) + 2 * gap;
    return QRect(metrics.averageCharWidth(), 0,
                 std::min(width, std::max(0, this->width() - 2 * metrics.averageCharWidth())), metrics.height());
}

void GroupBoxWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect frame(0, frameTop(), width(), height() - frameTop());
    const QRect title = titleRect();
    // The title breaks the top line: the frame is drawn everywhere but behind it.
    painter.save();
    QRegion lines(rect());
    if (!title.isEmpty())
        lines -= QRegion(title);
    painter.setClipRegion(lines);
    if (threeDLook()) {
        // Etched, as a dialog's group box: a shadow line with a light one just inside it.
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawRect(frame.adjusted(0, 0, -2, -2));
        painter.setPen(palette().color(QPalette::Light));
        painter.drawRect(frame.adjusted(1, 1, -1, -1));
    } else {
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawRect(frame.adjusted(0, 0, -1, -1));
    }
    painter.restore();
    if (!title.isEmpty()) {
        style()->drawItemText(&painter, title, Qt::AlignCenter | Qt::TextShowMnemonic, palette(), isEnabled(),
                              this->title(), QPalette::WindowText);
    }
}

ProgressWidget::ProgressWidget(QWidget* parent) : QProgressBar(parent)
{
    // The platform's progress bar starts at 0 of 0..100 and shows no percentage.
    setRange(0, 100);
    setValue(0);
    setTextVisible(false);
}

} // namespace ui::detail

// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/detail/combo_widget.h"

#include "ui/constants.h"
#include "ui/detail/control_widgets.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>

namespace ui::detail {
namespace {

// List items exactly as high as the combo box says they are.
class FixedHeightDelegate : public QStyledItemDelegate {
public:
    explicit FixedHeightDelegate(const ComboWidget& combo) : QStyledItemDelegate(nullptr), m_combo(combo) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), m_combo.itemHeight());
    }

private:
    const ComboWidget& m_combo;
};

} // namespace

ComboWidget::ComboWidget(QWidget* parent, bool withEdit, bool sorted) : QComboBox(parent), m_sorted(sorted)
{
    setEditable(withEdit);
    // What the user types stays in the edit field: it adds no item and completes nothing.
    setInsertPolicy(QComboBox::NoInsert);
    if (withEdit) {
        setCompleter(nullptr);
        lineEdit()->installEventFilter(this);
        connect(lineEdit(), &QLineEdit::textEdited, this, [this] {
            if (m_sink)
                m_sink(CBN_EDITCHANGE);
        });
        // QComboBox takes the field's text as a choice when the field loses the focus or takes
        // Enter, if it matches an item. Only a choice from the list is one: typed text stays text.
        disconnect(lineEdit(), &QLineEdit::editingFinished, this, nullptr);
        disconnect(lineEdit(), &QLineEdit::returnPressed, this, nullptr);
        // A chosen item's text shows in the field from its first character, as the program's
        // texts do in any edit field.
        connect(this, &QComboBox::currentIndexChanged, this, [this] { showFieldFromStart(); });
    }
    auto* delegate = new FixedHeightDelegate(*this);
    delegate->setParent(this);
    setItemDelegate(delegate);
    connect(this, &QComboBox::activated, this, [this] {
        if (m_sink) {
            m_sink(CBN_SELCHANGE);
            m_sink(CBN_SELENDOK);
        }
    });
}

void ComboWidget::showFieldFromStart()
{
    QLineEdit* field = lineEdit();
    if (field == nullptr)
        return;
    const auto length = static_cast<int>(field->text().size());
    if (field->hasSelectedText() && field->selectedText().size() == length)
        field->setSelection(length, -length); // still all selected, the cursor at the start
    else
        field->setCursorPosition(0);
}

int ComboWidget::itemHeight() const
{
    return fontMetrics().height();
}

void ComboWidget::setFullSize(QSize size)
{
    m_fullHeight = size.height();
    resize(size.width(), sizeHint().height());
}

void ComboWidget::showPopup()
{
    // The owner hears of the drop first and may resize the control for it.
    if (m_sink)
        m_sink(CBN_DROPDOWN);
    const int listRoom = m_fullHeight - height();
    setMaxVisibleItems(std::max(1, listRoom / std::max(1, itemHeight())));
    // The list may be wider than the control, never narrower than its longest item.
    QAbstractItemView* list = view();
    int needed = list->sizeHintForColumn(0) + 2 * list->frameWidth();
    if (count() > maxVisibleItems())
        needed += list->verticalScrollBar()->sizeHint().width();
    list->setMinimumWidth(needed);
    QComboBox::showPopup();
}

bool ComboWidget::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in the edit field belongs to the dialog (its default button), not to the combo
    // box, which would otherwise take a typed item's text as a choice.
    if (watched == lineEdit() && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // A mnemonic that no control took types nothing into the field, as in any edit. It is
        // taken here: ignored, it would reach the combo box, which hands it back to the field.
        if (isMnemonicKey(*key))
            return true;
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && window() != nullptr) {
            QKeyEvent forwarded(QEvent::KeyPress, key->key(), key->modifiers(), key->text());
            QApplication::sendEvent(window(), &forwarded);
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}

void setWindowSize(QWidget& widget, QSize size)
{
    if (auto* combo = dynamic_cast<ComboWidget*>(&widget))
        combo->setFullSize(size);
    else
        widget.resize(size);
}

} // namespace ui::detail

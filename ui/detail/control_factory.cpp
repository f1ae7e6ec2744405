// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/detail/control_factory.h"

#include "ui/detail/combo_widget.h"
#include "ui/detail/control_widgets.h"
#include "ui/detail/list_widget.h"
#include "ui/detail/look.h"
#include "ui/detail/tree_widget.h"
#include "ui/detail/widget_text.h"
#include "ui/label_association.h"
#include "ui/resources.h"

#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include <algorithm>
#include <memory>

namespace ui::detail {
namespace {

using res::ControlClass;
using res::ControlTemplate;
using res::Style;

constexpr Style ES_CENTER = 0x0001;
constexpr Style ES_RIGHT = 0x0002;
constexpr Style ES_WANTRETURN = 0x1000;

bool has(Style style, Style bits)
{
    return (style & bits) == bits;
}

QString textOf(const ControlTemplate& control)
{
    return toQtText(control.text ? control.text : "");
}

class Builder {
public:
    Builder(QWidget& window, BaseUnits base, const ControlSinks& sinks) : m_window(window), m_base(base), m_sinks(sinks)
    {
    }

    QWidget* create(const ControlTemplate& control)
    {
        // A group mark ends the radio group before it, whatever kind of control carries it.
        if (has(control.style, res::WS_GROUP))
            m_radioGroup.reset();
        QWidget* widget = nullptr;
        switch (control.kind) {
        case ControlClass::Button:
            widget = button(control);
            break;
        case ControlClass::Edit:
            widget = edit(control);
            break;
        case ControlClass::Static:
            widget = label(control);
            break;
        case ControlClass::ProgressBar:
            widget = new ProgressWidget(&m_window);
            setWidgetText(*widget, textOf(control));
            applyBorder(*widget, has(control.style, res::WS_BORDER));
            break;
        case ControlClass::ComboBox:
            widget = comboBox(control);
            break;
        case ControlClass::ListBox:
            widget = listBox(control);
            break;
        case ControlClass::TreeView:
            widget = treeView(control);
            break;
        }
        widget->setObjectName(QStringLiteral("control%1").arg(control.id));
        place(*widget, control);
        if (has(control.style, res::WS_DISABLED))
            widget->setEnabled(false);
        // Children show with their window unless hidden explicitly.
        if (!has(control.style, res::WS_VISIBLE))
            widget->hide();
        return widget;
    }

private:
    void place(QWidget& widget, const ControlTemplate& control)
    {
        const QRect pixels = dialogRectToPixels(QRect(control.x, control.y, control.cx, control.cy), m_base);
        if (auto* combo = dynamic_cast<ComboWidget*>(&widget)) {
            combo->move(pixels.topLeft());
            combo->setFullSize(pixels.size());
            return;
        }
        if (control.kind == ControlClass::Static && (control.style & res::SS_TYPEMASK) == res::SS_ICON)
            return; // an icon takes its own size, at the place label() gave it
        widget.setGeometry(pixels);
        if (control.kind == ControlClass::Static)
            widenToText(widget, pixels);
        if (auto* list = dynamic_cast<OwnerDrawList*>(&widget);
            list && !has(control.style, res::LBS_NOINTEGRALHEIGHT)) {
            // Without the no-integral-height style a list shows whole items only.
            const int frame = list->height() - list->viewport()->height();
            const int rows = std::max(1, (pixels.height() - frame) / std::max(1, list->itemHeight()));
            list->resize(pixels.width(), rows * list->itemHeight() + frame);
        }
    }

    // The desktop's font is wider than the one the templates were laid out for: a one-line label
    // grows to show its whole text, away from the side it is aligned to, instead of being cut.
    static void widenToText(QWidget& widget, const QRect& pixels)
    {
        auto* text = qobject_cast<QLabel*>(&widget);
        if (text == nullptr || text->text().isEmpty() || text->text().contains(QLatin1Char('\n')) ||
            !text->pixmap().isNull())
            return;
        const int needed = text->fontMetrics().horizontalAdvance(text->text()) + 1;
        if (needed <= pixels.width())
            return;
        const int extra = needed - pixels.width();
        int left = pixels.x();
        if (text->alignment() & Qt::AlignRight)
            left -= extra;
        else if (text->alignment() & Qt::AlignHCenter)
            left -= extra / 2;
        left = std::max(0, left);
        // It never grows past its window's edge, where it could not be seen.
        int width = needed;
        if (const QWidget* window = widget.parentWidget(); window != nullptr)
            width = std::max(pixels.width(), std::min(needed, window->width() - left));
        widget.setGeometry(left, pixels.y(), width, pixels.height());
    }

    QWidget* comboBox(const ControlTemplate& control)
    {
        const Style type = control.style & res::CBS_TYPEMASK;
        auto* combo = new ComboWidget(&m_window, type != res::CBS_DROPDOWNLIST, has(control.style, res::CBS_SORT));
        combo->setSink([sink = m_sinks.command, combo, id = control.id](int code) { sink(combo, id, code); });
        setTabStop(*combo, control);
        return combo;
    }

    QWidget* listBox(const ControlTemplate& control)
    {
        // Every list here is owner-drawn with items of a fixed height and stores no strings.
        auto* list =
            new OwnerDrawList(&m_window, !has(control.style, res::LBS_NOSEL), has(control.style, res::LBS_NOTIFY));
        list->setVerticalScrollBarPolicy(has(control.style, res::WS_VSCROLL) ? Qt::ScrollBarAsNeeded
                                                                             : Qt::ScrollBarAlwaysOff);
        list->setSink([sink = m_sinks.command, list, id = control.id](int code) { sink(list, id, code); });
        applyBorder(*list, has(control.style, res::WS_BORDER));
        setTabStop(*list, control);
        return list;
    }

    void setTabStop(QWidget& widget, const ControlTemplate& control)
    {
        widget.setFocusPolicy(has(control.style, res::WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    }

    void connectClicks(QAbstractButton& button, int id)
    {
        QObject::connect(&button, &QAbstractButton::clicked, &m_window,
                         [sink = m_sinks.command, widget = &button, id] { sink(widget, id, BN_CLICKED); });
    }

    QWidget* button(const ControlTemplate& control)
    {
        const Style kind = control.style & res::BS_TYPEMASK;
        if (kind == res::BS_GROUPBOX) {
            return new GroupBoxWidget(textOf(control), &m_window);
        }
        QAbstractButton* button = nullptr;
        if (kind == res::BS_CHECKBOX || kind == res::BS_AUTOCHECKBOX) {
            button = new CheckBoxWidget(textOf(control), &m_window, kind == res::BS_AUTOCHECKBOX);
        } else if (kind == res::BS_RADIOBUTTON || kind == res::BS_AUTORADIOBUTTON) {
            if (!m_radioGroup)
                m_radioGroup = std::make_shared<RadioButtonWidget::Group>();
            button = new RadioButtonWidget(textOf(control), &m_window, kind == res::BS_AUTORADIOBUTTON, m_radioGroup);
        } else {
            auto* push = new QPushButton(textOf(control), &m_window);
            push->setDefault(kind == res::BS_DEFPUSHBUTTON);
            button = push;
        }
        setTabStop(*button, control);
        if (auto* radio = dynamic_cast<RadioButtonWidget*>(button))
            radio->setTemplateTabStop(has(control.style, res::WS_TABSTOP));
        connectClicks(*button, control.id);
        return button;
    }

    QWidget* edit(const ControlTemplate& control)
    {
        const int id = control.id;
        QWidget* widget = nullptr;
        if (has(control.style, res::ES_MULTILINE)) {
            auto* text = new TextEdit(&m_window, has(control.style, ES_WANTRETURN));
            text->setLineWrapMode(has(control.style, res::ES_AUTOHSCROLL) ? QPlainTextEdit::NoWrap
                                                                          : QPlainTextEdit::WidgetWidth);
            text->setHorizontalScrollBarPolicy(has(control.style, res::WS_HSCROLL) ? Qt::ScrollBarAlwaysOn
                                                                                   : Qt::ScrollBarAlwaysOff);
            text->setVerticalScrollBarPolicy(has(control.style, res::WS_VSCROLL) ? Qt::ScrollBarAlwaysOn
                                                                                 : Qt::ScrollBarAlwaysOff);
            text->setReadOnly(has(control.style, res::ES_READONLY));
            text->setPlainText(fromWindowLines(textOf(control)));
            text->setChangeSink([sink = m_sinks.command, text, id] { sink(text, id, EN_CHANGE); });
            widget = text;
        } else {
            auto* line = new LineEdit(&m_window);
            if (has(control.style, ES_RIGHT))
                line->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            else if (has(control.style, ES_CENTER))
                line->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
            line->setReadOnly(has(control.style, res::ES_READONLY));
            line->setTextFromStart(textOf(control));
            line->setChangeSink([sink = m_sinks.command, line, id] { sink(line, id, EN_CHANGE); });
            widget = line;
        }
        applyBorder(*widget, has(control.style, res::WS_BORDER));
        setTabStop(*widget, control);
        return widget;
    }

    QWidget* label(const ControlTemplate& control)
    {
        auto* label = new QLabel(&m_window);
        label->setFocusPolicy(Qt::NoFocus);
        const Style kind = control.style & res::SS_TYPEMASK;
        if (kind == res::SS_ICON) {
            const QIcon icon = LoadIcon(control.iconId);
            const int size = label->style()->pixelMetric(QStyle::PM_LargeIconSize);
            label->setProperty(kIconProperty, QVariant::fromValue(icon));
            label->setPixmap(icon.pixmap(size, size));
            // An icon control takes the size of its icon, whatever size the template gives it.
            const QRect place = dialogRectToPixels(QRect(control.x, control.y, control.cx, control.cy), m_base);
            label->setGeometry(place.x(), place.y(), size, size);
            return label;
        }
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        const Qt::Alignment across = kind == res::SS_RIGHT    ? Qt::AlignRight
                                     : kind == res::SS_CENTER ? Qt::AlignHCenter
                                                              : Qt::AlignLeft;
        label->setAlignment(across | Qt::AlignTop);
        label->setText(textOf(control));
        return label;
    }

    QWidget* treeView(const ControlTemplate& control)
    {
        auto* tree = new TreeWidget(&m_window, has(control.style, res::TVS_HASLINES),
                                    has(control.style, res::TVS_LINESATROOT), has(control.style, res::TVS_HASBUTTONS));
        tree->setSink([sink = m_sinks.notify, tree, id = control.id](TreeNotify& notify) {
            notify.idFrom = id;
            sink(tree, notify);
        });
        applyBorder(*tree, has(control.style, res::WS_BORDER));
        setTabStop(*tree, control);
        return tree;
    }

    QWidget& m_window;
    BaseUnits m_base;
    const ControlSinks& m_sinks;
    std::shared_ptr<RadioButtonWidget::Group> m_radioGroup;
};

bool takesFocus(const QWidget& widget)
{
    return widget.focusPolicy() != Qt::NoFocus;
}

} // namespace

CreatedControls createControls(const res::DialogTemplate& dialog, QWidget& window, BaseUnits base,
                               const ControlSinks& sinks)
{
    Builder builder(window, base, sinks);
    CreatedControls created;
    created.reserve(dialog.controls.size());
    for (const ControlTemplate& control : dialog.controls)
        created.emplace_back(control.id, builder.create(control));

    const std::vector<std::string> names = fieldNames(dialog);
    for (std::size_t i = 0; i < created.size(); ++i) {
        QWidget* widget = created[i].second;
        if (!names[i].empty())
            widget->setAccessibleName(toQtText(names[i]));
        // A label's mnemonic moves the focus to the next control that takes it, as in any dialog.
        auto* label = qobject_cast<QLabel*>(widget);
        const ControlTemplate& control = dialog.controls[i];
        if (label != nullptr && !has(control.style, res::SS_NOPREFIX) && label->text().contains(QLatin1Char('&'))) {
            for (std::size_t k = i + 1; k < created.size(); ++k) {
                if (takesFocus(*created[k].second)) {
                    label->setBuddy(created[k].second);
                    break;
                }
            }
        }
    }
    return created;
}

} // namespace ui::detail

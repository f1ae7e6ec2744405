// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/detail/widget_text.h"

#include "ui/detail/combo_widget.h"
#include "ui/detail/control_widgets.h"
#include "ui/detail/widget_text_code_page.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QVariant>

namespace ui::detail {
namespace {

// Widgets that show no text of their own (a progress bar, a list) still keep one.
constexpr const char* kTextProperty = "ui_windowText";

} // namespace

QString toQtText(std::string_view text)
{
    if (isUtf8(text))
        return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    QString decoded;
    decoded.reserve(static_cast<qsizetype>(text.size()));
    for (const char byte : text)
        decoded.append(QChar(codePage437(static_cast<unsigned char>(byte))));
    return decoded;
}

std::string fromQtText(const QString& text)
{
    return text.toStdString();
}

QByteArray keptBytes(std::string_view text)
{
    if (isUtf8(text))
        return {};
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

std::string fromQtText(const QString& shown, const QByteArray& kept)
{
    if (!kept.isEmpty() && toQtText(std::string_view(kept.constData(), static_cast<std::size_t>(kept.size()))) == shown)
        return kept.toStdString();
    return fromQtText(shown);
}

QString fromWindowLines(const QString& text)
{
    QString lines = text;
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return lines;
}

QString toWindowLines(const QString& text)
{
    QString lines = text;
    lines.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return lines;
}

QString widgetText(const QWidget& widget)
{
    if (widget.isWindow())
        return widget.windowTitle();
    if (const auto* edit = qobject_cast<const QLineEdit*>(&widget))
        return edit->text();
    if (const auto* edit = qobject_cast<const QPlainTextEdit*>(&widget))
        return toWindowLines(edit->toPlainText());
    if (const auto* button = qobject_cast<const QAbstractButton*>(&widget))
        return button->text();
    if (const auto* label = qobject_cast<const QLabel*>(&widget))
        return label->text();
    if (const auto* group = qobject_cast<const QGroupBox*>(&widget))
        return group->title();
    if (const auto* combo = qobject_cast<const QComboBox*>(&widget))
        return combo->currentText();
    return widget.property(kTextProperty).toString();
}

void setWidgetText(QWidget& widget, const QString& text)
{
    if (widget.isWindow()) {
        widget.setWindowTitle(text);
    } else if (auto* lineEdit = dynamic_cast<LineEdit*>(&widget)) {
        lineEdit->setProgramText(text);
    } else if (auto* textEdit = dynamic_cast<TextEdit*>(&widget)) {
        textEdit->setProgramText(fromWindowLines(text));
    } else if (auto* edit = qobject_cast<QLineEdit*>(&widget)) {
        edit->setText(text);
        edit->setCursorPosition(0);
    } else if (auto* button = qobject_cast<QAbstractButton*>(&widget)) {
        button->setText(text);
    } else if (auto* label = qobject_cast<QLabel*>(&widget)) {
        label->setText(text);
    } else if (auto* group = qobject_cast<QGroupBox*>(&widget)) {
        group->setTitle(text);
    } else if (auto* combo = qobject_cast<QComboBox*>(&widget)) {
        if (auto* own = dynamic_cast<ComboWidget*>(combo); own != nullptr && own->isEditable()) {
            own->setEditText(text);
            own->showFieldFromStart();
        } else if (combo->isEditable()) {
            combo->setEditText(text);
        }
    } else {
        widget.setProperty(kTextProperty, text);
    }
}

} // namespace ui::detail

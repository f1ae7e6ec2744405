#pragma once

// The window text of any widget the framework creates, in the window system's sense: a
// button's or label's text, an edit's contents, a window's caption.

#include <QString>

class QWidget;

namespace ui::detail {

[[nodiscard]] QString widgetText(const QWidget& widget);
void setWidgetText(QWidget& widget, const QString& text);

// A multi-line edit shows "\r\n"-separated lines as lines and gives them back that way.
[[nodiscard]] QString fromWindowLines(const QString& text);
[[nodiscard]] QString toWindowLines(const QString& text);

} // namespace ui::detail

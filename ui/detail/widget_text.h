// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The window text of any widget the framework creates, in the window system's sense: a
// button's or label's text, an edit's contents, a window's caption.

#include <QByteArray>
#include <QString>

#include <string>
#include <string_view>

class QWidget;

namespace ui::detail {

// Every 8-bit text of the program crosses into Qt here and nowhere else: well-formed UTF-8 as
// UTF-8, any other text as code page 437 (widget_text_code_page.h). Back from Qt, texts are
// UTF-8, the system's encoding for file names and typed text.
[[nodiscard]] QString toQtText(std::string_view text);
[[nodiscard]] std::string fromQtText(const QString& text);

// A UTF-8 text reads back as it was set; a code page 437 one would come back as UTF-8. So a
// widget keeps the bytes of such a text (`keptBytes`: empty for any other text), and reading
// back gives them while the widget still shows what they read as; once the user has changed
// it, the shown text as UTF-8.
[[nodiscard]] QByteArray keptBytes(std::string_view text);
[[nodiscard]] std::string fromQtText(const QString& shown, const QByteArray& kept);

[[nodiscard]] QString widgetText(const QWidget& widget);
void setWidgetText(QWidget& widget, const QString& text);

// A multi-line edit shows "\r\n"-separated lines as lines and gives them back that way.
[[nodiscard]] QString fromWindowLines(const QString& text);
[[nodiscard]] QString toWindowLines(const QString& text);

} // namespace ui::detail

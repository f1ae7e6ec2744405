// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// A drawing context in the window system's shape, over a QPainter: what an owner-drawn control
// needs to draw its items. Colours are COLORREF values (0x00bbggrr, as RGB() makes them); the
// system colours are the application palette's matching roles.

#include "ui/constants.h"
#include "ui/geometry.h"

#include <QColor>
#include <QIcon>
#include <QPainter>
#include <QPalette>

#include <memory>
#include <string_view>
#include <vector>

class QWidget;

namespace ui {

class Window;

using COLORREF = DWORD;

[[nodiscard]] constexpr COLORREF RGB(int red, int green, int blue)
{
    return static_cast<COLORREF>((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}
[[nodiscard]] QColor toQColor(COLORREF colour);
[[nodiscard]] COLORREF toColorRef(const QColor& colour);

// System colour indexes and the palette roles they stand for.
inline constexpr int COLOR_WINDOW = 5;         // QPalette::Base
inline constexpr int COLOR_WINDOWTEXT = 8;     // QPalette::Text
inline constexpr int COLOR_HIGHLIGHT = 13;     // QPalette::Highlight
inline constexpr int COLOR_HIGHLIGHTTEXT = 14; // QPalette::HighlightedText
inline constexpr int COLOR_BTNFACE = 15;       // QPalette::Button
inline constexpr int COLOR_GRAYTEXT = 17;      // QPalette::Text of the disabled group
inline constexpr int COLOR_BTNTEXT = 18;       // QPalette::ButtonText

// The colour of system colour `index` (black for an index without one).
[[nodiscard]] COLORREF GetSysColor(int index);

// SM_CXICON and SM_CYICON: the size of a (large) icon, as the style draws icons; 0 for
// other indexes.
[[nodiscard]] int GetSystemMetrics(int index);

// The object bound to the widget that has the keyboard focus, or nullptr.
[[nodiscard]] Window* GetFocus();

inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;

class DeviceContext {
public:
    // Draws with `painter`, which paints `window` (or a part of it); text is drawn in the
    // painter's font.
    DeviceContext(QPainter& painter, const QWidget& window) : DeviceContext(painter, &window) {}
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    [[nodiscard]] QPainter& painter() const { return *m_painter; }
    // The context as a message parameter (WM_ICONERASEBKGND's wParam), and back.
    [[nodiscard]] WPARAM handle() { return reinterpret_cast<WPARAM>(this); }
    [[nodiscard]] static DeviceContext* FromHandle(WPARAM handle) { return reinterpret_cast<DeviceContext*>(handle); }

    // Fills with a solid brush of `colour`.
    void FillRect(const Rect& rect, COLORREF colour);

    // SaveDC returns the saved state's number; RestoreDC takes it (or -1 for the latest) and
    // drops every state saved after it.
    int SaveDC();
    BOOL RestoreDC(int saved);

    // Each returns the previous setting.
    int SetBkMode(int mode);
    COLORREF SetBkColor(COLORREF colour);
    COLORREF SetTextColor(COLORREF colour);
    [[nodiscard]] int GetBkMode() const { return m_state.bkMode; }
    [[nodiscard]] COLORREF GetTextColor() const { return m_state.textColour; }

    // Width and height of `text` (UTF-8) in the current font.
    [[nodiscard]] Size GetTextExtent(std::string_view text) const;
    // Draws `text` with its character cell's top left corner at (x, y); in OPAQUE mode over the
    // background colour. The text reads left to right whatever the window's direction.
    BOOL TextOut(int x, int y, std::string_view text);
    // The dotted focus rectangle just inside `rect`. It inverts what it covers, so drawing it
    // twice removes it.
    void DrawFocusRect(const Rect& rect);
    // Draws `icon` at the system icon size with its top left corner at (x, y).
    BOOL DrawIcon(int x, int y, const QIcon& icon);

protected:
    // Draws with a painter of its own; without a window the application's palette gives the
    // default colours.
    DeviceContext(std::unique_ptr<QPainter> painter, const QWidget* window);
    DeviceContext(QPainter& painter, const QWidget* window);

private:
    [[nodiscard]] QPalette palette() const;

    struct State {
        int bkMode = OPAQUE;
        COLORREF textColour = RGB(0, 0, 0);
        COLORREF bkColour = RGB(255, 255, 255);
    };

    std::unique_ptr<QPainter> m_ownPainter;
    QPainter* m_painter;
    const QWidget* m_window;
    State m_state;
    std::vector<State> m_saved;
};

} // namespace ui

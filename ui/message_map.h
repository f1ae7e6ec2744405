#pragma once

// The handler table of a window: which member runs for a command from one of its controls,
// a notification, or a window message. Dialogs fill it in their constructors through
// Dialog::MapCommand, MapNotify and MapMessage; controls fill their own reflected entries.

#include "ui/constants.h"

#include <functional>
#include <map>
#include <optional>
#include <utility>

namespace ui {

class Window;

// What every notification carries: the control that sent it (nullptr when no control object
// is bound to it), its id and the notification code. Notifications with more data extend it.
struct NotifyHeader {
    Window* from = nullptr;
    int idFrom = 0;
    int code = 0;
};

class MessageMap {
public:
    using CommandHandler = std::function<void()>;
    using NotifyHandler = std::function<void(const NotifyHeader&, LRESULT*)>;
    using MessageHandler = std::function<LRESULT(WPARAM, LPARAM)>;

    // A later entry for the same key replaces the earlier one.
    void addCommand(int id, int code, CommandHandler handler);
    void addNotify(int id, int code, NotifyHandler handler);
    void addMessage(UINT message, MessageHandler handler);

    // Each returns whether an entry handled the event.
    bool dispatchCommand(int id, int code) const;
    bool dispatchNotify(const NotifyHeader& header, LRESULT* result) const;
    [[nodiscard]] std::optional<LRESULT> dispatchMessage(UINT message, WPARAM wParam, LPARAM lParam) const;

private:
    std::map<std::pair<int, int>, CommandHandler> m_commands;
    std::map<std::pair<int, int>, NotifyHandler> m_notifies;
    std::map<UINT, MessageHandler> m_messages;
};

} // namespace ui

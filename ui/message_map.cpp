#include "ui/message_map.h"

namespace ui {

void MessageMap::addCommand(int id, int code, CommandHandler handler)
{
    m_commands[{id, code}] = std::move(handler);
}

void MessageMap::addNotify(int id, int code, NotifyHandler handler)
{
    m_notifies[{id, code}] = std::move(handler);
}

void MessageMap::addMessage(UINT message, MessageHandler handler)
{
    m_messages[message] = std::move(handler);
}

// Handlers are copied before they run, so that a handler may add entries without pulling the
// running one from under itself.
bool MessageMap::dispatchCommand(int id, int code) const
{
    const auto it = m_commands.find({id, code});
    if (it == m_commands.end())
        return false;
    const CommandHandler handler = it->second;
    handler();
    return true;
}

bool MessageMap::dispatchNotify(const NotifyHeader& header, LRESULT* result) const
{
    const auto it = m_notifies.find({header.idFrom, header.code});
    if (it == m_notifies.end())
        return false;
    const NotifyHandler handler = it->second;
    handler(header, result);
    return true;
}

std::optional<LRESULT> MessageMap::dispatchMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    const auto it = m_messages.find(message);
    if (it == m_messages.end())
        return std::nullopt;
    const MessageHandler handler = it->second;
    return handler(wParam, lParam);
}

} // namespace ui

// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/registered_message.h"

#include <QByteArray>

#include <map>
#include <mutex>
#include <string>

namespace ui {
namespace {

// Registered names compare without regard to letter case, as the system's atom table does.
struct CaseInsensitiveLess {
    bool operator()(const std::string& a, const std::string& b) const
    {
        return QByteArray::fromStdString(a).toLower() < QByteArray::fromStdString(b).toLower();
    }
};

struct Registry {
    std::mutex mutex;
    std::map<std::string, UINT, CaseInsensitiveLess> numbers;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

constexpr int kFirstRegisteredMessage = 0xC000;

} // namespace

UINT RegisterWindowMessageA(const char* name)
{
    if (name == nullptr || *name == '\0')
        return 0;
    Registry& reg = registry();
    const std::lock_guard lock(reg.mutex);
    const auto found = reg.numbers.find(name);
    if (found != reg.numbers.end())
        return found->second;
    // Qt hands out event types from the top of the user range downwards, so the message number
    // can be the event type itself.
    const int type = QEvent::registerEventType();
    if (type < kFirstRegisteredMessage)
        return 0;
    const UINT message = static_cast<UINT>(type);
    reg.numbers.emplace(name, message);
    return message;
}

MessageEvent::MessageEvent(UINT message, WPARAM wParam, LPARAM lParam)
    : QEvent(message >= kFirstRegisteredMessage && message <= QEvent::MaxUser ? static_cast<QEvent::Type>(message)
                                                                              : plainMessageType()),
      message(message), wParam(wParam), lParam(lParam)
{
}

QEvent::Type MessageEvent::plainMessageType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

} // namespace ui

// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The handler table of a window: which member runs for a command from one of its controls,
// a notification, or a window message. Dialogs fill it in their constructors through
// Dialog::MapCommand, MapNotify and MapMessage; controls fill their own reflected entries.
//
// A bus of thousands of functions makes thousands of pages, each with dozens of control objects,
// and nearly all of them map the same handlers or none. So a map holds no handlers itself: it
// points at a shared, unchangeable table of member functions, one per distinct sequence of
// entries, which every object that mapped the same handlers in the same order uses. An empty
// map points at nothing. A handler runs on the object whose map dispatches it.

#include "ui/constants.h"

#include <cstring>
#include <optional>
#include <type_traits>

namespace ui {

class Window;

// What every notification carries: the control that sent it (nullptr when no control object
// is bound to it), its id and the notification code. Notifications with more data extend it.
struct NotifyHeader {
    Window* from = nullptr;
    int idFrom = 0;
    int code = 0;
};

namespace detail {
struct HandlerTable;
} // namespace detail

class MessageMap {
public:
    // A pointer to a member function of any class, kept as its bytes, so that tables can be
    // compared and shared.
    struct Member {
        alignas(void*) unsigned char bytes[2 * sizeof(void*)];
    };
    using CommandCall = void (*)(void* receiver, const Member& member);
    using NotifyCall = void (*)(void* receiver, const Member& member, const NotifyHeader& header, LRESULT* result);
    using MessageCall = LRESULT (*)(void* receiver, const Member& member, WPARAM wParam, LPARAM lParam);

    // `Receiver` is the class whose object dispatches: the handler then runs on that object
    // cast down to `Derived`. A later entry for the same key replaces the earlier one.
    template <class Receiver, class Derived> void addCommand(int id, int code, void (Derived::*handler)())
    {
        static_assert(std::is_base_of_v<Receiver, Derived>);
        add(Kind::Command, id, code, reinterpret_cast<void (*)()>(&callCommand<Receiver, Derived>), pack(handler));
    }
    template <class Receiver, class Derived>
    void addNotify(int id, int code, void (Derived::*handler)(const NotifyHeader&, LRESULT*))
    {
        static_assert(std::is_base_of_v<Receiver, Derived>);
        add(Kind::Notify, id, code, reinterpret_cast<void (*)()>(&callNotify<Receiver, Derived>), pack(handler));
    }
    template <class Receiver, class Derived> void addMessage(UINT message, LRESULT (Derived::*handler)(WPARAM, LPARAM))
    {
        static_assert(std::is_base_of_v<Receiver, Derived>);
        add(Kind::Message, static_cast<int>(message), 0, reinterpret_cast<void (*)()>(&callMessage<Receiver, Derived>),
            pack(handler));
    }

    // Each returns whether an entry handled the event. `receiver` is the object that mapped the
    // entries, named as the same `Receiver` class (it is not deduced, so that a derived object
    // is never passed as its own class by mistake).
    template <class Receiver> bool dispatchCommand(std::type_identity_t<Receiver>& receiver, int id, int code) const
    {
        return dispatchCommandTo(static_cast<void*>(&receiver), id, code);
    }
    template <class Receiver>
    bool dispatchNotify(std::type_identity_t<Receiver>& receiver, const NotifyHeader& header, LRESULT* result) const
    {
        return dispatchNotifyTo(static_cast<void*>(&receiver), header, result);
    }
    template <class Receiver>
    [[nodiscard]] std::optional<LRESULT> dispatchMessage(std::type_identity_t<Receiver>& receiver, UINT message,
                                                         WPARAM wParam, LPARAM lParam) const
    {
        return dispatchMessageTo(static_cast<void*>(&receiver), message, wParam, lParam);
    }

    [[nodiscard]] bool empty() const { return m_table == nullptr; }
    // Whether both maps use one table: they map the same handlers, mapped in the same order.
    [[nodiscard]] bool sharesTableWith(const MessageMap& other) const { return m_table == other.m_table; }

    enum class Kind : unsigned char { Command, Notify, Message };

private:
    template <class M> static Member pack(M member)
    {
        static_assert(sizeof(M) <= sizeof(Member::bytes) && std::is_trivially_copyable_v<M>);
        Member packed{};
        std::memcpy(packed.bytes, &member, sizeof member);
        return packed;
    }
    template <class M> static M unpack(const Member& packed)
    {
        M member;
        std::memcpy(&member, packed.bytes, sizeof member);
        return member;
    }
    template <class Receiver, class Derived> static void callCommand(void* receiver, const Member& member)
    {
        auto* object = static_cast<Derived*>(static_cast<Receiver*>(receiver));
        (object->*unpack<void (Derived::*)()>(member))();
    }
    template <class Receiver, class Derived>
    static void callNotify(void* receiver, const Member& member, const NotifyHeader& header, LRESULT* result)
    {
        auto* object = static_cast<Derived*>(static_cast<Receiver*>(receiver));
        (object->*unpack<void (Derived::*)(const NotifyHeader&, LRESULT*)>(member))(header, result);
    }
    template <class Receiver, class Derived>
    static LRESULT callMessage(void* receiver, const Member& member, WPARAM wParam, LPARAM lParam)
    {
        auto* object = static_cast<Derived*>(static_cast<Receiver*>(receiver));
        return (object->*unpack<LRESULT (Derived::*)(WPARAM, LPARAM)>(member))(wParam, lParam);
    }

    void add(Kind kind, int first, int second, void (*call)(), const Member& member);
    bool dispatchCommandTo(void* receiver, int id, int code) const;
    bool dispatchNotifyTo(void* receiver, const NotifyHeader& header, LRESULT* result) const;
    std::optional<LRESULT> dispatchMessageTo(void* receiver, UINT message, WPARAM wParam, LPARAM lParam) const;

    const detail::HandlerTable* m_table = nullptr;
};

} // namespace ui

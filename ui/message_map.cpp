// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/message_map.h"

#include <algorithm>
#include <deque>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

namespace ui {
namespace detail {

struct HandlerEntry {
    MessageMap::Kind kind;
    int first;
    int second;
    void (*call)();
    MessageMap::Member member;

    [[nodiscard]] auto key() const { return std::make_tuple(kind, first, second); }
};

bool operator<(const HandlerEntry& a, const HandlerEntry& b)
{
    if (a.key() != b.key())
        return a.key() < b.key();
    if (a.call != b.call)
        return std::less<void (*)()>()(a.call, b.call);
    return std::memcmp(a.member.bytes, b.member.bytes, sizeof a.member.bytes) < 0;
}

// Sorted by key, one entry per key.
struct HandlerTable {
    std::vector<HandlerEntry> entries;
};

} // namespace detail

namespace {

using detail::HandlerEntry;
using detail::HandlerTable;

// Every table ever made, and which table adding an entry to another one gives. Tables are never
// changed or freed while the program runs, so a handler that maps more entries while it runs
// keeps its own entry, and an object never points at a table that is gone. Their number is
// bounded by the distinct mapping sequences in the code, not by the number of objects.
class HandlerTables {
public:
    const HandlerTable* with(const HandlerTable* from, const HandlerEntry& entry)
    {
        const std::lock_guard lock(m_mutex);
        const auto known = m_next.find({from, entry});
        if (known != m_next.end())
            return known->second;
        HandlerTable& made = m_tables.emplace_back(from != nullptr ? *from : HandlerTable{});
        auto at = std::lower_bound(made.entries.begin(), made.entries.end(), entry,
                                   [](const HandlerEntry& a, const HandlerEntry& b) { return a.key() < b.key(); });
        if (at != made.entries.end() && at->key() == entry.key())
            *at = entry;
        else
            made.entries.insert(at, entry);
        m_next.emplace(std::make_pair(from, entry), &made);
        return &made;
    }

private:
    std::mutex m_mutex;
    std::deque<HandlerTable> m_tables;
    std::map<std::pair<const HandlerTable*, HandlerEntry>, const HandlerTable*> m_next;
};

HandlerTables& handlerTables()
{
    static HandlerTables tables;
    return tables;
}

const HandlerEntry* find(const HandlerTable* table, MessageMap::Kind kind, int first, int second)
{
    if (table == nullptr)
        return nullptr;
    const auto key = std::make_tuple(kind, first, second);
    const auto at =
        std::lower_bound(table->entries.begin(), table->entries.end(), key,
                         [](const HandlerEntry& entry, const auto& wanted) { return entry.key() < wanted; });
    return at != table->entries.end() && at->key() == key ? &*at : nullptr;
}

} // namespace

void MessageMap::add(Kind kind, int first, int second, void (*call)(), const Member& member)
{
    m_table = handlerTables().with(m_table, HandlerEntry{kind, first, second, call, member});
}

bool MessageMap::dispatchCommandTo(void* receiver, int id, int code) const
{
    const HandlerEntry* entry = find(m_table, Kind::Command, id, code);
    if (entry == nullptr)
        return false;
    reinterpret_cast<CommandCall>(entry->call)(receiver, entry->member);
    return true;
}

bool MessageMap::dispatchNotifyTo(void* receiver, const NotifyHeader& header, LRESULT* result) const
{
    const HandlerEntry* entry = find(m_table, Kind::Notify, header.idFrom, header.code);
    if (entry == nullptr)
        return false;
    reinterpret_cast<NotifyCall>(entry->call)(receiver, entry->member, header, result);
    return true;
}

std::optional<LRESULT> MessageMap::dispatchMessageTo(void* receiver, UINT message, WPARAM wParam, LPARAM lParam) const
{
    const HandlerEntry* entry = find(m_table, Kind::Message, static_cast<int>(message), 0);
    if (entry == nullptr)
        return std::nullopt;
    return reinterpret_cast<MessageCall>(entry->call)(receiver, entry->member, wParam, lParam);
}

} // namespace ui

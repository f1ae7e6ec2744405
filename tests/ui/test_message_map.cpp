// SPDX-License-Identifier: GPL-2.0-or-later
// Handler tables: objects that map the same handlers share one table, yet every handler runs on
// the object that dispatches; later entries replace earlier ones; a handler may map more while
// it runs.

#include "ui/message_map.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class Receiver {
public:
    ui::MessageMap map;
};

class Counter : public Receiver {
public:
    explicit Counter(bool withNotify = true)
    {
        map.addCommand<Receiver>(1, ui::BN_CLICKED, &Counter::OnFirst);
        map.addCommand<Receiver>(2, ui::BN_CLICKED, &Counter::OnSecond);
        if (withNotify)
            map.addNotify<Receiver>(3, 7, &Counter::OnNotify);
        map.addMessage<Receiver>(0x8001, &Counter::OnMessage);
    }

    void OnFirst() { calls.push_back(1); }
    void OnSecond() { calls.push_back(2); }
    void OnOther() { calls.push_back(-1); }
    void OnNotify(const ui::NotifyHeader& header, ui::LRESULT* result)
    {
        calls.push_back(header.idFrom * 100 + header.code);
        *result = 42;
    }
    ui::LRESULT OnMessage(ui::WPARAM wParam, ui::LPARAM lParam)
    {
        return static_cast<ui::LRESULT>(wParam) * 1000 + lParam + mark;
    }
    // Maps one more command while it runs.
    void OnGrow()
    {
        map.addCommand<Receiver>(9, ui::BN_CLICKED, &Counter::OnSecond);
        calls.push_back(8);
    }

    std::vector<int> calls;
    int mark = 0;
};

TEST(MessageMap, ObjectsMappingTheSameHandlersShareATableAndEachRunsItsOwn)
{
    Counter a;
    Counter b;
    b.mark = 5;
    EXPECT_TRUE(a.map.sharesTableWith(b.map));

    EXPECT_TRUE(b.map.dispatchCommand<Receiver>(b, 2, ui::BN_CLICKED));
    EXPECT_TRUE(a.map.dispatchCommand<Receiver>(a, 1, ui::BN_CLICKED));
    EXPECT_FALSE(a.map.dispatchCommand<Receiver>(a, 1, ui::EN_CHANGE));
    EXPECT_FALSE(a.map.dispatchCommand<Receiver>(a, 3, 7)); // a notification's key is no command
    EXPECT_EQ(a.calls, std::vector<int>{1});
    EXPECT_EQ(b.calls, std::vector<int>{2});

    ui::NotifyHeader header;
    header.idFrom = 3;
    header.code = 7;
    ui::LRESULT result = 0;
    EXPECT_TRUE(b.map.dispatchNotify<Receiver>(b, header, &result));
    EXPECT_EQ(result, 42);
    EXPECT_EQ(b.calls, (std::vector<int>{2, 307}));

    EXPECT_EQ(a.map.dispatchMessage<Receiver>(a, 0x8001, 2, 3), std::optional<ui::LRESULT>(2003));
    EXPECT_EQ(b.map.dispatchMessage<Receiver>(b, 0x8001, 2, 3), std::optional<ui::LRESULT>(2008));
    EXPECT_EQ(a.map.dispatchMessage<Receiver>(a, 0x8002, 2, 3), std::nullopt);
}

TEST(MessageMap, AnObjectThatMapsNothingHoldsNoTable)
{
    Receiver plain;
    Receiver other;
    EXPECT_TRUE(plain.map.empty());
    EXPECT_TRUE(plain.map.sharesTableWith(other.map));
    EXPECT_FALSE(plain.map.dispatchCommand<Receiver>(plain, 1, ui::BN_CLICKED));
    ui::NotifyHeader header;
    ui::LRESULT result = 0;
    EXPECT_FALSE(plain.map.dispatchNotify<Receiver>(plain, header, &result));
    EXPECT_EQ(plain.map.dispatchMessage<Receiver>(plain, 0x8001, 0, 0), std::nullopt);
}

TEST(MessageMap, ALaterEntryReplacesTheEarlierAndDifferentMapsDoNotShare)
{
    Counter replaced;
    replaced.map.addCommand<Receiver>(1, ui::BN_CLICKED, &Counter::OnOther);
    Counter plain;
    Counter withoutNotify(false);
    EXPECT_FALSE(replaced.map.sharesTableWith(plain.map));
    EXPECT_FALSE(withoutNotify.map.sharesTableWith(plain.map));

    EXPECT_TRUE(replaced.map.dispatchCommand<Receiver>(replaced, 1, ui::BN_CLICKED));
    EXPECT_TRUE(replaced.map.dispatchCommand<Receiver>(replaced, 2, ui::BN_CLICKED));
    EXPECT_EQ(replaced.calls, (std::vector<int>{-1, 2}));
    // The others keep their own handler for the key.
    EXPECT_TRUE(plain.map.dispatchCommand<Receiver>(plain, 1, ui::BN_CLICKED));
    EXPECT_EQ(plain.calls, std::vector<int>{1});

    // Mapping the same handler again gives back the same table as the other object has.
    Counter again;
    again.map.addCommand<Receiver>(1, ui::BN_CLICKED, &Counter::OnOther);
    EXPECT_TRUE(again.map.sharesTableWith(replaced.map));
}

TEST(MessageMap, AHandlerMayMapMoreWhileItRuns)
{
    Counter growing;
    Counter other;
    growing.map.addCommand<Receiver>(8, ui::BN_CLICKED, &Counter::OnGrow);
    EXPECT_FALSE(growing.map.dispatchCommand<Receiver>(growing, 9, ui::BN_CLICKED));
    EXPECT_TRUE(growing.map.dispatchCommand<Receiver>(growing, 8, ui::BN_CLICKED));
    EXPECT_TRUE(growing.map.dispatchCommand<Receiver>(growing, 9, ui::BN_CLICKED));
    EXPECT_EQ(growing.calls, (std::vector<int>{8, 2}));
    EXPECT_FALSE(other.map.dispatchCommand<Receiver>(other, 9, ui::BN_CLICKED));
}

} // namespace

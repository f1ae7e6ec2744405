// SPDX-License-Identifier: GPL-2.0-or-later
#include "browser/format_table.h"
#include "browser/id_data.h"

#include "res/string_table.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// A list in memory that can be told to refuse adds once it holds `capacity` items.
class MemoryList : public browser::IDStringList {
public:
    explicit MemoryList(std::size_t capacity = 1000) : m_capacity(capacity) {}

    int addString(std::string_view text) override
    {
        if (items.size() >= m_capacity)
            return -1;
        items.emplace_back(std::string(text), kNoData);
        return static_cast<int>(items.size()) - 1;
    }
    void setItemData(int index, std::uint32_t data) override
    {
        items.at(static_cast<std::size_t>(index)).second = data;
    }

    static constexpr std::uint32_t kNoData = 0xDEADBEEF;
    std::vector<std::pair<std::string, std::uint32_t>> items;

private:
    std::size_t m_capacity;
};

const std::vector<std::pair<std::string, std::uint32_t>> kFormats = {
    {"Hex Bytes", 0},     {"Hex Words", 1},      {"Hex DWords", 2},      {"Decimal Bytes", 3},
    {"Decimal Words", 4}, {"Decimal DWords", 5}, {"ANSI Characters", 6}, {"Unicode Characters", 7}};

TEST(LoadIDTableTest, FormatTableGivesEightItemsWithTheirCodes)
{
    MemoryList list;
    EXPECT_EQ(browser::LoadIDTable(list, formatTable), 8);
    EXPECT_EQ(list.items, kFormats);
}

TEST(LoadIDTableTest, StopsAtTheFirstEntryThatCannotBeAdded)
{
    const IDData unknownFirst[] = {{9999, 5}, {200, 0}, {0, 0}};
    const IDData emptyTable[] = {{0, 42}, {200, 0}, {0, 0}};
    const struct {
        const char* name;
        const IDData* table;
        std::size_t capacity;
        std::optional<unsigned> removedString;
        std::size_t expectedItems;
    } cases[] = {
        {"empty table", emptyTable, 1000, std::nullopt, 0},
        {"no table", nullptr, 1000, std::nullopt, 0},
        {"unknown first string", unknownFirst, 1000, std::nullopt, 0},
        {"string 203 missing", formatTable, 1000, 203u, 3},
        {"string 207 missing", formatTable, 1000, 207u, 7},
        {"list refuses the sixth", formatTable, 5, std::nullopt, 5},
        {"list refuses the first", formatTable, 0, std::nullopt, 0},
    };
    for (const auto& c : cases) {
        std::optional<res::ScopedStringOverride> removed;
        if (c.removedString)
            removed.emplace(*c.removedString, std::nullopt);
        MemoryList list(c.capacity);
        EXPECT_EQ(browser::LoadIDTable(list, c.table), static_cast<int>(c.expectedItems)) << c.name;
        const std::vector<std::pair<std::string, std::uint32_t>> expected(kFormats.begin(),
                                                                          kFormats.begin() + c.expectedItems);
        EXPECT_EQ(list.items, expected) << c.name;
    }
}

TEST(AddIDStringTest, ReturnsTheNewIndexOrMinusOne)
{
    MemoryList list(2);
    EXPECT_EQ(browser::AddIDString(list, {206, 6}), 0);
    EXPECT_EQ(browser::AddIDString(list, {9999, 1}), -1);
    EXPECT_EQ(browser::AddIDString(list, {200, 77}), 1);
    EXPECT_EQ(browser::AddIDString(list, {201, 1}), -1);
    const std::vector<std::pair<std::string, std::uint32_t>> expected = {{"ANSI Characters", 6}, {"Hex Bytes", 77}};
    EXPECT_EQ(list.items, expected);
}

TEST(DropdownHeightTest, LeavesRoomForAtLeastTwoItemsAndTheField)
{
    const struct {
        int items;
        int itemHeight;
        int expected;
    } cases[] = {{0, 16, 64}, {1, 16, 64}, {2, 16, 64}, {3, 13, 65}, {8, 16, 160}, {8, 13, 130}};
    for (const auto& c : cases)
        EXPECT_EQ(browser::DropdownHeight(c.items, c.itemHeight), c.expected) << c.items << " items";
}

} // namespace

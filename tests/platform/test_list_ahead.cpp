// SPDX-License-Identifier: GPL-2.0-or-later
// The answers a driver host sends ahead through a driver's list, as the program's side takes
// them: in order, for the next-entry request only, a short buffer refused without losing the
// entry, and a reply out of shape refused whole.

#include "platform/driver_host_protocol.h"
#include "platform/list_ahead.h"
#include "platform/win32_errors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

namespace proto = platform::hostproto;

constexpr std::uint32_t kNext = 0x48;
constexpr std::uint32_t kOther = 0x4c;
constexpr std::uint32_t kSize = 8;

struct Entry {
    std::uint32_t status;
    std::string bytes;
    std::uint32_t count;
};

std::vector<unsigned char> Payload(const std::vector<Entry>& entries, std::uint32_t outputSize = kSize,
                                   std::uint32_t direct = 0)
{
    std::vector<unsigned char> payload(sizeof(proto::ListAnswers));
    const proto::ListAnswers header{kNext, outputSize, direct};
    std::memcpy(payload.data(), &header, sizeof header);
    for (const Entry& entry : entries) {
        const proto::ListAnswer answer{entry.status, static_cast<std::uint32_t>(entry.bytes.size()), entry.count};
        const auto* raw = reinterpret_cast<const unsigned char*>(&answer);
        payload.insert(payload.end(), raw, raw + sizeof answer);
        payload.insert(payload.end(), entry.bytes.begin(), entry.bytes.end());
    }
    return payload;
}

TEST(ListAhead, AnswersTheNextEntriesInOrderAndOnlyThem)
{
    platform::ListAhead ahead;
    const auto payload = Payload({{0, "first!!!", 8}, {0, "second", 6}, {win32::ERROR_NO_MORE_ITEMS, "", 0}});
    ASSERT_TRUE(ahead.fill(payload.data(), payload.size(), kSize));
    char out[16] = {};
    auto first = ahead.takeFirst(out);
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(first.value(), 8u);
    EXPECT_EQ(std::string(out, 8), "first!!!");

    EXPECT_FALSE(ahead.answer(kOther, kSize, out).has_value()) << "another request is the driver's";
    auto shortBuffer = ahead.answer(kNext, kSize - 1, out);
    ASSERT_TRUE(shortBuffer.has_value());
    ASSERT_FALSE(shortBuffer->ok());
    EXPECT_EQ(shortBuffer->error(), win32::ERROR_INSUFFICIENT_BUFFER);

    std::memset(out, 'x', sizeof out);
    auto second = ahead.answer(kNext, sizeof out, out);
    ASSERT_TRUE(second.has_value() && second->ok()) << "the entry stayed after the short buffer";
    EXPECT_EQ(second->value(), 6u);
    EXPECT_EQ(std::string(out, 8), "secondxx") << "buffered: only the bytes the driver wrote";

    EXPECT_FALSE(ahead.answer(kNext, kSize + 1, out).has_value()) << "the end, asked with another size";
    auto end = ahead.answer(kNext, kSize, out);
    ASSERT_TRUE(end.has_value());
    ASSERT_FALSE(end->ok());
    EXPECT_EQ(end->error(), win32::ERROR_NO_MORE_ITEMS);
    EXPECT_TRUE(ahead.empty());
    EXPECT_FALSE(ahead.answer(kNext, kSize, out).has_value());
}

TEST(ListAhead, ADriverOfDirectOutputHandsBackZerosAfterItsEntry)
{
    platform::ListAhead ahead;
    const auto payload = Payload({{0, "aaaaaaaa", 3}, {0, "bbbbbbbb", 4}}, kSize, 1);
    ASSERT_TRUE(ahead.fill(payload.data(), payload.size(), kSize));
    char out[12];
    ASSERT_TRUE(ahead.takeFirst(out).ok());
    std::memset(out, 'x', sizeof out);
    auto second = ahead.answer(kNext, sizeof out, out);
    ASSERT_TRUE(second.has_value() && second->ok());
    EXPECT_EQ(second->value(), 4u);
    EXPECT_EQ(std::string(out, sizeof out), std::string("bbbbbbbb") + std::string(4, '\0'));
}

TEST(ListAhead, RepliesOutOfShapeAreRefusedWhole)
{
    struct Case {
        const char* what;
        std::vector<unsigned char> payload;
    };
    auto cut = Payload({{0, "first!!!", 8}});
    cut.pop_back();
    auto headerOnly = Payload({});
    auto halfAnswer = Payload({});
    halfAnswer.insert(halfAnswer.end(), 6, 0);
    const std::vector<Case> cases = {
        {"shorter than its header", std::vector<unsigned char>(5, 0)},
        {"no answer at all", headerOnly},
        {"an answer header cut short", halfAnswer},
        {"bytes cut short", cut},
        {"more bytes than the output holds", Payload({{0, "123456789", 9}})},
        {"a count beyond its bytes", Payload({{0, "1234", 5}})},
        {"a failure with bytes", Payload({{win32::ERROR_NO_MORE_ITEMS, "1", 0}})},
        {"an answer after the end", Payload({{win32::ERROR_NO_MORE_ITEMS, "", 0}, {0, "1234", 4}})},
        {"run with another output size", Payload({{0, "1234", 4}}, kSize + 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::ListAhead ahead;
        EXPECT_FALSE(ahead.fill(c.payload.data(), c.payload.size(), kSize));
        EXPECT_TRUE(ahead.empty());
    }
}

} // namespace

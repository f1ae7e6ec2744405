// SPDX-License-Identifier: GPL-2.0-or-later
// The JSON renderer, read back by a JSON parser of its own (Qt's) and checked key by key: the
// document's name and version, the address, the bytes, lspci's names as keys, flags as true or
// false, words as strings, id and offset on capabilities only, and keys that stay unique.

#include "decode/render_json.h"

#include "tests/decode/render_fixture.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <array>

namespace {

QJsonObject Parse(const std::string& text)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << "\n" << text;
    return document.object();
}

std::string Document(const std::vector<decode::RenderedFunction>& functions)
{
    std::string text;
    decode::AppendJsonBegin(text);
    for (std::size_t i = 0; i < functions.size(); ++i)
        decode::AppendJsonFunction(text, functions[i], i == 0);
    decode::AppendJsonEnd(text);
    return text;
}

TEST(RenderJson, TheTreeReadsBackKeyByKey)
{
    const decode::DecodedFunction decoded = decodetest::SampleFunction();
    std::array<std::uint8_t, 0x200> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 3);
    const decode::RenderedFunction function{{1, 3, 0, 1}, "Orvane \"Widget\"", bytes, &decoded};
    const QJsonObject root = Parse(Document({function, function}));

    EXPECT_EQ(root["format"].toString(), "slotweave-report");
    EXPECT_EQ(root["version"].toInt(), decode::kReportFormatVersion);
    const QJsonArray functions = root["functions"].toArray();
    ASSERT_EQ(functions.size(), 2);
    const QJsonObject f = functions[0].toObject();
    EXPECT_EQ(f["address"].toObject(), (QJsonObject{{"domain", 1}, {"bus", 3}, {"device", 0}, {"function", 1}}));
    EXPECT_EQ(f["slot"].toString(), "0001:03:00.1");
    EXPECT_EQ(f["title"].toString(), "Orvane \"Widget\"");
    EXPECT_EQ(f["bytesRead"].toInt(), 0x200);
    const QByteArray hex = QByteArray::fromHex(f["bytes"].toString().toLatin1());
    ASSERT_EQ(hex.size(), 0x200);
    for (int i = 0; i < hex.size(); ++i)
        ASSERT_EQ(static_cast<std::uint8_t>(hex[i]), bytes[static_cast<std::size_t>(i)]) << i;

    const QJsonObject header = f["header"].toObject();
    EXPECT_FALSE(header.contains("id"));
    EXPECT_FALSE(header.contains("offset"));
    const QJsonObject control = header["registers"].toObject()["Control"].toObject();
    EXPECT_EQ(control, (QJsonObject{{"I/O", false}, {"Mem", true}, {"BusMaster", true}}));
    EXPECT_EQ(header["registers"].toObject()["Latency"].toObject(), (QJsonObject{{"value", "0"}}));

    const QJsonArray caps = f["capabilities"].toArray();
    ASSERT_EQ(caps.size(), 3);
    const QJsonObject msi = caps[0].toObject();
    EXPECT_EQ(msi["name"].toString(), "MSI");
    EXPECT_EQ(msi["id"].toInt(), 5);
    EXPECT_EQ(msi["offset"].toInt(), 0x50);
    EXPECT_FALSE(msi.contains("version"));
    EXPECT_EQ(msi["fields"].toObject(),
              (QJsonObject{{"Enable", true}, {"Count", "1/1"}, {"Maskable", false}, {"64bit", true}}));
    // Registers carry no id and no offset: only capabilities do.
    const QJsonObject address = msi["registers"].toObject()["Address"].toObject();
    EXPECT_EQ(address, (QJsonObject{{"value", "00000000fee00000"}}));

    const QJsonObject lnk = caps[1].toObject()["registers"].toObject();
    EXPECT_EQ(lnk["LnkSta"].toObject()["Speed"].toString(), "2.5GT/s");
    EXPECT_EQ(lnk["LnkSta"].toObject()["Width"].toString(), "x4");
    EXPECT_EQ(lnk["LnkSta (2)"].toObject(), (QJsonObject{{"BWMgmt", false}}));

    const QJsonObject unknown = caps[2].toObject();
    EXPECT_EQ(unknown["known"].toBool(true), false);
    EXPECT_EQ(unknown["bytes"].toString(), "fb001234");

    const QJsonArray ext = f["extendedCapabilities"].toArray();
    ASSERT_EQ(ext.size(), 2);
    EXPECT_EQ(ext[0].toObject()["version"].toInt(), 2);
    EXPECT_EQ(ext[0].toObject()["offset"].toInt(), 0x100);
    EXPECT_EQ(ext[0].toObject()["registers"].toObject()["UESta"].toObject(),
              (QJsonObject{{"DLP", true}, {"SDES", false}}));
    EXPECT_TRUE(ext[1].toObject()["cutOff"].toBool());
    EXPECT_EQ(f["capabilityListEnd"].toString(), "end");
    EXPECT_EQ(f["extendedListEnd"].toString(), "loop");
}

TEST(RenderJson, StringsAreEscapedAndBytesThatAreNoUtf8Replaced)
{
    struct Case {
        std::string text;
        std::string json;
    };
    for (const Case& c : {Case{"plain", "\"plain\""}, Case{"a\"b\\c", "\"a\\\"b\\\\c\""},
                          Case{std::string("tab\tnl\n\x01", 8), "\"tab\\u0009nl\\u000a\\u0001\""},
                          Case{"caf\xc3\xa9", "\"caf\xc3\xa9\""}, Case{"\xe2\x82\xac", "\"\xe2\x82\xac\""},
                          Case{"Latin-1 \xe9!", "\"Latin-1 \\ufffd!\""}, Case{"cut \xe2\x82", "\"cut \\ufffd\\ufffd\""},
                          Case{"overlong \xc0\xaf", "\"overlong \\ufffd\\ufffd\""},
                          Case{"surrogate \xed\xa0\x80", "\"surrogate \\ufffd\\ufffd\\ufffd\""}}) {
        std::string out;
        decode::AppendJsonString(out, c.text);
        EXPECT_EQ(out, c.json) << c.text;
        EXPECT_EQ(Parse("{\"k\":" + out + "}")["k"].isString(), true);
    }
}

TEST(RenderJson, AnInvertedFlagIsTrueWhenItsBitIsClear)
{
    decode::DecodedFunction decoded;
    decode::Field b3 = decodetest::Flag("B3", 6, false);
    b3.inverted = true;
    decoded.header.registers.push_back(decode::Register{"Bridge", 0x46, 1, 0, {b3}});
    decoded.capabilityEnd = decode::ListEnd::Broken;
    const decode::RenderedFunction function{{}, "", {}, &decoded};
    const QJsonObject f = Parse(Document({function}))["functions"].toArray()[0].toObject();
    EXPECT_EQ(f["header"].toObject()["registers"].toObject()["Bridge"].toObject(), (QJsonObject{{"B3", true}}));
    EXPECT_EQ(f["capabilityListEnd"].toString(), "broken");
}

TEST(RenderJson, AnEmptyBusIsAValidDocument)
{
    const QJsonObject root = Parse(Document({}));
    EXPECT_TRUE(root["functions"].toArray().isEmpty());
}

} // namespace

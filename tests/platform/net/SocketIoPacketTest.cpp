/*
 * Pins down the text form of Socket.IO event frames: what the encoder writes, what the decoder
 * accepts, and which payloads and event names are refused. Each test calls static functions of
 * SocketIoPacket on literal input, so the tests share no state and can run in any order.
 */
#include "platform/net/SocketIoPacket.h"

#include <gtest/gtest.h>

namespace tp {
namespace {

TEST(SocketIoPacketTest, EncodesEventsWithAndWithoutPayload) {
    EXPECT_EQ(SocketIoPacket::EncodeEvent("pack"), R"(42["pack"])");
    // Quotes inside a string payload are escaped, so it stays a string and is not embedded as
    // JSON.
    EXPECT_EQ(SocketIoPacket::EncodeEvent("play", {{"data", "\"abc\""}}), R"(42["play",{"data":"\"abc\""}])");
    // An array payload stays one nested argument and is not spread into several.
    EXPECT_EQ(SocketIoPacket::EncodeEvent("n", nlohmann::json::array({1, 2})), R"(42["n",[1,2]])");
    // Bytes that are not UTF-8 must not make the encoder throw.
    EXPECT_EQ(SocketIoPacket::EncodeEvent("t", {{"s", std::string("a\xff")}}), "42[\"t\",{\"s\":\"a\xEF\xBF\xBD\"}]");
}

TEST(SocketIoPacketTest, DecodesValidEvents) {
    auto event = SocketIoPacket::DecodeEvent(R"(42["tableResponse",{"data":"x"}])");
    ASSERT_TRUE(event);
    EXPECT_EQ(event->name, "tableResponse");
    EXPECT_EQ(event->payload, (nlohmann::json{{"data", "x"}}));

    auto bare = SocketIoPacket::DecodeEvent(R"(42["pack"])");
    ASSERT_TRUE(bare);
    // A missing payload decodes to null, not to a failure.
    EXPECT_TRUE(bare->payload.is_null());

    auto extra = SocketIoPacket::DecodeEvent(R"(42["n",1,2])");
    ASSERT_TRUE(extra);
    // Only the first argument after the name is kept; the 2 is dropped.
    EXPECT_EQ(extra->payload, 1);
}

TEST(SocketIoPacketTest, RejectsWhatIsNotAnEvent) {
    // Covers cut-off frames, names that are missing or not strings, an acknowledgement id (421), a
    // namespace (/admin), other packet types, trailing text and reserved names.
    for (const char* frame : {"", "4", "42", "4abc", "42{}", "42[]", "42[1]", "42[null]", "42[\"x\"", "42 [\"x\"]",
                              "421[\"x\"]", "42/admin,[\"x\"]", "43[\"x\"]", "2", "40", "42[\"x\"]trailing",
                              "42[\"connect\"]", "42[\"connect_error\",{}]", "42[\"disconnect\"]",
                              "42[\"disconnecting\"]", "42[\"newListener\"]", "42[\"removeListener\"]"}) {
        EXPECT_FALSE(SocketIoPacket::DecodeEvent(frame)) << frame;
    }
}

TEST(SocketIoPacketTest, CheckedPayloadBuildsWhatTheLibraryParsesAndRefusesTheRest) {
    // Blanks around a value are accepted, as in " 7 ", while blanks alone are refused below.
    for (const char* text : {R"({"a":[1,2.5,"x\n"],"b":null,"c":{"d":true}})", "[]", "{}", R"("s")", "-12", " 7 "}) {
        EXPECT_EQ(SocketIoPacket::ParseCheckedPayload(text), nlohmann::json::parse(text)) << text;
    }
    // Refusal shows as a discarded value, not an exception. 1e400 is well-formed JSON but too
    // large for a double.
    for (const char* text : {"", " ", "{", "1 2", "[1,]", "1e400", "[1]x", "'a'"}) {
        EXPECT_TRUE(SocketIoPacket::ParseCheckedPayload(text).is_discarded()) << text;
    }
}

TEST(SocketIoPacketTest, ReservedNamesAreExactlyTheSix) {
    for (const char* name : {"connect", "connect_error", "disconnect", "disconnecting", "newListener", "removeListener"}) {
        EXPECT_TRUE(SocketIoPacket::IsReservedEventName(name)) << name;
    }
    // Matching is case-sensitive and on the whole name, so "Connect" and "connected" remain
    // usable.
    for (const char* name : {"Connect", "connected", "play", ""}) {
        EXPECT_FALSE(SocketIoPacket::IsReservedEventName(name)) << name;
    }
}

}  // namespace
}  // namespace tp

#include "platform/net/SocketIoPacket.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tp {
namespace {

// The network thread checks frames with DecodeEventName and the main thread parses them with DecodeEvent later:
// the two must agree on every frame, or an event would be dropped or a bad frame let through.
class SocketIoEventNameTest : public ::testing::TestWithParam<std::string> {};

TEST_P(SocketIoEventNameTest, AgreesWithTheFullDecode) {
    const auto& frame = GetParam();
    auto full = SocketIoPacket::DecodeEvent(frame);
    std::string_view payloadText = "untouched";
    auto name = SocketIoPacket::DecodeEventName(frame, &payloadText);
    ASSERT_EQ(full.has_value(), name.has_value()) << frame;
    if (!full) return;
    EXPECT_EQ(full->name, *name) << frame;
    // The payload text alone parses to the payload the full decode found.
    auto payload = payloadText.empty() ? nlohmann::json() : nlohmann::json::parse(payloadText, nullptr, false);
    EXPECT_EQ(full->payload, payload) << frame;
}

const std::vector<std::string> FRAMES = {
    // valid events
    R"(42["ev"])", R"(42["ev",{"seat":3,"amount":250}])", R"(42[ "ev" , 1 , 2 ])", "42[\"ev\"]\r\n\t ",
    R"(42["ev",[[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]])", R"(42["ev",{"a":{"b":[true,false,null,{}]},"c":[]}])",
    R"(42["ev",-0,0.5,1e10,-2.5E-3,1E+2,123456789012345678901234567890])", R"(42["e\"v\\\/\b\f\n\r\t"])",
    R"(42["\u00e9v\uD83D\uDE00"])", "42[\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\"]", R"(42["ev","\u0000"])",
    R"(42["ev",{"":""}])", R"(42["con\u006eect"])",
    // reserved names, also when escaped
    R"(42["connect"])", R"(42["disconnect",{}])", R"(42["\u0063onnect"])",
    // not events
    "42", "42[]", "42[1]", "42[null]", "42[[\"x\"]]", "42[\"x\"", "42[\"x\",]", "42[\"x\" 1]", "42[\"x\"]]",
    "42[\"x\"]x", "42[\"x\",{]", "42[\"x\",{\"a\"}]", "42[\"x\",{\"a\":}]", "42[\"x\",{\"a\":1,}]",
    "42[\"x\",{1:2}]", "42[\"x\",[1,]]", "42[\"x\",[1}]", "42[\"x\",{\"a\":1]]", "42[\"x\",01]", "42[\"x\",1.]",
    "42[\"x\",.5]", "42[\"x\",1e]", "42[\"x\",-]", "42[\"x\",+1]", "42[\"x\",tru]", "42[\"x\",nul]", "42[\"x\",True]",
    "42[\"x\",NaN]", "42[\"x\",\"a\nb\"]", "42[\"x\",\"\\x\"]", "42[\"x\",\"\\u12\"]", "42[\"x\",\"\\uD83D\"]",
    "42[\"x\",\"\\uDE00\"]", "42[\"x\",\"\\uD83D\\u0041\"]", "42[\"\xff\"]", "42[\"\xc3\"]", "42[\"\xe0\x80\x80\"]",
    "42[\"\xed\xa0\x80\"]", "42[\"\xf4\x90\x80\x80\"]", "42[\"\xc0\xaf\"]", "42[\"x\",/*c*/1]", "42[\"x\"]\x00",
    std::string("42[\"x\",") + std::string(200, '[') + std::string(200, ']') + "]",
    std::string("42[\"x\",") + std::string(200, '[') + std::string(199, ']') + "]",
    "42 [\"x\"]", "421[\"x\"]", "43[\"x\"]",
};

INSTANTIATE_TEST_SUITE_P(Frames, SocketIoEventNameTest, ::testing::ValuesIn(FRAMES));

}  // namespace
}  // namespace tp

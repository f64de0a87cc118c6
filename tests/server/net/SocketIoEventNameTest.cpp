#include "platform/net/SocketIoPacket.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tp {
namespace {

// The network thread checks frames with DecodeEventName and the main thread parses them with DecodeEvent later:
// the two must agree on every frame, or an event would be dropped or a bad frame let through.
class SocketIoEventNameTest : public ::testing::TestWithParam<std::string> {};

// The type of every value in a tree, in order, so 1 and 1.0 or -0 and 0 tell apart.
std::string KindsOf(const nlohmann::json& value) {
    std::string kinds(1, static_cast<char>('a' + static_cast<int>(value.type())));
    if (value.is_structured()) {
        for (const auto& child : value) kinds += KindsOf(child);
    }
    return kinds;
}

TEST_P(SocketIoEventNameTest, AgreesWithTheFullDecode) {
    const auto& frame = GetParam();
    auto full = SocketIoPacket::DecodeEvent(frame);
    std::string_view payloadText = "untouched";
    auto name = SocketIoPacket::DecodeEventName(frame, &payloadText);
    ASSERT_EQ(full.has_value(), name.has_value()) << frame;
    if (!full) return;
    EXPECT_EQ(full->name, *name) << frame;
    // The payload text alone parses to the payload the full decode found, with the library and with our builder,
    // down to the kind of each number.
    auto payload = payloadText.empty() ? nlohmann::json() : nlohmann::json::parse(payloadText, nullptr, false);
    EXPECT_EQ(full->payload, payload) << frame;
    if (payloadText.empty()) return;
    auto built = SocketIoPacket::ParseCheckedPayload(payloadText);
    EXPECT_EQ(built.dump(), payload.dump()) << frame;
    EXPECT_EQ(KindsOf(built), KindsOf(payload)) << frame;
}

// A frame as a test name: its letters and digits, after its place in the list (which keeps names unique).
std::string FrameName(const ::testing::TestParamInfo<std::string>& info) {
    std::string name = "frame" + std::to_string(info.index) + "_";  // never all digits: CTest misreads those
    for (char c : info.param.substr(2)) {
        bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (alnum) name += c;
        else if (name.back() != '_') name += '_';
        if (name.size() >= 32) break;
    }
    while (name.back() == '_') name.pop_back();
    return name;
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
    // numbers at the edges of their kinds, and beyond a double's range
    R"(42["ev",[18446744073709551615,18446744073709551616,-9223372036854775808,-9223372036854775809]])",
    R"(42["ev",[0,-0,0.0,-0.0,1e-400,5e-324,1.7976931348623157e308,2.5E+3]])", R"(42["ev",1E400])",
    R"(42["ev",-1e400])",
    "42[\"ev\",1" + std::string(400, '0') + "]",
    // keys: a repeated one keeps its last value; escaped ones are decoded
    R"(42["ev",{"a":1,"b":[2],"a":{"c":3}}])", R"(42["ev",{"\u0041\n":"\ud83d\ude00\u00e9\/"}])",
    // long texts are passed a word at a time: what needs a look lands at every place in a word
    "42[\"ev\",\"" + std::string(40, 'a') + "\"]", "42[\"ev\",\"" + std::string(9, 'a') + "\\\"" + std::string(13, 'b') + "\"]",
    "42[\"ev\",\"" + std::string(13, 'a') + "\x01" + std::string(5, 'b') + "\"]",
    "42[\"ev\",\"" + std::string(17, 'a') + "\xff" + std::string(9, 'b') + "\"]",
    "42[\"ev\",\"" + std::string(11, 'a') + "\xe2\x82\xac" + std::string(10, 'b') + "\x7f\"]",
    "42[\"ev\",\"" + std::string(15, 'a') + "\xc3", "42[\"ev\",\"" + std::string(31, 'a'),
    "42[\"ev\",{\"" + std::string(20, 'k') + "\":\"" + std::string(7, 'v') + "\\u00e9" + std::string(8, 'w') + "\"}]",
    // nesting deeper than the builder keeps inline, arrays and objects mixed
    "42[\"ev\"," + [] {
        std::string open, close;
        for (int i = 0; i < 40; ++i) {
            open += i % 2 ? "{\"k\":[1," : "[";
            close = (i % 2 ? "]}" : ",2]") + close;
        }
        return open + "0" + close;
    }() + "]",
};

INSTANTIATE_TEST_SUITE_P(Frames, SocketIoEventNameTest, ::testing::ValuesIn(FRAMES), FrameName);

}  // namespace
}  // namespace tp

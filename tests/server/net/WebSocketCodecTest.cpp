/*
 * Checks how the codec reads frames that are built by hand. ClientFrame makes the bytes a client
 * would send, Feed puts them into the codec's buffer through Prepare and Commit, and TakeAll calls
 * Next until the codec wants more bytes or fails, copying each result into a Taken that can be
 * compared. The tests go from whole, split and fragmented messages to close codes and refused
 * frames. The last one turns to the outgoing side: the header and the shared frame that starts
 * with it.
 */
#include "server/net/WebSocketCodec.h"

#include "server/net/OutgoingFrame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace tp::server {
namespace {

using Kind = WebSocketCodec::Kind;

constexpr std::uint8_t FIN = 0x80;
constexpr std::uint8_t CONTINUATION = 0x0;
constexpr std::uint8_t TEXT = 0x1;
constexpr std::uint8_t BINARY = 0x2;
constexpr std::uint8_t CLOSE = 0x8;
constexpr std::uint8_t PING = 0x9;
constexpr std::uint8_t PONG = 0xA;

// One frame as a client sends it: masked with a key that changes every byte.
std::string ClientFrame(std::uint8_t first, const std::string& payload, bool masked = true) {
    std::string frame(1, static_cast<char>(first));
    char mask = masked ? static_cast<char>(0x80) : 0;
    // The length takes one of three forms: up to 125 it sits in the second byte itself, up to
    // 65535 it follows the marker 126 as two bytes, and beyond that it follows 127 as eight, high
    // byte first. A masked payload of 300 bytes gives 0xFE 0x01 0x2C.
    if (payload.size() < 126) {
        frame += static_cast<char>(mask | static_cast<char>(payload.size()));
    } else if (payload.size() <= 0xFFFF) {
        frame += static_cast<char>(mask | 126);
        frame += static_cast<char>(payload.size() >> 8);
        frame += static_cast<char>(payload.size() & 0xff);
    } else {
        frame += static_cast<char>(mask | 127);
        for (int i = 7; i >= 0; --i) frame += static_cast<char>((payload.size() >> (8 * i)) & 0xff);
    }
    const char key[4] = {0x11, 0x5a, static_cast<char>(0xc3), 0x7e};
    if (masked) frame.append(key, 4);
    for (std::size_t i = 0; i < payload.size(); ++i) {
        // The four key bytes repeat over the payload, so byte 4 uses key[0] again; the same XOR
        // undoes the mask.
        frame += masked ? static_cast<char>(payload[i] ^ key[i & 3]) : payload[i];
    }
    return frame;
}

std::string CloseFrame(std::uint16_t code, const std::string& reason = {}) {
    // The code leads the payload, high byte first: 1000 becomes 0x03 0xE8.
    std::string payload{static_cast<char>(code >> 8), static_cast<char>(code & 0xff)};
    return ClientFrame(FIN | CLOSE, payload + reason);
}

void Feed(WebSocketCodec& codec, std::string_view bytes) {
    // Prepare may hand out more room than was asked for, so just the bytes copied in are
    // committed.
    auto space = codec.Prepare(bytes.size());
    ASSERT_GE(space.size(), bytes.size());
    std::memcpy(space.data(), bytes.data(), bytes.size());
    codec.Commit(bytes.size());
}

// Owns a copy of the frame's text, so results can be collected over several reads and compared
// afterwards.
struct Taken {
    Kind kind;
    std::string data;
    std::uint16_t code;
    bool operator==(const Taken&) const = default;
};

void PrintTo(const Taken& taken, std::ostream* out) {
    *out << "{kind " << static_cast<int>(taken.kind) << ", \"" << taken.data << "\", code " << taken.code << "}";
}

// Everything the codec gives until it needs more bytes or fails.
std::vector<Taken> TakeAll(WebSocketCodec& codec) {
    std::vector<Taken> taken;
    for (;;) {
        auto frame = codec.Next();
        if (frame.kind == Kind::NeedMore) return taken;
        taken.push_back({frame.kind, std::string(frame.data), frame.code});
        // The error is kept as the last entry and must end the loop: a failed codec goes on
        // answering Error and would never reach NeedMore.
        if (frame.kind == Kind::Error) return taken;
    }
}

TEST(WebSocketCodecTest, ManyFramesInOneReadComeOutInOrder) {
    WebSocketCodec codec(1000);
    std::string bytes;
    for (int i = 0; i < 50; ++i) bytes += ClientFrame(FIN | TEXT, "42[\"ev\"," + std::to_string(i) + "]");
    bytes += ClientFrame(FIN | PING, "p");
    bytes += ClientFrame(FIN | BINARY, "bin");
    Feed(codec, bytes);
    auto taken = TakeAll(codec);
    ASSERT_EQ(taken.size(), 52u);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(taken[i], (Taken{Kind::Text, "42[\"ev\"," + std::to_string(i) + "]", 0}));
    EXPECT_EQ(taken[50], (Taken{Kind::Ping, "p", 0}));
    EXPECT_EQ(taken[51], (Taken{Kind::Binary, "bin", 0}));
}

// A frame that arrives a byte at a time is given out once, when its last byte is in, whatever its length field.
TEST(WebSocketCodecTest, FrameSplitAcrossReadsWaitsForItsLastByte) {
    // The sizes cover each length form and its borders: 125 and 126, then 65535 and a size that
    // needs the eight-byte field.
    for (std::size_t size : {5u, 125u, 126u, 300u, 65535u, 70000u}) {
        WebSocketCodec codec(100000);
        std::string payload(size, 'a');
        for (std::size_t i = 0; i < size; ++i) payload[i] = static_cast<char>('a' + i % 26);
        auto bytes = ClientFrame(FIN | TEXT, payload) + ClientFrame(FIN | TEXT, "next");
        std::vector<Taken> taken;
        // Short frames arrive byte by byte, which also splits the header, the length and the mask
        // key. The two large ones come in pieces of 997 bytes: for 70000 the 70024 bytes in total
        // take 71 reads.
        std::size_t step = size > 1000 ? 997 : 1;
        for (std::size_t at = 0; at < bytes.size(); at += step) {
            Feed(codec, std::string_view(bytes).substr(at, step));
            for (auto& t : TakeAll(codec)) taken.push_back(t);
        }
        ASSERT_EQ(taken.size(), 2u) << size;
        EXPECT_EQ(taken[0].data, payload) << size;
        EXPECT_EQ(taken[1].data, "next") << size;
    }
}

// Fragments join into one message; a control frame between them comes out on its own, before the message.
TEST(WebSocketCodecTest, FragmentsJoinAroundControlFrames) {
    WebSocketCodec codec(1000);
    Feed(codec, ClientFrame(TEXT, "42[\"a") + ClientFrame(FIN | PING, "hi") + ClientFrame(CONTINUATION, "bc\",") +
                    ClientFrame(FIN | CONTINUATION, "1]") + ClientFrame(FIN | TEXT, "3"));
    auto taken = TakeAll(codec);
    // The ping overtakes the message it interrupts, as that message is complete only with its FIN
    // fragment. The final "3" shows that the next message starts with nothing left over.
    std::vector<Taken> expected = {{Kind::Ping, "hi", 0}, {Kind::Text, "42[\"abc\",1]", 0}, {Kind::Text, "3", 0}};
    EXPECT_EQ(taken, expected);
}

TEST(WebSocketCodecTest, CloseFrameCarriesItsCode) {
    struct Case {
        std::string frame;
        Taken expected;
    };
    // A close frame without a payload is valid and is reported as 1005, which stands for "no
    // status received" and may not itself be sent as a code.
    std::vector<Case> cases = {
        {CloseFrame(1000, "bye"), {Kind::Close, "bye", 1000}},
        {CloseFrame(4000), {Kind::Close, "", 4000}},
        {ClientFrame(FIN | CLOSE, ""), {Kind::Close, "", 1005}},
        {ClientFrame(FIN | PONG, "x"), {Kind::Pong, "x", 0}},
    };
    for (const auto& c : cases) {
        WebSocketCodec codec(1000);
        Feed(codec, c.frame);
        auto taken = TakeAll(codec);
        ASSERT_EQ(taken.size(), 1u);
        EXPECT_EQ(taken[0], c.expected);
    }
}

// A frame outside the rules ends the stream with the close code to send; the frames before it still come out.
TEST(WebSocketCodecTest, FramesOutsideTheRulesFailWithTheirCloseCode) {
    struct Case {
        const char* what;
        std::string frame;
        std::uint16_t code;
    };
    // The size cases use the first value that is too long: 126 bytes for a control frame, and 101
    // for a message under the limit of 100, in one frame or as 60 + 41. ClientFrame(FIN, ...) has
    // opcode 0, so it is the final continuation. The long control frame is over 100 bytes too but
    // must give 1002, not 1009, so the control rule decides before the message limit.
    std::vector<Case> cases = {
        {"unmasked", ClientFrame(FIN | TEXT, "x", false), 1002},
        {"reserved bit", ClientFrame(FIN | 0x40 | TEXT, "x"), 1002},
        {"unknown data opcode", ClientFrame(FIN | 0x3, "x"), 1002},
        {"unknown control opcode", ClientFrame(FIN | 0xB, "x"), 1002},
        {"continuation first", ClientFrame(FIN | CONTINUATION, "x"), 1002},
        {"new message inside a fragmented one", ClientFrame(TEXT, "a") + ClientFrame(FIN | TEXT, "b"), 1002},
        {"fragmented control", ClientFrame(PING, "x"), 1002},
        {"long control", ClientFrame(FIN | PING, std::string(126, 'x')), 1002},
        {"one-byte close", ClientFrame(FIN | CLOSE, "x"), 1002},
        {"reserved close code", CloseFrame(1005), 1002},
        {"close code out of range", CloseFrame(999), 1002},
        {"message over the limit", ClientFrame(FIN | TEXT, std::string(101, 'x')), 1009},
        {"fragments over the limit", ClientFrame(TEXT, std::string(60, 'x')) + ClientFrame(FIN, std::string(41, 'x')),
         1009},
    };
    for (const auto& c : cases) {
        WebSocketCodec codec(100);
        Feed(codec, ClientFrame(FIN | TEXT, "before") + c.frame);
        auto taken = TakeAll(codec);
        ASSERT_EQ(taken.size(), 2u) << c.what;
        EXPECT_EQ(taken[0], (Taken{Kind::Text, "before", 0})) << c.what;
        EXPECT_EQ(taken[1], (Taken{Kind::Error, "", c.code})) << c.what;
        Feed(codec, ClientFrame(FIN | TEXT, "after"));
        EXPECT_EQ(codec.Next().kind, Kind::Error) << c.what << ": the stream stays failed";
    }
}

// An over-size message is refused from its header alone, before its payload has to be held.
TEST(WebSocketCodecTest, OverSizeFrameFailsBeforeItsPayloadArrives) {
    WebSocketCodec codec(1000);
    auto frame = ClientFrame(FIN | TEXT, std::string(5000, 'x'));
    // Eight bytes are exactly this frame's header: two basic bytes, two of length for 5000 and
    // four of mask key.
    Feed(codec, std::string_view(frame).substr(0, 8));
    auto next = codec.Next();
    EXPECT_EQ(next.kind, Kind::Error);
    EXPECT_EQ(next.code, 1009);
}

TEST(WebSocketCodecTest, HeaderUsesTheShortestLengthFieldAndLeadsTheSharedFrame) {
    struct Case {
        std::size_t size;
        std::vector<unsigned char> header;
    };
    // The mask bit stays clear in these outgoing headers, so the second byte for 125 is plain 125
    // and not 0xFD.
    std::vector<Case> cases = {
        {0, {0x81, 0}},
        {125, {0x81, 125}},
        {126, {0x81, 126, 0, 126}},
        {65535, {0x81, 126, 0xff, 0xff}},
        {65536, {0x81, 127, 0, 0, 0, 0, 0, 1, 0, 0}},
    };
    for (const auto& c : cases) {
        char out[WebSocketCodec::MAX_HEADER];
        auto length = WebSocketCodec::Header(WebSocketCodec::TEXT, c.size, out);
        EXPECT_EQ(std::vector<unsigned char>(out, out + length), c.header) << c.size;
        // The shared frame of a broadcast is that header and the payload in one buffer.
        const std::string payload(c.size, 'p');
        auto frame = OutgoingFrame::Text(payload);
        EXPECT_EQ(frame->Wire(), std::string(out, length) + payload) << c.size;
        EXPECT_EQ(frame->Payload(), payload);
    }
    char out[WebSocketCodec::MAX_HEADER];
    ASSERT_EQ(WebSocketCodec::Header(WebSocketCodec::CLOSE, 2, out), 2u);
    // Plain char may be signed; without the cast 0x88 could read as -120 and would not match.
    EXPECT_EQ(static_cast<unsigned char>(out[0]), 0x88);
}

}  // namespace
}  // namespace tp::server

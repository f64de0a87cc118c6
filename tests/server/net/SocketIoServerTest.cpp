/*
 * Checks the server over real TLS connections on the loopback address, using raw clients that
 * write and read single frames, so the exact bytes, close codes and limits can be tested.
 * StartServer comes first and sets port_. The blocking client work then runs on a worker thread
 * inside WithPump, while the test thread pumps queue_, through which connects, events and
 * disconnects reach handler_. Client results are read once WithPump has returned. What the server
 * reports may come later than the client's last read, so tests wait for it with Pump.
 */
#include "server/net/SocketIoServer.h"

#include "platform/net/SocketIoPacket.h"
#include "server/net/OutgoingFrame.h"
#include "server/net/SocketIoRooms.h"
#include "tests/server/net/SocketIoTestPeers.h"
#include "tests/server/net/SocketIoTestTls.h"

#include <gtest/gtest.h>

#include <atomic>
#include <regex>
#include <thread>

namespace tp::server {
namespace {

using test::PumpUntil;
using test::RawSocketIoClient;
using test::RecordingHandler;
using namespace std::chrono_literals;

// Made at the first call and shared by the tests after it, so the certificates are generated once
// per run.
const test::SocketIoTestTls& Tls() {
    static const test::SocketIoTestTls tls;
    return tls;
}

// server_ is declared after queue_ and handler_ and is therefore destroyed before them; it is
// built from both, so keep that order.
class SocketIoServerTest : public ::testing::Test {
protected:
    // Takes the settings by value and fills in the test identity, so a caller sets just the limits
    // it cares about. Port 0 asks the system for a free port.
    void StartServer(SocketIoServerSettings settings = {}) {
        settings.certificateChainPem = Tls().CertificatePem();
        settings.privateKeyPem = Tls().PrivateKeyPem();
        server_ = std::make_unique<SocketIoServer>(queue_, handler_, settings);
        port_ = server_->Start("127.0.0.1", 0);
        ASSERT_NE(port_, 0) << server_->LastError();
    }

    // Times short enough to see pings and timeouts in a test: a client that misses a pong is gone
    // after about 200 + 300 ms. The open packet test spells out these three numbers, so change
    // both together.
    static SocketIoServerSettings Quick() {
        SocketIoServerSettings settings;
        settings.pingInterval = 200ms;
        settings.pingTimeout = 300ms;
        settings.maxPayload = 1000;
        return settings;
    }

    // Pumps the queue on this thread while a blocking raw client works on another.
    template <class F>
    void WithPump(F&& work) {
        // Atomic because the worker sets it while this thread polls it. Plain variables that the
        // work fills are fine to read after the join.
        std::atomic<bool> done{false};
        std::thread worker([&] {
            work();
            done = true;
        });
        // After 60 s the pumping ends, but the join still waits, so the work itself has to come to
        // an end.
        PumpUntil(queue_, [&] { return done.load(); }, 60s);
        worker.join();
        // Runs what the work left in the queue after the last poll. Reports still on their way
        // from the network thread are not covered; wait for those with Pump.
        queue_.Drain();
    }

    bool Pump(const std::function<bool()>& condition) { return PumpUntil(queue_, condition); }

    // Starts the server and joins one client; its session, or none when the join failed.
    std::shared_ptr<SocketIoSession> StartWithOneClient(const SocketIoServerSettings& settings,
                                                        RawSocketIoClient& client) {
        StartServer(settings);
        bool joined = false;
        // A failed ASSERT in StartServer returns from StartServer alone, so port_ is checked
        // before joining.
        WithPump([&] { joined = port_ != 0 && client.Join(port_); });
        // Expects handler_ to be empty beforehand: with an older session in the list the count
        // would not be 1.
        if (!joined || !Pump([&] { return handler_.connected.size() == 1; })) return nullptr;
        return handler_.connected[0];
    }

    MainThreadQueue queue_;
    RecordingHandler handler_;
    std::unique_ptr<SocketIoServer> server_;
    std::uint16_t port_ = 0;
};

TEST_F(SocketIoServerTest, OpenPacketAndNamespaceConnectAreExact) {
    StartServer(Quick());
    RawSocketIoClient client(Tls().CaPem());
    bool joined = false;
    WithPump([&] { joined = client.Join(port_); });
    ASSERT_TRUE(joined);
    // The matches point into client.openPacket, so that string must stay unchanged while they are
    // used.
    std::smatch open;
    ASSERT_TRUE(std::regex_match(client.openPacket, open,
        std::regex(R"re(0\{"sid":"([A-Za-z0-9_-]{20})","upgrades":\[\],"pingInterval":200,"pingTimeout":300,"maxPayload":1000\})re")))
        << client.openPacket;
    std::smatch connect;
    ASSERT_TRUE(std::regex_match(client.connectAnswer, connect, std::regex(R"re(40\{"sid":"([A-Za-z0-9_-]{20})"\})re")))
        << client.connectAnswer;
    EXPECT_NE(open[1].str(), connect[1].str()) << "the Socket.IO sid is not the Engine.IO one";
    ASSERT_TRUE(Pump([&] { return handler_.connected.size() == 1; }));
    // The session goes by the sid of the connect answer, not by the one in the open packet.
    EXPECT_EQ(handler_.connected[0]->Id(), connect[1].str());
    EXPECT_EQ(handler_.connected[0]->RemoteAddress(), "127.0.0.1");
}

TEST_F(SocketIoServerTest, UpgradeOutsideTheProtocolIsRefusedWith400) {
    StartServer(Quick());
    // Wrong or missing EIO, another or missing transport, another path, a sid for an existing
    // session, and the path without its last slash.
    const char* targets[] = {
        "/socket.io/?EIO=3&transport=websocket",  "/socket.io/?transport=websocket",
        "/socket.io/?EIO=4&transport=polling",    "/socket.io/?EIO=4",
        "/other/?EIO=4&transport=websocket",      "/socket.io/?EIO=4&transport=websocket&sid=abc",
        "/socket.io?EIO=4&transport=websocket",
    };
    for (const char* target : targets) {
        RawSocketIoClient client(Tls().CaPem());
        // Called straight from the test thread with nothing pumping, so the answer to an upgrade
        // must not depend on the main thread.
        EXPECT_EQ(client.UpgradeStatus(port_, target), 400) << target;
    }
    RawSocketIoClient good(Tls().CaPem());
    // An extra parameter the server does not need is no reason to refuse.
    EXPECT_EQ(good.UpgradeStatus(port_, "/socket.io/?EIO=4&transport=websocket&t=abc"), 101);
}

TEST_F(SocketIoServerTest, EventsTravelBothWaysWithAndWithoutPayload) {
    StartServer(Quick());
    handler_.onEvent = [](const std::shared_ptr<SocketIoSession>& session, const std::string& name,
                          const nlohmann::json& payload) {
        if (payload.is_null()) session->Emit(name + "-back");
        else session->Emit(name + "-back", payload);
    };
    RawSocketIoClient client(Tls().CaPem());
    std::string withPayload, without;
    WithPump([&] {
        // A failed join just ends the work; the strings stay empty and the checks after WithPump
        // report it.
        if (!client.Join(port_)) return;
        client.Write(R"(42["play",{"tbid":"7","seats":[1,2]}])");
        withPayload = client.ReadSkippingPings();
        client.Write(R"(42["pack"])");
        without = client.ReadSkippingPings();
    });
    // The keys come back sorted, "seats" before "tbid", because nlohmann::json keeps objects in
    // key order, not in the order received.
    EXPECT_EQ(withPayload, R"(42["play-back",{"seats":[1,2],"tbid":"7"}])");
    EXPECT_EQ(without, R"(42["pack-back"])");
    ASSERT_EQ(handler_.events.size(), 2u);
    EXPECT_EQ(handler_.events[0].name, "play");
    EXPECT_EQ(handler_.events[0].payload["tbid"], "7");
    EXPECT_EQ(handler_.events[1].name, "pack");
    EXPECT_TRUE(handler_.events[1].payload.is_null());
}

// Each bad frame ends its own connection only: a bystander connected at the same time still gets an emit.
TEST_F(SocketIoServerTest, InvalidFramesCloseOnlyTheirSender) {
    auto settings = Quick();
    settings.pingInterval = 30s;  // the bystander does not read while the senders run
    StartServer(settings);
    struct Case {
        std::string frame;
        bool binary;
    };
    // Malformed events, packet types a client may not send at this point, a second connect,
    // reserved event names, a valid event sent as binary, and a text of 1012 bytes against the
    // limit of 1000.
    std::vector<Case> cases = {
        {"4abc", false}, {"42{}", false}, {"42[]", false}, {"42[1]", false}, {"42", false}, {"42[\"x\"", false},
        {"421[\"x\"]", false}, {"43[\"x\"]", false}, {"5", false}, {"2", false}, {"0", false}, {"40", false},
        {R"(42["connect"])", false}, {R"(42["connect_error"])", false}, {R"(42["disconnect"])", false},
        {R"(42["disconnecting"])", false}, {R"(42["newListener"])", false}, {R"(42["removeListener"])", false},
        {R"(42["ok"])", true}, {"42[\"big\",\"" + std::string(1000, 'x') + "\"]", false},
    };
    RawSocketIoClient bystander(Tls().CaPem());
    std::vector<std::string> failures;
    WithPump([&] {
        // Failures are collected as text on the worker and checked on the test thread after the
        // join. The bystander joins first, which makes it connected[0] below.
        if (!bystander.Join(port_)) return failures.push_back("bystander did not join");
        for (const auto& c : cases) {
            RawSocketIoClient sender(Tls().CaPem());
            if (!sender.Join(port_)) {
                failures.push_back(c.frame + ": did not join");
                continue;
            }
            sender.Write(c.frame, c.binary);
            if (!sender.ReadUntilClosed()) failures.push_back(c.frame + ": still open");
        }
    });
    EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
    // One disconnect per case; the bystander's would make it one more.
    ASSERT_TRUE(Pump([&] { return handler_.disconnected.size() == cases.size(); }));
    EXPECT_TRUE(handler_.events.empty());
    ASSERT_FALSE(handler_.IsDisconnected(handler_.connected[0]));
    handler_.connected[0]->Emit("still-here");
    std::string frame;
    WithPump([&] { frame = bystander.ReadSkippingPings(); });
    EXPECT_EQ(frame, R"(42["still-here"])");
}

TEST_F(SocketIoServerTest, OverSizeFrameIsAnsweredWithCloseCode1009) {
    StartServer(Quick());
    RawSocketIoClient client(Tls().CaPem());
    WithPump([&] {
        if (!client.Join(port_)) return;
        // 1200 letters and 12 bytes around them make 1212, over the limit of 1000.
        client.Write("42[\"big\",\"" + std::string(1200, 'x') + "\"]");
        client.ReadUntilClosed();
    });
    EXPECT_TRUE(client.closed);
    EXPECT_EQ(client.closeCode, 1009u);
}

// Frames that come in one read are taken in order: fragments join into one event, and an invalid frame after good
// events closes the sender once the events before it are delivered; nothing after it is.
TEST_F(SocketIoServerTest, FramesOfOneReadAreHandledInOrderUpToAnInvalidOne) {
    StartServer(Quick());
    RawSocketIoClient client(Tls().CaPem());
    WithPump([&] {
        if (!client.Join(port_)) return;
        std::string bytes;
        // Frames are put together in one string and sent with one write, so the server can receive
        // many of them in a single read.
        for (int i = 0; i < 100; ++i) bytes += RawSocketIoClient::Frame(R"(42["ev",{"i":)" + std::to_string(i) + "}]");
        // 0x01 is a text frame with more to come, 0x89 a ping and 0x80 the final continuation. The
        // parts join to 42["frag",7], and the ping between them must not disturb that, as
        // WebSocket allows control frames inside a fragmented message.
        bytes += RawSocketIoClient::Frame(R"(42["fr)", 0x01) + RawSocketIoClient::Frame("p", 0x89) +
                 RawSocketIoClient::Frame(R"(ag",7])", 0x80);
        bytes += RawSocketIoClient::Frame("42[]");
        bytes += RawSocketIoClient::Frame(R"(42["after"])");
        client.WriteRaw(bytes);
        client.ReadUntilClosed();
    });
    EXPECT_TRUE(client.closed);
    EXPECT_EQ(client.closeCode, 1008u);
    ASSERT_TRUE(Pump([&] { return handler_.disconnected.size() == 1; }));
    // The hundred numbered events and "frag"; "after" came behind the invalid frame and must be
    // missing.
    ASSERT_EQ(handler_.events.size(), 101u);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(handler_.events[i].name, "ev");
        EXPECT_EQ(handler_.events[i].payload, (nlohmann::json{{"i", i}}));
    }
    EXPECT_EQ(handler_.events[100].name, "frag");
    EXPECT_EQ(handler_.events[100].payload, 7);
}

// WebSocket control frames: a ping is answered with a pong ahead of later frames, and the client's own close is
// answered in kind and reported as a disconnect.
TEST_F(SocketIoServerTest, WebSocketPingIsAnsweredAndTheClientsCloseIsEchoed) {
    auto settings = Quick();
    // Keeps the server's own pings out of the way, so the first frame read is the answer to the
    // event.
    settings.pingInterval = 30s;
    StartServer(settings);
    handler_.onEvent = [](const std::shared_ptr<SocketIoSession>& session, const std::string&, const nlohmann::json&) {
        session->Emit("back");
    };
    RawSocketIoClient client(Tls().CaPem());
    std::string frame;
    // Starts at -1 so that a failed join cannot pass for a count of pongs.
    int pongs = -1;
    bool closedNormally = false;
    WithPump([&] {
        if (!client.Join(port_)) return;
        // Both go in one write, ping first. By the time "back" has been read, the pong must
        // already have been counted.
        client.WriteRaw(RawSocketIoClient::Frame("hi", 0x89) + RawSocketIoClient::Frame(R"(42["x"])"));
        frame = client.Read();
        pongs = client.Pongs();
        closedNormally = client.CloseNormally();
    });
    EXPECT_EQ(frame, R"(42["back"])");
    EXPECT_EQ(pongs, 1);
    EXPECT_TRUE(closedNormally);
    ASSERT_TRUE(Pump([&] { return handler_.disconnected.size() == 1; }));
    EXPECT_TRUE(Pump([&] { return server_->ConnectionCount() == 0; }));
}

// A client that does not wait for the upgrade's answer: the frames that came with the request are not lost.
TEST_F(SocketIoServerTest, FramesRightBehindTheUpgradeRequestAreRead) {
    StartServer(Quick());
    RawSocketIoClient client(Tls().CaPem());
    std::string got;
    WithPump([&] {
        auto frames = RawSocketIoClient::Frame("40") + RawSocketIoClient::Frame(R"(42["early",1])");
        got = client.UpgradeWithFrames(port_, frames, "40{\"sid\":");
    });
    // rfind with position 0 matches at the start of the text alone, so this is a prefix test.
    EXPECT_EQ(got.rfind("HTTP/1.1 101", 0), 0u) << got;
    EXPECT_NE(got.find("40{\"sid\":"), std::string::npos) << got;
    ASSERT_TRUE(Pump([&] { return handler_.events.size() == 1; }));
    EXPECT_EQ(handler_.events[0].name, "early");
    EXPECT_EQ(handler_.events[0].payload, 1);
}

// A frame outside the WebSocket rules ends the connection with a protocol error.
TEST_F(SocketIoServerTest, UnmaskedFrameIsAProtocolError) {
    StartServer(Quick());
    RawSocketIoClient client(Tls().CaPem());
    WithPump([&] {
        if (!client.Join(port_)) return;
        // 0x81 is a final text frame, and 0x02 is a length of 2 with the mask bit clear, which a
        // client may not send. The literal is split because a hex escape takes in all hex digits
        // that follow, so "\x0240" would be read as one escape.
        std::string unmasked = "\x81\x02" "40";
        client.WriteRaw(unmasked);
        client.ReadUntilClosed();
    });
    EXPECT_TRUE(client.closed);
    EXPECT_EQ(client.closeCode, 1002u);
    ASSERT_TRUE(Pump([&] { return handler_.disconnected.size() == 1; }));
}

TEST_F(SocketIoServerTest, FirstPacketMustBeAConnect) {
    StartServer(Quick());
    RawSocketIoClient client(Tls().CaPem());
    WithPump([&] {
        if (client.Open(port_) != 101) return;
        // Takes the open packet; the event that follows stands where the namespace connect should
        // be.
        client.Read();
        client.Write(R"(42["play",{}])");
        client.ReadUntilClosed();
    });
    EXPECT_TRUE(client.closed);
    // A connection that did not join the namespace is not announced to the handler.
    EXPECT_TRUE(handler_.connected.empty());
    EXPECT_TRUE(handler_.events.empty());
}

TEST_F(SocketIoServerTest, SilentNewConnectionIsClosedAfterTheConnectTimeout) {
    auto settings = Quick();
    settings.connectTimeout = 300ms;
    // Far longer than the connect timeout, so a missed pong cannot be what closes the connection.
    settings.pingInterval = 10s;
    StartServer(settings);
    RawSocketIoClient client(Tls().CaPem());
    WithPump([&] {
        if (client.Open(port_) != 101) return;
        client.ReadUntilClosed();
    });
    EXPECT_TRUE(client.closed);
    EXPECT_TRUE(Pump([&] { return server_->ConnectionCount() == 0; }));
}

TEST_F(SocketIoServerTest, AnsweredPingsKeepTheLinkAndAMissedPongDropsIt) {
    StartServer(Quick());
    RawSocketIoClient answering(Tls().CaPem());
    RawSocketIoClient silent(Tls().CaPem());
    int pingsAnswered = 0;
    WithPump([&] {
        if (!answering.Join(port_) || !silent.Join(port_)) return;
        // Several intervals pass: the silent client is dropped, the answering one keeps receiving pings.
        while (pingsAnswered < 6) {
            // Read hands out pings too: "2" is the server's ping and "3" the answer. Six of them
            // at 200 ms take over a second, while the silent client is due to be dropped after
            // about 500 ms.
            if (answering.Read() != "2") break;
            answering.Write("3");
            ++pingsAnswered;
        }
        silent.ReadUntilClosed();
    });
    EXPECT_EQ(pingsAnswered, 6);
    EXPECT_TRUE(silent.closed);
    ASSERT_TRUE(Pump([&] { return handler_.disconnected.size() == 1; }));
    ASSERT_EQ(handler_.connected.size(), 2u);
    // The silent client joined second, so its session is the one at index 1.
    EXPECT_EQ(handler_.disconnected[0], handler_.connected[1]);
}

TEST_F(SocketIoServerTest, FloodingConnectionIsCutOff) {
    auto settings = Quick();
    settings.maxFramesPerWindow = 5;
    // Longer than the test, so the count does not start anew while the frames are sent.
    settings.frameWindow = 60s;
    StartServer(settings);
    RawSocketIoClient client(Tls().CaPem());
    WithPump([&] {
        if (!client.Join(port_)) return;  // "40" is the first frame of the window
        for (int i = 0; i < 10; ++i) client.Write(R"(42["chat",{"i":)" + std::to_string(i) + "}]");
        client.ReadUntilClosed();
    });
    EXPECT_TRUE(client.closed);
    EXPECT_EQ(client.closeCode, 1008u);
    ASSERT_TRUE(Pump([&] { return handler_.disconnected.size() == 1; }));
    // Five frames are allowed and the connect used one, so events 0 to 3 get through and the fifth
    // event, the sixth frame, ends the connection.
    EXPECT_EQ(handler_.events.size(), 4u);
}

// The stalled client answers pings without reading a byte; the other reads everything. Frames go to both at the
// pace the reader takes them, so only the stalled one's queue grows, until it passes the cap.
TEST_F(SocketIoServerTest, AClientThatStopsReadingIsDroppedOnceItsQueuePassesTheCap) {
    auto settings = Quick();
    settings.pingInterval = 100ms;
    settings.pingTimeout = 10s;
    settings.maxOutgoingBytes = 256 * 1024;
    StartServer(settings);
    RawSocketIoClient reader(Tls().CaPem()), stalled(Tls().CaPem());
    bool joined = false;
    WithPump([&] { joined = reader.Join(port_) && stalled.Join(port_); });
    ASSERT_TRUE(joined);
    ASSERT_TRUE(Pump([&] { return handler_.connected.size() == 2; }));
    auto readerSession = handler_.connected[0];
    auto stalledSession = handler_.connected[1];

    // Built once and handed to both sessions, so the loop does not encode the text again for each
    // send.
    const auto frame = OutgoingFrame::Text(R"(42["fill",")" + std::string(16 * 1024, 'x') + R"("])");
    // Ends the loop if the cap fails to act, so the test fails and does not run on.
    constexpr std::size_t LIMIT = 256u * 1024 * 1024;
    std::atomic<std::size_t> received{0};
    std::atomic<bool> stop{false};
    std::thread readerThread([&] {
        for (;;) {
            auto got = reader.ReadSkippingPings();
            if (got.empty() || got == R"(42["end"])") return;
            received += got.size();
        }
    });
    // Sends pongs unasked every 20 ms, so the missed-pong timeout cannot be the reason this client
    // is dropped.
    std::thread stalledThread([&] {
        while (!stop && stalled.Write("3")) std::this_thread::sleep_for(20ms);
    });
    std::size_t sent = 0;
    while (!handler_.IsDisconnected(stalledSession) && !handler_.IsDisconnected(readerSession) && sent < LIMIT) {
        // Lets the reader fall behind by about four frames, some 64 KB, which stays well below its
        // 256 KB cap. The stalled client gets the same frames but takes none, so its backlog goes
        // on growing.
        if (sent - received.load() < 4 * frame->Payload().size()) {
            readerSession->SendFrame(frame);
            stalledSession->SendFrame(frame);
            sent += frame->Payload().size();
        } else {
            std::this_thread::sleep_for(100us);
        }
        // Disconnects reach handler_ through the queue, and nothing else pumps it during this
        // loop.
        queue_.Drain();
    }
    EXPECT_TRUE(handler_.IsDisconnected(stalledSession)) << sent << " bytes sent";
    EXPECT_FALSE(handler_.IsDisconnected(readerSession));
    // Tells the reading thread to finish. It is joined before the byte counts are compared, so
    // frames still on their way are included.
    readerSession->Emit("end");
    readerThread.join();
    stop = true;
    stalledThread.join();
    EXPECT_EQ(received.load(), sent) << "the reader got every frame";
    EXPECT_FALSE(reader.closed);
}

// A burst queued faster than it can be written goes out many frames to a write: sizes around a TLS record and the
// coalescing buffer, and frames larger than both, still arrive whole, in order, and before the close that follows.
TEST_F(SocketIoServerTest, ABurstOfQueuedFramesArrivesWholeInOrderBeforeTheClose) {
    SocketIoServerSettings settings;
    // The burst is about 6.8 MB (the ten sizes add up to 226,942 bytes and are used 30 times), so
    // it fits the cap even if nothing has been written yet.
    settings.maxOutgoingBytes = 16 * 1024 * 1024;
    RawSocketIoClient client(Tls().CaPem());
    auto session = StartWithOneClient(settings, client);
    ASSERT_TRUE(session);

    const std::size_t sizes[] = {1, 125, 126, 2000, 16370, 16384, 16400, 40000, 65536, 70000};
    std::vector<std::string> expected;
    for (int i = 0; i < 300; ++i) {
        // The number and the changing letter make neighbouring frames differ, so a swapped or
        // mixed-up frame is noticed. Number and event text add a few bytes: for i = 1 the 125
        // letters become a frame text of 137 bytes.
        auto text = std::to_string(i) + ":" + std::string(sizes[i % std::size(sizes)], 'a' + i % 26);
        // Every seventh goes through Emit and the others as ready-made frames; both ways must
        // share one order.
        if (i % 7 == 0) {
            session->Emit("n", text);
        } else {
            session->SendFrame(OutgoingFrame::Text(SocketIoPacket::EncodeEvent("n", text)));
        }
        expected.push_back(SocketIoPacket::EncodeEvent("n", text));
    }
    // Called with the burst still queued or being written. The close has to go behind it, as "41"
    // for the namespace and then "1" for the connection.
    session->Close();
    expected.insert(expected.end(), {"41", "1"});

    std::vector<std::string> got;
    WithPump([&] {
        while (!client.closed) {
            auto frame = client.Read();
            // Pings may fall between the frames and are left out of the comparison.
            if (!frame.empty() && frame != "2") got.push_back(std::move(frame));
        }
    });
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], expected[i]) << "frame " << i;
    EXPECT_EQ(client.closeCode, 1000u);
}

// The cap counts every queued frame until it is written, however the frames are grouped into writes: a burst just
// under it arrives whole, and one frame over it drops the connection.
TEST_F(SocketIoServerTest, TheOutgoingCapHoldsForABurst) {
    constexpr std::size_t CAP = 64 * 1024;
    struct Case {
        const char* name;
        std::size_t frames;
        std::size_t payload;
        bool dropped;
    };
    // Thirty texts of 2000 bytes are 60,000 bytes before framing, against a cap of 65,536. In the
    // second case the text alone fills the cap, and the frame header takes it over.
    const Case cases[] = {
        {"many frames just under the cap", 30, 2000, false},
        {"one frame over the cap", 1, CAP, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // StartWithOneClient waits for exactly one session, so the one from the pass before has to
        // go.
        handler_ = {};
        SocketIoServerSettings settings;
        settings.maxOutgoingBytes = CAP;
        RawSocketIoClient client(Tls().CaPem());
        auto session = StartWithOneClient(settings, client);
        ASSERT_TRUE(session);
        const auto frame = OutgoingFrame::Text(std::string(c.payload, 'x'));
        // Guards the numbers of the first case: its frames must leave 256 bytes of the cap for the
        // "end" event and anything small the server adds.
        ASSERT_LE(c.dropped ? 0 : c.frames * frame->Wire().size(), CAP - 256);
        for (std::size_t i = 0; i < c.frames; ++i) session->SendFrame(frame);
        session->Emit("end");

        std::size_t whole = 0;
        WithPump([&] {
            for (;;) {
                auto got = client.ReadSkippingPings();
                // An empty read means the connection is gone, and "end" means everything before it
                // has arrived; either one finishes the count.
                if (got.empty() || got == R"(42["end"])") return;
                if (got == frame->Payload()) ++whole;
            }
        });
        EXPECT_EQ(client.closed, c.dropped);
        EXPECT_EQ(whole, c.dropped ? 0 : c.frames);
        // For the case that is not dropped this holds from the start; for the other it waits for
        // the report.
        EXPECT_TRUE(Pump([&] { return handler_.IsDisconnected(session) == c.dropped; }));
        // Destroyed at the end of the pass, before the next one replaces the contents of handler_.
        server_.reset();
    }
}

// One client floods events faster than the main thread handles them; the other asks one question at a time.
// The flood waits in its sender (the server stops reading it), every one of its events still comes in order, and
// the questions are answered while most of the flood is still to come.
TEST_F(SocketIoServerTest, AFloodSlowsItsSenderWhileAnotherClientIsAnswered) {
    auto settings = Quick();
    settings.pingInterval = 30s;
    // Out of reach, so the flood is slowed by the inbox limits and not cut off by the frame limit.
    settings.maxFramesPerWindow = 1000000;
    settings.maxInboxBytes = 16 * 1024;
    settings.maxInboxTotalBytes = 32 * 1024;
    StartServer(settings);
    // At 228 to 231 bytes an event, the flood is about 920 KB, many times the 32 KB that all
    // inboxes may hold together.
    constexpr int FLOOD = 4000;
    constexpr int QUESTIONS = 10;
    const std::string pad(200, 'p');
    std::vector<int> flood;
    std::vector<int> questions;
    std::size_t peakPending = 0;
    // Atomic because the worker reads it while the handler counts on the test thread. The two
    // lists and peakPending stay on the test thread and need no guard.
    std::atomic<int> floodHandled{0};
    handler_.onEvent = [&](const std::shared_ptr<SocketIoSession>& session, const std::string& name,
                           const nlohmann::json& payload) {
        peakPending = std::max(peakPending, server_->PendingEventBytes());
        if (name == "flood") {
            flood.push_back(payload["n"].get<int>());
            ++floodHandled;
            std::this_thread::sleep_for(500us);  // a main thread slower than the flood
        } else if (name == "ask") {
            questions.push_back(payload["n"].get<int>());
            session->Emit("answer", payload);
        }
    };
    RawSocketIoClient flooder(Tls().CaPem()), asker(Tls().CaPem());
    // Starts at the full count, so a run that stops before the answers fails the check below.
    int floodWhenAnswered = FLOOD;
    std::vector<std::string> answers;
    WithPump([&] {
        if (!flooder.Join(port_) || !asker.Join(port_)) return;
        // Has its own thread because its writes are expected to block once the server stops
        // reading, and the questions must go on meanwhile.
        std::thread flooding([&] {
            for (int i = 0; i < FLOOD; ++i) {
                if (!flooder.Write(R"(42["flood",{"n":)" + std::to_string(i) + R"(,"pad":")" + pad + "\"}]")) return;
            }
        });
        while (floodHandled == 0) std::this_thread::sleep_for(1ms);
        for (int i = 0; i < QUESTIONS; ++i) {
            asker.Write(R"(42["ask",{"n":)" + std::to_string(i) + "}]");
            answers.push_back(asker.ReadSkippingPings());
        }
        floodWhenAnswered = floodHandled;
        flooding.join();
    });
    ASSERT_EQ(answers.size(), static_cast<std::size_t>(QUESTIONS));
    for (int i = 0; i < QUESTIONS; ++i) EXPECT_EQ(answers[i], R"(42["answer",{"n":)" + std::to_string(i) + "}]");
    EXPECT_LT(floodWhenAnswered, FLOOD / 2) << "the questions waited behind the flood";
    // Much of the flood may still be waiting when the worker is done, so the pumping goes on until
    // the last event is handled.
    ASSERT_TRUE(Pump([&] { return flood.size() == static_cast<std::size_t>(FLOOD); }));
    for (int i = 0; i < FLOOD; ++i) ASSERT_EQ(flood[i], i);
    EXPECT_EQ(questions.size(), static_cast<std::size_t>(QUESTIONS));
    // The total limit, plus one read's worth per connection that still had room when the total was reached.
    EXPECT_LT(peakPending, settings.maxInboxTotalBytes + 2 * 20 * 1024);
    // Slowing a sender must not turn into dropping it.
    EXPECT_TRUE(handler_.disconnected.empty());
}

TEST_F(SocketIoServerTest, ConnectionsPerAddressAreLimited) {
    auto settings = Quick();
    settings.maxConnectionsPerAddress = 2;
    StartServer(settings);
    RawSocketIoClient first(Tls().CaPem()), second(Tls().CaPem()), third(Tls().CaPem());
    // The third starts as true, so the false expected below has to come from its Join. All three
    // come from the same address, and the first two are still open at that time.
    bool firstJoined = false, secondJoined = false, thirdJoined = true;
    WithPump([&] {
        firstJoined = first.Join(port_);
        secondJoined = second.Join(port_);
        thirdJoined = third.Join(port_);
    });
    EXPECT_TRUE(firstJoined);
    EXPECT_TRUE(secondJoined);
    EXPECT_FALSE(thirdJoined);
}

TEST_F(SocketIoServerTest, SessionCloseLeavesTheNamespaceThenCloses) {
    StartServer(Quick());
    handler_.onEvent = [](const std::shared_ptr<SocketIoSession>& session, const std::string&, const nlohmann::json&) {
        // Closes from inside the event handler, while the session's own event is being handled.
        session->Close();
    };
    RawSocketIoClient client(Tls().CaPem());
    std::vector<std::string> frames;
    WithPump([&] {
        if (!client.Join(port_)) return;
        client.Write(R"(42["leave_table"])");
        // Ten reads at most, so a server that keeps the connection open with pings cannot hold the
        // test for good.
        for (int i = 0; i < 10 && !client.closed; ++i) {
            auto frame = client.Read();
            if (!frame.empty() && frame != "2") frames.push_back(frame);
        }
    });
    EXPECT_EQ(frames, (std::vector<std::string>{"41", "1"}));
    EXPECT_TRUE(client.closed);
    EXPECT_EQ(client.closeCode, 1000u);
    ASSERT_TRUE(Pump([&] { return handler_.disconnected.size() == 1; }));
}

TEST_F(SocketIoServerTest, RoomsBroadcastExceptOneAndAClosedSessionLeavesThem) {
    StartServer(Quick());
    handler_.onConnect = [&](const std::shared_ptr<SocketIoSession>& session) { server_->Rooms().Join(session, "t1"); };
    std::vector<std::unique_ptr<RawSocketIoClient>> clients;
    for (int i = 0; i < 3; ++i) clients.push_back(std::make_unique<RawSocketIoClient>(Tls().CaPem()));
    WithPump([&] {
        // Joined one after another, so that session i in handler_.connected belongs to clients[i];
        // the checks below rely on it.
        for (auto& c : clients) c->Join(port_);
    });
    ASSERT_TRUE(Pump([&] { return handler_.connected.size() == 3; }));
    EXPECT_EQ(server_->Rooms().Size("t1"), 3u);
    auto& rooms = server_->Rooms();
    // The broadcast skips the first session (its sender); the two others get the same frame.
    rooms.Broadcast("t1", "tableResponse", nlohmann::json{{"data", "x"}}, handler_.connected[0].get());
    // Gives the skipped client something to read. Had the broadcast reached it, that frame would
    // have come first.
    handler_.connected[0]->Emit("only-you");
    std::vector<std::string> got(3);
    WithPump([&] {
        for (int i = 0; i < 3; ++i) got[i] = clients[i]->ReadSkippingPings();
    });
    EXPECT_EQ(got[0], R"(42["only-you"])");
    EXPECT_EQ(got[1], R"(42["tableResponse",{"data":"x"}])");
    EXPECT_EQ(got[2], R"(42["tableResponse",{"data":"x"}])");

    WithPump([&] {
        // The client leaves the namespace by itself, and the server then ends the connection. Its
        // session has to leave the room without a call to Leave, which takes the size from 3 to 2.
        clients[1]->Write("41");
        clients[1]->ReadUntilClosed();
    });
    ASSERT_TRUE(Pump([&] { return handler_.disconnected.size() == 1; }));
    EXPECT_EQ(rooms.Size("t1"), 2u);
    EXPECT_TRUE(handler_.disconnected[0]->Rooms().empty());
    rooms.Leave(handler_.connected[2], "t1");
    EXPECT_EQ(rooms.Size("t1"), 1u);
}

TEST_F(SocketIoServerTest, BadIdentityOrAddressFailsToStart) {
    SocketIoServerSettings settings;
    settings.certificateChainPem = "not a certificate";
    settings.privateKeyPem = Tls().PrivateKeyPem();
    // Built directly, without StartServer, which would put in the valid certificate and expect the
    // start to succeed.
    SocketIoServer server(queue_, handler_, settings);
    EXPECT_EQ(server.Start("127.0.0.1", 0), 0);
    EXPECT_FALSE(server.LastError().empty());
    settings.certificateChainPem = Tls().CertificatePem();
    // One address that cannot be listened on fails the whole start.
    for (const std::vector<std::string>& addresses :
         {std::vector<std::string>{}, {"127.0.0.1", "not-an-address"}, {"127.0.0.1", "192.0.2.1"}}) {
        SocketIoServer partly(queue_, handler_, settings);
        // An empty list, a text that is no address, and one from the range reserved for
        // documentation, which a test machine does not own. The loopback address listed first
        // would work alone, yet the result must still be 0.
        EXPECT_EQ(partly.Start(addresses, 0), 0) << ::testing::PrintToString(addresses);
        EXPECT_FALSE(partly.LastError().empty());
    }
}

TEST_F(SocketIoServerTest, StoppingWithOpenConnectionsReportsTheirDisconnects) {
    StartServer(Quick());
    RawSocketIoClient a(Tls().CaPem()), b(Tls().CaPem());
    WithPump([&] {
        a.Join(port_);
        b.Join(port_);
    });
    ASSERT_TRUE(Pump([&] { return handler_.connected.size() == 2; }));
    server_->Stop();
    // Stop does not call the handler for these in time to rely on it; the reports may still be in
    // the queue, so it is pumped after the server has stopped.
    EXPECT_TRUE(Pump([&] { return handler_.disconnected.size() == 2; }));
    EXPECT_EQ(server_->ConnectionCount(), 0u);
}

}  // namespace
}  // namespace tp::server

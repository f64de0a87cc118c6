/*
 * Tests HttpClient against HTTPS servers started inside the test, with certificates from CAs made
 * on the spot. A request is started on the test's thread, and its completion runs on that same
 * thread when the MainThreadQueue is drained, so waiting means pumping the queue with PumpUntil.
 * Fetch wraps the common path of one GET and one completion. Replies that stop after a set number
 * of bytes keep a request open, which lets the tests for progress, cancelling, timeouts and
 * destruction act while it is under way.
 */
#include "platform/net/HttpClient.h"

#include "HttpTestServer.h"
#include "platform/engine/MainThreadQueue.h"
#include "support/RefusingLoopbackV6.h"
#include "support/TestCertificates.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>
#include <unistd.h>

namespace tp {
namespace {

using test::HttpTestServer;
using test::RefusingLoopbackV6;
using test::TestCertificates;

// Sets just the status and the body; callers add headers or a pause to the returned reply where
// they need them.
HttpTestServer::Reply Text(std::string body, int status = 200) {
    HttpTestServer::Reply reply;
    reply.status = status;
    reply.body = std::move(body);
    return reply;
}

// Independent of the client's encoder: decodes application/x-www-form-urlencoded text.
HttpClient::Fields DecodeForm(const std::string& body) {
    auto decode = [](std::string_view text) {
        std::string out;
        for (std::size_t i = 0; i < text.size(); ++i) {
            // In form encoding a plus stands for a space; a real plus arrives as %2B.
            if (text[i] == '+') {
                out.push_back(' ');
            } else if (text[i] == '%' && i + 2 < text.size()) {
                // Turns the two hex digits into one byte: %26 gives 38, the ampersand. The loop
                // adds one more step after the i += 2, so all three characters are passed. An
                // escape cut off at the end of the text is copied as it is.
                out.push_back(static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16)));
                i += 2;
            } else {
                out.push_back(text[i]);
            }
        }
        return out;
    };
    HttpClient::Fields fields;
    std::size_t start = 0;
    // Splits at & before decoding, so an encoded ampersand inside a value does not end the field.
    // From a=1&b= come the pairs (a, 1) and (b, empty); an empty body gives no fields.
    while (start < body.size()) {
        std::size_t end = body.find('&', start);
        if (end == std::string::npos) end = body.size();
        const std::string_view pair = std::string_view(body).substr(start, end - start);
        const auto equals = pair.find('=');
        fields.emplace_back(decode(pair.substr(0, equals)), decode(pair.substr(equals + 1)));
        start = end + 1;
    }
    return fields;
}

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "tp-http-XXXXXX").string();
        // mkdtemp writes the chosen name over the X characters in place, so it needs a writable
        // string, and pattern is the real path only afterwards. The fatal assertion here keeps the
        // test body from running without its folder.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        caFile_ = (folder_ / "ca.pem").string();
        ASSERT_TRUE(TestCertificates::WriteFile(caFile_, ca_.CaCertificatePem()));
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // Points the client at the certificate of ca_, the CA that signs most of the servers here.
    // Default options leave that CA unknown.
    HttpClient::Options TrustingOptions() const {
        HttpClient::Options options;
        options.caFile = caFile_;
        return options;
    }

    // Runs the main-thread side until the condition holds; a generous bound keeps a broken client from hanging.
    template <typename Condition>
    bool PumpUntil(Condition condition) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // The condition is tested before the time limit, so one that already holds succeeds
        // without draining the queue. The limit uses the steady clock, which changes to the system
        // time do not move.
        while (!condition()) {
            if (std::chrono::steady_clock::now() > limit) return false;
            // Completions run inside this call, on the test's own thread. The short sleep after it
            // leaves time for the network side to get on.
            queue_.Drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // Starts a GET and waits for its completion; returns the response the completion saw.
    std::optional<HttpResponse> Fetch(HttpClient& client, const std::string& url) {
        std::optional<HttpResponse> seen;
        const auto mainThread = std::this_thread::get_id();
        auto request = client.Get(url, [&](const HttpResponse& response) {
            EXPECT_EQ(std::this_thread::get_id(), mainThread);
            seen = response;
        });
        // A fatal assertion cannot be used in a function that returns a value, so a timeout is
        // recorded here and comes back as an empty optional. Callers assert has_value before they
        // read the response.
        EXPECT_TRUE(PumpUntil([&] { return seen.has_value(); })) << url;
        EXPECT_TRUE(request->IsDone());
        return seen;
    }

    // One CA per test both signs server certificates and supplies the file the client trusts, so
    // the two sides match. The queue is a member while clients are locals of the tests, so a
    // client is destroyed before its queue.
    TestCertificates ca_;
    std::filesystem::path folder_;
    std::string caFile_;
    MainThreadQueue queue_;
};

TEST_F(HttpClientTest, GetsTextFromAServerOfTheConfiguredCa) {
    HttpTestServer server(ca_.IssueForLocalhost(), [](const auto& request) { return Text("answer for " + request.target); });
    // By number, and by a name that leads with ::1 where nothing listens (localhost on many machines).
    RefusingLoopbackV6 refusing(server.Port());
    auto options = TrustingOptions();
    options.resolve = {"localhost:" + std::to_string(server.Port()) + ":[::1],127.0.0.1"};
    HttpClient client(queue_, options);
    ASSERT_EQ(client.SetupError(), "");
    for (const std::string host : {"127.0.0.1", "localhost"}) {
        const auto response = Fetch(client, server.Url("/getVersion?id=a+b/c=", host));
        ASSERT_TRUE(response.has_value());
        EXPECT_TRUE(response->Succeeded()) << response->error;
        EXPECT_EQ(response->statusCode, 200);
        EXPECT_EQ(response->body, "answer for /getVersion?id=a+b/c=");  // the query travels unescaped
    }
    EXPECT_EQ(client.InFlight(), 0u);
}

TEST_F(HttpClientTest, RunsManyRequestsAtOnceAndMatchesEachAnswerToItsRequest) {
    HttpTestServer server(ca_.IssueForLocalhost(), [](const auto& request) { return Text(request.target); });
    HttpClient client(queue_, TrustingOptions());
    constexpr int COUNT = 24;
    std::vector<std::string> answers(COUNT);
    std::vector<std::shared_ptr<HttpRequest>> requests;
    int completed = 0;
    for (int i = 0; i < COUNT; ++i) {
        // The index is captured by value because the loop has moved on by the time the completion
        // runs. The answers vector already has its full size, so the writes need no growth.
        requests.push_back(client.Get(server.Url("/n" + std::to_string(i)), [&, i](const HttpResponse& response) {
            answers[static_cast<std::size_t>(i)] = response.body;
            ++completed;
        }));
    }
    // No completion can have run yet, since the queue has not been drained, so all 24 still count
    // as in flight even if some answers have arrived.
    EXPECT_EQ(client.InFlight(), static_cast<std::size_t>(COUNT));
    ASSERT_TRUE(PumpUntil([&] { return completed == COUNT; }));
    for (int i = 0; i < COUNT; ++i) {
        EXPECT_EQ(answers[static_cast<std::size_t>(i)], "/n" + std::to_string(i));
        EXPECT_EQ(requests[static_cast<std::size_t>(i)]->Body(), "/n" + std::to_string(i));
    }
    EXPECT_EQ(client.InFlight(), 0u);
}

TEST_F(HttpClientTest, RefusesCertificatesThatDoNotVerify) {
    TestCertificates otherCa("Unknown CA");
    struct Case {
        const char* what;
        TestCertificates::Issued certificate;
        bool trustOurCa;
    };
    // Each row spoils one condition and keeps the others in order: the issuer, the host name, the
    // validity period, and last the client's knowledge of the CA.
    const Case cases[] = {
        {"unknown CA", otherCa.IssueForLocalhost(), true},
        {"wrong host name", ca_.IssueForWrongHost(), true},
        {"expired", ca_.IssueExpired(), true},
        {"our CA without the CA file", ca_.IssueForLocalhost(), false},
    };
    for (const auto& c : cases) {
        HttpTestServer server(c.certificate, [](const auto&) { return Text("must not arrive"); });
        HttpClient client(queue_, c.trustOurCa ? TrustingOptions() : HttpClient::Options{});
        const auto response = Fetch(client, server.Url("/x"));
        ASSERT_TRUE(response.has_value()) << c.what;
        EXPECT_FALSE(response->Succeeded()) << c.what;
        EXPECT_FALSE(response->error.empty()) << c.what;
        EXPECT_EQ(response->body, "") << c.what;
        // The refusal has to come during the handshake. A request seen by the server would mean
        // that the address and its data had already been sent to an unverified peer.
        EXPECT_TRUE(server.Received().empty()) << c.what;
    }
}

TEST_F(HttpClientTest, TheExtraCaAddsToTheSystemStore) {
    TestCertificates systemCa("Stand-in System CA");
    const std::string systemBundle = (folder_ / "system.pem").string();
    ASSERT_TRUE(TestCertificates::WriteFile(systemBundle, systemCa.CaCertificatePem()));
    HttpTestServer bySystem(systemCa.IssueForLocalhost(), [](const auto&) { return Text("system"); });
    HttpTestServer byExtra(ca_.IssueForLocalhost(), [](const auto&) { return Text("extra"); });
    HttpClient::Options options = TrustingOptions();
    // Puts a CA of the test's own in the place of the machine's store, so the outcome does not
    // depend on what is installed. One client must then accept servers of both CAs; if caFile
    // replaced the store, the first fetch would fail.
    options.systemCaBundle = systemBundle;
    HttpClient client(queue_, options);
    const auto fromSystem = Fetch(client, bySystem.Url("/"));
    const auto fromExtra = Fetch(client, byExtra.Url("/"));
    ASSERT_TRUE(fromSystem && fromExtra);
    EXPECT_EQ(fromSystem->body, "system") << fromSystem->error;
    EXPECT_EQ(fromExtra->body, "extra") << fromExtra->error;
}

TEST_F(HttpClientTest, FollowsRedirectsAndReportsErrorStatuses) {
    HttpTestServer server(ca_.IssueForLocalhost(), [](const HttpTestServer::Request& request) {
        if (request.target == "/old") {
            auto reply = Text("", 302);
            // A relative target, which the client has to resolve against the address it asked
            // first.
            reply.headers.emplace_back("Location", "/new");
            return reply;
        }
        if (request.target == "/new") return Text("moved here");
        return Text("no such page", 404);
    });
    HttpClient client(queue_, TrustingOptions());
    const auto moved = Fetch(client, server.Url("/old"));
    ASSERT_TRUE(moved.has_value());
    EXPECT_TRUE(moved->Succeeded()) << moved->error;
    EXPECT_EQ(moved->body, "moved here");
    // One request for /old and one for /new: the redirect was followed by the client and cost
    // exactly one more request.
    EXPECT_EQ(server.Received().size(), 2u);

    const auto missing = Fetch(client, server.Url("/missing"));
    ASSERT_TRUE(missing.has_value());
    EXPECT_FALSE(missing->Succeeded());
    EXPECT_EQ(missing->statusCode, 404);
    EXPECT_EQ(missing->error, "HTTP 404");
    // An error status counts as failure, yet the body the server sent with it stays readable.
    EXPECT_EQ(missing->body, "no such page");
}

TEST_F(HttpClientTest, PostsFormFieldsThatArriveIntact) {
    HttpTestServer server(ca_.IssueForLocalhost(), [](const auto&) { return Text("ok"); });
    HttpClient client(queue_, TrustingOptions());
    // The values hold the characters that form encoding must escape (+, /, =, & and a space), text
    // outside ASCII, and an empty string, which must still arrive as a field.
    const HttpClient::Fields fields = {
        {"playerData", "q+/3Zm9v=="}, {"order_id", "GPA.1234-5678&x=y"}, {"name", "नमस्ते दुनिया"}, {"empty", ""},
    };
    std::optional<HttpResponse> seen;
    client.PostForm(server.Url("/purchase_chips"), fields, [&](const HttpResponse& response) { seen = response; });
    ASSERT_TRUE(PumpUntil([&] { return seen.has_value(); }));
    EXPECT_TRUE(seen->Succeeded()) << seen->error;
    const auto received = server.Received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].method, "POST");
    EXPECT_EQ(received[0].headers.at("content-type"), "application/x-www-form-urlencoded");
    // Decoded with the test's own decoder, so a mistake in FormEncode cannot cancel itself out.
    // Fields is a sequence, so the order is compared too.
    EXPECT_EQ(DecodeForm(received[0].body), fields);
}

TEST_F(HttpClientTest, EncodesFormsAndQueryParts) {
    // The two encoders differ: forms write a space as + and escape the tilde, while Escape writes
    // %20 and keeps the tilde. The é is two bytes in UTF-8 and so becomes two escapes, %C3%A9.
    EXPECT_EQ(HttpClient::FormEncode({{"a b", "c&d=e+f/g"}, {"x", "é~*"}}), "a+b=c%26d%3De%2Bf%2Fg&x=%C3%A9%7E*");
    EXPECT_EQ(HttpClient::FormEncode({}), "");
    EXPECT_EQ(HttpClient::Escape("Game ID : 12+3~"), "Game%20ID%20%3A%2012%2B3~");
}

TEST_F(HttpClientTest, ReportsProgressWhileTheBodyArrives) {
    const std::string body(200 * 1024, 'p');
    HttpTestServer server(ca_.IssueForLocalhost(), [&](const auto&) {
        auto reply = Text(body);
        // The server stops after 102400 of 204800 bytes until Release is called, which holds
        // progress at exactly one half for as long as the checks need.
        reply.pauseAfter = body.size() / 2;
        return reply;
    });
    HttpClient client(queue_, TrustingOptions());
    auto request = client.Get(server.Url("/big.png"));
    EXPECT_EQ(request->Progress(), 0.0f);
    // The first half may arrive in several pieces, so this waits until it has come in full. More
    // cannot follow while the server holds the rest.
    ASSERT_TRUE(PumpUntil([&] { return request->BytesReceived() >= static_cast<std::int64_t>(body.size() / 2); }));
    EXPECT_FALSE(request->IsDone());
    EXPECT_EQ(request->BytesExpected(), static_cast<std::int64_t>(body.size()));
    EXPECT_FLOAT_EQ(request->Progress(), 0.5f);
    server.Release();
    ASSERT_TRUE(PumpUntil([&] { return request->IsDone(); }));
    EXPECT_TRUE(request->Succeeded()) << request->Error();
    EXPECT_EQ(request->Progress(), 1.0f);
    EXPECT_EQ(request->Body(), body);
}

TEST_F(HttpClientTest, TellsBeforeEachCompletionWhetherAServerWasReached) {
    HttpTestServer server(ca_.IssueForLocalhost(), [](const auto&) { return Text("gone", 404); });
    HttpClient client(queue_, TrustingOptions());
    std::vector<bool> reached;
    client.SetReachObserver([&](bool r) { reached.push_back(r); });
    struct Case {
        std::string url;
        bool reached;
    };
    // An error status is still an answer; a port where nothing listens is not.
    for (const Case& c : {Case{server.Url("/page"), true}, Case{"https://127.0.0.1:1/", false}}) {
        reached.clear();
        // 99 means that the completion has not run. After that it holds how many reports the
        // observer had made by then, and 1 proves that the observer was told once, and first.
        std::size_t seenBefore = 99;
        client.Get(c.url, [&](const HttpResponse&) { seenBefore = reached.size(); });
        ASSERT_TRUE(PumpUntil([&] { return seenBefore != 99; })) << c.url;
        EXPECT_EQ(seenBefore, 1u) << c.url;
        EXPECT_EQ(reached, std::vector<bool>{c.reached}) << c.url;
    }
    reached.clear();
    auto cancelled = client.Get(server.Url("/slow"));
    // Cancelled before the queue is drained again, so neither an answer nor a failure may reach
    // the observer.
    cancelled->Cancel();
    queue_.Drain();
    EXPECT_TRUE(reached.empty()) << "a cancelled request says nothing";
}

TEST_F(HttpClientTest, InvalidAddressesFailThroughTheQueue) {
    HttpClient client(queue_, TrustingOptions());
    // Text that is no address, an empty one, two well-formed ones with schemes the client must
    // refuse, and a port without a listener. All must fail in the same way, through the
    // completion.
    for (const std::string url : {"not a url", "", "ftp://127.0.0.1/file", "file:///etc/passwd", "https://127.0.0.1:1/"}) {
        bool called = false;
        HttpResponse seen;
        auto request = client.Get(url, [&](const HttpResponse& response) {
            called = true;
            seen = response;
        });
        EXPECT_FALSE(called) << url;  // never inside the call that started it
        ASSERT_TRUE(PumpUntil([&] { return called; })) << url;
        EXPECT_FALSE(seen.Succeeded()) << url;
        EXPECT_FALSE(seen.error.empty()) << url;
        // For the file address this also shows that no local content comes back as a response.
        EXPECT_EQ(seen.body, "") << url;
    }
}

TEST_F(HttpClientTest, AMissingCaFileFailsEveryRequestClearly) {
    HttpClient::Options options;
    options.caFile = (folder_ / "absent.pem").string();
    HttpClient client(queue_, options);
    // The constructor does not throw on a bad CA file. It keeps a message that names the file, and
    // requests made later fail with that same text instead of going out without the CA.
    EXPECT_NE(client.SetupError().find("absent.pem"), std::string::npos);
    auto request = client.Get("https://127.0.0.1:1/");
    ASSERT_TRUE(PumpUntil([&] { return request->IsDone(); }));
    EXPECT_EQ(request->Error(), client.SetupError());
}

TEST_F(HttpClientTest, CancelEndsTheRequestWithoutItsCompletion) {
    HttpTestServer server(ca_.IssueForLocalhost(), [](const auto&) {
        auto reply = Text(std::string(1000, 'x'));
        // Ten of the 1000 bytes are sent and the rest held back, so the request cannot finish by
        // itself before it is cancelled.
        reply.pauseAfter = 10;
        return reply;
    });
    HttpClient client(queue_, TrustingOptions());
    bool called = false;
    auto request = client.Get(server.Url("/slow"), [&](const HttpResponse&) { called = true; });
    // Waits until the server has the request, so that Cancel meets a live transfer and not one
    // still being set up.
    ASSERT_TRUE(PumpUntil([&] { return server.Received().size() == 1; }));
    request->Cancel();
    // The request shows its final state as soon as Cancel returns, with no pumping in between. The
    // client's own count falls later, which is why InFlight is waited for below.
    EXPECT_TRUE(request->IsDone());
    EXPECT_TRUE(request->IsCancelled());
    EXPECT_EQ(request->Error(), "cancelled");
    EXPECT_FALSE(request->Succeeded());
    ASSERT_TRUE(PumpUntil([&] { return client.InFlight() == 0; }));
    EXPECT_FALSE(called);
}

TEST_F(HttpClientTest, TimesOut) {
    HttpTestServer server(ca_.IssueForLocalhost(), [](const auto&) {
        auto reply = Text(std::string(1000, 'x'));
        // Holds back the body from its first byte, so the 300 ms limit is what ends the request,
        // long before the 30 seconds PumpUntil allows.
        reply.pauseAfter = 0;
        return reply;
    });
    HttpClient::Options options = TrustingOptions();
    options.timeoutMs = 300;
    HttpClient client(queue_, options);
    const auto response = Fetch(client, server.Url("/never"));
    ASSERT_TRUE(response.has_value());
    EXPECT_FALSE(response->Succeeded());
    EXPECT_NE(response->error.find("timed out"), std::string::npos) << response->error;
}

TEST_F(HttpClientTest, DestroyingTheClientWithRequestsInFlightEndsThem) {
    HttpTestServer server(ca_.IssueForLocalhost(), [](const auto&) {
        auto reply = Text(std::string(1000, 'x'));
        reply.pauseAfter = 10;
        return reply;
    });
    bool called = false;
    // Shared pointers declared outside the block, so the requests can still be asked for their
    // state once the client is gone.
    std::shared_ptr<HttpRequest> paused;
    std::shared_ptr<HttpRequest> queued;
    {
        HttpClient client(queue_, TrustingOptions());
        paused = client.Get(server.Url("/slow"), [&](const HttpResponse&) { called = true; });
        ASSERT_TRUE(PumpUntil([&] { return server.Received().size() == 1; }));
        // Started just before the client is destroyed, so the destructor meets one request in
        // mid-transfer and one that has barely begun.
        queued = client.Get(server.Url("/later"), [&](const HttpResponse&) { called = true; });
    }
    // Nothing has pumped the queue since the client went, so the destructor itself must have ended
    // both requests.
    for (const auto& request : {paused, queued}) {
        EXPECT_TRUE(request->IsDone());
        EXPECT_EQ(request->Error(), "cancelled");
    }
    // Runs whatever the client may have left in the queue. Even then no completion may be called,
    // as the client it belonged to no longer exists.
    queue_.Drain();
    EXPECT_FALSE(called);
}

}  // namespace
}  // namespace tp

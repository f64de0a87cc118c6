/*
 * Checks how API requests are built, encrypted and sent, and how their encrypted answers reach the
 * handlers. The fixture puts the session and the components it works with on one node and gives it
 * a transport that records requests, so a test makes a call, inspects the recorded entry and then
 * feeds in the answer under the same index. A second cipher with the same key and IV plays the
 * server's side. The last test leaves the fixture and sends one request over TLS to a local
 * server, draining the main-thread queue itself until a handler has run.
 */
#include "CoreTestSupport.h"

#include "core/HttpApiTransport.h"
#include "core/LoadingOverlay.h"
#include "core/PlayerData.h"
#include "core/RequestEnvelope.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpTestServer.h"
#include "support/TestCertificates.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <chrono>
#include <filesystem>
#include <thread>

namespace tp {
namespace {

using test::TEST_IV;
using test::TEST_KEY;

// Keeps the calls as (isActive, tip) pairs, so a test can tell an overlay that was told to hide,
// recorded as (false, false), from one that was not touched at all.
class RecordingOverlay : public Component, public LoadingOverlay {
public:
    void LoadingState(bool isActive, bool tip) override { states.emplace_back(isActive, tip); }
    std::vector<std::pair<bool, bool>> states;
};

// GoogleTest builds a new fixture for each test, so indexes into the transport's sent list start
// again at 0.
class RequestEnvelopeTest : public ::testing::Test {
protected:
    void SetUp() override {
        Node* node = fixture.engine.CreateNode("GameManager");
        overlay = node->AddComponent<RecordingOverlay>();
        node->AddComponent<NumberFormat>();
        node->AddComponent<EncDec>(TEST_KEY, TEST_IV);
        node->AddComponent<URL>("https://game.test", "8443");
        session = node->AddComponent<GameManager>(fixture.services);
    }

    // Dereferences the result unchecked, so the cipher must have a usable key. The same text
    // encrypts to the same ciphertext under one key and IV, which lets tests compare a sent
    // address with a fresh encryption of the payload.
    std::string Encrypted(const std::string& json) const { return *cipher.Encrypt(json); }

    test::SessionFixture fixture;
    // Both pointers are borrowed from the node's components: SetUp fills them in and the fixture
    // does not delete them.
    RecordingOverlay* overlay = nullptr;
    GameManager* session = nullptr;
    EncDec cipher{TEST_KEY, TEST_IV};
};

TEST_F(RequestEnvelopeTest, PayloadIsCompactInKeyOrder) {
    EXPECT_EQ(RequestEnvelope::Payload({{"playerId", "p1"}, {"type", "limit"}, {"bootAmount", "100"}}),
              R"({"playerId":"p1","type":"limit","bootAmount":"100"})");
    // Passing z before a shows that keys keep the order they were given in and are not sorted; the
    // quote in the value shows that values are escaped.
    EXPECT_EQ(RequestEnvelope::Payload({{"z", "1"}, {"a", "q\"uote"}}), R"({"z":"1","a":"q\"uote"})");
}

TEST_F(RequestEnvelopeTest, GetCarriesTheEncryptedPayloadAndMapsTheAnswer) {
    // Stays empty unless the handler runs, which tells a missing call from a record full of
    // defaults.
    std::optional<PlayerData> seen;
    std::string payload = RequestEnvelope::Payload({{"playerId", "p1"}});
    ASSERT_TRUE(
        session->Api().Call<PlayerData>(URL::DAILY_REWARD_API, payload, [&](const PlayerData& d) { seen = d; }));
    ASSERT_EQ(fixture.transport.sent.size(), 1u);
    const auto& sent = fixture.transport.sent[0];
    EXPECT_FALSE(sent.isPost);
    // The Base64 text is expected in the query exactly as the cipher gives it, without
    // percent-encoding.
    EXPECT_EQ(sent.url, "https://game.test:8443/dailyReward?id=" + Encrypted(payload));

    fixture.transport.Answer(0, Encrypted(R"({"status":"success","response":{"reward":"500","timediff":"10"}})"));
    ASSERT_TRUE(seen.has_value());
    EXPECT_TRUE(seen->IsSuccess());
    EXPECT_EQ(seen->response.reward, "500");
    EXPECT_TRUE(fixture.toasts.ShownToasts().empty());
}

// With an empty payload the whole "?id=" part is left out, not just its value.
TEST_F(RequestEnvelopeTest, EmptyPayloadSendsTheBareAddress) {
    ASSERT_TRUE(session->Api().Call<PlayerData>(URL::VERSION_CHECK, "", [](const PlayerData&) {}));
    EXPECT_EQ(fixture.transport.sent.at(0).url, "https://game.test:8443/getVersion");
}

TEST_F(RequestEnvelopeTest, BadAnswersEndTheHandlerWithALogLine) {
    // The bodies break at different stages of reading. The last two are properly encrypted, but
    // one holds text that is not JSON and the other an array where an object is needed.
    const std::string bodies[] = {
        "", "%%%not base64%%%", "AAA", "AAAAAAAAAAAAAAAAAAAAAA==", Encrypted("not json"), Encrypted("[1,2,3]")};
    int answered = 0;
    for (std::size_t i = 0; i < std::size(bodies); ++i) {
        // One request goes out per body, so i numbers both the body and the recorded request.
        session->Api().Call<PlayerData>(URL::VERSION_CHECK, "", [&](const PlayerData&) { ++answered; });
        // Cleared just before the answer, so the line found below must come from this body and not
        // from an earlier round.
        fixture.log.clear();
        fixture.transport.Answer(i, bodies[i]);
        EXPECT_TRUE(fixture.Logged("Request getVersion failed")) << i;
    }
    EXPECT_EQ(answered, 0);
    EXPECT_TRUE(fixture.toasts.ShownToasts().empty());  // nothing is shown for an answer that does not read
    EXPECT_TRUE(overlay->states.empty());
}

TEST_F(RequestEnvelopeTest, TransportFailureShowsTheLongToastAndHidesTheOverlay) {
    // No error handler is passed, so the failure takes the default route through the session,
    // which shows the toast and hides the overlay.
    session->Api().Call<PlayerData>(URL::VERSION_CHECK, "", [](const PlayerData&) { FAIL(); });
    // Status 0 with an error text plays a request that never got an HTTP answer.
    fixture.transport.Answer(0, "", 0, "Could not resolve host");
    ASSERT_EQ(fixture.toasts.ShownToasts().size(), 1u);
    EXPECT_EQ(fixture.toasts.ShownToasts()[0].text, "Oh Snap! Something went wrong :(");
    EXPECT_EQ(fixture.toasts.ShownToasts()[0].durationSeconds, 3.0);
    ASSERT_EQ(overlay->states.size(), 1u);
    EXPECT_EQ(overlay->states[0], std::make_pair(false, false));
    EXPECT_TRUE(fixture.Logged("Could not resolve host"));
}

TEST_F(RequestEnvelopeTest, HttpErrorStatusGoesToTheCallersHandler) {
    std::string error;
    session->Api().Call<PlayerData>(
        URL::VERSION_CHECK, "", [](const PlayerData&) { FAIL(); }, [&](const std::string& e) { error = e; });
    // The body would read as a success, so this shows that the status is judged first. The
    // caller's own handler takes the place of the default one, hence no toast.
    fixture.transport.Answer(0, Encrypted(R"({"status":"success"})"), 500);
    EXPECT_EQ(error, "HTTP 500");
    EXPECT_TRUE(fixture.toasts.ShownToasts().empty());
}

// The token is appended as the last key when the payload has a playerId. A payload that already
// has a sessionToken keeps its own, the login goes out unchanged although it names a player, and a
// payload without a playerId gets nothing added.
TEST_F(RequestEnvelopeTest, RequestsThatNameAPlayerCarryTheSessionTokenTheLoginDoesNot) {
    session->sessionToken = "tok";
    struct Case {
        std::string_view api;
        // What the caller passes to Call, against the text expected after decrypting what went
        // out.
        std::string payload;
        std::string sent;
    };
    const Case cases[] = {
        {URL::DAILY_REWARD_API, R"({"playerId":"p1"})", R"({"playerId":"p1","sessionToken":"tok"})"},
        {URL::FIND_TABLE, R"({"playerId":"p1","type":"limit"})",
         R"({"playerId":"p1","type":"limit","sessionToken":"tok"})"},
        {URL::SLOTS, R"({"playerId":"p1","sessionToken":"own"})", R"({"playerId":"p1","sessionToken":"own"})"},
        {URL::USER_LOGIN_API, R"({"playerId":"google-7","type":"x"})", R"({"playerId":"google-7","type":"x"})"},
        {URL::TABLE_LIST, R"({"type":"limit"})", R"({"type":"limit"})"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        ASSERT_TRUE(session->Api().Call<PlayerData>(cases[i].api, cases[i].payload, [](const PlayerData&) {}));
        const std::string& url = fixture.transport.sent.at(i).url;
        // "?id=" is four characters long, so the ciphertext starts four past the place where it is
        // found and runs to the end of the address.
        EXPECT_EQ(*cipher.Decrypt(url.substr(url.find("?id=") + 4)), cases[i].sent) << cases[i].api;
    }
}

TEST_F(RequestEnvelopeTest, ARefusedSessionTokenGoesToTheSessionHandlerNotTheCaller) {
    // An envelope of the test's own, so that the token and the refusal handler are local variables
    // the test can change and watch.
    RequestEnvelope api(&fixture.transport, URL::Instance, &cipher);
    std::string token = "tok";
    std::vector<std::string> refused;  // the tokens the refused requests went out with
    // The envelope gets the address of the token, not a copy, so the variable can change between
    // calls; the handler is told the token that the refused request carried.
    api.BindSession(&token, [&](const std::string& sent) { refused.push_back(sent); });
    int answered = 0;
    // Sends a request and returns its index in the sent list, so that it can be answered later,
    // after the token has changed.
    auto call = [&] {
        api.Call<PlayerData>(URL::DAILY_REWARD_API, R"({"playerId":"p1"})", [&](const PlayerData&) { ++answered; });
        return fixture.transport.sent.size() - 1;
    };
    fixture.transport.Answer(call(), Encrypted(R"({"status":"error","popupMessageTitle":"Session Expired",)"
                                               R"("popupMessageBody":"Your session has ended.","response":{}})"));
    EXPECT_EQ(refused, std::vector<std::string>{"tok"});
    // The token held when the answer comes may be a newer one.
    const std::size_t early = call();
    // The request went out with "tok" and the variable now says "newer"; the refusal must still
    // report "tok", so that the session can tell a stale refusal from one of its current token.
    // This answer has no message body or response, so status and title are enough to recognise it.
    token = "newer";
    fixture.transport.Answer(early, Encrypted(R"({"status":"error","popupMessageTitle":"Session Expired"})"));
    EXPECT_EQ(refused, (std::vector<std::string>{"tok", "tok"}));
    EXPECT_EQ(answered, 0);
    // Any other refusal, and the same title on a success, are the caller's.
    fixture.transport.Answer(call(), Encrypted(R"({"status":"error","popupMessageTitle":"block","response":{}})"));
    fixture.transport.Answer(call(), Encrypted(R"({"status":"success","popupMessageTitle":"Session Expired"})"));
    EXPECT_EQ(refused.size(), 2u);
    EXPECT_EQ(answered, 2);
}

TEST_F(RequestEnvelopeTest, PurchaseReportIsAFormPost) {
    session->sessionToken = "tok";
    std::optional<TableResponseData> seen;
    ASSERT_TRUE(session->Api().PostPurchase(URL::PURCHASE_CHIPS, "p1", "Gold", "100000", "GPA.1+2",
                                            [&](const TableResponseData& d) { seen = d; }));
    ASSERT_EQ(fixture.transport.sent.size(), 1u);
    const auto& sent = fixture.transport.sent[0];
    // The encrypted payload travels in the playerData form field and not in the address, with the
    // order id in plain text beside it. The session token is appended here too.
    EXPECT_TRUE(sent.isPost);
    EXPECT_EQ(sent.url, "https://game.test:8443/purchase_chips");
    ASSERT_EQ(sent.fields.size(), 2u);
    EXPECT_EQ(sent.fields[0].first, "playerData");
    EXPECT_EQ(*cipher.Decrypt(sent.fields[0].second),
              R"({"playerId":"p1","package_name":"Gold","amount":"100000","sessionToken":"tok"})");
    // At this point the order id still has its plus sign as given.
    EXPECT_EQ(sent.fields[1], (std::pair<std::string, std::string>{"order_id", "GPA.1+2"}));
    // Here response is an array, which becomes a list of entries, whereas PlayerData takes a
    // single object.
    fixture.transport.Answer(0, Encrypted(R"({"status":"success","response":[{"reward":"100000","newVip":"1"}]})"));
    ASSERT_TRUE(seen.has_value());
    ASSERT_EQ(seen->response.size(), 1u);
    EXPECT_EQ(seen->response[0].newVip, "1");
}

TEST_F(RequestEnvelopeTest, NothingIsSentWithoutTransportAddressOrCipherAndTheErrorHandlerStillRuns) {
    std::vector<std::string> errors;
    // The count is checked without anything being answered or pumped, so the handler has to run
    // before the failing call returns.
    auto onError = [&](const std::string& e) { errors.push_back(e); };
    RequestEnvelope unbound;
    EXPECT_FALSE(unbound.Call<PlayerData>(URL::VERSION_CHECK, "", [](const PlayerData&) {}, onError));
    // An empty success handler will do here, since no answer can ever come for a request that was
    // not sent.
    EXPECT_FALSE(unbound.PostPurchase(URL::DEAL_CHIPS, "p", "n", "1", "o", {}, onError));
    // A cipher without a key makes encryption fail although transport and address are both there,
    // so the request must stop before the transport is reached.
    EncDec noKey;
    RequestEnvelope keyless(&fixture.transport, URL::Instance, &noKey);
    EXPECT_FALSE(keyless.Call<PlayerData>(URL::SLOTS, "{\"playerId\":\"p\"}", [](const PlayerData&) {}, onError));
    EXPECT_TRUE(fixture.transport.sent.empty());
    EXPECT_EQ(errors.size(), 3u);
    // Without a handler of its own, the default one releases the overlay that waits for the answer.
    keyless.SetDefaultErrorHandler([this](const std::string& e) { session->OnRequestError(e); });
    EXPECT_FALSE(keyless.Call<PlayerData>(URL::SLOTS, "{\"playerId\":\"p\"}", [](const PlayerData&) {}));
    ASSERT_EQ(overlay->states.size(), 1u);
    EXPECT_EQ(overlay->states[0], std::make_pair(false, false));
}

TEST_F(RequestEnvelopeTest, AnswersAfterTheEnvelopeIsGoneDoNothing) {
    int answered = 0;
    {
        // The envelope dies at the end of this block with its request still open. The transport
        // outlives it and delivers the answer anyway, which must neither reach the handler nor
        // touch the destroyed envelope.
        RequestEnvelope shortLived(&fixture.transport, URL::Instance, &cipher);
        shortLived.Call<PlayerData>(URL::VERSION_CHECK, "", [&](const PlayerData&) { ++answered; });
    }
    fixture.transport.Answer(0, Encrypted(R"({"status":"success"})"));
    EXPECT_EQ(answered, 0);
}

// The whole road over real HTTPS: the query arrives unescaped, the encrypted answer is mapped on the main thread.
TEST(RequestEnvelopeHttpsTest, LocalTlsServerRoundTrip) {
    test::TestCertificates ca;
    std::string folder = (std::filesystem::temp_directory_path() / "tp-core-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, which is why folder is a mutable string and
    // is used for paths only after this call.
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    std::string caFile = folder + "/ca.pem";
    ASSERT_TRUE(test::TestCertificates::WriteFile(caFile, ca.CaCertificatePem()));
    EncDec cipher(TEST_KEY, TEST_IV);
    // Declared before the server, whose handler refers to it, so that it is destroyed after the
    // server.
    std::string answer = *cipher.Encrypt(R"({"status":"success","response":{"deviceId":"dev-9"}})");
    test::HttpTestServer server(ca.IssueForLocalhost(), [&](const test::HttpTestServer::Request&) {
        test::HttpTestServer::Reply reply;
        reply.body = answer;
        return reply;
    });
    MainThreadQueue queue;
    HttpClient::Options options;
    // The server's certificate is issued by the test's own authority, which the client has to be
    // told to trust.
    options.caFile = caFile;
    HttpClient client(queue, options);
    HttpApiTransport transport(client);
    // The port is known only once the server exists, so the address is built after it.
    URL url("https://127.0.0.1", std::to_string(server.Port()));
    RequestEnvelope envelope(&transport, &url, &cipher);
    std::optional<PlayerData> seen;
    std::string error;
    std::string payload;
    // Tries player-0, player-1 and so on until the ciphertext contains a plus or a slash, the
    // Base64 characters that escaping or form decoding would alter. Without one of them, the
    // comparison of the received target could pass by luck. The test for an empty payload gets the
    // first round going.
    for (int i = 0; payload.empty() || cipher.Encrypt(payload)->find_first_of("+/") == std::string::npos; ++i) {
        payload = RequestEnvelope::Payload({{"playerId", "player-" + std::to_string(i)}});
    }
    ASSERT_TRUE(envelope.Call<PlayerData>(
        URL::MULTI_LOGIN, payload, [&](const PlayerData& d) { seen = d; }, [&](const std::string& e) { error = e; }));
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Handlers run inside Drain on this thread, so without it neither seen nor error would change.
    // The loop ends on an answer, an error or after 30 seconds, whichever is first.
    while (!seen && error.empty() && std::chrono::steady_clock::now() < limit) {
        queue.Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(seen.has_value()) << error;
    EXPECT_EQ(seen->response.deviceId, "dev-9");
    auto received = server.Received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].method, "GET");
    EXPECT_EQ(received[0].target, "/checkUserMultiLogin?id=" + *cipher.Encrypt(payload));
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace tp

/*
 * Covers the text cipher and the class that builds server addresses, shortens player names and
 * writes log lines. Cipher tests encrypt and decrypt with fixed keys and check padding, refused
 * input and the clean-up of decoded text. Address tests join the two: a payload is encrypted and
 * placed in the query, with either a cipher passed in or the one held by the session. Tests that
 * need a session create it through the shared fixture, and some check behaviour before it exists,
 * so the moment of creation matters.
 */
#include "CoreTestSupport.h"

#include "core/AppConfig.h"
#include "platform/crypto/Base64.h"

#include <gtest/gtest.h>

namespace tp {
namespace {

using test::TEST_IV;
using test::TEST_KEY;

TEST(EncDecTest, RoundTripsUtf8Text) {
    EncDec cipher(TEST_KEY, TEST_IV);
    const std::string texts[] = {
        "a",
        R"({"playerId":"p1","amount":"100"})",
        "\xE0\xA4\xA8\xE0\xA4\xAE\xE0\xA4\xB8\xE0\xA5\x8D\xE0\xA4\xA4\xE0\xA5\x87",  // Devanagari: namaste
        std::string(5000, 'x'),
    };
    // The sizes run from one byte to 5000, so both a mostly padded block and many chained blocks
    // are covered.
    for (const auto& text : texts) {
        auto encrypted = cipher.Encrypt(text);
        ASSERT_TRUE(encrypted) << encrypted.error;
        auto decrypted = cipher.Decrypt(*encrypted);
        ASSERT_TRUE(decrypted) << decrypted.error;
        EXPECT_EQ(*decrypted, text);
    }
}

TEST(EncDecTest, SixteenBytesGiveAFullPaddingBlock) {
    EncDec cipher(TEST_KEY, TEST_IV);
    auto encrypted = cipher.Encrypt("0123456789abcdef");
    ASSERT_TRUE(encrypted);
    // Sixteen bytes gain a whole block of padding and become 32, which Base64 writes as 11 groups
    // of 4, or 44 characters. Fifteen bytes need one byte of padding, giving 16 bytes and 24
    // characters.
    EXPECT_EQ(encrypted->size(), 44u);
    EXPECT_EQ(Base64::Decode(*encrypted)->size(), 32u);
    auto fifteen = cipher.Encrypt("0123456789abcde");
    ASSERT_TRUE(fifteen);
    EXPECT_EQ(fifteen->size(), 24u);
}

TEST(EncDecTest, MissingArgumentsFailByName) {
    EncDec cipher(TEST_KEY, TEST_IV);
    EncDec unconfigured;
    // Empty text counts as a missing argument, so an empty string can't be encrypted.
    auto noText = cipher.Encrypt("");
    EXPECT_FALSE(noText);
    EXPECT_NE(noText.error.find("plainText"), std::string::npos);
    auto noCipher = cipher.Decrypt("");
    EXPECT_FALSE(noCipher);
    EXPECT_NE(noCipher.error.find("cipherText"), std::string::npos);
    // The four calls lack both secrets, both again, the IV, and the key. The message must contain
    // "Key" in each case, even where just the IV is absent.
    for (const auto& result : {unconfigured.Encrypt("x"), unconfigured.Decrypt("AAAA"),
                               EncDec::AESEncrypt("x", TEST_KEY, ""), EncDec::AESDecrypt("AAAA", "", TEST_IV)}) {
        EXPECT_FALSE(result);
        EXPECT_NE(result.error.find("Key"), std::string::npos) << result.error;
    }
    // A key of the wrong length is refused, never used.
    EXPECT_FALSE(EncDec::AESEncrypt("x", "short", TEST_IV));
    EXPECT_FALSE(EncDec::AESDecrypt("AAAA", TEST_KEY, "short"));
}

TEST(EncDecTest, BadAnswersFailWithoutCrashing) {
    EncDec cipher(TEST_KEY, TEST_IV);
    auto good = *cipher.Encrypt("hello world");
    // The last entry drops one Base64 group from a valid answer: 24 characters become 20, which
    // decode to 15 bytes and no longer fill a block.
    const std::string bad[] = {
        "not base64!",
        "AAA",                       // badly padded
        "AAAAAAAAAAAAAAAAAAAAAA==",  // 16 bytes that do not unpad
        "AAAA",                      // not a whole block
        good.substr(0, good.size() - 4),
    };
    for (const auto& text : bad) {
        EXPECT_FALSE(cipher.Decrypt(text)) << text;
    }
    // With another key the padding check fails (or, rarely, gives other text), never crashes.
    EncDec other("vutsrqponmlkjihgfedcba9876543210", TEST_IV);
    auto wrong = other.Decrypt(good);
    EXPECT_TRUE(!wrong || *wrong != "hello world");
}

TEST(EncDecTest, WhiteSpaceIsIgnoredAndByteOrderMarkDropped) {
    EncDec cipher(TEST_KEY, TEST_IV);
    auto encrypted = *cipher.Encrypt("{\"a\":1}");
    // White space goes before, inside and after the text, with a line break in the middle as in
    // wrapped Base64.
    std::string spaced = " " + encrypted.substr(0, 10) + "\r\n" + encrypted.substr(10) + "\n";
    ASSERT_TRUE(cipher.Decrypt(spaced));
    EXPECT_EQ(*cipher.Decrypt(spaced), "{\"a\":1}");

    // The mark is encrypted with the text, so it can be dropped only after decryption.
    auto withBom = *cipher.Encrypt("\xEF\xBB\xBF{\"a\":1}");
    EXPECT_EQ(*cipher.Decrypt(withBom), "{\"a\":1}");
    // Bytes that are not UTF-8 read as the replacement character.
    auto latin = *cipher.Encrypt("caf\xE9");
    EXPECT_EQ(*cipher.Decrypt(latin), "caf\xEF\xBF\xBD");
}

TEST(EncDecTest, ValidUtf8KeepsGoodSequences) {
    EXPECT_EQ(EncDec::ValidUtf8("\xF0\x9F\x82\xA1 ok"), "\xF0\x9F\x82\xA1 ok");
    // Each bad byte gets its own replacement character, not one for the whole sequence: two bytes
    // give two here, and the three surrogate bytes below give three.
    EXPECT_EQ(EncDec::ValidUtf8("\xC0\xAF"), "\xEF\xBF\xBD\xEF\xBF\xBD");                  // overlong
    EXPECT_EQ(EncDec::ValidUtf8("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // surrogate
    EXPECT_EQ(EncDec::ValidUtf8("\xE0\xA4"), "\xEF\xBF\xBD\xEF\xBF\xBD");                  // cut short
    // Long ASCII runs are checked a word at a time: bad and good sequences on either side of a word's edge.
    const std::string a(13, 'a'), b(9, 'b'), c(7, 'c');
    // The bad byte sits at offset 13, and the four-byte character fills offsets 23 to 26, crossing
    // the eight-byte boundary at 24. The final bad byte is the last one of the input.
    EXPECT_EQ(EncDec::ValidUtf8(a + "\xE9" + b + "\xF0\x9F\x82\xA1" + c + "\xC0"),
              a + "\xEF\xBF\xBD" + b + "\xF0\x9F\x82\xA1" + c + "\xEF\xBF\xBD");
    // Sixteen plain bytes end exactly on a boundary, so the cut-off sequence starts a fresh word
    // that the input doesn't fill.
    EXPECT_EQ(EncDec::ValidUtf8(std::string(16, 'z') + "\xE0\xA4"), std::string(16, 'z') + "\xEF\xBF\xBD\xEF\xBF\xBD");
    EncDec cipher(TEST_KEY, TEST_IV);
    EXPECT_EQ(*cipher.Decrypt(*cipher.Encrypt("\xEF\xBB\xBF" + a + "\xFF" + b)), a + "\xEF\xBF\xBD" + b);
}

// Holds the fixture without creating a session; tests that need one call Create themselves.
class UrlTest : public ::testing::Test {
protected:
    test::SessionFixture fixture;
};

TEST_F(UrlTest, AddressesFromTheConfiguration) {
    // An empty port falls back to 8443.
    URL url("https://game.test", "");
    EXPECT_EQ(url.BASE_URL(), "https://game.test:8443/");
    EXPECT_EQ(url.CALLAPI(URL::VERSION_CHECK), "https://game.test:8443/getVersion");
    EXPECT_EQ(url.ASSET_BUNDLE_URL(), "https://game.test/brisk-images/");
    // The double slash is expected: the asset address already ends in one and "/Android/" is
    // appended as it is.
    EXPECT_EQ(url.AssetBundleURL(), "https://game.test/brisk-images//Android/");
    EXPECT_EQ(URL::API("tableList"), "tableList");

    auto config = AppConfig::Parse(
        "base_url = \"https://h.example\"\napi_port = \"9443\"\n"
        "aes_key = \"" +
        TEST_KEY + "\"\naes_iv = \"" + TEST_IV + "\"\n");
    ASSERT_TRUE(config) << config.error;
    URL fromConfig(*config.config);
    EncDec configured(*config.config);
    // Encrypting with the plain constants and decrypting with the configured cipher shows that the
    // key and IV pass through the configuration unchanged.
    EXPECT_EQ(*configured.Decrypt(*EncDec(TEST_KEY, TEST_IV).Encrypt("same key")), "same key");
    EXPECT_EQ(fromConfig.BASE_URL(), "https://h.example:9443/");
    EXPECT_EQ(fromConfig.AssetBundleURL(), config.config->assetUrl + "/Android/");
}

TEST_F(UrlTest, CallApiForms) {
    EncDec cipher(TEST_KEY, TEST_IV);
    URL url("https://game.test", "8443");
    // An empty payload leaves out the "?id=" part altogether.
    EXPECT_EQ(url.CALLAPI(URL::VERSION_CHECK, "", cipher), "https://game.test:8443/getVersion");
    // Find a payload whose ciphertext carries "+" and "/" and check they stand in the query unescaped.
    bool checked = false;
    // The changing number gives a new ciphertext each time. The search stops at the first one that
    // contains both characters, or after 200 tries.
    for (int i = 0; i < 200 && !checked; ++i) {
        std::string payload = R"({"playerId":")" + std::to_string(i) + "\"}";
        auto encrypted = *cipher.Encrypt(payload);
        if (encrypted.find('+') == std::string::npos || encrypted.find('/') == std::string::npos) continue;
        auto address = url.CALLAPI(URL::MULTI_LOGIN, payload, cipher);
        ASSERT_TRUE(address);
        EXPECT_EQ(*address, "https://game.test:8443/checkUserMultiLogin?id=" + encrypted);
        EXPECT_EQ(address->find('%'), std::string::npos);
        checked = true;
    }
    // Without this check the test would pass without having compared anything if no payload
    // fitted.
    EXPECT_TRUE(checked);
    // Without a usable cipher no address is made.
    EXPECT_FALSE(url.CALLAPI(URL::MULTI_LOGIN, "{}", EncDec{}));
    // The session's cipher serves the two-argument form.
    EXPECT_FALSE(url.CALLAPI(URL::MULTI_LOGIN, "{}").has_value());  // no session yet
    fixture.Create();
    auto viaSession = url.CALLAPI(URL::MULTI_LOGIN, "{}");
    ASSERT_TRUE(viaSession);
    // The same key, IV and text give the same ciphertext, so the session's result can be compared
    // with a fresh encryption.
    EXPECT_EQ(*viaSession, "https://game.test:8443/checkUserMultiLogin?id=" + *cipher.Encrypt("{}"));
}

TEST_F(UrlTest, GuestAndSocialNames) {
    GameManager& session = fixture.Create();
    struct Case {
        const char* name;
        const char* text;
    };
    // Guest names lose outer spaces, are cut to three characters and get the prefix. "  a1b2c3  "
    // becomes "a1b". "a  bc" is cut to "a" plus two spaces, which are trimmed again. The
    // Devanagari name keeps three characters, nine bytes, so the cut must not count bytes. A blank
    // name gives an empty string without the prefix.
    const Case guest[] = {
        {"  a1b2c3  ", "KRV_a1b"},
        {"ab", "KRV_ab"},
        {"   ", ""},
        {"", ""},
        {"a b c", "KRV_a b"},
        {"a  bc", "KRV_a"},
        {"\xE0\xA4\xA8\xE0\xA4\xAE\xE0\xA4\xB8\xE0\xA5\x8D", "KRV_\xE0\xA4\xA8\xE0\xA4\xAE\xE0\xA4\xB8"}};
    for (const auto& c : guest) {
        EXPECT_EQ(URL::TrimName(c.name), c.text) << c.name;
    }
    // From here the session counts as a Facebook login, and the player's own name comes back
    // untouched, spaces included.
    session.isFacebookLogin = true;
    EXPECT_EQ(URL::TrimName("  Blue Tiger "), "  Blue Tiger ");

    // With the flag true, "-1" as the last argument means there is no replacement name, and the
    // name is cut at its first white space. Any leading space therefore leaves nothing. With the
    // flag false, the guest form is used whatever the last argument says.
    EXPECT_EQ(URL::TrimNameForOthers("Blue Tiger", true, "-1"), "Blue");
    EXPECT_EQ(URL::TrimNameForOthers("Blue Tiger", true, "Ace"), "Ace");
    EXPECT_EQ(URL::TrimNameForOthers("Blue\tTiger", true, "-1"), "Blue");
    EXPECT_EQ(URL::TrimNameForOthers(" Blue", true, "-1"), "");
    EXPECT_EQ(URL::TrimNameForOthers("Blue", true, "-1"), "Blue");
    EXPECT_EQ(URL::TrimNameForOthers("1234abcd", false, "Ace"), "KRV_123");
    EXPECT_EQ(URL::TrimNameForOthers("1234abcd", false, "-1"), "KRV_123");
    EXPECT_EQ(URL::TrimNameForSideshow("Blue Tiger", "1", "-1"), "Blue");
    // Here the flag is text: "1" selects the first-word form, while "true" and "0" both lead to
    // the guest form.
    EXPECT_EQ(URL::TrimNameForSideshow("Blue Tiger", "true", "Ace"), "KRV_Blu");
    EXPECT_EQ(URL::TrimNameForSideshow("Blue Tiger", "0", "Ace"), "KRV_Blu");
}

TEST_F(UrlTest, DebugPrintOnlyWhenDebugging) {
    GameManager& session = fixture.Create(false);
    URL::DebugPrint("quiet line");
    EXPECT_FALSE(fixture.Logged("quiet line"));
    // Errors are logged even with debugging off, unlike the debug line above.
    URL::LogError("failure line");
    EXPECT_TRUE(fixture.Logged("failure line"));
    session.isDebuging = true;
    URL::DebugPrint("loud line");
    EXPECT_TRUE(fixture.Logged("loud line"));
    // The URL writes its asset folder once it starts.
    fixture.engine.Step(1.0 / 60);
    EXPECT_TRUE(fixture.Logged("URL PATH : https://game.test/brisk-images/"));
}

TEST_F(UrlTest, SurvivesSceneChanges) {
    Node* holder = fixture.engine.CreateNode("scene root");
    // The component sits on a child node, so surviving the load takes more than keeping that node:
    // its parent goes away with the old scene, as the last check confirms.
    Node* child = fixture.engine.CreateNode("URL", holder);
    URL* url = child->AddComponent<URL>("https://game.test", "8443");
    fixture.engine.Scenes().RegisterScene("LoginScene", [](Engine&) {});
    fixture.engine.Scenes().LoadScene("LoginScene");
    fixture.engine.Step(1.0 / 60);
    EXPECT_EQ(URL::Instance, url);
    EXPECT_EQ(fixture.engine.Find("scene root"), nullptr);
}

TEST_F(UrlTest, FirstInstanceWins) {
    fixture.Create();
    URL* first = URL::Instance;
    GameManager* firstSession = GameManager::Instance;
    Node* again = fixture.engine.CreateNode("again");
    // The second instance gets a different address, so a takeover would show in the final check as
    // well as in the pointers.
    again->AddComponent<URL>("https://other.test", "1");
    again->AddComponent<GameManager>(fixture.services);
    fixture.engine.Step(1.0 / 60);
    EXPECT_EQ(URL::Instance, first);
    EXPECT_EQ(GameManager::Instance, firstSession);
    EXPECT_EQ(URL::Instance->BASE_URL(), "https://game.test:8443/");
}

}  // namespace
}  // namespace tp

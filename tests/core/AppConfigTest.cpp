/*
 * Pins down how settings text becomes a configuration: which values are required, which get
 * defaults, how overrides win and how bad input is refused. Most tests start from one minimal
 * valid text and append lines or pass overrides, so each shows the effect of a single change. A
 * parse yields either a configuration or an error message, and tests check which one before
 * reading it. Others cover the printed description, which must hide secrets, and loading from
 * disk.
 */
#include "core/AppConfig.h"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

namespace tp {
namespace {

// The lengths matter: the key is exactly 32 characters and the IV exactly 16, so adding or
// removing one makes an invalid value.
const std::string KEY = "k3Y-0123456789abcdef0123456789ab";
const std::string IV = "iv-0123456789abc";

// Holds just the three settings without a default. The closing newline lets tests append further
// lines directly.
std::string MinimalToml() {
    return "base_url = \"https://games.example.org\"\naes_key = \"" + KEY + "\"\naes_iv = \"" + IV + "\"\n";
}

TEST(AppConfigTest, ReadsTheFileAndFillsDefaults) {
    const auto result = AppConfig::Parse(MinimalToml());
    ASSERT_TRUE(result) << result.error;
    const AppConfig& config = *result.config;
    EXPECT_EQ(config.baseUrl, "https://games.example.org");
    EXPECT_EQ(config.apiPort, "8443");
    // With no asset_url given, the address is built from the base address plus "/brisk-images/".
    EXPECT_EQ(config.assetUrl, "https://games.example.org/brisk-images/");
    EXPECT_EQ(config.aesKey, KEY);
    EXPECT_EQ(config.aesIv, IV);
    EXPECT_FALSE(config.debug);
    EXPECT_TRUE(config.caFile.empty());
}

TEST(AppConfigTest, ReadsEveryKeyAndAppliesOverridesLast) {
    // The port is a bare number here but ends up as text in the configuration, as the checks below
    // show.
    const std::string toml = MinimalToml() +
                             "api_port = 9443\nasset_url = \"https://cdn.example.org/art/\"\ndebug = true\n"
                             "push_app_id = \"push-1\"\nsupport_mail = \"help@example.org\"\n"
                             "privacy_url = \"https://example.org/privacy\"\nad_game_id = \"123\"\n"
                             "ad_rewarded_unit = \"Rewarded_Android\"\nad_interstitial_unit = \"Interstitial_Android\"\n";
    // Overrides beat the file: the port goes from 9443 to 8444 and debug from true to false.
    const auto result = AppConfig::Parse(toml, {"debug=false", "api_port=8444", "base_url=https://local.test/",
                                                "privacy_url=https://x.test/p?a=b=c"});
    ASSERT_TRUE(result) << result.error;
    const AppConfig& config = *result.config;
    EXPECT_EQ(config.apiPort, "8444");
    EXPECT_FALSE(config.debug);
    EXPECT_EQ(config.baseUrl, "https://local.test");  // trailing "/" dropped
    // An asset address set in the file stays as written, trailing slash included, even though
    // base_url was overridden.
    EXPECT_EQ(config.assetUrl, "https://cdn.example.org/art/");
    EXPECT_EQ(config.privacyUrl, "https://x.test/p?a=b=c");  // split at the first "=" only
    EXPECT_EQ(config.pushAppId, "push-1");
    EXPECT_EQ(config.supportMail, "help@example.org");
    EXPECT_EQ(config.adGameId, "123");
    EXPECT_EQ(config.adRewardedUnit, "Rewarded_Android");
    EXPECT_EQ(config.adInterstitialUnit, "Interstitial_Android");
    // The asset folder default follows the overridden base address.
    const auto derived = AppConfig::Parse(MinimalToml(), {"base_url=https://other.test"});
    ASSERT_TRUE(derived) << derived.error;
    EXPECT_EQ(derived.config->assetUrl, "https://other.test/brisk-images/");
}

TEST(AppConfigTest, RefusesBadInputWithAClearError) {
    // One refused input: the settings text, the overrides applied to it, and a piece of the
    // message that must name the problem.
    struct Case {
        std::string toml;
        std::vector<std::string> overrides;
        std::string errorPart;
    };
    const std::string noKey = "base_url = \"https://a.test\"\naes_iv = \"" + IV + "\"\n";
    const std::string noIv = "base_url = \"https://a.test\"\naes_key = \"" + KEY + "\"\n";
    // Each row breaks one thing. The key is tried at 5 and 33 characters and the IV at 15. The IV
    // ending in \xc3\xa9 is 16 bytes long but only 15 characters, so a byte count alone must not
    // let it through. Types are strict as well: debug takes neither "yes" nor a quoted "true", and
    // push_app_id takes no number.
    const Case cases[] = {
        {"base_url = \"https://a.test\"\naes_key = ", {}, "config:"},
        {"this is not toml", {}, "config:"},
        {noKey, {}, "aes_key is missing"},
        {noIv, {}, "aes_iv is missing"},
        {MinimalToml(), {"aes_key=short"}, "aes_key must be exactly 32"},
        {MinimalToml(), {"aes_key=" + KEY + "x"}, "aes_key must be exactly 32"},
        {MinimalToml(), {"aes_iv=" + IV.substr(1)}, "aes_iv must be exactly 16"},
        {MinimalToml(), {"aes_iv=" + IV.substr(2) + "\xc3\xa9"}, "aes_iv must be exactly 16"},
        {MinimalToml(), {"base_url=http://a.test"}, "base_url"},
        {MinimalToml(), {"base_url=https://a.test:8443/x"}, "base_url"},
        {MinimalToml(), {"api_port=0"}, "api_port"},
        {MinimalToml(), {"api_port=84a3"}, "api_port"},
        {MinimalToml(), {"debug=yes"}, "debug"},
        {MinimalToml() + "debug = \"true\"\n", {}, "debug"},
        {MinimalToml() + "push_app_id = 5\n", {}, "push_app_id"},
        {MinimalToml() + "aes_kye = \"x\"\n", {}, "unknown setting aes_kye"},
        {MinimalToml(), {"nokey"}, "not key=value"},
        {MinimalToml(), {"colour=red"}, "unknown setting colour"},
        {MinimalToml(), {"ca_file=/nonexistent/ca.pem"}, "ca_file"},
    };
    for (const auto& c : cases) {
        const auto result = AppConfig::Parse(c.toml, c.overrides);
        EXPECT_FALSE(result) << c.errorPart;
        // A part of the message is matched, so its wording can change around the part that
        // matters.
        EXPECT_NE(result.error.find(c.errorPart), std::string::npos) << result.error;
    }
}

TEST(AppConfigTest, NeverShowsTheKeyOrIv) {
    const auto result = AppConfig::Parse(MinimalToml());
    ASSERT_TRUE(result) << result.error;
    const std::string text = result.config->Describe();
    EXPECT_EQ(text.find(KEY), std::string::npos);
    EXPECT_EQ(text.find(IV), std::string::npos);
    EXPECT_NE(text.find("aes_key = <redacted>"), std::string::npos);
    EXPECT_NE(text.find("base_url = \"https://games.example.org\""), std::string::npos);
    // Every known setting must be listed, so a newly added one can't be left out of the
    // description unnoticed.
    for (const auto& name : AppConfig::KeyNames()) EXPECT_NE(text.find(name + " = "), std::string::npos) << name;
    // A wrong-length secret is refused without echoing it.
    const std::string wrongKey = "secret-secret-secret";
    // Two bad overrides are passed: a 20-character key and an entry without "=". Whichever one the
    // message reports, neither value may appear in it.
    const auto refused = AppConfig::Parse(MinimalToml(), {"aes_key=" + wrongKey, "aes_key:" + KEY});
    EXPECT_EQ(refused.error.find(wrongKey), std::string::npos);
    EXPECT_EQ(refused.error.find(KEY), std::string::npos);
}

TEST(AppConfigTest, LoadsAFileAndReportsAMissingOne) {
    std::string pattern = (std::filesystem::temp_directory_path() / "tp-config-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs the string's writable buffer, and
    // the folder path may be taken from it only afterwards.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path folder = pattern;
    const auto file = folder / "client.toml";
    const auto ca = folder / "ca.pem";
    // The stream is a temporary that closes at the end of the statement, so the content is on disk
    // before Load runs. The certificate file has to exist, since a ca_file that doesn't is
    // refused.
    std::ofstream(ca) << "-----BEGIN CERTIFICATE-----\n";
    std::ofstream(file) << MinimalToml() << "ca_file = \"" << ca.string() << "\"\n";
    const auto loaded = AppConfig::Load(file);
    EXPECT_TRUE(loaded) << loaded.error;
    // A plain check instead of an assertion keeps the test going on failure, so the folder is
    // still removed at the end.
    if (loaded) {
        EXPECT_EQ(loaded.config->caFile, ca.string());
    }

    const auto missing = AppConfig::Load(folder / "absent.toml");
    EXPECT_FALSE(missing);
    EXPECT_NE(missing.error.find("absent.toml"), std::string::npos);
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace tp

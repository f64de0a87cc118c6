#include "StartupFixture.h"

#include "lobby/GenerateRandomTips.h"
#include "platform/engine/Node.h"
#include "scenes/LoginScene.h"
#include "startup/LoadingText.h"
#include "startup/Localisation.h"
#include "startup/LocalizedText.h"

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace tp {
namespace {

// Both language files as key → text, with the keys given more than once.
struct LanguageFile {
    std::map<std::string, std::string> texts;
    std::vector<std::string> repeated;
};

LanguageFile ReadLanguageFile(const std::string& name) {
    std::ifstream in(std::string(TP_SOURCE_DIR) + "/assets/data/" + name, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    LanguageFile file;
    const nlohmann::json json = nlohmann::json::parse(all.str());
    for (const auto& item : json.at("items")) {
        if (!file.texts.emplace(item.at("key").get<std::string>(), item.at("value").get<std::string>()).second) {
            file.repeated.push_back(item.at("key").get<std::string>());
        }
    }
    return file;
}

std::string PathOf(const Node& node) {
    std::string path = node.Name();
    for (const Node* up = node.Parent(); up != nullptr; up = up->Parent()) path = up->Name() + "/" + path;
    return path;
}

// Wording a player reads: two Latin letters in a row ("J" on a joker or "+" on a button are signs, not words).
bool HasWords(const std::string& text) { return std::regex_search(text, std::regex("[A-Za-z]{2}")); }

// Unicode Devanagari (U+0900…U+097F), as opposed to the legacy encoding's ASCII and Latin-1 signs.
bool HasDevanagari(const std::string& text) {
    return text.find("\xE0\xA4") != std::string::npos || text.find("\xE0\xA5") != std::string::npos;
}

// Labels whose text is data or a message rather than a caption of the game.
bool HoldsData(const std::string& name) {
    static const std::regex data(
        "ChatLine[0-9]+Text"        // sent to the whole table as written
        "|NameToggle[0-9]+Label"    // names made from the player's own name
        "|VariationAK47Text"        // a name, in the English font in both languages
        "|ProfileIdText|SettingsIDText"  // the player's id
        "|FBChipsText");            // the offered chips replace it
    return std::regex_match(name, data);
}

class SceneTextsTest : public test::StartupFixture {
protected:
    SceneTextsTest() {
        engine.Scenes().RegisterScene(LoginScene::NAME, [this](Engine& e) { LoginScene::Build(e, context); });
    }
};

TEST_F(SceneTextsTest, EveryFixedLabelOfEveryShippedSceneHasItsTextInBothLanguages) {
    const LanguageFile english = ReadLanguageFile("localisedText_en.json");
    const LanguageFile hindi = ReadLanguageFile("localisedText_hi.json");
    std::set<std::string> unkeyed, unknownKeys;
    std::size_t keyed = 0;
    for (const char* scene : {"LoadingScene", "SelectLanguage", "LoginScene", "MainMenuScene", "TableScene",
                              "SlotsScene"}) {
        engine.Scenes().LoadScene(scene);
        engine.Step(test::FRAME);  // built; nothing has started yet, so every label holds its scene text
        for (Text* label : engine.FindObjectsOfType<Text>(true)) {
            const Node& node = label->GetNode();
            std::vector<std::string> keys;
            if (const auto* key = node.GetComponent<LocalizedText>()) keys.push_back(key->key);
            if (const auto* tips = node.GetComponent<GenerateRandomTips>()) keys.assign(tips->tipKeys.begin(), tips->tipKeys.end());
            for (const std::string& key : keys) {
                if (!english.texts.contains(key) || !hindi.texts.contains(key)) {
                    unknownKeys.insert(std::string(scene) + ": " + PathOf(node) + " → " + key);
                }
            }
            if (!keys.empty()) {
                ++keyed;
                continue;
            }
            const auto* own = node.GetComponent<Localisation>();
            if ((own != nullptr && !own->aText.empty()) || node.GetComponent<LoadingText>() != nullptr) continue;
            const std::string& text = label->GetText();
            const bool alreadyHindi = label->font.starts_with("hindi") && HasDevanagari(text);
            if (HasWords(text) && !alreadyHindi && !HoldsData(node.Name())) {
                unkeyed.insert(std::string(scene) + ": " + PathOf(node) + " \"" + text + "\"");
            }
        }
    }
    EXPECT_GT(keyed, 100u);
    for (const auto& label : unkeyed) ADD_FAILURE() << "a fixed label without a key: " << label;
    for (const auto& label : unknownKeys) ADD_FAILURE() << "a key missing in a language file: " << label;
}

TEST_F(SceneTextsTest, BothLanguageFilesHoldTheSameKeysOnceWithTextsTheHindiFontDraws) {
    const LanguageFile english = ReadLanguageFile("localisedText_en.json");
    const LanguageFile hindi = ReadLanguageFile("localisedText_hi.json");
    ASSERT_FALSE(english.texts.empty());
    EXPECT_TRUE(english.repeated.empty()) << english.repeated.front();
    EXPECT_TRUE(hindi.repeated.empty()) << hindi.repeated.front();
    for (const auto& [key, text] : english.texts) {
        EXPECT_TRUE(hindi.texts.contains(key)) << "only in the English file: " << key;
        EXPECT_FALSE(text.empty()) << key;
    }
    // The Hindi font reads ASCII letters and some signs as the legacy encoding's Devanagari: a Unicode text may
    // hold spaces, digits and punctuation, never those.
    const std::regex respelled("[A-Za-z'{}/%^$@=+-]");
    for (const auto& [key, text] : hindi.texts) {
        EXPECT_TRUE(english.texts.contains(key)) << "only in the Hindi file: " << key;
        EXPECT_FALSE(text.empty()) << key;
        if (HasDevanagari(text)) {
            EXPECT_FALSE(std::regex_search(text, respelled)) << key << " mixes Unicode with legacy signs: " << text;
        }
    }
}

}  // namespace
}  // namespace tp

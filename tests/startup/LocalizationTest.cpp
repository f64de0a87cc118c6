/*
 * Follows a language from the choice to the texts, fonts and pictures on screen, and through its
 * change in the settings. LocalizationManager loads a JSON file of keys and values; after a good
 * load it becomes ready and the login scene opens in a later frame. Keyed labels ask the manager
 * for their text, while labels and pictures with their own Hindi version go by the stored
 * language, 0 for English and 1 for Hindi. Session comes first where the shared manager is used,
 * since that manager comes with the loading scene.
 */
#include "StartupFixture.h"

#include "platform/ui/Image.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/ToggleGroup.h"
#include "platform/ui/UiFactory.h"
#include "startup/ChangeInviteImage.h"
#include "startup/LoadLevel.h"
#include "startup/LoadingCanvas.h"
#include "startup/Localisation.h"
#include "startup/LocalizationManager.h"
#include "startup/LocalizedText.h"
#include "startup/SetLanguage.h"
#include "startup/StartupManager.h"

#include <fstream>
#include <sstream>

namespace tp {
namespace {

using test::FRAME;

// Binary mode keeps the bytes unchanged, which the comparison of the Hindi texts relies on. A file
// that cannot be opened gives an empty string, which the JSON parser then rejects with an
// exception.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class LocalizationTest : public test::StartupFixture {
protected:
    // The session and the survivors of the loading scene, without its sequence running on.
    void Session() {
        Load("LoadingScene");
        engine.FindObjectOfType<LoadLevel>()->SetEnabled(false);
    }
    // Dereferences the shared instance without a check, so Session must have run before.
    LocalizationManager& Manager() { return *LocalizationManager::instance; }
    std::filesystem::path Shipped(const std::string& name) const { return std::filesystem::path(context.shippedDataDir) / name; }
    // A manager of a folder of our own.
    LocalizationManager& OwnManager(const std::filesystem::path& dir) {
        Node* n = engine.CreateNode("OwnTexts");
        auto* m = n->AddComponent<LocalizationManager>(dir, context.core.log);
        // Gives the new component a frame to start before a test loads a file with it.
        engine.Step(FRAME);
        return *m;
    }
};

TEST_F(LocalizationTest, TheHindiFilePassesByteForByteAndLeadsToLogin) {
    Session();
    ASSERT_TRUE(Manager().LoadLocalizedText("localisedText_hi.json"));
    EXPECT_TRUE(Manager().isHindi);
    EXPECT_TRUE(Manager().GetIsReady());
    // Every value as the file's bytes hold it, including the 8-bit signs of the legacy font encoding.
    auto file = nlohmann::json::parse(ReadFile(Shipped("localisedText_hi.json")));
    ASSERT_FALSE(file["items"].empty());
    for (const auto& item : file["items"]) {
        EXPECT_EQ(Manager().GetLocalizedValue(item["key"].get<std::string>()), item["value"].get<std::string>());
    }
    EXPECT_EQ(Manager().GetLocalizedValue("loading_connecting"), "ne$vkR se kneK$ hae rha heW -");
    // The bytes C2 A3 are one character, U+00A3, in UTF-8. Both must come through, so the text may
    // not be narrowed to one byte per character.
    EXPECT_EQ(Manager().GetLocalizedValue("sign_out_google"), "lagAa\xC2\xA3$");
    EXPECT_EQ(Manager().GetLocalizedValue("no_such_key"), "Key not found");
    // Loading does not change the scene inside the call; the login opens in one of the following
    // frames.
    EXPECT_EQ(loginScenes, 0);
    Frames(2);
    EXPECT_EQ(loginScenes, 1);
    Frames(5);
    EXPECT_EQ(loginScenes, 1) << "the login scene opens once";
}

TEST_F(LocalizationTest, TheEnglishFileHasEveryKeyOfTheHindiOne) {
    Session();
    ASSERT_TRUE(Manager().LoadLocalizedText("localisedText_en.json"));
    EXPECT_FALSE(Manager().isHindi);
    auto hindi = nlohmann::json::parse(ReadFile(Shipped("localisedText_hi.json")));
    // The comparison goes one way: the keys come from the Hindi file and are looked up in the
    // English texts.
    for (const auto& item : hindi["items"]) {
        EXPECT_NE(Manager().GetLocalizedValue(item["key"].get<std::string>()), "Key not found") << item["key"];
    }
    EXPECT_EQ(Manager().GetLocalizedValue("loading_connecting"), "Connecting to server....");
}

TEST_F(LocalizationTest, AMissingFileIsReadyWithEveryKeyMissingAndNoSceneChange) {
    Session();
    // Loaded and ready are different things here. The call returns false, yet GetIsReady turns
    // true, so whoever waits for it goes on and gets "Key not found" for the texts. The login
    // scene does not open from this.
    EXPECT_FALSE(Manager().LoadLocalizedText("localisedText_xx.json"));
    EXPECT_TRUE(Logged("Cannot Find File!!"));
    EXPECT_TRUE(Manager().GetIsReady());
    EXPECT_EQ(Manager().GetLocalizedValue("loading_connecting"), "Key not found");
    Frames(3);
    EXPECT_EQ(loginScenes, 0);
}

TEST_F(LocalizationTest, ABrokenFileLeavesTheTextsNotReadyAndTheStartupScreenWaiting) {
    DataFolder own(dataDir);
    own.WriteAll("broken.json", "{\"items\": [");
    own.WriteAll("good.json", R"({"items": [{"key": "a", "value": "first"}, {"key": "a", "value": "second"}]})");
    LocalizationManager& m = OwnManager(dataDir);
    Node* waiting = engine.CreateNode("Waiting");
    Node* screen = engine.CreateNode("Screen");
    screen->SetActive(false);
    Node* startupNode = engine.CreateNode("Startup");
    // The good file leads on to the login scene; these nodes stay to be looked at.
    for (Node* n : {waiting, screen, startupNode}) engine.DontDestroyOnLoad(n);
    auto* startup = startupNode->AddComponent<StartupManager>();
    startup->localisedScreen = waiting->Handle();
    startup->mainMenuScreen = screen->Handle();

    // Unlike a missing file, one that cannot be parsed leaves GetIsReady false, and StartupManager
    // keeps the waiting node on screen.
    EXPECT_FALSE(m.LoadLocalizedText("broken.json"));
    EXPECT_FALSE(m.GetIsReady());
    Frames(5);
    EXPECT_TRUE(waiting->ActiveSelf());
    EXPECT_FALSE(screen->ActiveSelf());

    // The same manager recovers with a good file. Once it is ready, StartupManager hides the
    // waiting node and shows the other one within two frames.
    EXPECT_TRUE(m.LoadLocalizedText("good.json"));
    EXPECT_EQ(m.GetLocalizedValue("a"), "first") << "a key given twice keeps its first text";
    Frames(2);
    EXPECT_FALSE(waiting->ActiveSelf());
    EXPECT_TRUE(screen->ActiveSelf());
}

TEST_F(LocalizationTest, KeyedLabelsTakeTheTextAndFontOfTheLoadedFile) {
    Session();
    Manager().LoadLocalizedText("localisedText_hi.json");
    Node* canvas = UiFactory::MakeCanvas(engine, "Labels");
    engine.DontDestroyOnLoad(canvas);  // the loaded texts lead on to the login scene
    Text* found = UiFactory::MakeLabel(*canvas, "Found", "scene text", 20, {0.5f, 0.5f}, {0, 0}, {200, 40});
    // The key can still be set after AddComponent, because the label looks its text up in the step
    // below.
    found->GetNode().AddComponent<LocalizedText>()->key = "chaal";
    Text* missing = UiFactory::MakeLabel(*canvas, "Missing", "scene text", 20, {0.5f, 0.5f}, {0, 50}, {200, 40});
    missing->GetNode().AddComponent<LocalizedText>()->key = "nothing";
    engine.Step(FRAME);
    EXPECT_EQ(found->GetText(), "cal");
    EXPECT_EQ(found->font, "hindi");
    // A key without a text replaces the label's scene text too, which makes the gap visible on
    // screen.
    EXPECT_EQ(missing->GetText(), "Key not found");
}

TEST_F(LocalizationTest, SceneLabelsWithTheirOwnHindiText) {
    struct Case {
        int language;
        bool plain;
        const char* text;
        const char* font;
    };
    // useDefaultText matters only in Hindi, where it picks the session's default font instead of
    // "hindi". In English the label keeps its built text and font either way.
    for (Case c : {Case{0, false, "Show", "english"}, Case{0, true, "Show", "english"}, Case{1, false, "xae", "hindi"},
                   Case{1, true, "xae", "hindi-plain"}}) {
        Session();
        settings->SetInt(SettingsKeys::LANGUAGE, c.language);
        // A font name used nowhere else in the test lets the two Hindi cases be told apart.
        GameManager::Instance->defaulthindiFont = "hindi-plain";
        Node* canvas = UiFactory::MakeCanvas(engine, "Labels");
        Text* built = c.plain ? UiFactory::MakeLabel(*canvas, "B", "Show", 20, {0.5f, 0.5f}, {0, 0}, {200, 40})
                              : UiFactory::MakeRichLabel(*canvas, "B", "Show", 20, {0.5f, 0.5f}, {0, 0}, {200, 40});
        {
            // The fields are set before Awake, as a scene builder does.
            Engine::BuildScope scope(engine);
            auto* l = built->GetNode().AddComponent<Localisation>();
            l->aText = "xae";
            l->useDefaultText = c.plain;
        }
        engine.Step(FRAME);
        EXPECT_EQ(built->GetText(), c.text) << c.language << c.plain;
        EXPECT_EQ(built->font, c.font) << c.language << c.plain;
        // The labels of this round are removed, with a frame to take effect, before the next round
        // builds its own.
        canvas->Destroy();
        engine.Step(FRAME);
    }
}

TEST_F(LocalizationTest, TheInvitePictureFollowsHindi) {
    Session();
    Node* canvas = UiFactory::MakeCanvas(engine, "Invite");
    Image* img = UiFactory::MakeImage(*canvas, "InviteImage", "invite-en", {0.5f, 0.5f}, {0, 0}, {100, 100});
    auto* change = canvas->AddComponent<ChangeInviteImage>();
    change->sp = "invite-hi";
    change->img = img->GetNode().Handle();
    Frames(2);
    EXPECT_EQ(img->sprite, "invite-en");
    // The language changes while the component is already running, so the new picture shows that
    // the setting is read again later and not just at the start.
    settings->SetInt(SettingsKeys::LANGUAGE, 1);
    Frames(1);
    EXPECT_EQ(img->sprite, "invite-hi");
}

TEST_F(LocalizationTest, FirstRunChoiceThroughTheLanguageScene) {
    Session();
    engine.Scenes().LoadScene("SelectLanguage");
    Frames(2);
    // The overlay is put up by hand and the scene loaded a second time, so that a hidden box can
    // only come from the scene's start.
    GameManager::Instance->loadingCanvas->LoadingState(true, false);
    engine.Step(FRAME);
    EXPECT_TRUE(Shown("LoadingBox"));
    engine.Scenes().LoadScene("SelectLanguage");
    Frames(2);
    EXPECT_FALSE(Shown("LoadingBox")) << "the language scene hides the overlay when it starts";
    // One click stores the language, shows the overlay and loads the texts before the next frame;
    // only the login scene needs further frames.
    ASSERT_TRUE(driver.Click("HindiButton"));
    EXPECT_EQ(settings->GetInt(SettingsKeys::LANGUAGE, -1), 1);
    EXPECT_TRUE(Shown("LoadingBox"));
    EXPECT_TRUE(Manager().isHindi) << "the Hindi texts are loaded on the way to the login";
    Frames(2);
    EXPECT_EQ(loginScenes, 1);
}

TEST_F(LocalizationTest, WithoutTheTextFilesTheChoiceStillOpensTheLogin) {
    // Set before Session, so that the manager made there looks for its files in a folder without
    // any.
    context.shippedDataDir = (dataDir / "none").string();
    Session();
    engine.Scenes().LoadScene("SelectLanguage");
    Frames(2);
    ASSERT_TRUE(driver.Click("EnglishButton"));
    EXPECT_EQ(settings->GetInt(SettingsKeys::LANGUAGE, -1), 0);
    // The manager does not open the login after a missing file, so here the choice itself has to
    // lead there, and just once.
    Frames(2);
    EXPECT_EQ(loginScenes, 1);
}

TEST_F(LocalizationTest, AutoplayPicksEnglishByClickingIt) {
    // The test sends no click itself: with this set, the language scene has to press its English
    // button within the 1.5 s below.
    context.autoplayGames = 1;
    Session();
    engine.Scenes().LoadScene("SelectLanguage");
    engine.RunFor(1.5);
    EXPECT_EQ(settings->GetInt(SettingsKeys::LANGUAGE, -1), 0);
    EXPECT_EQ(loginScenes, 1);
}

class SetLanguageTest : public LocalizationTest {
protected:
    // Builds the two language switches with their handler. The stored language is written first,
    // since the switches take their first position from it.
    void Build(int stored) {
        Session();
        settings->SetInt(SettingsKeys::LANGUAGE, stored);
        Node* canvas = UiFactory::MakeCanvas(engine, "Settings");
        auto* group = UiFactory::MakeRect(*canvas, "Group", {0, 1}, {0, 0}, {0, 0})->AddComponent<ToggleGroup>();
        eng = UiFactory::MakeToggle(*canvas, "EngToggle", "English", {0.5f, 0.5f}, {-150, 0}, group);
        hi = UiFactory::MakeToggle(*canvas, "HiToggle", "Hindi", {0.5f, 0.5f}, {150, 0}, group);
        // The scope lasts to the end of the method, so SetLanguage wakes only after its switches
        // and quitApp are set.
        Engine::BuildScope scope(engine);
        setLanguage = canvas->AddComponent<SetLanguage>();
        setLanguage->engToggle = eng->GetNode().Handle();
        setLanguage->hiToggle = hi->GetNode().Handle();
        setLanguage->quitApp = context.quitApp;
    }
    // Two frames let the start, or the effect of a dialog button, reach the switches before they
    // are read.
    void Settle() { Frames(2); }
    Toggle* eng = nullptr;
    Toggle* hi = nullptr;
    SetLanguage* setLanguage = nullptr;
};

TEST_F(SetLanguageTest, NoPutsTheSwitchesBackAndTheSameSwitchReactsAgain) {
    Build(0);
    Settle();
    EXPECT_TRUE(eng->IsOn());
    EXPECT_FALSE(hi->IsOn());
    ASSERT_TRUE(driver.Click("HiToggle"));
    ASSERT_EQ(dialogs.History().size(), 1u);
    EXPECT_EQ(dialogs.History()[0].title, "Notice.");
    EXPECT_EQ(dialogs.History()[0].message, "You will need to restart the app if you switch languages. Continue?");
    EXPECT_EQ(dialogs.History()[0].buttons, (std::vector<std::string>{"Yes", "No"}));
    // Buttons are pressed by their index: 1 is No, which stores nothing and does not quit, 0 is
    // Yes.
    ASSERT_TRUE(dialogs.Press(1));
    Settle();
    EXPECT_TRUE(eng->IsOn());
    EXPECT_FALSE(hi->IsOn());
    EXPECT_EQ(quits, 0);
    ASSERT_TRUE(driver.Click("HiToggle"));
    // Exactly two dialogs also means that putting the switches back after No did not open one by
    // itself.
    EXPECT_EQ(dialogs.History().size(), 2u) << "the off switch still reacts";
    ASSERT_TRUE(dialogs.Press(0));
    Settle();
    // Yes stores the new language and then ends the app, as the notice about the restart says.
    EXPECT_EQ(settings->GetInt(SettingsKeys::LANGUAGE, -1), 1);
    EXPECT_EQ(quits, 1);
}

TEST_F(SetLanguageTest, WithHindiStoredOnlyTheEnglishSwitchReacts) {
    Build(1);
    Settle();
    EXPECT_TRUE(hi->IsOn());
    EXPECT_FALSE(eng->IsOn());
    ASSERT_TRUE(driver.Click("EngToggle"));
    ASSERT_EQ(dialogs.History().size(), 1u);
    ASSERT_TRUE(dialogs.Press(0));
    Settle();
    EXPECT_EQ(settings->GetInt(SettingsKeys::LANGUAGE, -1), 0);
    EXPECT_EQ(quits, 1);
    // The dialog has only the indexes 0 and 1. Any other must neither store a language nor quit,
    // so the count stays at the one from Yes.
    setLanguage->OnAlertCompleteHandler(7);
    EXPECT_EQ(quits, 1) << "another index does nothing";
}

}  // namespace
}  // namespace tp

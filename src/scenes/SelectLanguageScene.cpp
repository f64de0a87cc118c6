/*
 * Puts up the first-run language choice: two titles, an English and a Hindi card, and a
 * LoadLocalizations controller on the same canvas. LanguageCard names its nodes from a prefix, and
 * Build uses those names again to attach translation keys and to find the buttons, so the cards
 * must exist before either step. A click on a card's button goes to the controller's LoadEnglish
 * or LoadHindi. Autoplay takes the same route by clicking the English button.
 */
#include "scenes/SelectLanguageScene.h"

#include "platform/engine/ComponentHandle.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiFactory.h"
#include "platform/ui/UiTestDriver.h"
#include "scenes/ClientContext.h"
#include "scenes/KeyedLabels.h"
#include "scenes/LoadingScene.h"
#include "startup/LocalizationManager.h"
#include "startup/LoadLocalizations.h"

namespace tp {

namespace {

using F = UiFactory;
constexpr Vec2 CENTER{0.5f, 0.5f};
constexpr Color GOLD = LoadingScene::GOLD;
constexpr Color SOFT = LoadingScene::SOFT;

// Autoplay: picks English the way a player does, with a click on its button.
class AutoChooseLanguage : public Component {
public:
    std::string_view TypeName() const override { return "AutoChooseLanguage"; }

protected:
    void Start() override {
        // The click is sent once by node name and not repeated; if it does not land, an error is
        // reported and the scene stays on the choice.
        Invoke("Choose", SelectLanguageScene::AUTOPLAY_DELAY, [this] {
            if (!UiTestDriver(GetEngine()).Click("EnglishButton")) {
                GetEngine().ReportError("autoplay: no English button to click");
            }
        });
    }
};

// A card in the language it offers: the English card's texts come from the English file, the Hindi card is written
// in Hindi, so each player finds their language in their own script.
void LanguageCard(Node& canvas, const std::string& name, const std::string& caption, const std::string& note,
                  const std::string& sprite, float x, const std::string& font) {
    // The prefix decides the node names: "English" gives EnglishCard, EnglishIcon, EnglishNote and
    // EnglishButton. Build and AutoChooseLanguage look some of these up, so a changed suffix must
    // be changed there too.
    Image* card = F::MakeImage(canvas, name + "Card", "panel", CENTER, {x, -50}, {380, 260}, 28);
    Image* flag = F::MakeImage(card->GetNode(), name + "Icon", "chip", {0.5f, 1}, {0, -24}, {72, 72});
    flag->raycastTarget = false;
    F::MakeLabel(card->GetNode(), name + "Note", note, 22, {0.5f, 1}, {0, -108}, {340, 32}, TextAnchor::MiddleCenter,
                 SOFT)
        ->font = font;
    Button* button = F::MakeButton(card->GetNode(), name + "Button", sprite, caption, {0.5f, 0}, {0, 28}, {280, 80});
    // MakeButton creates the caption itself, so it is fetched from the button's children to set
    // its font; "hindi" becomes "hindi-bold".
    button->GetNode().GetComponentInChildren<Text>(true)->font = font + "-bold";
}

}  // namespace

void SelectLanguageScene::Build(Engine& engine, ClientContext& context) {
    Node* canvas = F::MakeCanvas(engine, "SelectLanguageCanvas");
    LoadingScene::MakeBackground(*canvas);
    Text* title = F::MakeLabel(*canvas, "Title", "Choose your language", 56, CENTER, {0, 232}, {1000, 80},
                               TextAnchor::MiddleCenter, GOLD);
    title->font = "english-bold";
    Text* hindiTitle = F::MakeLabel(*canvas, "HindiTitle", "अपनी भाषा चुनें", 40, CENTER, {0, 170}, {1000, 56},
                                    TextAnchor::MiddleCenter, GOLD);
    hindiTitle->font = "hindi-bold";
    F::MakeLabel(*canvas, "Subtitle", "You can switch later in the settings.", 24, CENTER, {0, 124}, {900, 36},
                 TextAnchor::MiddleCenter, SOFT);
    // Centres 440 apart with cards 380 wide leave a gap of 60 between them.
    LanguageCard(*canvas, "English", "English", "Play in English", "button-green", -220, "english");
    LanguageCard(*canvas, "Hindi", "हिंदी", "हिंदी में खेलें", "button-blue", 220, "hindi");
    // No language is chosen yet: the English texts are read for the English card and the captions above.
    if (LocalizationManager* texts = LocalizationManager::instance; texts != nullptr && !texts->GetIsReady()) {
        // Skipped when the manager already reports ready, so texts that are loaded are not
        // replaced by the English file.
        texts->ReadLocalizedText(LocalizationManager::FileFor(0));
    }
    // The Hindi title and the Hindi card are left out on purpose of this list: they keep their own
    // script whatever file was read.
    KeyedLabels::Attach(*canvas, {{"Title", "language_title"},
                                {"Subtitle", "language_subtitle"},
                                {"EnglishNote", "language_play_english"},
                                {"EnglishButtonText", "language_english"}});

    auto* controller = canvas->AddComponent<LoadLocalizations>();
    // The listeners hold a handle instead of the raw pointer, so a click after the controller is
    // gone finds null and does nothing.
    auto self = ComponentHandle<LoadLocalizations>(controller);
    canvas->Find("EnglishButton")->GetComponent<Button>()->onClick.AddListener([self] {
        if (auto* c = self.Get()) c->LoadEnglish();
    });
    canvas->Find("HindiButton")->GetComponent<Button>()->onClick.AddListener([self] {
        if (auto* c = self.Get()) c->LoadHindi();
    });
    // A negative count means autoplay is off; zero still turns it on.
    if (context.autoplayGames >= 0) canvas->AddComponent<AutoChooseLanguage>();
}

}  // namespace tp

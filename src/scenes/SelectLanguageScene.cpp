#include "scenes/SelectLanguageScene.h"

#include "platform/engine/ComponentHandle.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiFactory.h"
#include "platform/ui/UiTestDriver.h"
#include "scenes/ClientContext.h"
#include "scenes/LoadingScene.h"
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
        Invoke("Choose", SelectLanguageScene::AUTOPLAY_DELAY, [this] {
            if (!UiTestDriver(GetEngine()).Click("EnglishButton")) {
                GetEngine().ReportError("autoplay: no English button to click");
            }
        });
    }
};

void LanguageCard(Node& canvas, const std::string& name, const std::string& caption, const std::string& note,
                  const std::string& sprite, float x) {
    Image* card = F::MakeImage(canvas, name + "Card", "panel", CENTER, {x, -50}, {380, 260}, 28);
    Image* flag = F::MakeImage(card->GetNode(), name + "Icon", "chip", {0.5f, 1}, {0, -24}, {72, 72});
    flag->raycastTarget = false;
    F::MakeLabel(card->GetNode(), name + "Note", note, 22, {0.5f, 1}, {0, -108}, {340, 32}, TextAnchor::MiddleCenter,
                 SOFT);
    F::MakeButton(card->GetNode(), name + "Button", sprite, caption, {0.5f, 0}, {0, 28}, {280, 80});
}

}  // namespace

void SelectLanguageScene::Build(Engine& engine, ClientContext& context) {
    Node* canvas = F::MakeCanvas(engine, "SelectLanguageCanvas");
    LoadingScene::MakeBackground(*canvas);
    Text* title = F::MakeLabel(*canvas, "Title", "Choose your language", 56, CENTER, {0, 200}, {1000, 80},
                               TextAnchor::MiddleCenter, GOLD);
    title->font = "english-bold";
    F::MakeLabel(*canvas, "Subtitle", "You can switch later in the settings.", 26, CENTER, {0, 142}, {900, 40},
                 TextAnchor::MiddleCenter, SOFT);
    LanguageCard(*canvas, "English", "English", "Play in English", "button-green", -220);
    LanguageCard(*canvas, "Hindi", "Hindi", "Play in Hindi", "button-blue", 220);

    auto* controller = canvas->AddComponent<LoadLocalizations>();
    auto self = ComponentHandle<LoadLocalizations>(controller);
    canvas->Find("EnglishButton")->GetComponent<Button>()->onClick.AddListener([self] {
        if (auto* c = self.Get()) c->LoadEnglish();
    });
    canvas->Find("HindiButton")->GetComponent<Button>()->onClick.AddListener([self] {
        if (auto* c = self.Get()) c->LoadHindi();
    });
    if (context.autoplayGames >= 0) canvas->AddComponent<AutoChooseLanguage>();
}

}  // namespace tp

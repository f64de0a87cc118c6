/*
 * Checks three moving parts of the loading screen: the percentage beside the bar, the cycling
 * caption and the light that scrolls over the bar. The first two are built on a bare canvas, the
 * third is taken from the real scene. The percentage reacts directly to a change of the slider,
 * while caption and light depend on engine time and need frames.
 */
#include "StartupFixture.h"

#include "platform/ui/SceneDrawer.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextureMaterial.h"
#include "platform/ui/UiFactory.h"
#include "startup/LoadingSliderValueChange.h"
#include "startup/LoadingText.h"

#include <algorithm>
#include <cmath>

namespace tp {
namespace {

using test::FRAME;

class LoadingWidgetsTest : public test::StartupFixture {};

TEST_F(LoadingWidgetsTest, ThePercentageFollowsTheBar) {
    Node* canvas = UiFactory::MakeCanvas(engine, "Canvas");
    Slider* bar = UiFactory::MakeSlider(*canvas, "Bar", {0.5f, 0.5f}, {0, 0}, {400, 20});
    Text* label = UiFactory::MakeLabel(*canvas, "Percent", "", 20, {0.5f, 0.5f}, {0, 40}, {100, 30});
    {
        // The scope holds back the component's Awake until the block ends, so both handles are set
        // by the time it wakes.
        Engine::BuildScope scope(engine);
        auto* percent = canvas->AddComponent<LoadingSliderValueChange>();
        percent->slider = bar->GetNode().Handle();
        percent->text = label->GetNode().Handle();
    }
    EXPECT_EQ(label->GetText(), "0%");
    struct Case {
        float value;
        const char* shown;
    };
    // Fractions are cut, so 100% appears only for a full bar. 0.01 is the delicate case: the float
    // lies slightly below it, and cutting its exact product with 100 would give 0%.
    for (Case c : {Case{0.456f, "45%"}, Case{0.999f, "99%"}, Case{1.0f, "100%"}, Case{0.01f, "1%"}, Case{0.0f, "0%"}}) {
        bar->SetValue(c.value);
        EXPECT_EQ(label->GetText(), c.shown) << c.value;
    }
}

TEST_F(LoadingWidgetsTest, TheCaptionCyclesEveryFifthOfASecondWhileShown) {
    Node* canvas = UiFactory::MakeCanvas(engine, "Canvas");
    Text* label = UiFactory::MakeLabel(*canvas, "Caption", "", 20, {0.5f, 0.5f}, {0, 0}, {200, 30});
    label->GetNode().AddComponent<LoadingText>();
    auto* caption = label->GetNode().GetComponent<LoadingText>();
    std::vector<std::string> seen;
    engine.Step(FRAME);
    seen.push_back(label->GetText());
    for (int i = 0; i < 7; ++i) {
        engine.RunFor(0.2, 50.0);
        seen.push_back(label->GetText());
    }
    // A round has five steps, not four: the plain word stands at its start and at its end, so it
    // shows twice in a row.
    EXPECT_EQ(seen, (std::vector<std::string>{"Loading", "Loading.", "Loading..", "Loading...", "Loading", "Loading",
                                              "Loading.", "Loading.."}));
    label->GetNode().SetActive(false);
    int step = caption->varNum;
    engine.RunFor(1.0, 50.0);
    EXPECT_EQ(caption->varNum, step) << "it stops while hidden";
}

// The light on the loading scene's bar scrolls half the bar's width a second and is drawn wrapped round its box.
TEST_F(LoadingWidgetsTest, TheLightOnTheLoadingBarScrollsRoundIt) {
    Load("LoadingScene");
    Node* sheen = engine.Find("LoadingSheen");
    ASSERT_NE(sheen, nullptr);
    engine.RunFor(1.2);
    const float shift = sheen->GetComponent<TextureMaterial>()->mainTextureOffset.x;
    EXPECT_NEAR(shift, 0.5 * engine.GetClock().Time(), 0.02);
    // Near a whole number the light would lie in one piece, and the check for two pieces below
    // would mean nothing.
    EXPECT_GT(shift - std::floor(shift), 0.05f);
    DrawList list = SceneDrawer::Build(engine, {1280, 720}, nullptr);
    // Twelve vertices are two rectangles of two triangles each, the two parts of the wrapped
    // light.
    auto drawn = std::find_if(list.commands.begin(), list.commands.end(),
                              [](const DrawCommand& c) { return c.sprite == "glow" && c.vertices.size() == 12; });
    EXPECT_NE(drawn, list.commands.end()) << "the light is not drawn in two pieces";
}

}  // namespace
}  // namespace tp

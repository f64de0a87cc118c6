#include "lobby/LobbyFixture.h"

#include "platform/services/Clipboard.h"
#include "platform/services/ClipboardShareService.h"
#include "platform/services/ScriptedAudioService.h"
#include "platform/services/ScriptedVibrationService.h"
#include "platform/sdl/OffscreenTestBackend.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/SceneDrawer.h"
#include "presentation/AudioManager.h"

#include <algorithm>

namespace tp::test {
namespace {

class FakeClipboard : public Clipboard {
public:
    bool SetText(const std::string& value) override {
        text = value;
        return true;
    }
    std::string GetText() const override { return text; }
    std::string text;
};

// The devices behind the panel; a base of the fixture so they outlive its engine (its nodes stop sounds as they go).
struct PanelDevices {
    ScriptedAudioService audio;
    ScriptedVibrationService vibration;
    FakeClipboard clipboard;
};

// The lobby with the settings panel as a player meets it: opened with the settings button, its switches clicked.
class SettingsPanelTest : public PanelDevices, public LobbyFixture {
protected:
    SettingsPanelTest() {
        context.audio = &audio;
        context.vibration = &vibration;
        context.core.settings = settings.get();
        context.share = &clipboardShare;
    }
    std::string SpriteOf(const std::string& node) const {
        Node* n = engine.Find(node);
        Image* image = n != nullptr ? n->GetComponent<Image>() : nullptr;
        return image != nullptr ? image->sprite : "<no " + node + ">";
    }
    void OpenSettings() {
        ASSERT_TRUE(driver.Click("SettingsButton"));
        Frames(40);
        ASSERT_TRUE(Shown("SoundButton"));
    }
    void CloseSettings() {
        ASSERT_TRUE(driver.Click("SettingsPanelClose"));
        Frames(40);
    }
    // A node's box in window pixels: left, bottom, right, top.
    std::array<float, 4> ScreenBox(const Node& node) {
        EventSystem& es = engine.System<EventSystem>();
        RectTransform::Rect r = RectTransform::RectOf(node);
        Vec2 a = es.LocalToScreen(node, r.min), b = es.LocalToScreen(node, r.min + r.size);
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    }

    ClipboardShareService clipboardShare{clipboard, toasts};
};

TEST_F(SettingsPanelTest, OpensWithItsAnimationAndItsContentLeavesWhenClosed) {
    Open();
    Node* root = engine.Find("SettingsPanel");
    ASSERT_NE(root, nullptr);
    EXPECT_FALSE(Shown("SoundButton")) << "nothing of the shut panel is active";
    OpenSettings();
    EXPECT_NEAR(root->LocalScale().x, 1.0f, 1e-3);
    CloseSettings();
    EXPECT_NEAR(root->LocalScale().x, 0.0f, 1e-3);
    EXPECT_FALSE(Shown("SoundButton"));
}

TEST_F(SettingsPanelTest, SwitchesFlipPersistAndShowTheStoredValueEachTimeThePanelOpens) {
    Open();
    // The sound player stored both switches on at its first start.
    EXPECT_EQ(settings->GetInt(SettingsKeys::SOUND, -1), 1);
    EXPECT_EQ(settings->GetInt(SettingsKeys::VIBRATION, -1), 1);
    OpenSettings();
    EXPECT_EQ(SpriteOf("SoundButtonIcon"), "icon-sound-on");
    EXPECT_EQ(SpriteOf("VibrationButtonIcon"), "icon-vibration-on");

    // Off is silent and still; on clicks and vibrates, once each, straight away.
    ASSERT_TRUE(driver.Click("SoundButton"));
    ASSERT_TRUE(driver.Click("VibrationButton"));
    EXPECT_EQ(settings->GetInt(SettingsKeys::SOUND, -1), 0);
    EXPECT_EQ(settings->GetInt(SettingsKeys::VIBRATION, -1), 0);
    EXPECT_EQ(SpriteOf("SoundButtonIcon"), "icon-sound-off");
    EXPECT_EQ(SpriteOf("VibrationButtonIcon"), "icon-vibration-off");
    EXPECT_EQ(audio.PlayCount("click.wav"), 0);
    EXPECT_EQ(vibration.Count(), 0);
    ASSERT_TRUE(driver.Click("SoundButton"));
    ASSERT_TRUE(driver.Click("VibrationButton"));
    EXPECT_EQ(settings->GetInt(SettingsKeys::SOUND, -1), 1);
    EXPECT_EQ(settings->GetInt(SettingsKeys::VIBRATION, -1), 1);
    EXPECT_EQ(SpriteOf("SoundButtonIcon"), "icon-sound-on");
    EXPECT_EQ(audio.PlayCount("click.wav"), 1);
    EXPECT_EQ(vibration.Count(), 1);

    // Values changed while the panel is shut show when it opens again; any non-zero value is on.
    CloseSettings();
    settings->SetInt(SettingsKeys::SOUND, 0);
    settings->SetInt(SettingsKeys::VIBRATION, 7);
    OpenSettings();
    EXPECT_EQ(SpriteOf("SoundButtonIcon"), "icon-sound-off");
    EXPECT_EQ(SpriteOf("VibrationButtonIcon"), "icon-vibration-on");
    ASSERT_TRUE(driver.Click("VibrationButton"));
    EXPECT_EQ(settings->GetInt(SettingsKeys::VIBRATION, -1), 0) << "a non-zero value switches off";
}

TEST_F(SettingsPanelTest, EveryWidgetSitsInsideThePanelWithoutOverlapping) {
    Open();
    OpenSettings();
    Node* panel = engine.Find("SettingsPanelPanel");
    ASSERT_NE(panel, nullptr);
    auto outer = ScreenBox(*panel);
    EXPECT_GE(outer[0], 0.0f);
    EXPECT_GE(outer[1], 0.0f);
    EXPECT_LE(outer[2], 1280.0f);
    EXPECT_LE(outer[3], 720.0f);
    std::vector<const Node*> widgets;
    for (std::size_t k = 0; k < panel->ChildCount(); ++k) {
        const Node* child = panel->Child(k);
        if (!child->ActiveSelf() || (child->GetComponent<Image>() == nullptr && child->GetComponent<Text>() == nullptr))
            continue;
        widgets.push_back(child);
        // A toggle's caption stands beside its box.
        if (const Node* label = child->FindChild(child->Name() + "Label")) widgets.push_back(label);
    }
    ASSERT_GE(widgets.size(), 18u);
    for (std::size_t i = 0; i < widgets.size(); ++i) {
        auto a = ScreenBox(*widgets[i]);
        EXPECT_TRUE(a[0] >= outer[0] && a[1] >= outer[1] && a[2] <= outer[2] && a[3] <= outer[3])
            << widgets[i]->Name() << " is cut by the panel's edge";
        for (std::size_t j = i + 1; j < widgets.size(); ++j) {
            // The title's box spans the panel's width; its centred text stays clear of the close button.
            if (widgets[i]->Name() == "SettingsPanelTitle" && widgets[j]->Name() == "SettingsPanelClose") continue;
            auto b = ScreenBox(*widgets[j]);
            bool apart = a[2] <= b[0] || b[2] <= a[0] || a[3] <= b[1] || b[3] <= a[1];
            EXPECT_TRUE(apart) << widgets[i]->Name() << " overlaps " << widgets[j]->Name();
        }
    }
}

TEST_F(SettingsPanelTest, LobbyShareButtonsReachTheClipboardAndWhatsappTheStorePage) {
    Open();
    ASSERT_TRUE(driver.Click("LobbyShareButton"));
    EXPECT_EQ(clipboard.text, "Hey! Install Teen Patti Marigold, #1 Card Game. Download now. https://game.test/get");
    EXPECT_EQ(LastToast(), ClipboardShareService::COPIED);
    clipboard.text.clear();
    OpenSettings();
    ASSERT_TRUE(driver.Click("ShareButton"));
    EXPECT_EQ(clipboard.text.rfind("Hey! Install Teen Patti Marigold", 0), 0u);
    clipboard.text.clear();
    // No WhatsApp on a desktop: its store page opens and nothing is copied.
    ASSERT_TRUE(driver.Click("WhatsappButton"));
    EXPECT_TRUE(clipboard.text.empty());
    ASSERT_FALSE(opener.Opened().empty());
    EXPECT_EQ(opener.Opened().back(), "https://store.test/details?id=com.whatsapp");
}

// The open panel drawn by the SDL back end, saved for review.
TEST_F(SettingsPanelTest, Screenshot) {
    auto backend = tp::testing::MakeOffscreenBackend();
    ASSERT_TRUE(backend);
    Open();
    OpenSettings();
    auto save = [&](const std::string& name) {
        backend->Present(SceneDrawer::Build(engine, backend->ScreenSize(), backend.get()));
        EXPECT_TRUE(backend->SaveFrame(std::string(TP_BINARY_DIR) + "/tests/scenes/" + name + ".png"));
    };
    save("settings-panel-on");
    ASSERT_TRUE(driver.Click("SoundButton"));
    ASSERT_TRUE(driver.Click("VibrationButton"));
    engine.Step(FRAME);
    save("settings-panel-off");
    // Half way through closing: the panel shrinks with its content.
    ASSERT_TRUE(driver.Click("SettingsPanelClose"));
    Frames(4);
    save("settings-panel-closing");
}

}  // namespace
}  // namespace tp::test

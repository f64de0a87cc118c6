/*
 * Checks sound and vibration playback against scripted services that record calls instead of using
 * a device. MakeManager builds an AudioManager whose named sounds become audio sources; PlaySound
 * and StopSound act on those sources, and the stored settings decide whether a new sound or
 * vibration goes out. Scene components and the settings panel's switches are then tested on top of
 * that manager, so it has to exist before they are used. Settings, services and engine belong to
 * the fixture, so a test starts with fresh ones.
 */
#include "presentation/AudioManager.h"

#include "core/SettingsKeys.h"
#include "platform/engine/Engine.h"
#include "platform/services/ScriptedAudioService.h"
#include "platform/services/ScriptedVibrationService.h"
#include "platform/storage/SettingsStore.h"
#include "platform/ui/Image.h"
#include "presentation/AudioSource.h"
#include "presentation/PlaySound.h"
#include "presentation/PlaySoundOnSpawn.h"
#include "presentation/ToggleSounds.h"
#include "presentation/ToggleVibration.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

namespace tp {
namespace {

using ::testing::ElementsAre;

class AudioManagerTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs with a null
    // settings pointer.
    void SetUp() override {
        settings = SettingsStore::Open(":memory:");
        ASSERT_NE(settings, nullptr);
        services.audio = &audio;
        services.vibration = &vibration;
        services.settings = settings.get();
        // The line arrives as a view, so its text is copied into a string that stays valid for the
        // later checks.
        services.debugLog = [this](std::string_view line) { log.emplace_back(line); };
    }

    // The scope stays open until the list is assigned, because the manager reads sounds once at
    // start-up. Its sources exist when this returns, without an engine step.
    AudioManager* MakeManager(const std::string& name = "Audio") {
        Engine::BuildScope scope(engine);
        auto* manager = engine.CreateNode(name)->AddComponent<AudioManager>(services);
        manager->sounds = AudioManager::DefaultSounds();
        return manager;
    }

    // The services outlive the engine, whose sources stop their voices when it goes.
    std::unique_ptr<SettingsStore> settings;
    ScriptedAudioService audio;
    ScriptedVibrationService vibration;
    PresentationServices services;
    std::vector<std::string> log;
    // Members are destroyed in reverse order of declaration, so engine has to stay last.
    Engine engine;
};

TEST_F(AudioManagerTest, FreshInstallReadsBothSwitchesOnAndKeepsStoredValues) {
    MakeManager();
    // The fallback of -1 tells a missing key apart from a stored 0 or 1.
    EXPECT_EQ(settings->GetInt(SettingsKeys::SOUND, -1), 1);
    EXPECT_EQ(settings->GetInt(SettingsKeys::VIBRATION, -1), 1);

    // A later run keeps what the player chose.
    engine.Destroy(engine.Find("Audio"));
    // The step lets the destruction finish. A second manager made while the first is alive would
    // give way to it, and its start-up would go untested.
    engine.Step(0.016);
    settings->SetInt(SettingsKeys::SOUND, 0);
    settings->SetInt(SettingsKeys::VIBRATION, 0);
    MakeManager();
    EXPECT_EQ(settings->GetInt(SettingsKeys::SOUND, -1), 0);
    EXPECT_EQ(settings->GetInt(SettingsKeys::VIBRATION, -1), 0);
}

TEST_F(AudioManagerTest, EveryNameHasItsClipAndTheStoppedSoundsLoop) {
    const auto list = AudioManager::DefaultSounds();
    ASSERT_EQ(list.size(), 24u);
    std::set<std::string> looping;
    for (const Sounds& s : list) {
        EXPECT_EQ(s.clip, s.name + ".wav");
        if (s.loop) looping.insert(s.name);
    }
    // A std::set compares names regardless of their order in the list.
    EXPECT_EQ(looping, (std::set<std::string>{"bonus-idle", "slot-roll", "slot-winner-chips", "timer-tick-tok"}));
    // One source per entry, configured from it.
    AudioManager* manager = MakeManager();
    EXPECT_EQ(engine.Find("Audio")->GetComponents<AudioSource>().size(), 24u);
    Sounds* tick = manager->Find("timer-tick-tok");
    ASSERT_NE(tick, nullptr);
    ASSERT_NE(tick->source, nullptr);
    EXPECT_TRUE(tick->source->loop);
    EXPECT_EQ(tick->source->clip, "timer-tick-tok.wav");
}

TEST_F(AudioManagerTest, PlayingAgainRestartsTheOneVoiceOfThatName) {
    AudioManager* manager = MakeManager();
    manager->PlaySound("click");
    manager->PlaySound("click");
    // PlayCount counts starts, so it reaches 2, while Sounding lists a single voice: the second
    // call restarted it rather than adding another.
    EXPECT_EQ(audio.PlayCount("click.wav"), 2);
    EXPECT_THAT(audio.Sounding(), ElementsAre("click.wav"));
    manager->sounds[0].volume = 0.5f;  // the list is read at start-up only
    manager->PlaySound("click");
    EXPECT_FLOAT_EQ(audio.Calls().back().volume, 1.0f);
}

TEST_F(AudioManagerTest, SoundOffSilencesNewSoundsButStopStillWorks) {
    AudioManager* manager = MakeManager();
    manager->PlaySound("slot-roll");
    settings->SetInt(SettingsKeys::SOUND, 0);
    // Switching off leaves what already plays.
    EXPECT_TRUE(audio.IsSounding("slot-roll.wav"));
    manager->PlaySound("click");
    EXPECT_EQ(audio.PlayCount("click.wav"), 0);
    // Stopping does not look at the setting; if it did, a looping sound such as this one would
    // play on after the switch went off.
    manager->StopSound("slot-roll");
    EXPECT_FALSE(audio.IsSounding("slot-roll.wav"));
    // Stopping what does not play changes nothing.
    audio.ClearCalls();
    // slot-roll has already stopped and pack was never started, so neither call reaches the
    // service.
    manager->StopSound("slot-roll");
    manager->StopSound("pack");
    EXPECT_TRUE(audio.Calls().empty());
}

TEST_F(AudioManagerTest, OnlyExactlyOnePlaysOrVibrates) {
    AudioManager* manager = MakeManager();
    // Playback compares the setting with 1, so 2 counts as off here, although the panel's icons
    // show a non-zero value as on.
    settings->SetInt(SettingsKeys::SOUND, 2);
    settings->SetInt(SettingsKeys::VIBRATION, 2);
    manager->PlaySound("click");
    manager->PlayVibration();
    EXPECT_EQ(audio.PlayCount("click.wav"), 0);
    EXPECT_EQ(vibration.Count(), 0);
    settings->SetInt(SettingsKeys::VIBRATION, 1);
    manager->PlayVibration();
    EXPECT_EQ(vibration.Count(), 1);
}

TEST_F(AudioManagerTest, UnknownNamesOnlyWriteTheDebugLine) {
    AudioManager* manager = MakeManager();
    manager->PlaySound("Click");  // names are case-sensitive
    manager->StopSound("nothing");
    EXPECT_THAT(log, ElementsAre("Sound Click not found!", "Sound nothing not found!"));
    EXPECT_TRUE(audio.Calls().empty());
}

TEST_F(AudioManagerTest, FirstManagerWinsAndSurvivesSceneChanges) {
    // Loading this scene builds a second manager, as happens when a scene that contains one is
    // entered while the first lives on.
    engine.Scenes().RegisterScene("LoginScene", [this](Engine&) { MakeManager("AudioCopy"); });
    AudioManager* first = MakeManager();
    engine.Step(0.016);
    first->PlaySound("bonus-idle");

    engine.Scenes().LoadScene("LoginScene");
    engine.Step(0.016);
    // Two steps are run so that the scene change and the removal of the copy are both complete
    // before the checks.
    engine.Step(0.016);
    EXPECT_EQ(AudioManager::Instance, first);
    EXPECT_NE(engine.Find("Audio"), nullptr);
    EXPECT_EQ(engine.Find("AudioCopy"), nullptr);
    EXPECT_TRUE(audio.IsSounding("bonus-idle.wav"));
    // The copy made no sources of its own.
    EXPECT_EQ(audio.PlayCount("bonus-idle.wav"), 1);
    AudioManager::Instance->StopSound("bonus-idle");
    EXPECT_FALSE(audio.IsSounding("bonus-idle.wav"));
}

TEST_F(AudioManagerTest, SceneContentPlaysThroughTheManager) {
    MakeManager();
    Node* button = engine.CreateNode("Bonus");
    // PlaySound is given no services; it reaches the audio through the manager made above.
    auto* play = button->AddComponent<PlaySound>();
    play->PlayBonusLoopSound();
    play->PlaySoundWithName("pack");
    EXPECT_TRUE(audio.IsSounding("bonus-idle.wav"));
    EXPECT_TRUE(audio.Calls()[0].loop);
    EXPECT_TRUE(audio.IsSounding("pack.wav"));

    // A spawned effect plays once when it first becomes active, and each copy plays again.
    Node* effect = engine.CreateNode("Effect");
    // The node is made inactive before the component is added, so that adding it does not count as
    // the first activation.
    effect->SetActive(false);
    effect->AddComponent<PlaySoundOnSpawn>("force-side-show-hit");
    EXPECT_EQ(audio.PlayCount("force-side-show-hit.wav"), 0);
    effect->SetActive(true);
    effect->SetActive(false);
    effect->SetActive(true);
    EXPECT_EQ(audio.PlayCount("force-side-show-hit.wav"), 1);
    // The source node is active at this point, so its copy plays at once and brings the count from
    // 1 to 2.
    engine.Instantiate(*effect);
    EXPECT_EQ(audio.PlayCount("force-side-show-hit.wav"), 2);
}

// Adds a closed settings panel with a sound and a vibration switch to the audio fixture. The
// manager is made first, which stores both settings as 1, and the panel is inactive while it is
// built, so the switches first read the settings when a test opens it.
class SwitchesTest : public AudioManagerTest {
protected:
    void SetUp() override {
        // The base must run first: it fills services and opens the settings that the manager and
        // the switches use.
        AudioManagerTest::SetUp();
        MakeManager();
        Node* panel = engine.CreateNode("Settings");
        panel->SetActive(false);
        soundImage = panel->AddChild("SoundButton")->AddComponent<Image>();
        vibrationImage = panel->AddChild("VibrationButton")->AddComponent<Image>();
        sounds = panel->AddComponent<ToggleSounds>(services, "sound_on", "sound_off", soundImage);
        vibrations = panel->AddComponent<ToggleVibration>(services, "vib_on", "vib_off", vibrationImage);
        // The local variable hides the member of the same name, hence this->.
        this->panel = panel;
    }
    Node* panel = nullptr;
    Image* soundImage = nullptr;
    Image* vibrationImage = nullptr;
    ToggleSounds* sounds = nullptr;
    ToggleVibration* vibrations = nullptr;
};

TEST_F(SwitchesTest, IconsFollowTheStoredValueEachTimeThePanelOpens) {
    settings->SetInt(SettingsKeys::SOUND, 0);
    settings->SetInt(SettingsKeys::VIBRATION, 5);  // any non-zero value shows on
    panel->SetActive(true);
    EXPECT_EQ(soundImage->sprite, "sound_off");
    EXPECT_EQ(vibrationImage->sprite, "vib_on");
    panel->SetActive(false);
    settings->SetInt(SettingsKeys::SOUND, 1);
    // The icon is refreshed by activation, not by SetInt, so the panel has to be closed and opened
    // again to show the new value.
    panel->SetActive(true);
    EXPECT_EQ(soundImage->sprite, "sound_on");
}

TEST_F(SwitchesTest, SwitchingSoundOnClicksAndOffIsSilent) {
    panel->SetActive(true);
    sounds->ToggleSound();
    EXPECT_EQ(settings->GetInt(SettingsKeys::SOUND, -1), 0);
    EXPECT_EQ(soundImage->sprite, "sound_off");
    EXPECT_TRUE(audio.Calls().empty());
    sounds->ToggleSound();
    EXPECT_EQ(settings->GetInt(SettingsKeys::SOUND, -1), 1);
    EXPECT_EQ(soundImage->sprite, "sound_on");
    EXPECT_EQ(audio.PlayCount("click.wav"), 1);
    // The logged number is the value before the switch: 1 when turning off, then 0 when turning
    // on.
    EXPECT_THAT(log, ElementsAre("Sound Testing...1", "Sound Testing...0"));
}

TEST_F(SwitchesTest, SwitchingVibrationOnVibratesOnceDirectly) {
    panel->SetActive(true);
    vibrations->ToggleVibrations();
    EXPECT_EQ(settings->GetInt(SettingsKeys::VIBRATION, -1), 0);
    EXPECT_EQ(vibration.Count(), 0);
    vibrations->ToggleVibrations();
    EXPECT_EQ(settings->GetInt(SettingsKeys::VIBRATION, -1), 1);
    EXPECT_EQ(vibrationImage->sprite, "vib_on");
    // Switching off added nothing to the count; the one vibration comes from the change from 0 to
    // 1.
    EXPECT_EQ(vibration.Count(), 1);
    EXPECT_THAT(log, ElementsAre("Vibration Testing...1", "Vibration Testing...0"));
}

}  // namespace
}  // namespace tp

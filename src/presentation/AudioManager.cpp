/*
 * Plays named sounds through one AudioSource per list entry, all created on the manager's own node
 * in Awake. PlaySound and StopSound find the entry by name and pass the call to its source. The
 * switches are read from the settings store at each call, so a change applies from the next sound
 * or vibration on.
 */
#include "presentation/AudioManager.h"

#include "core/SettingsKeys.h"
#include "platform/engine/Engine.h"
#include "platform/services/VibrationService.h"
#include "platform/storage/SettingsStore.h"
#include "presentation/AudioSource.h"

namespace tp {

namespace {
// Spelled exactly as in SoundNames, since DefaultSounds compares the two; a name missing here gets
// no loop from it.
constexpr std::string_view LOOPING[] = {"bonus-idle", "slot-roll", "slot-winner-chips", "timer-tick-tok"};
}  // namespace

// Built on the first call and shared afterwards; the views point at string literals, so they stay
// valid for the whole run.
const std::vector<std::string_view>& AudioManager::SoundNames() {
    static const std::vector<std::string_view> names = {
        "click",           "close-popup",        "bonus-idle",        "bonus-open",        "bonus-impact",
        "slot-roll",       "slot-stop",          "slot-winner",       "slot-loose",        "slot-winner-chips",
        "new-player-joined", "card-distribution", "local-player-turn", "other-player-turn", "timer-tick-tok",
        "pack",            "side-show-request",  "side-show-accept",  "side-show-decline", "side-show-winner",
        "force-side-show", "force-side-show-hit", "player-winner",    "player-winner-other"};
    return names;
}

std::vector<Sounds> AudioManager::DefaultSounds() {
    std::vector<Sounds> list;
    for (std::string_view name : SoundNames()) {
        Sounds s;
        s.name = std::string(name);
        s.clip = s.name + ".wav";
        for (std::string_view looping : LOOPING) s.loop = s.loop || looping == name;
        list.push_back(std::move(s));
    }
    return list;
}

void AudioManager::Awake() {
    GetEngine().DontDestroyOnLoad(GetNodePtr());
    if (SettingsStore* settings = services_.settings) {
        // Stored only when missing, so a player's choice survives. Without this a first run would
        // be silent, because Setting reads a missing key as OFF.
        if (!settings->HasKey(SettingsKeys::SOUND)) settings->SetInt(SettingsKeys::SOUND, ON);
        if (!settings->HasKey(SettingsKeys::VIBRATION)) settings->SetInt(SettingsKeys::VIBRATION, ON);
    }
    // Copies each entry's values once: the list must be filled before Awake, and later edits to an
    // entry's clip or volume do not reach its source.
    for (Sounds& s : sounds) {
        AudioSource* source = GetNode().AddComponent<AudioSource>(services_.audio);
        source->clip = s.clip;
        source->volume = s.volume;
        source->pitch = s.pitch;
        source->loop = s.loop;
        s.source = source;
    }
}

// Without a settings store both switches read as OFF, so nothing plays or vibrates.
int AudioManager::Setting(std::string_view key) const {
    return services_.settings != nullptr ? services_.settings->GetInt(key, OFF) : OFF;
}

// The result points into `sounds`, so adding or removing entries can invalidate it.
Sounds* AudioManager::Find(const std::string& name) {
    for (Sounds& s : sounds)
        if (s.name == name) return &s;
    return nullptr;
}

Sounds* AudioManager::FindOrLog(const std::string& name) {
    Sounds* s = Find(name);
    if (s == nullptr) services_.DebugLog("Sound " + name + " not found!");
    return s;
}

void AudioManager::PlaySound(const std::string& name) {
    // Looked up before the switch is checked, so an unknown name is logged even with sound off.
    Sounds* s = FindOrLog(name);
    if (s == nullptr || Setting(SettingsKeys::SOUND) != ON) return;
    if (s->source != nullptr) s->source->Play();
}

bool AudioManager::IsSoundOn() const {
    return Setting(SettingsKeys::SOUND) == ON;
}

// Ignores the switch so that a loop started earlier can still be ended after sound is turned off.
void AudioManager::StopSound(const std::string& name) {
    Sounds* s = FindOrLog(name);
    if (s != nullptr && s->source != nullptr) s->source->Stop();
}

void AudioManager::PlayVibration() {
    if (Setting(SettingsKeys::VIBRATION) == ON && services_.vibration != nullptr) services_.vibration->Vibrate();
}

}  // namespace tp

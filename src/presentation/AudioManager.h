#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/FirstInstance.h"
#include "presentation/PresentationServices.h"
#include "presentation/Sounds.h"

namespace tp {

// The sound player of the whole run: plays and stops the named sounds of its list and vibrates the device,
// honouring the player's "Sound" and "Vibration" switches. The first manager is AudioManager::Instance and
// survives scene changes; a later one destroys its own object at once, so its list is never used.
class AudioManager : public FirstInstance<AudioManager> {
public:
    // The settings values: exactly ON plays (or vibrates); the switches are stored ON when first missing.
    static constexpr int ON = 1;
    static constexpr int OFF = 0;

    explicit AudioManager(PresentationServices services = {}) : services_(std::move(services)) {}

    // The sound list, set in the scene.
    std::vector<Sounds> sounds;

    // Every sound name the game plays, each with its clip (the name + ".wav"); the sounds the game stops itself
    // loop.
    static std::vector<Sounds> DefaultSounds();
    static const std::vector<std::string_view>& SoundNames();

    // Restarts the named sound when "Sound" is 1; an unknown name only writes a debug line.
    void PlaySound(const std::string& name);
    // Stops the named sound whatever the "Sound" setting.
    void StopSound(const std::string& name);
    // The player's "Sound" switch is on (sounds played outside the list honour it too).
    bool IsSoundOn() const;
    // One short vibration when "Vibration" is 1.
    void PlayVibration();

    // The first entry with that name, or nullptr.
    Sounds* Find(const std::string& name);
    const PresentationServices& Services() const { return services_; }

    std::string_view TypeName() const override { return "AudioManager"; }

protected:
    void Awake() override;

private:
    Sounds* FindOrLog(const std::string& name);
    int Setting(std::string_view key) const;

    PresentationServices services_;
};

}  // namespace tp

#pragma once

#include <string>

#include "platform/engine/Component.h"

namespace tp {

class AudioService;

// One player of one clip: Play starts the clip from the beginning, cutting off the voice it started before, so
// a source sounds at most once at a time. The voice stops when the source goes away.
class AudioSource : public Component {
public:
    explicit AudioSource(AudioService* audio) : audio_(audio) {}

    std::string clip;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;

    void Play();
    void Stop();
    bool IsPlaying() const;

    std::string_view TypeName() const override { return "AudioSource"; }

protected:
    void OnDestroy() override { Stop(); }

private:
    AudioService* audio_;
    int channel_ = -1;
};

}  // namespace tp

#pragma once

#include "platform/services/AudioService.h"

#include <algorithm>
#include <string>
#include <vector>

namespace tp {

// Test twin: records every Play and Stop in order. A voice sounds until it is stopped or the test ends it
// (Finish, as a clip that played out).
class ScriptedAudioService : public AudioService {
public:
    struct Call {
        enum class Kind { Play, Stop } kind;
        std::string clip;  // the clip of the channel, for both kinds
        int channel = NO_CHANNEL;
        float volume = 0.0f;
        float pitch = 0.0f;
        bool loop = false;
    };

    int Play(const std::string& clip, float volume, float pitch, bool loop) override {
        const int channel = nextChannel_++;
        voices_.push_back({clip, channel, true});
        calls_.push_back({Call::Kind::Play, clip, channel, volume, pitch, loop});
        return channel;
    }
    void Stop(int channel) override {
        Voice* voice = Find(channel);
        calls_.push_back({Call::Kind::Stop, voice ? voice->clip : std::string(), channel});
        if (voice) voice->playing = false;
    }
    bool IsPlaying(int channel) const override {
        auto it = std::find_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.channel == channel; });
        return it != voices_.end() && it->playing;
    }

    // The clip of that channel played out.
    void Finish(int channel) {
        if (Voice* voice = Find(channel)) voice->playing = false;
    }
    // Every clip name that is sounding now, in the order they started.
    std::vector<std::string> Sounding() const {
        std::vector<std::string> out;
        for (const Voice& v : voices_)
            if (v.playing) out.push_back(v.clip);
        return out;
    }
    bool IsSounding(const std::string& clip) const {
        return std::any_of(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.playing && v.clip == clip; });
    }
    // How many times a clip was started.
    int PlayCount(const std::string& clip) const {
        return static_cast<int>(std::count_if(calls_.begin(), calls_.end(), [&](const Call& c) {
            return c.kind == Call::Kind::Play && c.clip == clip;
        }));
    }
    const std::vector<Call>& Calls() const { return calls_; }
    void ClearCalls() { calls_.clear(); }

private:
    struct Voice {
        std::string clip;
        int channel;
        bool playing;
    };
    Voice* Find(int channel) {
        auto it = std::find_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.channel == channel; });
        return it == voices_.end() ? nullptr : &*it;
    }

    std::vector<Voice> voices_;
    std::vector<Call> calls_;
    int nextChannel_ = 1;
};

}  // namespace tp

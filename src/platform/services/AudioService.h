#pragma once

#include <string>

namespace tp {

// Plays the app's sound clips. A clip is named by its file name in the app's sound folder ("click.wav"); a name
// that is not a plain file name (a path separator, "..") plays nothing. Each Play starts a new voice and returns
// its channel; the caller keeps the channel to stop the voice or to ask whether it still sounds.
class AudioService {
public:
    static constexpr int NO_CHANNEL = -1;

    virtual ~AudioService() = default;
    // volume 0..1, pitch 1 = as recorded; loop repeats until stopped. NO_CHANNEL when nothing plays (no device,
    // an unknown or unreadable clip).
    virtual int Play(const std::string& clip, float volume, float pitch, bool loop) = 0;
    // Stopping a channel that ended (or NO_CHANNEL) does nothing.
    virtual void Stop(int channel) = 0;
    virtual bool IsPlaying(int channel) const = 0;
};

}  // namespace tp

#pragma once

#include <string>

namespace tp {

// Plays sound clips by name: the file name in the sound folder, with or without its ".wav". Every call is safe
// without a device: nothing is heard and Play returns -1.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    // volume 0..1, pitch 1 = as recorded. Returns a channel id for Stop, or -1 when nothing plays.
    virtual int Play(const std::string& clip, float volume, float pitch, bool loop) = 0;
    virtual void Stop(int channel) = 0;
    virtual void StopAll() = 0;
    virtual bool IsPlaying(int channel) const = 0;
    virtual bool HasDevice() const = 0;
};

}  // namespace tp

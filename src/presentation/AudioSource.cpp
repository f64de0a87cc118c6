/*
 * Tracks the channel of the voice it last started, and does nothing without an audio service.
 */
#include "presentation/AudioSource.h"

#include "platform/services/AudioService.h"

namespace tp {

void AudioSource::Play() {
    if (audio_ == nullptr) return;
    Stop();
    channel_ = audio_->Play(clip, volume, pitch, loop);
}

void AudioSource::Stop() {
    if (audio_ == nullptr || channel_ == AudioService::NO_CHANNEL) return;
    // A voice that has already ended needs no stop; its channel is just forgotten.
    if (audio_->IsPlaying(channel_)) audio_->Stop(channel_);
    channel_ = AudioService::NO_CHANNEL;
}

bool AudioSource::IsPlaying() const {
    return audio_ != nullptr && channel_ != AudioService::NO_CHANNEL && audio_->IsPlaying(channel_);
}

}  // namespace tp

#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tp::art {

constexpr int SAMPLE_RATE = 44100;

struct SoundRecipe {
    std::string name;
    std::function<std::vector<float>()> synth;  // mono samples in [-1, 1]
};

// Every named sound of the game, synthesised: clicks, chips, card flips, ticks, fanfares.
std::vector<SoundRecipe> AllSounds();

// 16-bit mono PCM WAV.
bool SaveWav(const std::string& path, const std::vector<float>& samples);

}  // namespace tp::art

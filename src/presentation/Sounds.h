#pragma once

#include <string>

namespace tp {

class AudioSource;

// One entry of the sound list: a name the game plays it by, its clip (a file name in the sound folder) and how
// it plays. `source` is made by the AudioManager at start-up.
struct Sounds {
    std::string name;
    std::string clip;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    AudioSource* source = nullptr;
};

}  // namespace tp

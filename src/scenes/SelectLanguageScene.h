#pragma once

namespace tp {

class Engine;
struct ClientContext;

// The first-run language choice: an English and a Hindi button under the LoadLocalizations controller. With
// autoplay on, a player picks English by clicking its button.
class SelectLanguageScene {
public:
    static constexpr const char* NAME = "SelectLanguage";
    static constexpr double AUTOPLAY_DELAY = 1.0;

    static void Build(Engine& engine, ClientContext& context);
};

}  // namespace tp

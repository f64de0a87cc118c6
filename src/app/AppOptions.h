#pragma once

#include <string>

namespace tp {

// What the command line of the client sets.
struct AppOptions {
    bool headless = false;
    std::string configFile;
    std::string dataDir;
    std::string assetDir;  // empty: the generated assets of the build
    std::string scene;     // empty: the default start scene
    std::string screenshot;
    double screenshotAt = 1.0;
    // When set, --at counts from the first table message of this kind (e.g. "user_winner") or Andar Bahar phase
    // ("deal") instead of the start.
    std::string screenshotOn;
    double quitAfter = -1.0;  // seconds; negative runs until the window closes
    int autoplayGames = -1;  // negative: off; 0 stops once the lobby shows the balance
    int autoplayAndarBahar = -1;  // Andar Bahar rounds to play by themselves; negative: off
    std::string script;      // steps of a player to act out (PlayerScript); empty: none
    int width = 1280;
    int height = 720;
    double fps = 60.0;
};

}  // namespace tp

// The Teen Patti client.
#include <CLI/CLI.hpp>

#include "app/App.h"

// Each option writes straight into AppOptions, so one that is not given keeps the default set
// there. That is how a negative quitAfter or autoplayGames can mean "off" although the checks
// refuse negative input.
int main(int argc, char** argv) {
    tp::AppOptions options;
    CLI::App cli{"Teen Patti client"};
    cli.add_flag("--headless", options.headless, "Run without a window, sound or input");
    cli.add_option("--config", options.configFile, "Client configuration file");
    cli.add_option("--data-dir", options.dataDir, "Folder for the app's own files (settings, picture cache)");
    cli.add_option("--assets", options.assetDir, "Folder of the generated sprites and sounds");
    cli.add_option("--scene", options.scene, "Scene to start in (MainMenuScene: after a guest login)");
    cli.add_option("--screenshot", options.screenshot, "Render off-screen, save the frame to this PNG and exit");
    cli.add_option("--at", options.screenshotAt, "Seconds of game time at which the screenshot is taken")
        ->check(CLI::NonNegativeNumber);
    cli.add_option("--on", options.screenshotOn,
                   "Count --at from the first table message of this kind (start_game, side_show, user_winner, ...) "
                   "or Andar Bahar phase (betting, deal, result)");
    cli.add_option("--quit-after", options.quitAfter, "Quit after this many seconds")->check(CLI::NonNegativeNumber);
    cli.add_option("--autoplay", options.autoplayGames, "Play this many games by itself")->check(CLI::NonNegativeNumber);
    // PositiveNumber refuses 0 here, while --autoplay accepts it and has a meaning for it.
    cli.add_option("--autoplay-andar-bahar", options.autoplayAndarBahar,
                   "Play this many Andar Bahar rounds with random stakes, then exit")
        ->check(CLI::PositiveNumber);
    // Checked while parsing, so the file must exist before the client starts, even if its steps
    // are appended later.
    cli.add_option("--script", options.script,
                   "Act as a player: run the steps of this file (one a line), following it as it grows")
        ->check(CLI::ExistingFile);
    cli.add_option("--width", options.width, "Window width in pixels")->check(CLI::Range(320, 7680));
    cli.add_option("--height", options.height, "Window height in pixels")->check(CLI::Range(240, 4320));
    cli.add_option("--fps", options.fps, "Frame rate")->check(CLI::Range(1.0, 240.0));
    // On --help or a bad option this macro returns from main with CLI11's exit code, so no App is
    // built.
    CLI11_PARSE(cli, argc, argv);
    // The options are moved into a temporary App, which is destroyed before main returns the code
    // from Run.
    return tp::App(std::move(options)).Run();
}

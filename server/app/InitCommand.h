#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

namespace tp::server {

// "init DIR": makes what a local server and its client need, keeping every file that is already there: the AES
// key and IV, the store's receipt key, a local CA and a server certificate signed by it, server.conf and a
// matching client.conf, and the asset folder (an empty one gets the game's stock pictures).
class InitCommand {
public:
    // `assets`: an existing folder to serve (for example generated art); default DIR/brisk-images. `stock`: the
    // pictures that fill an asset folder that starts empty (none when empty).
    static bool Run(const std::filesystem::path& dir, std::optional<std::uint16_t> port, std::ostream& out,
                    std::string* error, const std::filesystem::path& assets = {},
                    const std::filesystem::path& stock = StockPictures());

    // The game's pictures made by the asset tool in this build.
    static std::filesystem::path StockPictures();

    // Random printable characters (letters and digits) from the system's cryptographic generator.
    static std::string RandomSecret(std::size_t length);
};

}  // namespace tp::server

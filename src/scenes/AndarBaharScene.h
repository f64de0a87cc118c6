#pragma once

namespace tp {

class Engine;
struct ClientContext;

// The Andar Bahar table: the way back and the title, the dealer with the deck, the joker's place between the
// Andar and Bahar sides with their totals and glows, the status message, the player's cell with its turn ring, and
// the two stake selectors; its controller plays the server's rounds on it.
class AndarBaharScene {
public:
    static constexpr const char* NAME = "AndarBaharScene";

    static void Build(Engine& engine, ClientContext& context);
};

}  // namespace tp

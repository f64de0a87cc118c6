#pragma once

#include "platform/engine/Component.h"
#include "table/Players.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace tp {

class PlayerController;

// The five seats of the table scene. Entry k is the screen seat "k"; entry 2 is always the local player's.
class GetPlayersWithPosition : public Component {
public:
    static constexpr std::size_t SEATS = 5;
    static constexpr std::size_t LOCAL_SEAT = 2;

    std::array<Players, SEATS> _players;  // scene data

    // Hides every seat's panel (the seat list starts empty).
    void ResetPlayers();

    // The seat whose view holds this server position (as placed by the seating), or nullptr.
    PlayerController* SeatOfPosition(std::string_view position) const;
    // The seat whose view holds this player id, or nullptr.
    PlayerController* SeatOfPlayer(std::string_view playerId) const;

    std::string_view TypeName() const override { return "GetPlayersWithPosition"; }

protected:
    void Awake() override { ResetPlayers(); }
};

}  // namespace tp

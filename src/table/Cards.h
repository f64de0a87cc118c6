#pragma once

#include "platform/engine/Component.h"

#include <string>
#include <string_view>
#include <vector>

namespace tp {

// The deck's card faces of a scene: one sprite name per card, spelled type + "-" + rank as the server sends them.
class Cards : public Component {
public:
    static constexpr const char* SUITS[] = {"heart", "spade", "club", "diamond"};
    static constexpr const char* RANKS[] = {"ace",   "two",  "three", "four", "five",  "six", "seven",
                                            "eight", "nine", "ten",   "jack", "queen", "king"};

    std::vector<std::string> cardImage;  // scene data

    // Every face of the deck, suit by suit.
    static std::vector<std::string> DeckFaces() {
        std::vector<std::string> faces;
        for (const char* suit : SUITS)
            for (const char* rank : RANKS)
                faces.push_back(std::string(suit) + "-" + rank);
        return faces;
    }

    std::string_view TypeName() const override { return "Cards"; }
};

}  // namespace tp

#pragma once

#include <array>
#include <string_view>

namespace tp {

class Engine;
struct ClientContext;

// The Teen Patti table: the felt with five seats (the local player always in seat 2, bottom centre; seats 3, 4, 0
// and 1 follow clockwise), each with its panel, cards, badges, timer ring, last bet, banner and chat bubble; the
// pot, limits and messages in the middle; the local player's action bar and pre-selection bar; the side-show
// answer panel; and the chat, gift, information, variation and leave popups. The table connection, the seat views
// and their phase components are made here and wired to the scene's nodes.
class TableScene {
public:
    static constexpr const char* NAME = "TableScene";
    // Screen seats in clockwise order from the local player's.
    static constexpr std::array<int, 5> CLOCKWISE{2, 3, 4, 0, 1};
    // The preset chat lines.
    static constexpr std::array<std::string_view, 6> CHAT_LINES{
        "Hello everyone!", "Good luck!", "Nice hand!", "Play fast please", "Well played!", "Bye, see you soon"};
    // The variations a dealer may choose, as sent.
    static constexpr std::array<std::string_view, 4> VARIATIONS{"muflis", "AK47", "LowJoker", "HighJoker"};
    // The emoticon bundles (local items) and the count of thrown gift pictures (non-local items).
    static constexpr std::array<std::string_view, 4> EMOTICON_BUNDLES{"emoji-0", "emoji-1", "emoji-2", "emoji-3"};
    static constexpr int GIFT_COUNT = 4;

    static void Build(Engine& engine, ClientContext& context);
};

}  // namespace tp

/*
 * Maps message names to enumerators, and enumerators back to names and hold times, from one
 * constant table. A name is found by scanning the rows, while a kind is used directly as the row
 * index, so the rows have to stay in step with the enumeration.
 */
#include "table/TableMessageCatalogue.h"

#include <array>

namespace tp {

namespace {

struct Row {
    std::string_view name;
    TableMessageKind kind;
    double hold;
};

using K = TableMessageKind;

// In the order of the enumeration.
constexpr std::array<Row, TableMessageCatalogue::KIND_COUNT> ROWS{{
    {"get_table_info", K::GetTableInfo, 0},
    {"new_players_connected", K::NewPlayersConnected, 0},
    {"start_game", K::StartGame, 3},
    {"send_message", K::SendMessage, 0},
    {"user_turn", K::UserTurn, 0},
    {"play_chaal", K::PlayChaal, 1},
    {"view_cards", K::ViewCards, 0},
    {"view_cards_var", K::ViewCardsVar, 0},
    {"side_show", K::SideShow, 2},
    {"side_show_accept", K::SideShowAccept, 0},
    {"side_show_winner", K::SideShowWinner, 2},
    {"side_show_decline", K::SideShowDecline, 0},
    {"force_side_show", K::ForceSideShow, 4},
    {"force_side_show_winner", K::ForceSideShowWinner, 2},
    {"pack", K::Pack, 0},
    {"pot_limit_over", K::PotLimitOver, 2},
    {"send_items", K::SendItems, 0},
    {"select_variations", K::SelectVariations, 0},
    {"set_variations", K::SetVariations, 0},
    {"user_show", K::UserShow, 2},
    {"user_winner_card", K::UserWinnerCard, 2},
    {"user_winner", K::UserWinner, 2},
    {"OLC_winning_amount", K::OLCWinningAmount, 2},
    {"game_finished", K::GameFinished, 5},
    {"outoff_chips", K::OutoffChips, 0},
    {"leave_table", K::LeaveTable, 0},
    {"active_users_on_table", K::ActiveUsersOnTable, 0},
    {"play", K::Play, 0},
}};

}  // namespace

std::optional<TableMessageKind> TableMessageCatalogue::KindOf(std::string_view responseMessage) {
    for (const Row& row : ROWS) {
        // The size test comes first, so responseMessage[0] is not read for an empty name: every
        // row's name has characters. The match is case-sensitive.
        if (row.name.size() == responseMessage.size() && row.name[0] == responseMessage[0] &&
            row.name == responseMessage)
            return row.kind;
    }
    return std::nullopt;
}

std::string_view TableMessageCatalogue::NameOf(TableMessageKind kind) {
    // The enumerator's value is the row index and is not range-checked: GameFinished is 23, the
    // row of "game_finished" with its hold of 5.
    return ROWS[static_cast<std::size_t>(kind)].name;
}

double TableMessageCatalogue::HoldSeconds(TableMessageKind kind) {
    return ROWS[static_cast<std::size_t>(kind)].hold;
}

}  // namespace tp

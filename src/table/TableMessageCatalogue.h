#pragma once

#include <optional>
#include <string_view>

namespace tp {

// Every kind of "tableResponse" the server sends, plus the join refusal ("play" with status "error").
enum class TableMessageKind {
    GetTableInfo,
    NewPlayersConnected,
    StartGame,
    SendMessage,
    UserTurn,
    PlayChaal,
    ViewCards,
    ViewCardsVar,
    SideShow,
    SideShowAccept,
    SideShowWinner,
    SideShowDecline,
    ForceSideShow,
    ForceSideShowWinner,
    Pack,
    PotLimitOver,
    SendItems,
    SelectVariations,
    SetVariations,
    UserShow,
    UserWinnerCard,
    UserWinner,
    OLCWinningAmount,
    GameFinished,
    OutoffChips,
    LeaveTable,
    ActiveUsersOnTable,
    Play,
};

// The catalogue: the kind of a responseMessage and the seconds the queue waits after it, so that the table's
// animations end before the next message changes the table.
class TableMessageCatalogue {
public:
    static constexpr int KIND_COUNT = 28;

    static std::optional<TableMessageKind> KindOf(std::string_view responseMessage);
    static std::string_view NameOf(TableMessageKind kind);
    static double HoldSeconds(TableMessageKind kind);
};

}  // namespace tp

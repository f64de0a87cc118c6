#pragma once

namespace tp::server {

// Why a table refused a player's event. Every refusal of a seated player is told to that player alone (see
// TableMessageBuilder::Refusal); None means the event was carried out.
enum class Refusal {
    None,
    Unreadable,  // the body does not decrypt or is not the event's body
    NoGame,
    NotPlaying,
    SideShowPending,
    ChoosingVariation,
    NotYourTurn,
    AlreadySeen,
    MustSeeCards,
    OverChaalLimit,
    NotEnoughChips,
    ShowNeedsTwo,
    SideShowNeedsThree,
    SideShowUnseen,
    SideShowPreviousBlind,
    OverPotLimit,
    NotEnoughCredits,
    NoSideShowAsked,
    NoVariationChoice,
    NotTheChooser,
    NotYourName,
    ChatTooLong,
    NotAtTable,
    SwitchPrivate,
    SwitchMaintenance,
};

// The words a player reads for the refusal.
const char* RefusalText(Refusal refusal);

}  // namespace tp::server

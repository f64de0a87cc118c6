/*
 * Turns a refusal code into the English sentence that the refused player reads. It is a single
 * switch over string literals with no state, so the returned pointer stays valid for the whole run
 * and nobody has to free it.
 */
#include "server/table/Refusal.h"

namespace tp::server {

// The switch has no default label, so a compiler that warns about unhandled enum values can point
// at a Refusal added without a sentence.
const char* RefusalText(Refusal refusal) {
    switch (refusal) {
        case Refusal::None:
            // Table::HandleEvent returns before it asks for the words of None, so the empty text
            // only completes the switch.
            return "";
        case Refusal::Unreadable:
            // SocketIoTableGateway::Play sends the same sentence from a literal of its own; a new
            // wording has to be made in both places.
            return "The table could not read your request. Please try again.";
        case Refusal::NoGame:
            return "No game is running at the table.";
        case Refusal::NotPlaying:
            return "You are not playing in this game.";
        case Refusal::SideShowPending:
            return "Wait for the answer to the side show.";
        case Refusal::ChoosingVariation:
            return "Wait until the variation is chosen.";
        case Refusal::NotYourTurn:
            return "It is not your turn.";
        case Refusal::AlreadySeen:
            return "You have already seen your cards.";
        case Refusal::MustSeeCards:
            return "You have played blind as often as this table allows. See your cards first.";
        case Refusal::OverChaalLimit:
            return "The stake cannot be raised above the chaal limit.";
        case Refusal::NotEnoughChips:
            return "You do not have enough chips for this stake.";
        case Refusal::ShowNeedsTwo:
            return "Show needs exactly two players in the game.";
        case Refusal::SideShowNeedsThree:
            return "Side show needs at least three players in the game.";
        case Refusal::SideShowUnseen:
            return "See your cards before you ask for a side show.";
        case Refusal::SideShowPreviousBlind:
            return "The previous player has not seen their cards yet.";
        case Refusal::OverPotLimit:
            return "This stake reaches the pot limit. Play chaal instead.";
        case Refusal::NotEnoughCredits:
            return "You do not have enough force side show credits.";
        case Refusal::NoSideShowAsked:
            return "No side show is waiting for your answer.";
        case Refusal::NoVariationChoice:
            return "No variation is being chosen now.";
        case Refusal::NotTheChooser:
            return "The dealer chooses the variation.";
        case Refusal::NotYourName:
            return "You can only send in your own name.";
        case Refusal::ChatTooLong:
            return "Your message is too long.";
        case Refusal::NotAtTable:
            return "That player is not at the table.";
        case Refusal::SwitchPrivate:
            return "A private table cannot be switched.";
        case Refusal::SwitchMaintenance:
            return "The tables are closing for maintenance.";
    }
    // Reached only by a value outside the enum, such as a cast integer; the caller then gets an
    // empty text and not a null pointer.
    return "";
}

}  // namespace tp::server

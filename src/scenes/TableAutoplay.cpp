/*
 * Drives the local player by pressing buttons found by node name. Each Update checks the time
 * limit, reduces the visible scene to one Situation through Observe, waits until both that
 * situation and the last press are thinkSeconds old, and then hands over to PlayTurn, Socialise or
 * Leave, or presses an answer itself. OnMessage runs beside this: it counts finished games,
 * restarts the game timer and sets leaving_ after the last one. Press records the last button and
 * its time, which the other methods use as their memory of what they have already done.
 */
#include "scenes/TableAutoplay.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Node.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiTestDriver.h"
#include "scenes/TableScene.h"

#include <array>

namespace tp {

namespace {

// These match the names MakeBusyCover builds in the table scene, the button's name followed by
// Busy.
constexpr std::array<std::string_view, 4> BUSY_COVERS{"ChaalBusy", "ShowBusy", "PackBusy", "ForceSideShowBusy"};
// Seat2 is left out because it is the local player's own.
constexpr std::array<std::string_view, 4> OTHER_SEATS{"Seat3", "Seat4", "Seat0", "Seat1"};

// Odds of each choice on the player's own turn.
constexpr double LOOK_AT_CARDS = 0.4;
constexpr double PACK = 0.08;
constexpr double FORCE_SIDE_SHOW = 0.1;
constexpr double SHOW = 0.3;
constexpr double RAISE = 0.25;
constexpr double ACCEPT_SIDE_SHOW = 0.5;
constexpr double CHAT = 0.5;
constexpr double GIFT = 0.35;
// At most one chat line or gift in this many seconds.
constexpr double SOCIAL_GAP = 15.0;
// A popup the autoplay opened and that is still up after this long is closed again.
constexpr double POPUP_PATIENCE = 4.0;

}  // namespace

void TableAutoplay::OnMessage(std::string_view kind) {
    if (kind != GAME_END || finished_) return;
    ++gamesPlayed_;
    gameSince_ = GetClock().Time();
    // With three games wanted, the reports after each end are 2, 1 and 0; further ends keep
    // reporting 0.
    if (options_.gamesLeft) options_.gamesLeft(options_.games - gamesPlayed_ > 0 ? options_.games - gamesPlayed_ : 0);
    if (gamesPlayed_ >= options_.games) leaving_ = true;
}

bool TableAutoplay::Active(std::string_view name) const {
    Node* node = GetEngine().Find(name);
    return node != nullptr && node->ActiveInHierarchy();
}

// Stricter than Active: a greyed-out button is visible but would not act on a press.
bool TableAutoplay::Usable(std::string_view name) const {
    Node* node = GetEngine().Find(name);
    if (node == nullptr || !node->ActiveInHierarchy()) return false;
    auto* button = node->GetComponent<Button>();
    return button != nullptr && button->IsInteractable();
}

// A refused click returns false and leaves lastAction_ and its time alone, so callers can fall
// through to another choice.
bool TableAutoplay::Press(std::string_view name) {
    if (!UiTestDriver(GetEngine()).Click(name)) return false;
    lastAction_ = std::string(name);
    lastActionAt_ = GetClock().Time();
    if (options_.log) options_.log("autoplay: pressed " + lastAction_);
    return true;
}

// Each call takes a number from the seeded generator, so adding or reordering calls changes every
// later choice for the same seed.
bool TableAutoplay::Chance(double p) {
    return std::uniform_real_distribution<double>(0.0, 1.0)(random_) < p;
}

// The order is the priority. Dialogs and the variation choice come before Leaving, so they are
// still answered on the way out, and the busy covers come before MyTurn because they lie inside a
// ChaalMenu that is still showing.
TableAutoplay::Situation TableAutoplay::Observe() const {
    if (Active("DialogButton0")) return Situation::Dialog;
    if (PopupOpen("SelectVariationPopup")) return Situation::ChooseVariation;
    if (leaving_) return Situation::Leaving;
    for (std::string_view cover : BUSY_COVERS)
        if (Active(cover)) return Situation::Waiting;  // an answer to its action is on its way
    if (Active("SideShowPanel") && Usable("SideShowAcceptButton")) return Situation::SideShowAsked;
    if (Active("ChaalMenu")) return Situation::MyTurn;
    return Situation::None;
}

void TableAutoplay::Update() {
    if (finished_) return;
    const double now = GetClock().Time();
    if (now - gameSince_ > options_.gameTimeLimit) {
        finished_ = true;
        if (options_.fail) {
            options_.fail(TIMEOUT_EXIT, "autoplay: game " + std::to_string(gamesPlayed_ + 1) + " did not end within " +
                                            std::to_string(static_cast<int>(options_.gameTimeLimit)) + " s");
        }
        return;
    }
    const Situation seen = Observe();
    if (seen != situation_) {
        situation_ = seen;
        situationSince_ = now;
        if (seen == Situation::MyTurn) lookedThisTurn_ = false;
    }
    // With 1.2 seconds to think, a press at 10.0 and a new situation at 10.5 allow the next press
    // at 11.7.
    if (now - situationSince_ < options_.thinkSeconds || now - lastActionAt_ < options_.thinkSeconds) return;
    if (situation_ == Situation::MyTurn || situation_ == Situation::SideShowAsked) {
        // A popup left open would take the press; close it first.
        for (std::string_view popup : {"ChatPopup", "GiftPopup", "EmojiPopup", "TableInfoPopup"}) {
            if (PopupOpen(popup)) {
                Press(std::string(popup) + "Close");
                return;
            }
        }
    }
    switch (situation_) {
        case Situation::MyTurn:
            PlayTurn();
            break;
        case Situation::SideShowAsked:
            Press(Chance(ACCEPT_SIDE_SHOW) ? "SideShowAcceptButton" : "SideShowDeclineButton");
            break;
        case Situation::Leaving:
            Leave();
            break;
        case Situation::None:
            Socialise();
            break;
        case Situation::Waiting:
            break;
        case Situation::Dialog:  // read, then closed
            Press("DialogButton0");
            break;
        case Situation::ChooseVariation: {
            std::uniform_int_distribution<std::size_t> pick(0, TableScene::VARIATIONS.size() - 1);
            Press("Variation" + std::string(TableScene::VARIATIONS[pick(random_)]));
            break;
        }
    }
}

void TableAutoplay::PlayTurn() {
    if (!lookedThisTurn_) {
        lookedThisTurn_ = true;
        if (Usable("ViewCardButton") && Chance(LOOK_AT_CARDS)) {
            Press("ViewCardButton");
            return;
        }
    }
    // When every button is usable, this pass packs with 0.08, forces a side show with 0.92 * 0.1 =
    // 0.092 and shows with 0.92 * 0.9 * 0.3 = 0.248; otherwise it goes on to bet.
    if (Chance(PACK) && Press("PackButton")) return;
    if (Usable("ForceSideShowButton") && Chance(FORCE_SIDE_SHOW) && Press("ForceSideShowButton")) return;
    if (Usable("ShowButton") && Chance(SHOW) && Press("ShowButton")) return;
    // No return here: the raise and the bet that uses it belong to the same update.
    if (Usable("IncreaseButton") && Chance(RAISE)) Press("IncreaseButton");
    if (Usable("ChaalButton")) {
        Press("ChaalButton");
    } else {
        Press("PackButton");  // nothing else is left to do
    }
}

void TableAutoplay::Socialise() {
    const double now = GetClock().Time();
    for (std::string_view popup : {"ChatPopup", "GiftPopup"}) {
        if (!PopupOpen(popup)) continue;
        // lastAction_ tells a popup just opened from one already used. After ChatLine or Gift is
        // pressed neither test matches, and the popup is closed if it stays up past
        // POPUP_PATIENCE.
        if (popup == "ChatPopup" && lastAction_ == "ChatButton") {
            std::uniform_int_distribution<std::size_t> line(0, TableScene::CHAT_LINES.size() - 1);
            Press("ChatLine" + std::to_string(line(random_)));
        } else if (popup == "GiftPopup" && lastAction_.rfind("GiftButton", 0) == 0) {
            std::uniform_int_distribution<int> gift(0, TableScene::GIFT_COUNT - 1);
            Press("Gift" + std::to_string(gift(random_)));
        } else if (now - lastActionAt_ > POPUP_PATIENCE) {
            Press(std::string(popup) + "Close");
        }
        return;
    }
    if (now - lastSocialAt_ < SOCIAL_GAP) return;
    // Set before the draws, so doing nothing also uses up the gap: chat 0.5, gift 0.5 * 0.35 =
    // 0.175, nothing 0.325.
    lastSocialAt_ = now;
    if (Chance(CHAT)) {
        Press("ChatButton");
        return;
    }
    if (!Chance(GIFT)) return;
    std::uniform_int_distribution<std::size_t> pick(0, OTHER_SEATS.size() - 1);
    const std::size_t first = pick(random_);
    // Starts at a random seat and wraps round: first = 2 tries Seat0, Seat1, Seat3, Seat4 and
    // takes the first occupied one.
    for (std::size_t i = 0; i < OTHER_SEATS.size(); ++i) {
        const std::string seat(OTHER_SEATS[(first + i) % OTHER_SEATS.size()]);
        const std::string digit = seat.substr(4);
        if (Active("PlayerPanel" + digit) && Usable("GiftButton" + digit)) {
            Press("GiftButton" + digit);
            return;
        }
    }
}

void TableAutoplay::Leave() {
    // The table's answer takes the player to the lobby, which ends the run; unanswered, the time limit does.
    if (PopupOpen("LeavePopup")) {
        // Confirmed once only, until some other press, such as closing a dialog, replaces
        // lastAction_ and allows a new try.
        if (lastAction_ != "LeaveConfirmButton") Press("LeaveConfirmButton");
        return;
    }
    if (lastAction_ != "LeaveConfirmButton") Press("LeaveButton");
}

// The table's popups keep their root active while closed, so only the animator's flag tells open
// from closed.
bool TableAutoplay::PopupOpen(std::string_view name) const {
    Node* root = GetEngine().Find(name);
    auto* animator = root != nullptr && root->ActiveInHierarchy() ? root->GetComponent<Animator>() : nullptr;
    return animator != nullptr && animator->GetBool("isopen");
}

}  // namespace tp

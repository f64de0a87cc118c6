/*
 * Plays rounds by clicking the stake buttons by name. Each frame Update reads the manager's round
 * counters and checks for the end of the run, then for a failure, then for a betting phase whose
 * stakes are still to be picked. PickStakes chooses a stake index for each side and turns the
 * difference into plus and minus clicks. Once finished_ is set, Update returns at once, so the run
 * ends through one callback at most.
 */
#include "scenes/AndarBaharAutoplay.h"

#include "andarbahar/ABOptions.h"
#include "andarbahar/AndarBaharManager.h"
#include "core/GameManager.h"
#include "platform/engine/Clock.h"
#include "platform/ui/UiTestDriver.h"

namespace tp {

namespace {

constexpr double PRESS_DELAY = 1.0;  // it looks at the table a moment before it stakes

}  // namespace

bool AndarBaharAutoplay::Press(const std::string& name) {
    const bool pressed = UiTestDriver(GetEngine()).Click(name);
    if (options_.log) options_.log("autoplay: " + name + (pressed ? "" : " (not pressed)"));
    return pressed;
}

void AndarBaharAutoplay::Start() {
    // The first round's time limit counts from here.
    settledAt_ = GetClock().Time();
}

void AndarBaharAutoplay::Update() {
    if (finished_ || manager_ == nullptr) return;
    const double now = GetClock().Time();
    if (manager_->RoundsPlayed() >= options_.rounds) {
        finished_ = true;
        if (options_.done) options_.done();
        return;
    }
    if (manager_->RoundsFailed() > 0 || now - settledAt_ > options_.roundTimeLimit) {
        finished_ = true;
        if (options_.fail)
            options_.fail(FAILED_EXIT, manager_->RoundsFailed() > 0
                                           ? "autoplay: an Andar Bahar round was refused"
                                           : "autoplay: an Andar Bahar round did not end in time");
        return;
    }
    // A newly settled round restarts the time limit for the next one.
    if (settled_ != manager_->RoundsPlayed()) {
        settled_ = manager_->RoundsPlayed();
        settledAt_ = now;
    }
    if (manager_->CurrentPhase() != AndarBaharManager::Phase::Betting || betOn_ == manager_->RoundsBegun()) {
        // Clearing seenAt_ makes the next betting phase wait its own PRESS_DELAY.
        seenAt_ = -1.0;
        return;
    }
    if (seenAt_ < 0) seenAt_ = now;
    if (now - seenAt_ < PRESS_DELAY) return;
    // Marked before the clicks, so a round gets its stakes once, whether or not each press
    // succeeds.
    betOn_ = manager_->RoundsBegun();
    PickStakes();
}

void AndarBaharAutoplay::PickStakes() {
    ABOptions* options = ABOptions::Inst;
    if (options == nullptr) return;
    const GameManager* session = GameManager::Instance;
    const std::int64_t balance = session != nullptr ? session->localPlayerChips : 0;
    const int last = static_cast<int>(options->AB_Amount_list.size()) - 1;
    std::uniform_int_distribution<int> pick(0, last);
    int andar = pick(random_), bahar = pick(random_);
    // Two zeros would be no bet, so a side chosen by chance is raised to the first stake.
    if (andar == 0 && bahar == 0) (random_() % 2 == 0 ? andar : bahar) = 1;
    auto sum = [&] {
        return options->AB_Amount_list[static_cast<std::size_t>(andar)] +
               options->AB_Amount_list[static_cast<std::size_t>(bahar)];
    };
    // Lowers the higher index until the sum fits or both are at most 1. With a balance of 1000 and
    // stakes 0, 100, 500, 1000, indexes 3 and 2 (1500) become 2 and 2 (1000).
    while (sum() > balance && (andar > 1 || bahar > 1))
        (andar >= bahar ? andar : bahar) -= 1;
    auto stepTo = [this](const std::string& side, int from, int to) {
        for (; from < to; ++from)
            Press(side + "PlusButton");
        for (; from > to; --from)
            Press(side + "MinusButton");
    };
    // One click moves one step: from index 1 to 3 takes two plus presses.
    stepTo("Andar", options->AndarIndex(), andar);
    stepTo("Bahar", options->BaharIndex(), bahar);
}

}  // namespace tp

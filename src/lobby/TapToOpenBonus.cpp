/*
 * Runs the chip flight of a collected bonus from one repeating timer. Start turns the waypoint
 * nodes into positions, the button starts the timer, and each tick launches a chip or ends the
 * run. Start must come first, since the flights use the positions it stored.
 */
#include "lobby/TapToOpenBonus.h"

#include "lobby/LobbyKit.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Node.h"
#include "platform/tween/Sequence.h"
#include "platform/tween/Tween.h"
#include "platform/tween/Tweening.h"

namespace tp {

namespace {
constexpr const char* TICKER = "InstChips";
constexpr int PATH_SAMPLES = 5;
}  // namespace

void TapToOpenBonus::Start() {
    waypointsVector.clear();
    // Positions are read once, so waypoints moved later do not change the path; a waypoint whose
    // node is gone is left out.
    for (const NodeHandle& point : waypoints) {
        if (Node* node = point.Get()) waypointsVector.push_back(node->WorldPosition());
    }
}

void TapToOpenBonus::CollectButtonOnCLick() {
    InvokeRepeating(TICKER, 0.0, TICK, [this] { InstChips(); });
}

void TapToOpenBonus::InstChips() {
    ++chipCounter;
    // Ticks 1 to 10 each launch a chip, and tick 11 stops the timer.
    if (chipCounter > CHIPS) {
        CancelInvoke(TICKER);
        if (Node* content = bonusGO.Get()) content->SetActive(false);
        // The last chip starts one TICK before this point, so waiting a full FLIGHT of 1.0 s ends
        // about 0.1 s after it lands.
        if (onChipsFlown) Invoke("ChipsFlown", FLIGHT, [this] { onChipsFlown(); });
        return;
    }
    Node* original = chipsTemplateGO.Get();
    Node* start = chipsPos.Get();
    // The tick has already been counted, so the timer still ends after its eleventh tick when the
    // template or start is missing.
    if (original == nullptr || start == nullptr) return;
    Node* chip = GetEngine().Instantiate(*original, start->Parent(), start->WorldPosition());
    chip->SetLocalRotation({0, 0, 0});
    chip->SetActive(true);
    ScaleTo(*chip, 0.3f, FLIGHT);
    MakeSequence(*chip).AppendInterval(0.5).AppendCallback([] { LobbyKit::Play("click"); });
    // The flight outlasts this call, so its callback holds handles and looks both nodes up again
    // on arrival.
    NodeHandle stack = mainchipsPos;
    NodeHandle flying = chip->Handle();
    PathMove(*chip, waypointsVector, FLIGHT, PathType::CatmullRom, PATH_SAMPLES)
        .SetEase(Ease::OutQuint)
        .OnComplete([stack, flying] {
            if (Node* target = stack.Get()) {
                NodeHandle again = stack;
                // Chips land about as far apart as a shake lasts, 0.1 s. Setting the scale back to
                // 1 keeps leftovers of one shake from building up in the next.
                ShakeScale(*target, 0.1, 1.0f, 10, 90.0f, false).OnComplete([again] {
                    if (Node* n = again.Get()) n->SetLocalScale({1, 1, 1});
                });
            }
            if (Node* n = flying.Get()) n->Destroy();
        });
}

}  // namespace tp

#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/NodeHandle.h"

namespace tp {

class Engine;
class SimulatedAdService;

// Draws the advert that the desktop ad stand-in is showing as a full-window card above every scene: what it is,
// the seconds it still plays and a close button ("AdvertClose") that becomes usable once the advert may be
// closed. The card takes every click below it.
class AdvertOverlay : public Component {
public:
    static constexpr int SORTING_ORDER = 900;  // below the toasts and dialogs

    explicit AdvertOverlay(SimulatedAdService* ads) : ads_(ads) {}

    // Builds the overlay canvas (kept through scene changes).
    static AdvertOverlay* Create(Engine& engine, SimulatedAdService* ads);

    std::string_view TypeName() const override { return "AdvertOverlay"; }

protected:
    void Awake() override;
    void LateUpdate() override;

private:
    SimulatedAdService* ads_;
    NodeHandle card_, unit_, countdown_, close_;
};

}  // namespace tp

#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/NodeHandle.h"

namespace tp {

class Text;

// A pop-up tooltip: ShowToolTip grows it after a short delay and hides it HIDE_AFTER seconds later. Reached from
// controls of the scene; the dealer's tooltip is the class-wide _dealerTooltip.
class ToolTipMsg : public Component {
public:
    static constexpr double SCALE_TIME = 0.5;
    static constexpr double SHOW_DELAY = 1.0;
    static constexpr double HIDE_AFTER = 2.0;

    static inline ToolTipMsg* _dealerTooltip = nullptr;

    NodeHandle _rect;
    Text* _msg = nullptr;

    ~ToolTipMsg() override;

    void ShowToolTip(const std::string& message);
    void HideToolTip();

    std::string_view TypeName() const override { return "ToolTipMsg"; }

protected:
    void Awake() override;
};

}  // namespace tp

#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/NodeHandle.h"

#include <string>
#include <vector>

namespace tp {

class Text;

// One of the lobby's six boot-amount lists (limit, no limit, private, tournament, the two variations): its slot
// objects in display order, the listing type whose amounts it shows, and its bet caption when it has one.
class BootAmountList : public Component {
public:
    std::string listingType;         // scene data: "limit", "nolimit", "private", "OLC", ...
    std::vector<NodeHandle> slots;   // scene data: objects carrying GetBootAmount
    Text* caption = nullptr;         // "Bet <last amount> Only"; may be absent
    float slotSpacing = 0;           // scene data: distance between slot centres in the row; 0 keeps them in place

    // Writes the listed amounts into the slots (extra amounts are dropped) and the caption; the shown slots are
    // centred in their row and the rest hidden.
    void Fill(const std::vector<std::string>& amounts);

    std::string_view TypeName() const override { return "BootAmountList"; }
};

}  // namespace tp

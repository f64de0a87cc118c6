#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Vec3.h"

#include <cstdint>

namespace tp {

class Text;

// A flying chip token of the Andar Bahar view: shows its amount, flies to its destination and is gone on arrival.
class collectChip : public CloneableComponent<collectChip> {
public:
    Text* chips = nullptr;  // found under its own node when created
    std::int64_t _amount = 0;

    void InitChipsAndAnimation(Vec3 destination, std::int64_t amount, float time, bool isTip);
    void InitCollectChipsAndAnimation(Vec3 destination, std::int64_t amount, float time);

    std::string_view TypeName() const override { return "collectChip"; }

protected:
    void Awake() override;
};

}  // namespace tp

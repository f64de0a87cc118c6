#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/NodeHandle.h"

#include <string>

namespace tp {

// Shows the Hindi invite picture while "Language" is 1.
class ChangeInviteImage : public Component {
public:
    std::string sp;  // scene data: the Hindi picture (sprite name)
    NodeHandle img;  // the picture element (Image)

    std::string_view TypeName() const override { return "ChangeInviteImage"; }

protected:
    void Update() override;
};

}  // namespace tp

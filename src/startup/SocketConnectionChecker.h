#pragma once

#include "platform/engine/Component.h"

namespace tp {

// A marker component of the table scene, without fields or behaviour.
class SocketConnectionChecker : public Component {
public:
    std::string_view TypeName() const override { return "SocketConnectionChecker"; }
};

}  // namespace tp

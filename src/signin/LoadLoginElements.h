#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/NodeHandle.h"

namespace tp {

// The login scene's controller: shows the chips offered for a Google sign-in, signs a returning Google player in
// by itself, and forwards the two login buttons to the login controller.
class LoadLoginElements : public Component {
public:
    // --- fields, scene data
    NodeHandle fbChipsTextOnly;  // rich-text label: the chips offered for signing in with Google
    NodeHandle rawImage;         // picture element of the login scene

    std::string_view TypeName() const override { return "LoadLoginElements"; }

    void GuestLogin();
    void FacebookLogin();

protected:
    void Start() override;
};

}  // namespace tp

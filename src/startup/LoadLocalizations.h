#pragma once

#include "platform/engine/Component.h"

namespace tp {

// The controller of the first-run language scene: each button stores the choice and goes on to the login scene.
class LoadLocalizations : public Component {
public:
    void LoadEnglish();
    void LoadHindi();

    std::string_view TypeName() const override { return "LoadLocalizations"; }

protected:
    void Start() override;

private:
    void Choose(int language);
};

}  // namespace tp

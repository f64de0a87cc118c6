#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"

namespace tp {

class RichText;

// A typewriter reveal of its own label: one more character every CHARACTER_TIME (plus a frame), the whole text
// for HOLD_TIME, then again from an empty label. A change of the text is picked up at the next character.
class TextTyper : public Component {
public:
    static constexpr double CHARACTER_TIME = 0.1;
    static constexpr double HOLD_TIME = 5.0;

    RichText* m_TextComponent = nullptr;
    bool hasTextChanged = false;

    std::string_view TypeName() const override { return "TextTyper"; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    Routine RevealCharacters();

    int listener_ = 0;
};

}  // namespace tp

#pragma once

#include "platform/engine/Component.h"

#include <string>

namespace tp {

class RichText;
class Text;

// A scene label with its own Hindi text, applied when it starts while "Language" is 1; otherwise the label
// keeps the English text and font of the scene.
class Localisation : public Component {
public:
    RichText* _text = nullptr;     // looked up when created
    Text* _defaulttext = nullptr;  // looked up when created
    std::string aText;             // scene data: the Hindi text
    bool useDefaultText = false;   // scene data: a plain-text label

    std::string_view TypeName() const override { return "Localisation"; }

protected:
    void Awake() override;
    void Start() override;
};

}  // namespace tp

#pragma once

#include <string>

#include "platform/engine/Color.h"
#include "platform/ui/Text.h"
#include "platform/ui/Vec2.h"

namespace tp {

class Button;
class Engine;
class Image;
class InputField;
class Node;
class RichText;
class Slider;
class Toggle;
class ToggleGroup;

// Builders of common widget shapes for scene builders. Every box is placed by Place(anchor, position, size):
// anchor and pivot alike, e.g. anchor {0, 1} and position {20, -40} is 20 right of and 40 below the parent's
// top-left corner.
class UiFactory {
public:
    static Node* MakeCanvas(Engine& engine, const std::string& name, int sortingOrder = 0);
    static Node* MakeRect(Node& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size);
    // A nine-sliced sprite when border > 0.
    static Image* MakeImage(Node& parent, const std::string& name, const std::string& sprite, Vec2 anchor,
                            Vec2 position, Vec2 size, float border = 0.0f);
    static Text* MakeLabel(Node& parent, const std::string& name, const std::string& text, float fontSize,
                           Vec2 anchor, Vec2 position, Vec2 size, TextAnchor alignment = TextAnchor::MiddleLeft,
                           Color color = Color::White());
    static RichText* MakeRichLabel(Node& parent, const std::string& name, const std::string& text, float fontSize,
                                   Vec2 anchor, Vec2 position, Vec2 size,
                                   TextAnchor alignment = TextAnchor::MiddleLeft, Color color = Color::White());
    // A sliced button sprite with a centred caption child named name + "Text".
    static Button* MakeButton(Node& parent, const std::string& name, const std::string& sprite,
                              const std::string& caption, Vec2 anchor, Vec2 position, Vec2 size);
    // A box with a checkmark child (name + "Check") and a caption to its right (name + "Label").
    static Toggle* MakeToggle(Node& parent, const std::string& name, const std::string& caption, Vec2 anchor,
                              Vec2 position, ToggleGroup* group = nullptr);
    // A track with a fill (name + "Fill") and a handle (name + "Handle").
    static Slider* MakeSlider(Node& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size);
    // A field with its text (name + "Text") and placeholder (name + "Placeholder").
    static InputField* MakeInputField(Node& parent, const std::string& name, const std::string& placeholder,
                                      Vec2 anchor, Vec2 position, Vec2 size);
};

}  // namespace tp

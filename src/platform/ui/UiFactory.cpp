/*
 * Builds widgets as small node trees: MakeRect adds a placed node under the parent, MakeImage and
 * the labels put a graphic on such a node, and the larger builders combine these. The behaviour
 * component sits on the same node as the background image, and captions, checkmark, fill and
 * handle are its children. Toggles, sliders and input fields receive their parts as node handles,
 * so the parts are built before they are wired in. Builders return the component rather than the
 * node, except for the canvas and the bare rectangle.
 */
#include "platform/ui/UiFactory.h"

#include "platform/engine/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/ToggleGroup.h"

namespace tp {
namespace {

const Color CAPTION = Color::FromBytes(255, 255, 255);
const Color DIM = Color::FromBytes(140, 150, 170);

// Shared body of MakeLabel and MakeRichLabel; T needs SetText and the public fields fontSize,
// alignment and color.
template <class T>
T* Label(Node& parent, const std::string& name, const std::string& text, float fontSize, Vec2 anchor,
         Vec2 position, Vec2 size, TextAnchor alignment, Color color) {
    Node* n = UiFactory::MakeRect(parent, name, anchor, position, size);
    auto* label = n->AddComponent<T>();
    label->SetText(text);
    label->fontSize = fontSize;
    label->alignment = alignment;
    label->color = color;
    return label;
}

}  // namespace

// The canvas is a top-level node of the engine, with no parent. UiTree visits canvases by
// ascending sortingOrder, so a higher one is drawn later, over the others.
Node* UiFactory::MakeCanvas(Engine& engine, const std::string& name, int sortingOrder) {
    Node* n = engine.CreateNode(name);
    n->AddComponent<Canvas>()->sortingOrder = sortingOrder;
    return n;
}

Node* UiFactory::MakeRect(Node& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size) {
    Node* n = parent.AddChild(name);
    n->AddComponent<RectTransform>()->Place(anchor, position, size);
    return n;
}

Image* UiFactory::MakeImage(Node& parent, const std::string& name, const std::string& sprite, Vec2 anchor,
                            Vec2 position, Vec2 size, float border) {
    auto* image = MakeRect(parent, name, anchor, position, size)->AddComponent<Image>();
    image->sprite = sprite;
    // Without a border the image keeps its default type and slice settings.
    if (border > 0) {
        image->type = Image::Type::Sliced;
        image->sliceBorder = border;
    }
    return image;
}

Text* UiFactory::MakeLabel(Node& parent, const std::string& name, const std::string& text, float fontSize,
                           Vec2 anchor, Vec2 position, Vec2 size, TextAnchor alignment, Color color) {
    return Label<Text>(parent, name, text, fontSize, anchor, position, size, alignment, color);
}

RichText* UiFactory::MakeRichLabel(Node& parent, const std::string& name, const std::string& text, float fontSize,
                                   Vec2 anchor, Vec2 position, Vec2 size, TextAnchor alignment, Color color) {
    return Label<RichText>(parent, name, text, fontSize, anchor, position, size, alignment, color);
}

Button* UiFactory::MakeButton(Node& parent, const std::string& name, const std::string& sprite,
                              const std::string& caption, Vec2 anchor, Vec2 position, Vec2 size) {
    Image* image = MakeImage(parent, name, sprite, anchor, position, size, 24.0f);
    image->sliceScale = 0.6f;
    Node& n = image->GetNode();
    auto* button = n.AddComponent<Button>();
    // The caption scales with the button: a height of 100 gives font size 42. It is as large as
    // the button and sits 2 units above its centre.
    Text* text = MakeLabel(n, name + "Text", caption, size.y * 0.42f, {0.5f, 0.5f}, {0, 2}, size,
                           TextAnchor::MiddleCenter, CAPTION);
    text->font = "english-bold";
    return button;
}

Toggle* UiFactory::MakeToggle(Node& parent, const std::string& name, const std::string& caption, Vec2 anchor,
                              Vec2 position, ToggleGroup* group) {
    Image* box = MakeImage(parent, name, "toggle-box", anchor, position, {36, 36});
    Node& n = box->GetNode();
    auto* toggle = n.AddComponent<Toggle>();
    // A 30-unit check centred in the 36-unit box leaves 3 units free on each side.
    Image* check = MakeImage(n, name + "Check", "checkmark", {0.5f, 0.5f}, {0, 0}, {30, 30});
    check->color = Color::FromBytes(255, 213, 79);
    // Keeps the checkmark out of pointer hits, so a press on it lands on the box, whose node
    // carries the Toggle.
    check->raycastTarget = false;
    // Anchor and pivot are both the right middle, so the label's right edge lies 130 units beyond
    // the box's right edge. Being 120 wide, it starts 10 units to the right of the box.
    MakeLabel(n, name + "Label", caption, 22, {1, 0.5f}, {130, 0}, {120, 36});
    toggle->SetGraphic(check->GetNode().Handle());
    if (group) toggle->SetGroup(group);
    return toggle;
}

Slider* UiFactory::MakeSlider(Node& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size) {
    Image* track = MakeImage(parent, name, "slider-track", anchor, position, size);
    track->color = Color::FromBytes(52, 60, 88);
    Node& n = track->GetNode();
    auto* slider = n.AddComponent<Slider>();
    // Fill and handle both start from the track's left middle, the fill at the track's full size.
    // Neither takes raycasts, so presses on them go to the track, which carries the Slider.
    Image* fill = MakeImage(n, name + "Fill", "slider-track", {0, 0.5f}, {0, 0}, size);
    fill->color = Color::FromBytes(76, 175, 80);
    fill->raycastTarget = false;
    Image* handle = MakeImage(n, name + "Handle", "slider-handle", {0, 0.5f}, {0, 0}, {size.y * 1.6f, size.y * 1.6f});
    handle->raycastTarget = false;
    // Replaces the square size given above: with a track height of 20 the handle is made 32 by 32,
    // then its size delta becomes 32 by 12.
    handle->GetNode().GetComponent<RectTransform>()->SetSizeDelta({size.y * 1.6f, size.y * 0.6f});
    slider->SetFillRect(fill->GetNode().Handle());
    slider->SetHandleRect(handle->GetNode().Handle());
    return slider;
}

InputField* UiFactory::MakeInputField(Node& parent, const std::string& name, const std::string& placeholder,
                                      Vec2 anchor, Vec2 position, Vec2 size) {
    Image* back = MakeImage(parent, name, "input-field", anchor, position, size, 20.0f);
    Node& n = back->GetNode();
    auto* field = n.AddComponent<InputField>();
    // The inner box is 28 units narrower and centred, leaving 14 on each side: a field 300 wide
    // has 272 for its text.
    Vec2 inner{size.x - 28, size.y};
    Text* text = MakeLabel(n, name + "Text", "", size.y * 0.45f, {0.5f, 0.5f}, {0, 0}, inner,
                           TextAnchor::MiddleLeft, Color::FromBytes(30, 30, 40));
    // Shares the text's rectangle and left alignment, so the hint stands where typed text will
    // appear. Its font is slightly smaller: at height 40 it is 16.8 against 18.
    Text* hint = MakeLabel(n, name + "Placeholder", placeholder, size.y * 0.42f, {0.5f, 0.5f}, {0, 0}, inner,
                           TextAnchor::MiddleLeft, DIM);
    field->SetTextComponent(text->GetNode().Handle());
    field->SetPlaceholder(hint->GetNode().Handle());
    return field;
}

}  // namespace tp

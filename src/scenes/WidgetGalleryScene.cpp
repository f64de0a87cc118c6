/*
 * Builds a demonstration screen for the widget factory, the tweens and the animators. Build makes
 * the canvas, background and title, then the popup, and then four panels that fill themselves
 * through one shared panel helper. After that nothing here runs per frame: the endless tweens move
 * things by themselves, and listeners answer clicks and value changes. Listeners keep node
 * handles, not pointers, and look the node up on every call, so a callback that comes after its
 * node is gone does nothing to it. The popup has to exist before the fills panel, whose button
 * opens it.
 */
#include "scenes/WidgetGalleryScene.h"

#include <memory>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/tween/Tweening.h"
#include "platform/ui/Animator.h"
#include "platform/ui/BackKeyListener.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Slider.h"
#include "platform/ui/SpriteRenderer.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/ToggleGroup.h"
#include "platform/ui/UiFactory.h"
#include "platform/ui/UiTweens.h"

namespace tp {
namespace {

using F = UiFactory;
// Anchors count from the bottom left, so y = 1 is the top edge and offsets that go down from it
// are negative.
constexpr Vec2 TOP_LEFT{0, 1};
constexpr Vec2 CENTER{0.5f, 0.5f};
const Color GOLD = Color::FromBytes(242, 193, 78);

// Makes a titled background and returns its node, which the caller fills with offsets from the
// panel's top left. The title keeps 24 units free on both sides, so a 380 wide panel gets a 332
// wide title. Callers keep 20 units between panels: the controls end at x = 30 + 380 = 410 and the
// next column starts at 430; the cards end at y = -96 - 300 = -396 and the tweens start at -416.
Node* Panel(Node& canvas, const std::string& name, const std::string& title, Vec2 position, Vec2 size) {
    Image* panel = F::MakeImage(canvas, name, "panel", TOP_LEFT, position, size, 28);
    F::MakeLabel(panel->GetNode(), name + "Title", title, 26, TOP_LEFT, {24, -14}, {size.x - 48, 36},
                 TextAnchor::MiddleLeft, GOLD)
        ->font = "english-bold";
    return &panel->GetNode();
}

void Controls(Node& canvas) {
    Node* p = Panel(canvas, "ControlsPanel", "Controls", {30, -96}, {380, 596});
    Text* clicks = F::MakeLabel(*p, "ClickCount", "Clicks: 0", 20, TOP_LEFT, {24, -548}, {332, 30});
    // The count is on the heap because it must outlive this function and be one number for three
    // buttons. Every copy of the listener shares it, so Play, Pack and then Buy show "Clicks: 3".
    auto count = std::make_shared<int>(0);
    auto onClick = [count, handle = clicks->GetNode().Handle()] {
        ++*count;
        if (Node* n = handle.Get()) n->GetComponent<Text>()->SetText("Clicks: " + std::to_string(*count));
    };
    F::MakeButton(*p, "PlayButton", "button-green", "Play", TOP_LEFT, {24, -62}, {156, 56})->onClick.AddListener(onClick);
    F::MakeButton(*p, "PackButton", "button-red", "Pack", TOP_LEFT, {200, -62}, {156, 56})->onClick.AddListener(onClick);
    // Show gets no listener, since it is here to present the disabled look.
    F::MakeButton(*p, "ShowButton", "button-blue", "Show", TOP_LEFT, {24, -130}, {156, 56})->SetInteractable(false);
    F::MakeButton(*p, "BuyButton", "button-yellow", "Buy", TOP_LEFT, {200, -130}, {156, 56})->onClick.AddListener(onClick);

    F::MakeLabel(*p, "TogglesTitle", "Language", 20, TOP_LEFT, {24, -204}, {200, 28}, TextAnchor::MiddleLeft,
                 Color::FromBytes(190, 198, 220));
    auto* group = F::MakeRect(*p, "LanguageGroup", TOP_LEFT, {0, 0}, {0, 0})->AddComponent<ToggleGroup>();
    Toggle* english = F::MakeToggle(*p, "EnglishToggle", "English", TOP_LEFT, {24, -240}, group);
    // Set before the listener below is attached, so this first change does not reach it; the title
    // is already given the English font when it is made.
    english->SetIsOn(true);
    F::MakeToggle(*p, "HindiToggle", "Hindi", TOP_LEFT, {200, -240}, group);
    // The language switch changes the title's font at run time, as the game does between its two fonts.
    english->onValueChanged.AddListener([root = canvas.Handle()](bool on) {
        // Only the English toggle is listened to, so its going off is taken as the choice of
        // Hindi. The title is searched for by name at each change, and renaming that node would
        // quietly stop the font switch.
        Node* c = root.Get();
        if (Node* title = c ? c->FindChild("GalleryTitle") : nullptr)
            title->GetComponent<Text>()->font = on ? "english-bold" : "hindi-bold";
    });
    // Made without the group, so it switches independently of the two languages.
    F::MakeToggle(*p, "SoundToggle", "Sound", TOP_LEFT, {24, -288})->SetIsOn(true);

    F::MakeLabel(*p, "SliderTitle", "Boot amount", 20, TOP_LEFT, {24, -344}, {200, 28}, TextAnchor::MiddleLeft,
                 Color::FromBytes(190, 198, 220));
    Slider* slider = F::MakeSlider(*p, "BootSlider", TOP_LEFT, {34, -388}, {240, 20});
    Text* value = F::MakeLabel(*p, "BootValue", "", 22, TOP_LEFT, {290, -380}, {70, 36}, TextAnchor::MiddleRight);
    // Attached before the value is set, because the label starts empty and only this listener
    // writes to it: setting 40 below is what first shows "40".
    slider->onValueChanged.AddListener([handle = value->GetNode().Handle()](float v) {
        if (Node* n = handle.Get()) n->GetComponent<Text>()->SetText(std::to_string(int(v)));
    });
    // The range is widened before the value is set, so that 40 lies inside it.
    slider->SetMaxValue(100);
    slider->SetWholeNumbers(true);
    slider->SetValue(40);

    F::MakeLabel(*p, "InputTitle", "Private table", 20, TOP_LEFT, {24, -432}, {200, 28}, TextAnchor::MiddleLeft,
                 Color::FromBytes(190, 198, 220));
    InputField* code = F::MakeInputField(*p, "CodeInput", "Enter table code", TOP_LEFT, {24, -468}, {332, 56});
    code->contentType = InputField::ContentType::Alphanumeric;
    code->characterLimit = 8;
}

void Cards(Node& canvas) {
    Node* p = Panel(canvas, "CardsPanel", "Cards and chips", {430, -96}, {520, 300});
    const char* cards[] = {"heart-ace", "spade-king", "club-seven", "diamond-ten"};
    for (int i = 0; i < 4; ++i) {
        // A step of 96 leaves 16 units between cards 80 wide: they start at x = 28, 124, 220 and
        // 316.
        Image* card = F::MakeImage(*p, std::string("Card") + std::to_string(i), cards[i], TOP_LEFT,
                                   {28.0f + i * 96, -62}, {80, 112});
        card->preserveAspect = true;
    }
    // A sprite renderer card that keeps turning over: half a turn about y, the face swapped at the edge.
    Node* flip = p->AddChild("FlippingCard");
    // This position is the card's middle, not its corner. A fifth slot would start at x = 412 and
    // y = -62, and half of 80 by 112 further on gives 452 and -118.
    flip->SetLocalPosition({28 + 4 * 96 + 40, -118, 0});
    auto* sprite = flip->AddComponent<SpriteRenderer>();
    sprite->sprite = "card-back";
    sprite->size = {80, 112};
    // One pass takes 0.8 + 0.25 + 0.25 = 1.3 seconds and swaps the face once, so back and king
    // alternate and the full cycle is 2.6 seconds. The card turns to 90 degrees and then back to 0
    // rather than on to 180, which would show the picture mirrored.
    MakeSequence(*flip)
        .AppendInterval(0.8)
        .Append(RotateTo(*flip, {0, 90, 0}, 0.25).SetEase(Ease::InSine))
        .AppendCallback([handle = flip->Handle()] {
            if (Node* n = handle.Get()) {
                auto* s = n->GetComponent<SpriteRenderer>();
                s->sprite = s->sprite == "card-back" ? "heart-king" : "card-back";
            }
        })
        .Append(RotateTo(*flip, {0, 0, 0}, 0.25).SetEase(Ease::OutSine))
        .SetLoops(-1);
    const char* chips[] = {"chip", "chip-blue", "chip-green", "chip-black", "coin"};
    // The chips stand centred under the cards: 40 + 28 and 28 + 40 both give x = 68, and the step
    // is the same.
    for (int i = 0; i < 5; ++i)
        F::MakeImage(*p, std::string("Chip") + std::to_string(i), chips[i], TOP_LEFT, {40.0f + i * 96, -190}, {56, 56});
    F::MakeRichLabel(*p, "PotLabel", "Pot <#F2C14E><size=30>1.5 Cr</size></color>  Boot <#4CAF50>10 K</color>", 22,
                     TOP_LEFT, {28, -250}, {470, 34});
}

void Motion(Node& canvas) {
    Node* p = Panel(canvas, "MotionPanel", "Tweens", {430, -416}, {520, 276});
    // A chip travels a Catmull-Rom loop, back and forth.
    Image* chip = F::MakeImage(*p, "MovingChip", "chip", CENTER, {-200, -60}, {48, 48});
    // The path points are offsets from where the layout put the chip, so moving the image moves
    // its whole path with it.
    Vec3 start = chip->GetNode().LocalPosition();
    PathMove(chip->GetNode(),
             {start + Vec3(80, 90, 0), start + Vec3(170, 10, 0), start + Vec3(250, 90, 0), start + Vec3(230, 0, 0)},
             2.0, PathType::CatmullRom, 10, true)
        .SetEase(Ease::InOutSine)
        .SetLoops(-1, LoopType::Yoyo);
    // A pulsing badge with a count.
    Image* badge = F::MakeImage(*p, "PulseBadge", "badge", CENTER, {160, 40}, {56, 56});
    // The count is a child of the badge, so it grows and shrinks with it.
    F::MakeLabel(badge->GetNode(), "PulseBadgeText", "3", 26, CENTER, {0, 0}, {56, 56}, TextAnchor::MiddleCenter)
        ->font = "english-bold";
    ScaleTo(badge->GetNode(), 1.25f, 0.6).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo);
    // A turning icon.
    Image* gear = F::MakeImage(*p, "SpinningIcon", "icon-settings", CENTER, {160, -52}, {64, 64});
    gear->color = Color::FromBytes(144, 202, 249);
    // Each loop adds a whole turn at constant speed, so the joins between loops do not show.
    RotateBy(gear->GetNode(), {0, 0, -360}, 3.0).SetEase(Ease::Linear).SetLoops(-1, LoopType::Incremental);
    F::MakeLabel(*p, "MotionNote", "Catmull-Rom path, pulse and spin tweens", 16, TOP_LEFT,
                 {24, -240}, {472, 24}, TextAnchor::MiddleLeft, Color::FromBytes(150, 160, 185));
}

void Fills(Node& canvas, Node& popup) {
    Node* p = Panel(canvas, "FillPanel", "Fills and fades", {970, -96}, {280, 596});
    Image* radial = F::MakeImage(*p, "RadialFill", "circle", TOP_LEFT, {70, -62}, {140, 140});
    radial->color = GOLD;
    radial->type = Image::Type::Filled;
    radial->fillMethod = Image::FillMethod::Radial360;
    radial->fillOrigin = 2;
    // The fill tween runs from the current amount, so the ring has to start empty; each restart
    // then drops it back to 0.
    radial->SetFillAmount(0);
    FillTo(*radial, 1.0f, 2.0).SetEase(Ease::Linear).SetLoops(-1, LoopType::Restart);
    F::MakeImage(*p, "RadialIcon", "icon-star", TOP_LEFT, {110, -102}, {60, 60})->color = Color::FromBytes(60, 40, 10);

    F::MakeLabel(*p, "TimerTitle", "Turn timer", 20, TOP_LEFT, {24, -220}, {232, 28}, TextAnchor::MiddleLeft,
                 Color::FromBytes(190, 198, 220));
    // Same place and size as the fill made after it, so the dark track shows wherever the bar has
    // run down.
    F::MakeImage(*p, "TimerBack", "slider-track", TOP_LEFT, {24, -254}, {232, 20})->color = Color::FromBytes(52, 60, 88);
    Image* bar = F::MakeImage(*p, "TimerFill", "slider-track", TOP_LEFT, {24, -254}, {232, 20});
    bar->type = Image::Type::Filled;
    bar->color = Color::FromBytes(76, 175, 80);
    FillTo(*bar, 0.0f, 4.0).SetEase(Ease::Linear).SetLoops(-1, LoopType::Restart);
    // Lasts 4 seconds like the fill, so both restart together and a full bar is green again. The
    // easing holds the red back: at 2 seconds the colour is only a quarter of the way, its red
    // channel near 114 between 76 and 229.
    ColorTo(*bar, Color::FromBytes(229, 57, 53), 4.0).SetEase(Ease::InQuad).SetLoops(-1, LoopType::Restart);

    Node* fading = F::MakeRect(*p, "FadingGroup", TOP_LEFT, {24, -300}, {232, 60});
    auto* group = fading->AddComponent<CanvasGroup>();
    F::MakeImage(*fading, "FadingIcon", "icon-gift", {0, 0.5f}, {0, 0}, {52, 52})->color = Color::FromBytes(239, 154, 154);
    F::MakeLabel(*fading, "FadingText", "Fading group", 20, {1, 0.5f}, {0, 0}, {168, 40});
    // The alpha belongs to the group, so the icon and the text fade as one without tweens of their
    // own.
    FadeTo(*group, 0.25f, 1.2).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo);

    Button* open = F::MakeButton(*p, "OpenPopupButton", "button-blue", "Popup", TOP_LEFT, {24, -390}, {232, 56});
    open->onClick.AddListener([handle = popup.Handle()] {
        if (Node* n = handle.Get()) n->GetComponent<Animator>()->SetBool("isopen", true);
    });
    Button* bounce = F::MakeButton(*p, "BounceButton", "button-gray", "Bounce", TOP_LEFT, {24, -458}, {232, 56});
    Image* coin = F::MakeImage(*p, "BounceCoin", "coin", TOP_LEFT, {108, -526}, {56, 56});
    Animator::ConfigureBounce(*coin->GetNode().AddComponent<Animator>());
    bounce->onClick.AddListener([handle = coin->GetNode().Handle()] {
        if (Node* n = handle.Get()) n->GetComponent<Animator>()->SetTrigger("bounce");
    });
}

// Makes the notice on a canvas of its own and returns the panel, not the canvas, because the panel
// carries the animator whose flag the opening button sets.
Node& Popup(Engine& engine) {
    Node* overlay = F::MakeCanvas(engine, "PopupCanvas", 10);
    Image* panel = F::MakeImage(*overlay, "InfoPopup", "panel-light", CENTER, {0, 0}, {520, 300}, 28);
    Node& n = panel->GetNode();
    Animator::ConfigurePopup(*n.AddComponent<Animator>());
    // Zero scale keeps the notice out of sight until the flag is first set.
    n.SetLocalScale(Vec3::Zero());
    F::MakeLabel(n, "InfoPopupTitle", "Notice", 30, {0.5f, 1}, {0, -24}, {460, 40}, TextAnchor::MiddleCenter,
                 Color::FromBytes(60, 40, 20))
        ->font = "english-bold";
    F::MakeLabel(n, "InfoPopupBody", "Popups open and close through their animator flag \"isopen\". Escape closes "
                 "this one too.", 22, CENTER, {0, 10}, {440, 110}, TextAnchor::MiddleCenter, Color::FromBytes(50, 50, 60));
    Button* close = F::MakeButton(n, "InfoPopupClose", "button-red", "Close", {0.5f, 0}, {0, 26}, {180, 56});
    // Shared by the Close button and the back key. It only clears the flag, so using it while the
    // popup is already closed changes nothing.
    auto closePopup = [handle = n.Handle()] {
        if (Node* p = handle.Get()) p->GetComponent<Animator>()->SetBool("isopen", false);
    };
    close->onClick.AddListener(closePopup);
    n.AddComponent<BackKeyListener>()->onBack.AddListener(closePopup);
    return n;
}

}  // namespace

void WidgetGalleryScene::Build(Engine& engine) {
    Node* canvas = F::MakeCanvas(engine, "GalleryCanvas");
    // Made first so that the rest is drawn over it; its zero size does not matter, as it is
    // stretched over the canvas.
    F::MakeImage(*canvas, "Background", "background", CENTER, {0, 0}, {0, 0})
        ->GetNode().GetComponent<RectTransform>()->Stretch();
    F::MakeRichLabel(*canvas, "GalleryTitle", "Widget <#F2C14E>Gallery</color>", 40, {0.5f, 1}, {0, -18},
                     {800, 60}, TextAnchor::MiddleCenter)
        ->font = "english-bold";
    Node& popup = Popup(engine);
    Controls(*canvas);
    Cards(*canvas);
    Motion(*canvas);
    Fills(*canvas, popup);
}

}  // namespace tp

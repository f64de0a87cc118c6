/*
 * Lays out the slot machine screen and hands its widgets to SlotsManager, which receives the
 * clicks. The manager is added to the canvas early because the helpers store labels, reels and
 * effect handles straight into its fields. Creation order is also drawing order: win effects lie
 * behind the machine, rails over the reels, and the top bar and pay table over the machine.
 * Listeners and translation keys come last, since they need the finished buttons and node names.
 */
#include "scenes/SlotsScene.h"

#include "core/GameManager.h"
#include "platform/engine/Engine.h"
#include "platform/tween/Tweening.h"
#include "platform/ui/Animator.h"
#include "platform/ui/BackKeyListener.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiFactory.h"
#include "scenes/ClientContext.h"
#include "scenes/KeyedLabels.h"
#include "scenes/LoadingScene.h"
#include "slots/ReelStrip.h"
#include "slots/SlotsManager.h"

#include <array>
#include <string>

namespace tp {

namespace {

using F = UiFactory;
constexpr Vec2 CENTER{0.5f, 0.5f};
constexpr Color GOLD = LoadingScene::GOLD;
constexpr Color SOFT = LoadingScene::SOFT;
// Shared by the machine and the win effects, so moving the machine takes the glow and coins along.
constexpr float MACHINE_Y = 60;
// The reel windows, the rails and the result lines are all placed from this height; the neighbour
// cards in MakeReel use fixed offsets and must be adjusted by hand if it changes.
constexpr float WINDOW_H = 300;
constexpr float CONTROLS_Y = -300;
constexpr float PAY_TABLE_W = 330;

Text* Label(Node& parent, const std::string& name, const std::string& text, float size, Vec2 anchor, Vec2 position,
            Vec2 box, Color color = SOFT) {
    return F::MakeLabel(parent, name, text, size, anchor, position, box, TextAnchor::MiddleCenter, color);
}

Text* CaptionOf(Button* button) {
    return button->GetNode().GetComponentInChildren<Text>(true);
}

// One reel: the card in the window and its neighbours, which the machine's rails cut off above and below.
ReelStrip* MakeReel(Node& machine, int k) {
    // Reels 0, 1 and 2 land at -230, 0 and 230; with windows 200 wide that leaves 30 between them.
    // Node names count from one: Slot1 to Slot3.
    const float x = -230.0f + 230.0f * static_cast<float>(k);
    std::string name = "Slot" + std::to_string(k + 1);
    Image* window = F::MakeImage(machine, name + "Window", "panel-light", CENTER, {x, 0}, {200, WINDOW_H}, 18);
    window->raycastTarget = false;
    auto* reel = window->GetNode().AddComponent<ReelStrip>();
    auto card = [&](const std::string& part, float y, Vec2 size, float alpha) {
        Image* image = F::MakeImage(window->GetNode(), name + part, "heart-ace", CENTER, {0, y}, size);
        image->raycastTarget = false;
        image->color = Color{1, 1, 1, alpha};
        return image;
    };
    // Only the near edge of each neighbour shows between the card and the rail.
    reel->above = card("Above", 165, {72, 100}, 0.5f);
    // This card spans -215 to -115 and the lower rail starts at -144, so 29 units stay visible, 10
    // below the centre card's edge at -105. The upper neighbour mirrors it.
    reel->below = card("Below", -165, {72, 100}, 0.5f);
    reel->center = card("Img", 0, {150, 210}, 1.0f);
    return reel;
}

// The pay table: slides in from the right edge ("slidein") and back out ("default") on "slide".
Animator* MakePayTable(Node& canvas, SlotsManager& slots) {
    // With a half width of 640, `out` is 815, which puts the panel's left edge at 650, just off
    // screen; `in` is 463, which puts its right edge at 628, 12 inside.
    const float out = 640 + PAY_TABLE_W / 2 + 10, in = 640 - PAY_TABLE_W / 2 - 12;
    Image* panel = F::MakeImage(canvas, "PayTablePanel", "panel", CENTER, {out, 40}, {PAY_TABLE_W, 380}, 24);
    Node& p = panel->GetNode();
    Label(p, "PayTableTitle", "Pay Table", 32, {0.5f, 1}, {0, -20}, {300, 44}, GOLD);
    // Each row pairs a caption with the address of the manager's field that receives its value
    // label. The row index goes into the node names PayName0 to PayName4, which Build ties to
    // translation keys, so a new order here needs the same order there.
    const std::array<std::pair<const char*, Text**>, 5> rows{{{"Trail", &slots.trailText},
                                                              {"Pure Sequence", &slots.pureSeqText},
                                                              {"Sequence", &slots.seqText},
                                                              {"Colour", &slots.colorText},
                                                              {"Pair", &slots.pairText}}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Rows step down by 54 from -86, so the fifth sits at -302 and its 40-high label still
        // ends inside the 380-high panel.
        float y = -86.0f - 54.0f * static_cast<float>(i);
        F::MakeLabel(p, std::string("PayName") + std::to_string(i), rows[i].first, 24, {0, 1}, {24, y}, {200, 40},
                     TextAnchor::MiddleLeft, Color::White());
        *rows[i].second = F::MakeLabel(p, std::string("PayValue") + std::to_string(i), "", 26, {1, 1}, {-24, y},
                                       {90, 40}, TextAnchor::MiddleRight, GOLD);
    }
    auto* animator = p.AddComponent<Animator>();
    auto slideTo = [](float x) {
        // The target x is captured by value because the returned callback outlives this call. An
        // instant entry sets the position at once; otherwise the tween reads the panel's current x
        // as its start, so a slide reversed halfway goes on from where the panel is.
        return [x](Animator& a, bool instant) {
            auto* rect = a.GetNode().GetComponent<RectTransform>();
            if (rect == nullptr) return;
            if (instant) return rect->SetAnchoredPosition({x, rect->AnchoredPosition().y});
            TweenFloat(
                a.GetNode(), [rect] { return rect->AnchoredPosition().x; },
                [rect](float v) {
                    // The y is read afresh at each step, so the slide changes x only.
                    rect->SetAnchoredPosition({v, rect->AnchoredPosition().y});
                },
                x, 0.35)
                .SetEase(Ease::OutQuad);
        };
    };
    // The panel was created at `out`, so it already stands where this state puts it. The state
    // length of 0.35 matches the tween's duration, and the two should change together.
    animator->AddState({"default", {}, slideTo(out), 0.35f});
    animator->AddState({"slidein", {}, slideTo(in), 0.35f});
    // Both transitions use the parameter "slide": true goes in, false goes back out.
    animator->AddTransition({"default", "slidein", "slide", true});
    animator->AddTransition({"slidein", "default", "slide", false});
    return animator;
}

// The win effects: a glow behind the machine that pulses on "slotwinner", and coins around it.
void MakeWinEffects(Node& canvas, SlotsManager& slots) {
    Image* glow = F::MakeImage(canvas, "WinGlow", "glow", CENTER, {0, MACHINE_Y}, {980, 520});
    glow->color = Color{GOLD.r, GOLD.g, GOLD.b, 0.85f};
    glow->raycastTarget = false;
    auto* pulse = glow->GetNode().AddComponent<Animator>();
    pulse->AddState({"Idle", {}, nullptr});
    // The glow grows to 1.12 at 0.3 seconds and is back to 1 at 0.6, which is also the state's
    // length, so the pulse ends at its normal size.
    pulse->AddState({"Win", {{0.0f, {1, 1, 1}}, {0.3f, {1.12f, 1.12f, 1}}, {0.6f, {1, 1, 1}}}, nullptr, 0.6f});
    pulse->AddTransition({"", "Win", "slotwinner", true, true});
    // No parameter is named here: Win falls back to Idle by itself, ready for the next
    // "slotwinner".
    pulse->AddTransition({"Win", "Idle", "", true, false, true});
    // The glow goes into the same list as the six coins, so the manager holds seven handles for
    // the effects.
    slots.winningParticle.push_back(glow->GetNode().Handle());
    // Offsets from the machine's centre. The nearest coins reach in to x = 408, clear of the
    // rails, which end at 390.
    const std::array<Vec2, 6> coins{{{-440, 110}, {440, 110}, {-470, -20}, {470, -20}, {-440, -150}, {440, -150}}};
    for (std::size_t i = 0; i < coins.size(); ++i) {
        Image* coin = F::MakeImage(canvas, "WinCoin" + std::to_string(i), "coin", CENTER,
                                   {coins[i].x, coins[i].y + MACHINE_Y}, {64, 64});
        coin->raycastTarget = false;
        slots.winningParticle.push_back(coin->GetNode().Handle());
    }
}

// A caption over a "-" value "+" group of the controls row.
Text* Stepper(Node& canvas, const std::string& name, const std::string& caption, float x, float valueWidth,
              Button** minus, Button** plus) {
    // The prefix names the nodes: "Spin" gives SpinCaption, SpinDecreaseButton and
    // SpinIncreaseButton. The caption's name is used for its translation key in Build.
    Label(canvas, name + "Caption", caption, 22, CENTER, {x, CONTROLS_Y + 52}, {valueWidth + 140, 30});
    Image* box = F::MakeImage(canvas, name + "Box", "panel", CENTER, {x, CONTROLS_Y}, {valueWidth, 60}, 14);
    Text* value = Label(box->GetNode(), name + "Text", "", 28, CENTER, {0, 0}, {valueWidth - 12, 48}, GOLD);
    // Lets a long amount shrink to fit the box, whose width is fixed by the caller.
    value->bestFit = true;
    // Half the box, half a 64-wide button and a gap of 8. For the stake box, 170 wide at x = 300,
    // the step is 125, so the buttons sit at 175 and 425.
    const float step = valueWidth / 2 + 40;
    *minus =
        F::MakeButton(canvas, name + "DecreaseButton", "button-blue", "-", CENTER, {x - step, CONTROLS_Y}, {64, 60});
    *plus =
        F::MakeButton(canvas, name + "IncreaseButton", "button-blue", "+", CENTER, {x + step, CONTROLS_Y}, {64, 60});
    return value;
}

}  // namespace

void SlotsScene::Build(Engine& engine, ClientContext& context) {
    // The session and the sound come before the canvas, so no component of this scene exists ahead
    // of them.
    LoadingScene::CreateSession(engine, context);
    LoadingScene::CreateAudioManager(engine, context);
    Node* canvas = F::MakeCanvas(engine, "SlotsCanvas");
    LoadingScene::MakeBackground(*canvas);
    auto* slots = canvas->AddComponent<SlotsManager>();

    // Must stay ahead of the machine, or the glow would be drawn over the reels.
    MakeWinEffects(*canvas, *slots);

    // --- the machine: three reels in their windows, the rails over the neighbouring cards
    Node* machine = F::MakeRect(*canvas, "Machine", CENTER, {0, MACHINE_Y}, {760, WINDOW_H});
    for (int k = 0; k < 3; ++k)
        slots->slots[static_cast<std::size_t>(k)] = MakeReel(*machine, k);
    // A rail's centre is 150 + 40 - 6 = 184 from the middle, so it covers 144 to 224 and overlaps
    // the window's edge by 6, leaving no slit where a card could show.
    const float rail = 80;
    for (auto [name, y] : {std::pair{"MachineTopRail", WINDOW_H / 2 + rail / 2 - 6},
                           std::pair{"MachineBottomRail", -WINDOW_H / 2 - rail / 2 + 6}}) {
        Image* bar = F::MakeImage(*machine, name, "panel", CENTER, {0, y}, {780, rail}, 18);
        bar->raycastTarget = false;
    }
    // The result lines sit on the rails: the prize on the lower one, the winning hand on the visible part of the
    // upper one.
    slots->winnerText =
        Label(*machine, "WinnerText", "", 38, CENTER, {0, -WINDOW_H / 2 - rail / 2 + 6}, {720, 50}, GOLD);
    // At 172 the line sits 12 below the rail's centre, because the top bar hides the rail's upper
    // part.
    slots->winningTextPro =
        Label(*machine, "WinningTextPro", "", 28, CENTER, {0, WINDOW_H / 2 + 22}, {600, 40}, Color::White());

    // --- top bar: back, title, pay table, balance (after the machine, so it covers the reels' tops)
    Image* bar = F::MakeImage(*canvas, "SlotsTopBar", "panel", {0.5f, 1}, {0, 0}, {1280, 100}, 20);
    Node& top = bar->GetNode();
    Button* back = F::MakeButton(top, "SlotsBackButton", "icon-back", "", {0, 0.5f}, {16, 0}, {60, 60});
    Label(top, "SlotsTitle", "Teen Patti Slots", 40, CENTER, {0, 0}, {520, 56}, GOLD);
    Button* info = F::MakeButton(top, "PayTableButton", "icon-info", "", {0, 0.5f}, {96, 0}, {60, 60});
    Image* chipsBox = F::MakeImage(top, "SlotsChipsBox", "panel-light", {1, 0.5f}, {-20, 0}, {280, 62}, 16);
    F::MakeImage(chipsBox->GetNode(), "SlotsChipsIcon", "chip", {0, 0.5f}, {8, 0}, {48, 48})->raycastTarget = false;
    slots->chipsText = F::MakeLabel(chipsBox->GetNode(), "SlotsChipsText", "", 30, {0, 0.5f}, {62, 0}, {206, 44},
                                    TextAnchor::MiddleLeft, Color{0.16f, 0.12f, 0.05f});
    slots->chipsText->bestFit = true;

    // --- controls: automatic spins, auto, spin, stake and max
    slots->numberOfSpinsText =
        Stepper(*canvas, "Spin", "Auto spins", -470, 90, &slots->spinDecreaseButton, &slots->spinIncreaseButton);
    slots->autoSpinButton =
        F::MakeButton(*canvas, "AutoSpinButton", "button-yellow", "AUTO", CENTER, {-250, CONTROLS_Y}, {150, 70});
    slots->spinButton =
        F::MakeButton(*canvas, "SpinButton", "button-green", "SPIN", CENTER, {0, CONTROLS_Y + 4}, {220, 84});
    // The image and caption are taken from the button just made, so these lines must follow the
    // assignment of spinButton.
    slots->spinButtonImage = slots->spinButton->GetNode().GetComponent<Image>();
    slots->spinButtonText = CaptionOf(slots->spinButton);
    slots->spinButtonText->fontSize = 38;
    slots->betAmountText =
        Stepper(*canvas, "Bet", "Stake", 300, 170, &slots->betAmountDecreaseButton, &slots->betAmountIncreaseButton);
    slots->maxButton = F::MakeButton(*canvas, "MaxButton", "button-red", "MAX", CENTER, {540, CONTROLS_Y}, {110, 64});

    // Made after the machine and the controls because the open panel reaches from x = 298 to 628
    // and overlaps the machine's right side.
    slots->slideAnim = MakePayTable(*canvas, *slots);

    // The listeners capture the manager directly; it sits on the canvas that also holds these
    // buttons.
    slots->spinIncreaseButton->onClick.AddListener([slots] { slots->IncreaseSpin(); });
    slots->spinDecreaseButton->onClick.AddListener([slots] { slots->DecreaseSpin(); });
    slots->betAmountIncreaseButton->onClick.AddListener([slots] { slots->IncreaseChips(); });
    slots->betAmountDecreaseButton->onClick.AddListener([slots] { slots->DecreaseChips(); });
    slots->maxButton->onClick.AddListener([slots] { slots->MaxCall(); });
    slots->spinButton->onClick.AddListener([slots] { slots->SpinSlots(); });
    slots->autoSpinButton->onClick.AddListener([slots] { slots->AutoSpin(); });
    info->onClick.AddListener([slots] { slots->SlideInfo(); });
    back->onClick.AddListener([slots] { slots->OpenMainMenu(); });
    // The back key takes the same way out as the back button.
    canvas->AddComponent<BackKeyListener>()->onBack.AddListener([slots] { slots->OpenMainMenu(); });
    // Labels are matched by node name, so renaming one above means changing it here. Values,
    // result lines and the plus and minus signs have no key.
    KeyedLabels::Attach(*canvas, {{"SlotsTitle", "slots_title"},
                                {"SpinCaption", "slots_auto_spins"},
                                {"AutoSpinButtonText", "slots_auto"},
                                {"SpinButtonText", "slots_spin"},
                                {"BetCaption", "slots_stake"},
                                {"MaxButtonText", "slots_max"},
                                {"PayTableTitle", "slots_pay_table"},
                                {"PayName0", "slots_trail"},
                                {"PayName1", "slots_pure_sequence"},
                                {"PayName2", "slots_sequence"},
                                {"PayName3", "slots_colour"},
                                {"PayName4", "slots_pair"}});
}

}  // namespace tp

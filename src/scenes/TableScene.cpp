/*
 * Builds the whole table scene in code: nodes, components and the links between them. The Make
 * helpers create one area each and store what the running game needs in TableElements or in a
 * seat's PlayerElements; buttons whose actions need the connection are returned to Build. Build
 * lays out the felt, seats, bars and popups, then creates NetworkManager, gives it the table and
 * the seats, and attaches those buttons to it. Node names are part of the contract, since
 * KeyTableLabels and TableAutoplay look nodes up by name, and creation order matters because later
 * siblings draw over earlier ones.
 */
#include "scenes/TableScene.h"

#include "core/AppConfig.h"
#include "core/GameManager.h"
#include "core/TableResponseData.h"
#include "core/URL.h"
#include "media/DownloadAssetBundle.h"
#include "platform/engine/ComponentHandle.h"
#include "platform/engine/Engine.h"
#include "platform/engine/NodeHandle.h"
#include "platform/ui/Animator.h"
#include "platform/ui/BackKeyListener.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Slider.h"
#include "platform/ui/SpriteRenderer.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiFactory.h"
#include "presentation/GetImageComponent.h"
#include "presentation/InstantiateGiftsAnimation.h"
#include "presentation/LerpColor.h"
#include "presentation/LerpColorSideWinner.h"
#include "presentation/LerpForceColor.h"
#include "presentation/Rotate.h"
#include "presentation/SelectVariationText.h"
#include "presentation/ShakeIt.h"
#include "presentation/SinMovement.h"
#include "presentation/ToolTipMsg.h"
#include "presentation/ZoomInOut.h"
#include "scenes/ClientContext.h"
#include "scenes/KeyedLabels.h"
#include "scenes/LoadingScene.h"
#include "startup/ChangeInviteImage.h"
#include "startup/ConnectivityWatch.h"
#include "scenes/MainMenuScene.h"
#include "scenes/TableAutoplay.h"
#include "startup/SocketConnectionChecker.h"
#include "table/Cards.h"
#include "table/EnableButtonsOnOpen.h"
#include "table/GetButtonList.h"
#include "table/GetPlayersWithPosition.h"
#include "table/NetworkManager.h"
#include "table/PlayerController.h"
#include "table/PlayerElements.h"
#include "table/SocketIoTableSocket.h"
#include "table/State_Force_Side_Show.h"
#include "table/State_Game_Finished.h"
#include "table/State_Game_Starts.h"
#include "table/State_Game_Win.h"
#include "table/State_My_Turn.h"
#include "table/State_Not_Sitting.h"
#include "table/State_Pack.h"
#include "table/State_Pot_Limit_Over.h"
#include "table/State_Side_Show.h"
#include "table/State_User_Show.h"
#include "table/State_Wait_For_Game_T0_Start.h"
#include "table/State_Wait_For_My_Turn.h"
#include "table/TableElements.h"

#include <cmath>
#include <initializer_list>
#include <string>
#include <tuple>
#include <vector>

namespace tp {

namespace {

using F = UiFactory;
constexpr Vec2 CENTER{0.5f, 0.5f};
constexpr Color GOLD = LoadingScene::GOLD;
constexpr Color SOFT = LoadingScene::SOFT;
constexpr Color SHADE{0.02f, 0.03f, 0.06f, 0.72f};
constexpr Color TIMER_GREEN{0.33f, 0.9f, 0.42f};
constexpr Color TIMER_RED{0.95f, 0.2f, 0.16f};
constexpr Color PACKED_TINT{0.42f, 0.42f, 0.45f};
constexpr Color WAITING_TINT{0.7f, 0.7f, 0.72f};
// Serves as both the maximum and the starting value of the countdown slider, so the bar begins
// full.
constexpr float VARIATION_SECONDS = 10.0f;

// Where a seat sits on the felt and where its cards, last bet and chat bubble go, relative to its panel.
struct SeatLayout {
    // Offset from the centre of the 1280 by 720 seat layer, with x growing to the right and y
    // upwards.
    Vec2 position;
    Vec2 cards;
    // MakeSeat uses this for the last-bet plate, for the stake point and, added to position, for
    // the flying stake token, so all three move together when it changes.
    Vec2 bet;
    // The sign of x also decides whether MakeSeat mirrors the bubble picture: seats 2, 3 and 4
    // have a negative x and are mirrored.
    Vec2 bubble;
    float cardWidth;
    // Distance between the centres of neighbouring cards. It is smaller than cardWidth so that the
    // cards overlap: 58 wide at 40 apart overlap by 18, and 84 wide at 62 apart by 22.
    float cardGap;
};

// Indexed by screen seat number.
constexpr std::array<SeatLayout, 5> SEATS{{
    {{300, 190}, {-160, -6}, {-150, -96}, {160, 40}, 58, 40},  // 0: top right
    {{505, -20}, {-160, 0}, {-160, 92}, {30, 130}, 58, 40},    // 1: right
    {{-110, -188}, {200, 0}, {200, 95}, {-230, 20}, 84, 62},   // 2: the local player, bottom centre
    {{-505, -20}, {160, 0}, {160, 92}, {-30, 130}, 58, 40},    // 3: left
    {{-300, 190}, {160, -6}, {150, -96}, {-160, 40}, 58, 40},  // 4: top left
}};

// Makes a centred picture that lets presses through. Most pictures here lie on or near buttons,
// and one that took presses would block them. A picture that has to stop presses, like the busy
// veil or the side-show panel, turns raycastTarget on again after this call.
Image* Img(Node& parent, const std::string& name, const std::string& sprite, Vec2 position, Vec2 size,
           Color color = Color::White(), float border = 0.0f) {
    Image* image = F::MakeImage(parent, name, sprite, CENTER, position, size, border);
    image->color = color;
    image->raycastTarget = false;
    return image;
}

// The player's bottom area keeps to the screen's bottom edge at any window shape.
Image* BottomImg(Node& parent, const std::string& name, const std::string& sprite, Vec2 position, Vec2 size,
                 Color color, float border) {
    Image* image = F::MakeImage(parent, name, sprite, {0.5f, 0}, position, size, border);
    image->color = color;
    image->raycastTarget = false;
    return image;
}

Text* Lbl(Node& parent, const std::string& name, const std::string& text, float size, Vec2 position, Vec2 box,
          Color color = Color::White(), TextAnchor align = TextAnchor::MiddleCenter) {
    return F::MakeLabel(parent, name, text, size, CENTER, position, box, align, color);
}

// The caption is looked up rather than assumed, and a button without a Text child simply keeps its
// factory look. Because the font size is set here, a caller that needs a smaller caption passes
// fontSize instead of changing the label afterwards.
Button* Btn(Node& parent, const std::string& name, const std::string& sprite, const std::string& caption, Vec2 position,
            Vec2 size, float fontSize = 28) {
    Button* button = F::MakeButton(parent, name, sprite, caption, CENTER, position, size);
    if (Text* text = button->GetNode().GetComponentInChildren<Text>(true)) {
        text->fontSize = fontSize;
        text->font = "english-bold";
    }
    return button;
}

Node* Rect(Node& parent, const std::string& name, Vec2 position, Vec2 size) {
    return F::MakeRect(parent, name, CENTER, position, size);
}

// Anchors at opposite corners of the parent with a zero size difference make the node exactly as
// large as its parent, whatever size it was created with, and keep it so when the parent changes.
// The node must already have a RectTransform.
void Stretch(Node& node) {
    auto* rect = node.GetComponent<RectTransform>();
    rect->SetAnchors({0, 0}, {1, 1});
    rect->SetSizeDelta({0, 0});
}

// Gives the numbered names used for everything in a seat, for example "Avatar" and 3 give
// "Avatar3". KeyTableLabels and TableAutoplay build the same names, so the number must stay at the
// end.
std::string Seat(const char* name, int seat) {
    return std::string(name) + std::to_string(seat);
}

// A popup that opens and closes through the "isopen" flag of its animator, with a close button at its corner.
struct Popup {
    Node* root = nullptr;
    Node* panel = nullptr;
    Animator* animator = nullptr;
    Button* close = nullptr;
};

// The root is switched on and stays on; being open or closed is the animator's "isopen" flag,
// which TableAutoplay::PopupOpen also reads. The panel is found under the name LoadingScene gives
// it, the popup's name followed by "Panel", and the close button is only created here: each caller
// attaches its own closing action.
Popup MakePopup(Node& canvas, const std::string& name, const std::string& title, float width, float height) {
    Node* root = LoadingScene::MakePopup(canvas, name.c_str(), title.c_str(), width, height);
    root->SetActive(true);
    auto* animator = root->AddComponent<Animator>();
    Animator::ConfigurePopup(*animator);
    Node* panel = root->FindChild(name + "Panel");
    Button* close = F::MakeButton(*panel, name + "Close", "icon-close", "", {1, 1}, {-14, -14}, {52, 52});
    return {root, panel, animator, close};
}

// The seat's turn timer drawn as a ring round the picture: the ring shows the time left of the bar's range, and
// the handle dot rides on its end. The bar itself stays invisible; the seat view drives the bar and its colours.
class TimerRing : public Component {
public:
    Slider* slider = nullptr;
    Image* ring = nullptr;
    // Held as a handle, so Get gives null once the dot's node is gone and LateUpdate then only
    // updates the ring.
    NodeHandle dot;
    float radius = 0.0f;

    std::string_view TypeName() const override { return "TimerRing"; }

protected:
    // Works in LateUpdate so that a bar value set during the same frame's Update is already in
    // place when the ring is drawn. Without a slider or a ring there is nothing to follow and it
    // returns.
    void LateUpdate() override {
        if (slider == nullptr || ring == nullptr) return;
        // The bar fills as time passes and the ring empties, hence the inversion. A bar at 15 of
        // 20 gives left = 0.25: a quarter ring, and an angle of 90 - 90 = 0 degrees, which puts
        // the dot at (radius, 0), the three o'clock point where the quarter ends. At the start
        // left is 1 and the dot is back at the top.
        const float left = 1.0f - slider->NormalizedValue();
        ring->SetFillAmount(left);
        if (Node* handle = dot.Get()) {
            // Radial fill from the top, clockwise: the end of what is left.
            const float angle = 3.14159265f * 0.5f - left * 2.0f * 3.14159265f;
            handle->GetComponent<RectTransform>()->SetAnchoredPosition(
                {radius * std::cos(angle), radius * std::sin(angle)});
        }
    }
};

// The whole table stays on screen at any window shape: the canvas matches the screen's height when the screen is
// wider than the table's shape, and its width when it is narrower, so the reference area always fits.
class FitTableToScreen : public Component {
public:
    std::string_view TypeName() const override { return "FitTableToScreen"; }

protected:
    void Update() override {
        auto* canvas = GetNode().GetComponent<Canvas>();
        const Vec2 screen = GetEngine().System<EventSystem>().ScreenSize();
        // A window can report no size, for instance while it is minimised; the canvas then keeps
        // the setting it had.
        if (canvas == nullptr || screen.x <= 0 || screen.y <= 0) return;
        const Vec2 reference = canvas->referenceResolution;
        // Compares the two shapes by cross-multiplying, which needs no division. Against a 1280 by
        // 720 reference, a 1600 by 720 screen gives 1152000 >= 921600, so the height is matched; a
        // 1024 by 768 screen gives 737280 < 983040, so the width is. At equal shapes both choices
        // give the same scale.
        canvas->matchWidthOrHeight = screen.x * reference.y >= screen.y * reference.x ? 1.0f : 0.0f;
    }
};

// The scene shows a seat's invitation while nobody sits there (no player panel), including after the table's code
// has emptied the seat.
class InvitationOnEmptySeat : public Component {
public:
    // Both nodes are children of the seat's root, where this component sits. It must not move onto
    // either of them, since the one it sat on would stop it from running when switched off.
    NodeHandle panel;
    NodeHandle invitation;

    std::string_view TypeName() const override { return "InvitationOnEmptySeat"; }

protected:
    void LateUpdate() override {
        Node* seated = panel.Get();
        Node* invite = invitation.Get();
        if (seated == nullptr || invite == nullptr) return;
        // Exactly one of the two should be on. Equal states mean that both or neither are showing,
        // and the invitation is then set to the opposite of the panel; when they already differ
        // nothing is touched, so SetActive is not called every frame.
        if (invite->ActiveSelf() == seated->ActiveSelf()) invite->SetActive(!seated->ActiveSelf());
    }
};

// --- seats

struct SeatNodes {
    PlayerElements* view = nullptr;
    Node* root = nullptr;
    Node* panel = nullptr;
    Node* invite = nullptr;
};

// Builds the fan of three cards with the marks that lie over it, and fills the view's card lists.
// Index i must mean the same card in localCardsImage, blackSprites, cardMainPanel and
// jokerCardsGO, so each pass of the loop adds exactly one entry to each. Sizes are fractions of
// the card's width, which lets the local seat have larger cards by changing only its SeatLayout.
void MakeSeatCards(Node& seatRoot, int seat, const SeatLayout& layout, PlayerElements& view) {
    // Cards are 1.4 times as high as wide: 58 gives 81.2, and the local seat's 84 gives 117.6.
    const float w = layout.cardWidth, h = w * 1.4f;
    Node* cards = Rect(seatRoot, Seat("Cards", seat), layout.cards, {w + 2 * layout.cardGap, h + 10});
    view.cardsGO = cards->Handle();
    const std::array<NodeHandle*, 3> rests{&view.cardMainPanel_1_FirstPos, &view.cardMainPanel_2_FirstPos,
                                           &view.cardMainPanel_3_FirstPos};
    for (int i = 0; i < 3; ++i) {
        // With a gap of 40, card 0 stands at x -40 turned by 8 degrees, card 1 at 0 upright and
        // raised by 4, and card 2 at 40 turned by -8, which together make the fan.
        const float x = (static_cast<float>(i) - 1.0f) * layout.cardGap;
        const float turn = (1.0f - static_cast<float>(i)) * 8.0f;
        const float drop = i == 1 ? 4.0f : 0.0f;
        // The rest node has the same place and turn as the card body but draws nothing. It keeps
        // the pose on record while the body itself is moved and turned, so the two must be created
        // with the same values.
        Node* rest = Rect(*cards, Seat("CardRest", seat) + "_" + std::to_string(i), {x, drop}, {w, h});
        rest->SetLocalRotation({0, 0, turn});
        *rests[static_cast<std::size_t>(i)] = rest->Handle();
        Node* body = Rect(*cards, Seat("Card", seat) + "_" + std::to_string(i), {x, drop}, {w, h});
        body->SetLocalRotation({0, 0, turn});
        // The face is printed on the far side of the body: the body lies face down at no rotation and shows the
        // face after its half turn.
        Node* side = Rect(*body, Seat("CardFace", seat) + "_" + std::to_string(i), {0, 0}, {w, h});
        side->SetLocalRotation({0, 180, 0});
        auto* face = side->AddComponent<SpriteRenderer>();
        face->sprite = "card-back";
        face->size = {w, h};
        view.localCardsImage.push_back(face);
        view.blackSprites.push_back(face);
        view.cardMainPanel.push_back(body->Handle());
        // The mark is a child of the face and not of the body, so it turns with the face and stays
        // in its upper right corner. It starts hidden.
        Image* joker = Img(*side, Seat("Joker", seat) + "_" + std::to_string(i), "badge", {w * 0.3f, h * 0.36f},
                           {w * 0.42f, w * 0.42f});
        Lbl(joker->GetNode(), Seat("JokerText", seat) + "_" + std::to_string(i), "J", w * 0.26f, {0, 0},
            {w * 0.4f, w * 0.4f})
            ->font = "english-bold";
        joker->GetNode().SetActive(false);
        view.jokerCardsGO.push_back(joker->GetNode().Handle());
    }
    // Seen and packed marks lie across the cards.
    Image* seen =
        Img(*cards, Seat("Seen", seat), "rounded", {0, -h * 0.5f + 6}, {96, 30}, Color{0.1f, 0.45f, 0.85f}, 12);
    Lbl(seen->GetNode(), Seat("SeenText", seat), "SEEN", 20, {0, 0}, {92, 28})->font = "english-bold";
    view.seenGO = seen->GetNode().Handle();
    Image* packed = Img(*cards, Seat("Packed", seat), "rounded", {0, 0}, {112, 34}, Color{0.75f, 0.12f, 0.12f}, 12);
    Lbl(packed->GetNode(), Seat("PackedText", seat), "PACKED", 22, {0, 0}, {108, 30})->font = "english-bold";
    view.packGO = packed->GetNode().Handle();
    // The hand's name at a show-down.
    // The hand's name goes under the cards, or over them at the local seat, where the bar is below (the last bet
    // there is hidden by then).
    const float handY = seat == GetPlayersWithPosition::LOCAL_SEAT ? h * 0.5f + 22 : -h * 0.5f - 20;
    // Measured from the middle of the cards: at the local seat 58.8 + 22 = 80.8 above, at the
    // others 40.6 + 20 = 60.6 below.
    Image* hand = Img(*cards, Seat("WinningHand", seat), "plate", {0, handY}, {190, 36}, Color::White(), 14);
    view.winningCardText = Lbl(hand->GetNode(), Seat("WinningHandText", seat), "", 20, {0, 0}, {180, 32}, GOLD);
    view.winningCardText->bestFit = true;
    view.winnerTextGO = hand->GetNode().Handle();
    // Only the local seat gets this button. At the other seats viewCardButton is not set here, and
    // Build tests the pointer before attaching the action.
    if (seat == GetPlayersWithPosition::LOCAL_SEAT) {
        Button* see = Btn(*cards, "ViewCardButton", "button-blue", "SEE", {0, -h * 0.5f + 4}, {110, 44}, 24);
        auto* hint = see->GetNode().AddComponent<ZoomInOut>();
        // The glow is created after the caption and so lies over it; its low opacity keeps the
        // text readable, and Img has turned its raycastTarget off, so the press still reaches the
        // button.
        hint->img = Img(see->GetNode(), "ViewCardHint", "glow", {0, 0}, {130, 60}, Color{1, 1, 1, 0.25f});
        view.viewCardButton = see;
    }
}

// The panel of an occupied seat: the picture with its timer ring and badges, the name and chips plate.
void MakeSeatPanel(Node& panel, int seat, PlayerElements& view) {
    // Created first in the panel so that the highlight, and the timer ring inside it, lie behind
    // the picture. Switching this one node off hides the glow, the ring and the dot together.
    Node* turn = Rect(panel, Seat("TurnGlow", seat), {0, 28}, {150, 150});
    auto* pulse = turn->AddComponent<LerpColor>();
    pulse->shadowImage =
        Img(*turn, Seat("TurnGlowImage", seat), "glow", {0, 0}, {150, 150}, Color{1, 0.85f, 0.3f, 0.85f});
    // The same colour as the glow with a lower alpha, so the pulse changes only how strong the
    // highlight is and not its hue.
    pulse->newColor = Color{1, 0.85f, 0.3f, 0.25f};
    view.turnAnimationGO = turn->Handle();

    Image* glow = Img(panel, Seat("SideShowGlow", seat), "glow", {0, 28}, {170, 170}, Color{0.3f, 1, 0.5f, 0.9f});
    auto* flash = glow->GetNode().AddComponent<LerpColorSideWinner>();
    flash->shadowImage = glow;
    flash->newColor = Color{1, 1, 0.4f, 0.35f};
    view.glowImageGO = glow->GetNode().Handle();

    view.profileImageBlur = Img(panel, Seat("AvatarBlur", seat), "avatar", {0, 28}, {104, 104}, Color{1, 1, 1, 0.35f});
    Img(panel, Seat("AvatarRim", seat), "circle", {0, 28}, {98, 98}, Color{0.83f, 0.64f, 0.25f});
    view.profileImage = Img(panel, Seat("Avatar", seat), "avatar", {0, 28}, {92, 92});
    view.blackStrip.push_back(view.profileImage);

    // The ring sits on the turn highlight, so it shows only while the turn runs.
    Slider* bar = F::MakeSlider(*turn, Seat("TimerBar", seat), CENTER, {0, 0}, {100, 6});
    bar->SetInteractable(false);
    // The bar is kept only for its value and range. Its track is made fully transparent here and
    // its fill and handle are switched off below, while the slider component goes on working and
    // TimerRing reads it.
    if (auto* track = bar->GetNode().GetComponent<Image>()) track->color = Color{0, 0, 0, 0};
    view.timerSlider = bar;
    // The ring is 118 across and the picture's rim 98, so a band of 10 stays visible all round
    // although the picture is drawn over the middle.
    Image* ring = Img(*turn, Seat("TimerRing", seat), "timer-ring", {0, 0}, {118, 118}, TIMER_GREEN);
    ring->type = Image::Type::Filled;
    ring->fillMethod = Image::FillMethod::Radial360;
    // Origin 2 is the top of the circle. TimerRing counts the dot's angle from the same point, so
    // changing one without the other would separate the dot from the ring's end.
    ring->fillOrigin = 2;
    view.timerColorSliderImage = ring;
    Image* dot = Img(*turn, Seat("TimerDot", seat), "circle", {0, 52}, {16, 16}, TIMER_GREEN);
    view.timerHandleColorSliderImage = dot;
    if (Node* fill = bar->GetNode().FindChild(Seat("TimerBar", seat) + "Fill")) fill->SetActive(false);
    if (Node* handle = bar->GetNode().FindChild(Seat("TimerBar", seat) + "Handle")) handle->SetActive(false);
    auto* follower = turn->AddComponent<TimerRing>();
    follower->slider = bar;
    follower->ring = ring;
    follower->dot = dot->GetNode().Handle();
    // Keeps the dot's centre on the visible band, between the rim's radius of 49 and the ring's
    // outer radius of 59.
    follower->radius = 52.5f;

    Image* plate = Img(panel, Seat("Plate", seat), "plate", {0, -50}, {156, 58}, Color::White(), 16);
    view.blackStrip.push_back(plate);
    view.nameText = Lbl(plate->GetNode(), Seat("NameText", seat), "", 20, {0, 12}, {144, 26});
    view.nameText->bestFit = true;
    Img(plate->GetNode(), Seat("ChipsIcon", seat), "chip", {-56, -12}, {22, 22});
    view.chipsText = Lbl(plate->GetNode(), Seat("ChipsText", seat), "", 20, {10, -12}, {118, 26}, GOLD);
    view.chipsText->bestFit = true;

    Image* dealer = Img(panel, Seat("Dealer", seat), "dealer", {-44, 68}, {32, 32});
    view.dealerGO = dealer->GetNode().Handle();
    Image* force = Img(panel, Seat("ForceSideShowMark", seat), "icon-star", {44, 68}, {32, 32}, GOLD);
    auto* forcePulse = force->GetNode().AddComponent<LerpForceColor>();
    forcePulse->shadowImage = force;
    forcePulse->newColor = Color{1, 0.4f, 0.2f};
    // Hidden by a zero scale and not by switching the node off, so the node stays active and its
    // pulse component keeps running; growing the scale makes the mark appear.
    force->GetNode().SetLocalScale({0, 0, 1});
    view.forceSSGO = force->GetNode().Handle();

    Image* accepted =
        Img(panel, Seat("SideShowAccepted", seat), "rounded", {0, -12}, {112, 28}, Color{0.16f, 0.6f, 0.25f}, 10);
    Lbl(accepted->GetNode(), Seat("SideShowAcceptedText", seat), "Accepted", 18, {0, 0}, {108, 26});
    view.acceptSideShowGO = accepted->GetNode().Handle();
    // Uses the same place and size as the accepted mark, so only one of the two can be read at a
    // time.
    Image* declined =
        Img(panel, Seat("SideShowDeclined", seat), "rounded", {0, -12}, {112, 28}, Color{0.7f, 0.15f, 0.15f}, 10);
    Lbl(declined->GetNode(), Seat("SideShowDeclinedText", seat), "Declined", 18, {0, 0}, {108, 26});
    view.declineSideShowGO = declined->GetNode().Handle();

    Image* choosing = Img(panel, Seat("SelectingVariation", seat), "rounded", {0, -90}, {200, 28}, SHADE, 10);
    auto* caption = F::MakeRichLabel(choosing->GetNode(), Seat("SelectingVariationText", seat), "", 17, CENTER, {0, 0},
                                     {196, 26}, TextAnchor::MiddleCenter, SOFT);
    caption->GetNode().AddComponent<SelectVariationText>();  // it writes the label it sits on
    view.selectingVariationGO = choosing->GetNode().Handle();

    // The winner's ribbon comes in turned round and settles upright; the particles twinkle over it.
    Node* win = Rect(panel, Seat("Winner", seat), {0, 0}, {160, 170});
    Img(*win, Seat("WinnerGlow", seat), "glow", {0, 28}, {220, 220}, Color{1, 0.85f, 0.3f, 0.9f});
    Image* ribbon = Img(*win, Seat("WinnerRibbon", seat), "ribbon", {0, 90}, {190, 58});
    Text* winText = Lbl(ribbon->GetNode(), Seat("WinnerRibbonText", seat), "WINNER", 24, {0, 4}, {150, 40},
                        Color{0.35f, 0.18f, 0.02f});
    winText->font = "english-bold";
    view.winnerTextImage = ribbon;
    view.winGO = win->Handle();
    Node* particles = Rect(panel, Seat("WinnerParticles", seat), {0, 28}, {160, 160});
    for (int i = 0; i < 6; ++i) {
        // Spreads six stars at steps of 60 degrees on a circle of radius 72: star 0 at (72, 0),
        // star 1 at about (36, 62), star 3 at (-72, 0).
        const float a = static_cast<float>(i) * 3.14159265f / 3.0f;
        Image* star = Img(*particles, Seat("WinnerStar", seat) + "_" + std::to_string(i), "icon-star",
                          {72 * std::cos(a), 72 * std::sin(a)}, {22, 22}, GOLD);
        auto* spin = star->GetNode().AddComponent<Rotate>();
        spin->rotateAngle = 360.0f;
        // Each star turns a little slower than the one before, from 1.5 seconds for the first to
        // 2.5 for the last, so they do not move in step.
        spin->rotateTime = 1.5f + 0.2f * static_cast<float>(i);
        spin->scale = {0.5f, 0.5f, 1};
        spin->scaleTime = 0.6f;
    }
    view.winGO_Particles = particles->Handle();
}

// Builds one seat with its view. The number indexes SEATS and must be 0 to 4. The root carries the
// components and is not switched off here, while the invitation and the player panel below it take
// turns. The stake token goes into a separate layer, because as a child of the seat it would be
// drawn under the seats created later.
SeatNodes MakeSeat(Node& layer, Node& tokens, int seat, TableElements& table) {
    const SeatLayout& layout = SEATS[static_cast<std::size_t>(seat)];
    Node* root = Rect(layer, Seat("Seat", seat), layout.position, {160, 170});
    auto* view = root->AddComponent<PlayerElements>();
    view->tElements = &table;
    view->defaultCardSprite = "card-back";
    view->normalColor = TIMER_GREEN;
    view->alertColor = TIMER_RED;
    view->maxTimer = 20.0f;

    Node* invite = Rect(*root, Seat("PlayerInvite", seat), {0, 0}, {120, 120});
    // The invitation's caption is part of its picture: a Hindi player sees the Hindi one.
    Image* invitation = Img(*invite, Seat("InvitePicture", seat), "invite", {0, 14}, {96, 96}, Color{1, 1, 1, 0.8f});
    // Sits on the invitation's root and is given the Hindi picture together with the node whose
    // image it concerns; the default picture is the one set just above.
    auto* hindiInvitation = invite->AddComponent<ChangeInviteImage>();
    hindiInvitation->sp = "invite-hi";
    hindiInvitation->img = invitation->GetNode().Handle();
    Lbl(*invite, Seat("InviteText", seat), "Empty seat", 18, {0, -50}, {140, 26}, Color{1, 1, 1, 0.5f});
    view->playerInviteGO = invite->Handle();

    Node* panel = Rect(*root, Seat("PlayerPanel", seat), {0, 0}, {160, 170});
    view->playerPanelGO = panel->Handle();
    auto* emptySeat = root->AddComponent<InvitationOnEmptySeat>();
    emptySeat->panel = panel->Handle();
    emptySeat->invitation = invite->Handle();
    // The cards come before the panel's contents, so the name plate and the badges lie over them
    // where they meet. The last bet, the chat bubble and the gift button are added later still and
    // lie over both.
    MakeSeatCards(*panel, seat, layout, *view);
    MakeSeatPanel(*panel, seat, *view);

    // Last bet, between the seat and the pot.
    Image* bet = Img(*panel, Seat("LastBet", seat), "rounded", layout.bet, {160, 34}, SHADE, 12);
    Img(bet->GetNode(), Seat("LastBetChip", seat), "chip-blue", {-64, 0}, {26, 26});
    view->turnTypeText =
        Lbl(bet->GetNode(), Seat("LastBetKind", seat), "", 17, {-17, 0}, {62, 30}, SOFT, TextAnchor::MiddleLeft);
    view->turnTypeText->wrap = false;  // "Blind 3" on one line
    view->turnTypeText->bestFit = true;
    view->turnAmountText =
        Lbl(bet->GetNode(), Seat("LastBetAmount", seat), "", 19, {45, 0}, {62, 30}, GOLD, TextAnchor::MiddleRight);
    view->turnAmountText->bestFit = true;
    view->turnAmountGo = bet->GetNode().Handle();
    // An invisible marker at the place of the last bet. It belongs to the root and not to the
    // panel, so it does not go inactive together with an empty seat's panel.
    view->bootAmountTransform = Rect(*root, Seat("StakePoint", seat), layout.bet, {10, 10})->Handle();

    // The stake token flies over everything else on the felt.
    Node* token = Rect(tokens, Seat("StakeToken", seat), layout.position + layout.bet, {110, 36});
    // The token begins exactly over the seat's stake point: for seat 0 that is (300, 190) + (-150,
    // -96) = (150, 94) in the token layer. The sum works only because the token layer and the seat
    // layer have the same centre and size.
    auto* fade = token->AddComponent<CanvasGroup>();
    fade->alpha = 0.0f;
    // An invisible token still lies above the table, so it must not take the presses meant for the
    // buttons under it.
    fade->blocksRaycasts = false;
    Img(*token, Seat("StakeTokenChip", seat), "chip", {-34, 0}, {32, 32});
    view->chipsMovementText = Lbl(*token, Seat("StakeTokenText", seat), "", 20, {16, 0}, {76, 30}, GOLD);
    view->chipsCanvasGroup = fade;

    Image* bubble = Img(*panel, Seat("ChatBubble", seat), "bubble", layout.bubble, {200, 96});
    // A bubble to the left of its seat is mirrored by a scale of -1 across.
    if (layout.bubble.x < 0) bubble->GetNode().SetLocalScale({-1, 1, 1});
    view->chatText =
        Lbl(bubble->GetNode(), Seat("ChatBubbleText", seat), "", 19, {0, 10}, {176, 62}, Color{0.12f, 0.12f, 0.16f});
    view->chatText->bestFit = true;
    // The text inherits the bubble's mirroring, so it is mirrored once more: -1 * -1 = 1 and the
    // letters read normally. The two conditions must stay the same.
    if (layout.bubble.x < 0) view->chatText->GetNode().SetLocalScale({-1, 1, 1});
    view->chatHeadPanel = bubble->GetNode().Handle();

    // Every seat gets this button, the local one included, and the press goes to that seat's own
    // view, which is how the window opened there knows whose seat it was.
    Button* gift = F::MakeButton(*panel, Seat("GiftButton", seat), "circle", "", CENTER, {50, -6}, {38, 38});
    gift->GetNode().GetComponent<Image>()->color = Color{0.85f, 0.2f, 0.35f};
    Img(gift->GetNode(), Seat("GiftIcon", seat), "icon-gift", {0, 1}, {26, 26});
    view->giftButton = gift->GetNode().Handle();
    PlayerElements* owner = view;
    gift->onClick.AddListener([owner] { owner->OpenItemsWindow(); });
    return {view, root, panel, invite};
}

// --- the middle of the table

void MakeTableMiddle(Node& felt, TableElements& table) {
    // Three card backs shifted by 0, 2 and 4 in both directions look like a small pile. The node
    // that holds them is the point given to the table for dealing.
    Node* deck = Rect(felt, "CardDistributePos", {0, 150}, {60, 84});
    for (int i = 0; i < 3; ++i) {
        Img(*deck, "DeckCard" + std::to_string(i), "card-back", {static_cast<float>(i) * 2, static_cast<float>(i) * 2},
            {50, 70});
    }
    table.cardDistributePos = deck->Handle();

    Image* pot = Img(felt, "PotDisplay", "rounded", {0, 40}, {250, 58}, SHADE, 22);
    Img(pot->GetNode(), "PotChipsBack", "chip-green", {-96, 4}, {36, 36});
    Img(pot->GetNode(), "PotChipsFront", "chip", {-84, -4}, {36, 36});
    Lbl(pot->GetNode(), "PotCaption", "POT", 16, {-44, 0}, {40, 24}, SOFT);
    table.totalAmountOnTableText = Lbl(pot->GetNode(), "PotText", "", 30, {52, 0}, {128, 44}, GOLD);
    table.totalAmountOnTableText->bestFit = true;
    table.totalAmountOnTableText->font = "english-bold";
    auto* bounce = pot->GetNode().AddComponent<Animator>();
    Animator::ConfigureBounce(*bounce);
    table.chipsBounceAnim = bounce;
    table.totalAmountOnTableGO = pot->GetNode().Handle();

    // The pot copy that flies to a winner.
    Node* prize = Rect(felt, "TableTotalAmount", {0, 40}, {150, 40});
    Img(*prize, "TableTotalAmountChip", "chip", {-50, 0}, {36, 36});
    Lbl(*prize, "TableTotalAmountText", "", 24, {20, 0}, {100, 36}, GOLD);
    // The copy has the same position as the pot display, (0, 40), so a flight that starts from
    // there seems to come out of the pot itself. Until then it is hidden.
    prize->SetActive(false);
    table.tableTotalAmountGO = prize->Handle();

    Image* variation =
        Img(felt, "VariationCaption", "rounded", {0, 112}, {220, 32}, Color{0.45f, 0.1f, 0.55f, 0.85f}, 12);
    table.variationTableCodeText =
        Lbl(variation->GetNode(), "VariationCaptionText", "", 20, {0, 0}, {210, 30}, Color::White());
    table.variationTableCodeGO = variation->GetNode().Handle();
    // Hidden from the start, so a table without a variation needs no extra step to get rid of the
    // empty plate.
    variation->GetNode().SetActive(false);

    table.tableMessageText = Lbl(felt, "TableMessageText", "", 24, {0, -22}, {600, 34}, GOLD);
}

// The private code strip at the top with its share button.
void MakePrivateCode(Node& canvas, TableElements& table) {
    Image* strip = Img(canvas, "PrivateCode", "plate", {0, 318}, {300, 48}, Color::White(), 16);
    Lbl(strip->GetNode(), "PrivateCodeCaption", "CODE", 16, {-110, 0}, {60, 30}, SOFT);
    table.privateTableCodeText = Lbl(strip->GetNode(), "PrivateCodeText", "", 26, {-8, 0}, {150, 40}, GOLD);
    table.privateTableCodeText->font = "english-bold";
    Button* share =
        F::MakeButton(strip->GetNode(), "PrivateShareButton", "button-green", "", CENTER, {116, 0}, {52, 40});
    Img(share->GetNode(), "PrivateShareIcon", "icon-share", {0, 0}, {28, 28});
    // The listener outlives this call, so it keeps a copy of the component's address. The
    // component and the button live under the same canvas, which keeps the address good for as
    // long as the button can be pressed. The other helpers do the same.
    TableElements* view = &table;
    share->onClick.AddListener([view] { view->SharePCode(); });
    table.privateTableCodeGO = strip->GetNode().Handle();
    strip->GetNode().SetActive(false);  // shown when the table says it is private
}

// A busy cover over an action button: a dark veil, and the pressed button's spinning chip.
void MakeBusyCover(Node& button, const std::string& name, NodeHandle* cover, NodeHandle* particle) {
    auto* rect = button.GetComponent<RectTransform>();
    // SizeDelta is the button's real size here only because Btn gives it a fixed size at a single
    // anchor point. On a stretched button it would be a difference from the parent's size and the
    // veil would come out wrong.
    Vec2 size = rect->SizeDelta();
    // The name matters: "Chaal" gives "ChaalBusy", and TableAutoplay looks for these covers to
    // know that an answer is still on its way.
    Image* veil = Img(button, name + "Busy", "rounded", {0, 0}, size, Color{0, 0, 0, 0.55f}, 18);
    veil->raycastTarget = true;  // the press waits for the answer
    *cover = veil->GetNode().Handle();
    // Seven tenths of the button's height: 47.6 on the 68-high chaal button and 44.8 on the
    // 64-high ones. It is added after the veil so that it shows on top of it.
    Image* chip = Img(button, name + "BusySpinner", "chip", {0, 0}, {size.y * 0.7f, size.y * 0.7f});
    auto* spin = chip->GetNode().AddComponent<Rotate>();
    spin->rotateAngle = -360.0f;
    spin->rotateTime = 0.8f;
    *particle = chip->GetNode().Handle();
}

struct ActionButtons {
    Button* pack = nullptr;
    Button* show = nullptr;
    Button* force = nullptr;
    Button* chaal = nullptr;
    Button* raise = nullptr;
    Button* lower = nullptr;
};

// The local player's own turn: pack, show or side show, force side show, the stake with lower and raise, chaal.
ActionButtons MakeActionBar(Node& canvas, TableElements& table) {
    Image* bar = BottomImg(canvas, "ChaalMenu", "panel", {0, 0}, {1120, 84}, Color{1, 1, 1, 0.96f}, 22);
    Node& b = bar->GetNode();
    // The buttons nearly fill the bar, whose half width is 560: pack begins at -535 and chaal ends
    // at 548, with gaps of 8 to 16 inside most groups. A wider button means moving its neighbours
    // as well.
    ActionButtons a;
    a.pack = Btn(b, "PackButton", "button-red", "Pack", {-450, 0}, {170, 64});
    a.show = Btn(b, "ShowButton", "button-blue", "Show", {-270, 0}, {170, 64});
    a.force = Btn(b, "ForceSideShowButton", "button-yellow", "F. Side Show", {-90, 0}, {170, 64}, 20);
    // The caption moves up by 10 and gets a lower box, which makes room for the second line at -14
    // with the star, the count and the deduction.
    if (Node* caption = a.force->GetNode().FindChild("ForceSideShowButtonText")) {
        caption->GetComponent<RectTransform>()->SetAnchoredPosition({0, 10});
        caption->GetComponent<RectTransform>()->SetSizeDelta({160, 28});
        caption->GetComponent<Text>()->color = Color{0.3f, 0.15f, 0.0f};
    }
    Img(a.force->GetNode(), "ForceSideShowStar", "icon-star", {-30, -14}, {20, 20}, Color{0.45f, 0.25f, 0.0f});
    table.forceSideShowCountText =
        Lbl(a.force->GetNode(), "ForceSideShowCount", "0", 18, {6, -14}, {44, 24}, Color{0.3f, 0.15f, 0.0f});
    table.forceDeductText =
        Lbl(a.force->GetNode(), "ForceDeductText", "", 14, {52, -14}, {40, 22}, Color{0.45f, 0.2f, 0.0f});

    a.lower = Btn(b, "DecreaseButton", "button-gray", "-", {80, 0}, {64, 64}, 40);
    Image* stake = Img(b, "StakeBox", "rounded", {190, 0}, {140, 56}, SHADE, 18);
    Lbl(stake->GetNode(), "StakeCaption", "RAISE", 13, {0, 17}, {130, 18}, SOFT);
    table.amountText = Lbl(stake->GetNode(), "StakeText", "", 26, {0, -7}, {130, 36}, GOLD);
    table.amountText->bestFit = true;
    table.amountText->font = "english-bold";
    a.raise = Btn(b, "IncreaseButton", "button-gray", "+", {300, 0}, {64, 64}, 40);

    a.chaal = Btn(b, "ChaalButton", "button-green", "Blind", {448, 0}, {200, 68});
    // MakeButton names its caption after the button with "Text" added. The label is kept so that
    // the table can rewrite it, and it is moved up by 11 to leave the lower half to the amount.
    table.chaalButtonText = a.chaal->GetNode().FindChild("ChaalButtonText")->GetComponent<Text>();
    table.chaalButtonText->GetNode().GetComponent<RectTransform>()->SetAnchoredPosition({0, 11});
    table.chaalButtonText->GetNode().GetComponent<RectTransform>()->SetSizeDelta({190, 32});
    table.chaalAmountText =
        Lbl(a.chaal->GetNode(), "ChaalButtonAmount", "", 20, {0, -15}, {190, 24}, Color{1, 0.95f, 0.7f});

    // Must come after the captions and amounts have been added, since the veil covers only what
    // was created before it.
    MakeBusyCover(a.chaal->GetNode(), "Chaal", &table.loadingBlindButton, &table.loadingBlindParticle);
    MakeBusyCover(a.show->GetNode(), "Show", &table.loadingShowButton, &table.loadingShowParticle);
    MakeBusyCover(a.pack->GetNode(), "Pack", &table.loadingPackButton, &table.loadingPackParticle);
    MakeBusyCover(a.force->GetNode(), "ForceSideShow", &table.loadingForceButton, &table.loadingForceParticle);

    table.showButton = a.show;
    table.chaalButton = a.chaal;
    table.forcesideshowButton = a.force;
    table.increaseButton = a.raise;
    table.decreaseButton = a.lower;
    // The triggers are extra components on the same four buttons, handed to the table beside the
    // buttons themselves. The click actions do not depend on them and are attached separately in
    // Build.
    table.showButtonEvent = a.show->GetNode().AddComponent<EventTrigger>();
    table.chaalButtonEvent = a.chaal->GetNode().AddComponent<EventTrigger>();
    table.forcesideshowButtonEvent = a.force->GetNode().AddComponent<EventTrigger>();
    table.packButtonEvent = a.pack->GetNode().AddComponent<EventTrigger>();
    table.chaalMenuGO = b.Handle();
    TableElements* view = &table;
    // Raise and lower only change the stake held by the table, so they can be attached at once.
    // The other buttons need NetworkManager, which does not exist yet, and are returned to Build
    // for that.
    a.raise->onClick.AddListener([view] { view->IncreaseAmount(); });
    a.lower->onClick.AddListener([view] { view->DecreaseAmount(); });
    return a;
}

// A pre-selection toggle: the coloured plate is the toggle, with its box and check, and its own label is the
// caption the round flow rewrites (hiding the toggle hides the whole plate).
Toggle* PreselectToggle(Node& bar, const std::string& name, const std::string& caption, float x, Color tint,
                        float labelY = 0) {
    // Made with the factory directly and not with Img, because Img turns raycastTarget off and the
    // plate has to receive the press that flips the toggle.
    Image* plate = F::MakeImage(bar, name, "button-gray", CENTER, {x, 0}, {230, 60}, 20);
    plate->color = tint;
    auto* toggle = plate->GetNode().AddComponent<Toggle>();
    Image* box = Img(plate->GetNode(), name + "Box", "toggle-box", {-84, 0}, {36, 36});
    Image* check = Img(box->GetNode(), name + "Check", "checkmark", {0, 0}, {30, 30}, Color::FromBytes(255, 213, 79));
    toggle->SetGraphic(check->GetNode().Handle());
    // The label's name is the toggle's name followed by "Label". MakePreselectBar finds the chaal
    // label by it, and KeyTableLabels ties its text to a key.
    Text* label = Lbl(plate->GetNode(), name + "Label", caption, 24, {25, labelY}, {160, 30});
    label->font = "english-bold";
    return toggle;
}

// While others play: the player pre-selects what to do when the turn comes.
void MakePreselectBar(Node& canvas, TableElements& table) {
    Image* bar = BottomImg(canvas, "ChaalNonMenu", "panel", {0, 0}, {800, 84}, Color{1, 1, 1, 0.96f}, 22);
    Node& b = bar->GetNode();
    // Plates of 230 stand 245 apart, which leaves gaps of 15. The chaal label is raised by 9
    // because that plate also carries an amount at -13, while the other two have their label in
    // the middle.
    table.packButtonToggle = PreselectToggle(b, "PackToggle", "Pack", -250, Color{1, 0.6f, 0.6f});
    table.showButtonToggle = PreselectToggle(b, "ShowToggle", "Show", -5, Color{0.6f, 0.75f, 1});
    table.chaalButtonToggle = PreselectToggle(b, "ChaalToggle", "Blind", 240, Color{0.6f, 1, 0.65f}, 9);
    Node& chaal = table.chaalButtonToggle->GetNode();
    table.chaalToggleText = chaal.FindChild("ChaalToggleLabel")->GetComponent<Text>();
    table.chaalNONAmountText = Lbl(chaal, "ChaalToggleAmount", "", 18, {25, -13}, {150, 24}, Color{1, 0.95f, 0.7f});
    table.chaalNONMenuGO = b.Handle();
}

// The boot and limits, shown in the bottom area while the player has no bar.
void MakeTableInfoStrip(Node& canvas, TableElements& table) {
    Image* strip = BottomImg(canvas, "TableInfoStrip", "plate", {0, 9}, {760, 58}, Color::White(), 18);
    Node& s = strip->GetNode();
    // The order here fixes the meaning of the columns: 0 boot, 1 chaal limit, 2 pot limit. The
    // assignments at the end and the InfoCaption keys in KeyTableLabels follow it. The columns lie
    // at x -250, 0 and 250, each 220 wide.
    const std::array<const char*, 3> captions{"Boot", "Chaal Limit", "Pot Limit"};
    std::array<Text*, 3> values{};
    for (std::size_t i = 0; i < captions.size(); ++i) {
        const float x = -250.0f + 250.0f * static_cast<float>(i);
        Lbl(s, std::string("InfoCaption") + std::to_string(i), captions[i], 16, {x, 12}, {220, 22}, SOFT);
        values[i] = Lbl(s, std::string("InfoValue") + std::to_string(i), "", 22, {x, -11}, {220, 28}, GOLD);
        values[i]->font = "english-bold";
    }
    // The waiting message belongs to the times the player has no bar: it goes and comes with the strip.
    table.messageText = Lbl(s, "MessageText", "", 26, {0, 272}, {520, 38}, SOFT);
    // The message is a child of the strip but stands 272 above it, out on the felt; a long one
    // shrinks to stay on its line.
    table.messageText->bestFit = true;
    table.bootAmountText = values[0];
    table.maxChaalText = values[1];
    table.maxPotLimitText = values[2];
    table.tableInfoGO = s.Handle();
}

struct SideShowNodes {
    Button* accept = nullptr;
    Button* decline = nullptr;
};

// The side-show request to the local player, with its answer timer.
SideShowNodes MakeSideShowPanel(Node& canvas, TableElements& table) {
    Image* panel = BottomImg(canvas, "SideShowPanel", "panel", {422, 87}, {420, 170}, Color::White(), 24);
    // Img lets presses through, but this panel lies over the table, and a press that misses its
    // buttons must not reach what is under it.
    panel->raycastTarget = true;
    Node& p = panel->GetNode();
    table.acceptSideShowText = Lbl(p, "SideShowRequestText", "", 22, {0, 48}, {400, 56}, Color::White());
    table.acceptSideShowText->bestFit = true;
    Slider* timer = F::MakeSlider(p, "SideShowTimer", CENTER, {0, 4}, {380, 14});
    // The slider only shows time: the player cannot drag it, its range is 0 to 10, and the handle
    // is hidden so that it reads as a plain bar.
    timer->SetInteractable(false);
    timer->SetMaxValue(10.0f);
    if (Node* handle = timer->GetNode().FindChild("SideShowTimerHandle")) handle->SetActive(false);
    if (Node* fill = timer->GetNode().FindChild("SideShowTimerFill"))
        if (auto* image = fill->GetComponent<Image>()) image->color = GOLD;
    table.sideShowSlider = timer;
    // Both answers go out through NetworkManager, so the buttons are returned and attached in
    // Build once it exists.
    SideShowNodes nodes;
    nodes.decline = Btn(p, "SideShowDeclineButton", "button-red", "Decline", {-100, -46}, {180, 60}, 24);
    nodes.accept = Btn(p, "SideShowAcceptButton", "button-green", "Accept", {100, -46}, {180, 60}, 24);
    table.sideShowPanelGO = p.Handle();
    return nodes;
}

// The flying show, side-show and force-side-show markers.
NodeHandle Marker(Node& felt, const std::string& name, const std::string& caption, Color color) {
    Image* marker = Img(felt, name, "rounded", {0, -70}, {220, 44}, color, 16);
    Lbl(marker->GetNode(), name + "Text", caption, 24, {0, 0}, {214, 40})->font = "english-bold";
    // The marker stays active at zero scale, so it is invisible until something scales it up; no
    // SetActive call is needed to show it.
    marker->GetNode().SetLocalScale({0, 0, 1});
    return marker->GetNode().Handle();
}

struct TopButtons {
    Button* leave = nullptr;
    Button* switchTable = nullptr;
    Button* info = nullptr;
    Button* store = nullptr;
    Button* chat = nullptr;
    Button* live = nullptr;
    Button* settings = nullptr;
};

// The caption is empty and the icon is a child picture that lets presses through, so the whole
// 58-wide circle works as the button.
Button* IconButton(Node& canvas, const std::string& name, const std::string& icon, Vec2 anchor, Vec2 position,
                   Color plate) {
    Button* button = F::MakeButton(canvas, name, "circle", "", anchor, position, {58, 58});
    button->GetNode().GetComponent<Image>()->color = plate;
    Img(button->GetNode(), name + "Icon", icon, {0, 0}, {36, 36});
    return button;
}

TopButtons MakeTopButtons(Node& canvas) {
    constexpr Color PLATE{0.08f, 0.1f, 0.18f, 0.85f};
    TopButtons t;
    // Icons are 58 wide and stand 68 apart, with gaps of 10: x 16, 84 and 152 from the left edge,
    // -16, -84, -152 and -220 from the right. Build places the signal icon at 232, beyond the last
    // one on the left, which ends at 210.
    t.leave = IconButton(canvas, "LeaveButton", "icon-back", {0, 1}, {16, -14}, PLATE);
    t.info = IconButton(canvas, "InfoButton", "icon-info", {0, 1}, {84, -14}, PLATE);
    // Last of its group: a private table hides it without leaving a gap.
    t.switchTable = IconButton(canvas, "SwitchButton", "icon-switch", {0, 1}, {152, -14}, PLATE);
    t.settings = IconButton(canvas, "SettingsButton", "icon-settings", {1, 1}, {-16, -14}, PLATE);
    t.chat = IconButton(canvas, "ChatButton", "icon-chat", {1, 1}, {-84, -14}, PLATE);
    t.store = IconButton(canvas, "StoreButton", "icon-store", {1, 1}, {-152, -14}, Color{0.15f, 0.55f, 0.2f, 0.95f});
    t.live = IconButton(canvas, "LiveButton", "icon-live", {1, 1}, {-220, -14}, Color{0.75f, 0.1f, 0.15f, 0.9f});
    auto* shake = t.store->GetNode().AddComponent<ShakeIt>();
    shake->img = Img(t.store->GetNode(), "StoreShine", "circle", {0, 0}, {58, 58}, Color{1, 1, 1, 0.25f});
    // A filled picture with an amount of 0 draws nothing, so the shine is invisible until its fill
    // is raised. It is a vertical fill and so grows along the button's height.
    shake->img->type = Image::Type::Filled;
    shake->img->fillMethod = Image::FillMethod::Vertical;
    shake->img->SetFillAmount(0.0f);
    return t;
}

// --- popups

void MakeLeavePopup(Node& canvas, TableElements& table, Button** confirm, Button** switchTable) {
    // The close button only needs the table and is attached here. The leave and switch buttons go
    // back through the two pointers, which the caller must supply, because their actions need the
    // connection.
    Popup p = MakePopup(canvas, "LeavePopup", "Leave Table?", 580, 320);
    Lbl(*p.panel, "LeaveMessage", "Do you want to leave this table?", 26, {0, 30}, {500, 60}, SOFT);
    *switchTable = Btn(*p.panel, "LeaveSwitchButton", "button-blue", "Switch Table", {-140, -80}, {230, 66}, 24);
    *confirm = Btn(*p.panel, "LeaveConfirmButton", "button-red", "Leave", {140, -80}, {230, 66}, 26);
    table.leaveCanvas = p.animator;
    TableElements* view = &table;
    p.close->onClick.AddListener([view] { view->CloseLeaveCanvas(); });
}

struct ChatNodes {
    std::vector<Button*> presets;
    Button* send = nullptr;
};

// Presets come back in the order of CHAT_LINES, and TableAutoplay presses them by that number as
// "ChatLine0" and so on. The send button is returned as well, since both kinds of message go out
// through NetworkManager.
ChatNodes MakeChatPopup(Node& canvas, TableElements& table) {
    Popup p = MakePopup(canvas, "ChatPopup", "Chat", 720, 520);
    ChatNodes nodes;
    for (std::size_t i = 0; i < TableScene::CHAT_LINES.size(); ++i) {
        const float x = i % 2 == 0 ? -165.0f : 165.0f;
        const float y = 130.0f - 78.0f * static_cast<float>(i / 2);
        nodes.presets.push_back(Btn(*p.panel, "ChatLine" + std::to_string(i), "button-blue",
                                    std::string(TableScene::CHAT_LINES[i]), {x, y}, {310, 64}, 22));
    }
    table.chatInputField = F::MakeInputField(*p.panel, "ChatInput", "Type a message", CENTER, {-70, -170}, {480, 64});
    nodes.send = Btn(*p.panel, "ChatSendButton", "button-green", "Send", {250, -170}, {150, 64}, 26);
    table.chatCanvas = p.animator;
    TableElements* view = &table;
    p.close->onClick.AddListener([view] { view->CloseChatCanvas(); });
    return nodes;
}

// An item window's buttons are locked together after a send and usable again each time the window opens.
void UnlockOnOpen(const Popup& p, const std::vector<Button*>& buttons) {
    // The list and the component that uses it both sit on the popup's root, which stays active
    // while the popup is closed. The opener gets the animator, whose flag is the only sign that
    // the popup has opened.
    auto* list = p.root->AddComponent<GetButtonList>();
    list->buttons = buttons;
    auto* opener = p.root->AddComponent<EnableButtonsOnOpen>();
    opener->list = list;
    opener->popup = p.animator;
}

// The emoticons shown at the player's own seat; each comes from a bundle that is downloaded once.
std::vector<Button*> MakeEmojiPopup(Node& canvas, TableElements& table, const MediaServices& media) {
    Popup p = MakePopup(canvas, "EmojiPopup", "Emoticons", 640, 340);
    std::vector<Button*> buttons;
    for (std::size_t i = 0; i < TableScene::EMOTICON_BUNDLES.size(); ++i) {
        // Items of 110 stand 140 apart from -210: four end at 265, inside the panel's half width
        // of 320, while a fifth would be centred at 350 and fall outside. The gift popup uses the
        // same steps.
        const float x = -210.0f + 140.0f * static_cast<float>(i);
        const std::string bundle(TableScene::EMOTICON_BUNDLES[i]);
        Button* item = F::MakeButton(*p.panel, "Emoji" + std::to_string(i), bundle, "", CENTER, {x, 10}, {110, 110});
        buttons.push_back(item);
        // The same order is kept in the returned list, in localGiftItems and in the bundle names
        // Build gives to NetworkManager, so one index always means one emoticon.
        table.localGiftItems.push_back(item);
        // The download offer lies over the item until its bundle is here.
        Node* offer = Rect(item->GetNode(), "EmojiOffer" + std::to_string(i), {0, 0}, {110, 110});
        auto* download = offer->AddComponent<DownloadAssetBundle>(media);
        // The bundle's name is the item's picture, the downloader's url and, in Build, the value
        // sent when the item is pressed. The three have to stay the same string.
        download->url = bundle;
        Node* ui = Rect(*offer, "EmojiOfferUi" + std::to_string(i), {0, 0}, {110, 110});
        Img(*ui, "EmojiOfferShade" + std::to_string(i), "circle", {0, 0}, {110, 110}, Color{0, 0, 0, 0.45f});
        // The visible part of the offer is a child of the node with the downloader, so hiding it
        // uncovers the emoticon without switching the downloader off.
        download->downloadUI = ui->Handle();
        download->progressSlider =
            F::MakeSlider(*ui, "EmojiOfferProgress" + std::to_string(i), CENTER, {0, -66}, {100, 10});
        download->progressSlider->SetInteractable(false);
        Button* get =
            F::MakeButton(*ui, "EmojiDownload" + std::to_string(i), "button-yellow", "Get", CENTER, {0, 0}, {80, 44});
        download->downloadButton = get;
        download->downloadButtonImage = get->GetNode().Handle();
    }
    Lbl(*p.panel, "EmojiHint", "Shown at your seat to everyone", 20, {0, -110}, {560, 30}, SOFT);
    table.emojiGO = p.animator;
    UnlockOnOpen(p, buttons);
    TableElements* view = &table;
    p.close->onClick.AddListener([view] { view->CloseEmojiPopup(); });
    return buttons;
}

// The gift pictures thrown at another player, and their templates with the burst shown where they land.
std::vector<Button*> MakeGiftPopup(Node& canvas, Node& templates, TableElements& table) {
    Popup p = MakePopup(canvas, "GiftPopup", "Send a Gift", 640, 340);
    std::vector<Button*> buttons;
    for (int i = 0; i < TableScene::GIFT_COUNT; ++i) {
        const float x = -210.0f + 140.0f * static_cast<float>(i);
        // The number ties everything together: gift 2 has the picture "gift-2", the button
        // "Gift2", the template "GiftTemplate2" and the number 2 in the message Build sends.
        const std::string picture = "gift-" + std::to_string(i);
        buttons.push_back(
            F::MakeButton(*p.panel, "Gift" + std::to_string(i), picture, "", CENTER, {x, 10}, {110, 110}));

        Image* flying = Img(templates, "GiftTemplate" + std::to_string(i), picture, {0, 0}, {64, 64});
        // The flying picture and the landing burst carry the same tag, which allows both to be
        // found as one group.
        flying->GetNode().SetTag("items_emojis");
        Node* landing = Rect(templates, "GiftLanding" + std::to_string(i), {0, 0}, {110, 110});
        landing->SetTag("items_emojis");
        Img(*landing, "GiftLandingGlow" + std::to_string(i), "glow", {0, 0}, {110, 110}, Color{1, 0.9f, 0.5f, 0.9f});
        Image* shown = Img(*landing, "GiftLandingPicture" + std::to_string(i), picture, {0, 0}, {70, 70});
        landing->AddComponent<GetImageComponent>()->img = shown;
        landing->AddComponent<SinMovement>();
        // Both templates are switched off here so that neither shows or runs on the table.
        landing->SetActive(false);
        // The flying picture holds its own landing burst, so the table needs to list only the
        // flying templates; each brings its second part with it.
        flying->GetNode().AddComponent<InstantiateGiftsAnimation>()->giftAnimation = landing->Handle();
        flying->GetNode().SetActive(false);
        table.nonLocalGiftItems.push_back(flying->GetNode().Handle());
    }
    Lbl(*p.panel, "GiftHint", "Thrown from your seat to this player", 20, {0, -110}, {560, 30}, SOFT);
    table.giftsGO = p.animator;
    UnlockOnOpen(p, buttons);
    TableElements* view = &table;
    p.close->onClick.AddListener([view] { view->CloseGiftPopup(); });
    return buttons;
}

void MakeTableInfoPopup(Node& canvas, TableElements& table) {
    Popup p = MakePopup(canvas, "TableInfoPopup", "Table Information", 760, 500);
    // Row i of captions belongs to values[i], and the assignments below rely on this order, as do
    // the TableInfoCaption keys. The rows stand at y 140, 96, 52 and 8, which leaves the space
    // from -35 downwards to the pages.
    const std::array<const char*, 4> captions{"Boot Amount", "Chaal Limit", "Pot Limit", "Max Blinds"};
    std::array<Text*, 4> values{};
    for (std::size_t i = 0; i < captions.size(); ++i) {
        const float y = 140.0f - 44.0f * static_cast<float>(i);
        Lbl(*p.panel, std::string("TableInfoCaption") + std::to_string(i), captions[i], 24, {-150, y}, {260, 36}, SOFT,
            TextAnchor::MiddleLeft);
        values[i] = Lbl(*p.panel, std::string("TableInfoValue") + std::to_string(i), "", 26, {150, y}, {260, 36}, GOLD,
                        TextAnchor::MiddleRight);
    }
    table.bootAmountText_Info = values[0];
    table.maxChaalText_Info = values[1];
    table.maxPotLimitText_Info = values[2];
    table.maxNumberOfBlindText = values[3];
    const std::array<const char*, 3> pages{
        "Variation table: before each game the dealer picks the variation. Muflis: the lowest hand wins. AK47: "
        "aces, kings, fours and sevens are jokers. Lowest and Highest Joker: that card of your hand is a joker.",
        "Trail beats Pure Sequence, then Sequence, Color, Pair and High Card. After your chaal limit or the pot "
        "limit is reached, the cards are shown.",
        "Tournament table: play the live dealer's game and win the prize of the round."};
    for (std::size_t i = 0; i < pages.size(); ++i) {
        Node* page = Rect(*p.panel, "TableInfoPage" + std::to_string(i), {0, -110}, {680, 150});
        Lbl(*page, "TableInfoPageText" + std::to_string(i), pages[i], 21, {0, 0}, {680, 150}, SOFT);
        // All pages occupy the same place, so they start hidden and only one should be on at a
        // time. Their order in tableInfoPanels is variation, rules, tournament.
        page->SetActive(false);
        table.tableInfoPanels.push_back(page->Handle());
    }
    table.mainTableInfoPanel = p.animator;
    TableElements* view = &table;
    p.close->onClick.AddListener([view] { view->CloseTableInfoPanelCanvas(); });
}

std::vector<Button*> MakeVariationPopup(Node& canvas, TableElements& table) {
    Popup p = MakePopup(canvas, "SelectVariationPopup", "Choose the Variation", 760, 420);
    p.close->GetNode().SetActive(false);  // the dealer must choose (or the countdown chooses)
    // Runs parallel to TableScene::VARIATIONS: captions[i] is what the player reads, VARIATIONS[i]
    // is what names the button and what Build sends. Adding or reordering one means doing the same
    // to the other.
    const std::array<const char*, 4> captions{"Muflis", "AK47", "Lowest Joker", "Highest Joker"};
    std::vector<Button*> buttons;
    for (std::size_t i = 0; i < captions.size(); ++i) {
        const float x = i % 2 == 0 ? -170.0f : 170.0f;
        // The first two buttons share the row at y 70 and the other two the row at -16, with even
        // numbers on the left and odd ones on the right.
        const float y = i < 2 ? 70.0f : -16.0f;
        buttons.push_back(Btn(*p.panel, "Variation" + std::string(TableScene::VARIATIONS[i]), "button-blue",
                              captions[i], {x, y}, {300, 70}, 26));
    }
    Slider* countdown = F::MakeSlider(*p.panel, "VariationCountdown", CENTER, {-50, -120}, {480, 20});
    countdown->SetInteractable(false);
    countdown->SetMaxValue(VARIATION_SECONDS);
    countdown->SetValue(VARIATION_SECONDS);
    if (Node* handle = countdown->GetNode().FindChild("VariationCountdownHandle")) handle->SetActive(false);
    Node* fill = countdown->GetNode().FindChild("VariationCountdownFill");
    // The fill is what changes colour during the countdown. If the slider has no such child the
    // pointer stays null and the colour step is skipped.
    table.variationSliderImage = fill != nullptr ? fill->GetComponent<Image>() : nullptr;
    if (table.variationSliderImage != nullptr) table.variationSliderImage->color = TIMER_GREEN;
    table.variationSliderValue = countdown;
    table.variationSliderNormalColor = TIMER_GREEN;
    table.variationSliderHighlitedColor = TIMER_RED;
    table.valriationSliderText = Lbl(*p.panel, "VariationCountdownText", "", 28, {250, -120}, {120, 40}, GOLD);
    table.selectVariationCanvas = p.animator;
    return buttons;
}

// The dealer's tooltip beside the local seat.
void MakeDealerTooltip(Node& canvas) {
    Image* tip = Img(canvas, "DealerTooltip", "rounded", {-110, -70}, {260, 44}, SHADE, 14);
    auto* tooltip = tip->GetNode().AddComponent<ToolTipMsg>();
    // The tooltip component is given the node it sits on as the rectangle it works with, and that
    // node starts at zero scale, so it is active but invisible.
    tooltip->_rect = tip->GetNode().Handle();
    tooltip->_msg = Lbl(tip->GetNode(), "DealerTooltipText", "", 20, {0, 0}, {250, 40}, Color::White());
    tip->GetNode().SetLocalScale({0, 0, 1});
}

// The seat's phase components live beside its view.
void AddSeatStates(Node& seat, PlayerController& c) {
    // Each phase is a component of its own, and the controller gets a pointer to every one of
    // them. A new phase needs its component added here as well as its field in PlayerController,
    // or the controller is left with an unset pointer. The controller must already be on the seat.
    c.notSittingState = seat.AddComponent<State_Not_Sitting>();
    c.waitForGameToStartState = seat.AddComponent<State_Wait_For_Game_T0_Start>();
    c.gameStartsState = seat.AddComponent<State_Game_Starts>();
    c.waitForMyTurnState = seat.AddComponent<State_Wait_For_My_Turn>();
    c.myTurnState = seat.AddComponent<State_My_Turn>();
    c.sideShowState = seat.AddComponent<State_Side_Show>();
    c.forceSideShowState = seat.AddComponent<State_Force_Side_Show>();
    c.packState = seat.AddComponent<State_Pack>();
    c.potLimitOverState = seat.AddComponent<State_Pot_Limit_Over>();
    c.gameWinState = seat.AddComponent<State_Game_Win>();
    c.gameFinishedState = seat.AddComponent<State_Game_Finished>();
    c.userShowState = seat.AddComponent<State_User_Show>();
}

// The token that flies between the two players of a side show, and the force side show's spinning star.
void MakeSideShowEffects(Node& layer, NetworkManager& network) {
    // A sparkle: sent again and again, its copies draw a stream from the asker to the one asked.
    Image* token = Img(layer, "SideShowToken", "glow", {0, 0}, {34, 34}, Color{0.85f, 0.5f, 1, 0.95f});
    Img(token->GetNode(), "SideShowTokenStar", "icon-star", {0, 0}, {18, 18}, Color{1, 0.95f, 0.7f});
    // The tag allows the copies of this token to be found as a group, apart from the template,
    // which stays switched off and is reached through the handle in NetworkManager.
    token->GetNode().SetTag("SideShowTag");
    token->GetNode().SetActive(false);
    network.sideshowEffect = token->GetNode().Handle();
    Image* force = Img(layer, "ForceSideShowEffect", "icon-star", {0, 0}, {120, 120}, GOLD);
    force->GetNode().SetTag("ForceSideShowTag");
    Lbl(force->GetNode(), "ForceSideShowEffectText", "FORCE", 22, {0, -4}, {110, 30}, Color{0.4f, 0.2f, 0.0f})->font =
        "english-bold";
    network.forcesideshowEffect = force->GetNode().Handle();
}

// The table's fixed captions take the texts of the chosen language. The preset chat lines stay as they read: they
// are sent to the whole table as written.
void KeyTableLabels(Node& canvas) {
    using K = KeyedLabels;
    // These labels exist once per seat, so each row stands for five names: "SeenText" covers
    // SeenText0 to SeenText4. The count of 5 matches the number of entries in SEATS.
    for (const auto& [prefix, suffix, key] : std::initializer_list<std::tuple<const char*, const char*, const char*>>{
             {"InviteText", "", "table_empty_seat"},
             {"SeenText", "", "table_seen"},
             {"PackedText", "", "table_packed"},
             {"SideShowAcceptedText", "", "table_accepted"},
             {"SideShowDeclinedText", "", "table_declined"},
             {"WinnerRibbonText", "", "table_winner"}}) {
        K::AttachNumbered(canvas, prefix, 5, suffix, key);
    }
    // Here the number stands in the middle of the name, as in "EmojiDownload0Text", because the
    // button's name ends with it and the factory adds "Text" for the caption.
    K::AttachNumbered(canvas, "EmojiDownload", static_cast<int>(TableScene::EMOTICON_BUNDLES.size()), "Text",
                      "table_get");
    // Each entry names a node created by one of the helpers above, so renaming a node there means
    // changing it here. Names with "Text", "Title" or "Placeholder" at the end are labels the
    // factories make themselves. The AK47 button has no entry and keeps its caption in every
    // language.
    K::Attach(canvas, {{"PotCaption", "table_pot"},
                       {"ViewCardButtonText", "table_see"},
                       {"UserShowMarkText", "table_mark_show"},
                       {"UserSideShowMarkText", "table_mark_side_show"},
                       {"UserForceSideShowMarkText", "table_mark_force_side_show"},
                       {"ForceSideShowEffectText", "table_force"},
                       {"PrivateCodeCaption", "table_code"},
                       {"InfoCaption0", "table_boot"},
                       {"InfoCaption1", "table_chaal_limit"},
                       {"InfoCaption2", "table_pot_limit"},
                       {"PackButtonText", "table_pack"},
                       {"ShowButtonText", "show"},
                       {"ForceSideShowButtonText", "table_force_side_show"},
                       {"StakeCaption", "table_raise"},
                       {"ChaalButtonText", "blind"},
                       {"PackToggleLabel", "table_pack"},
                       {"ShowToggleLabel", "show"},
                       {"ChaalToggleLabel", "blind"},
                       {"SideShowDeclineButtonText", "table_decline"},
                       {"SideShowAcceptButtonText", "table_accept"},
                       {"LeavePopupTitle", "table_leave_title"},
                       {"LeaveMessage", "table_leave_message"},
                       {"LeaveSwitchButtonText", "table_switch"},
                       {"LeaveConfirmButtonText", "table_leave"},
                       {"ChatPopupTitle", "table_chat"},
                       {"ChatInputPlaceholder", "table_hint_message"},
                       {"ChatSendButtonText", "table_send"},
                       {"EmojiPopupTitle", "table_emoticons"},
                       {"EmojiHint", "table_emoji_hint"},
                       {"GiftPopupTitle", "table_send_gift"},
                       {"GiftHint", "table_gift_hint"},
                       {"TableInfoPopupTitle", "table_information"},
                       {"TableInfoCaption0", "table_boot_amount"},
                       {"TableInfoCaption1", "table_chaal_limit"},
                       {"TableInfoCaption2", "table_pot_limit"},
                       {"TableInfoCaption3", "table_max_blinds"},
                       {"TableInfoPageText0", "table_info_variation"},
                       {"TableInfoPageText1", "table_info_rules"},
                       {"TableInfoPageText2", "table_info_tournament"},
                       {"SelectVariationPopupTitle", "table_choose_variation"},
                       {"VariationmuflisText", "var_muflis"},
                       {"VariationLowJokerText", "var_low_joker"},
                       {"VariationHighJokerText", "var_high_joker"}});
}

}  // namespace

// Assembles the scene in an order that matters. Seats come before the bars and popups so that
// these draw on top, NetworkManager comes after the table and seats it is linked to, and the click
// actions come last because they capture it. The context must stay alive for as long as the scene,
// since the autoplay callback keeps its address.
void TableScene::Build(Engine& engine, ClientContext& context) {
    MainMenuScene::CreateSessionCanvases(engine, context);
    Node* canvas = F::MakeCanvas(engine, "TableCanvas");
    canvas->AddComponent<FitTableToScreen>();
    Image* felt = Img(*canvas, "TableFelt", "table-felt", {0, 0}, {1280, 720});
    // The felt is stretched to cover the window at any shape, while the layers created next keep a
    // fixed 1280 by 720 in the centre, so the game's layout does not move with the window.
    Stretch(felt->GetNode());
    Node& middle = *Rect(*canvas, "TableMiddle", {0, 0}, {1280, 720});

    TableElements::Services services;
    services.share = context.share;
    // Without a configuration the download address stays at its default; the rest of the table is
    // built all the same.
    if (context.config != nullptr) services.downloadUrl = context.config->downloadUrl;
    auto* table = canvas->AddComponent<TableElements>(services);
    table->defaultSprite = "avatar";
    table->packColor = PACKED_TINT;
    table->playColor = Color::White();
    table->waitColor = WAITING_TINT;
    table->chipCountDuration = 1.0f;
    canvas->AddComponent<Cards>()->cardImage = Cards::DeckFaces();

    MakeTableMiddle(middle, *table);
    // Seats and stake tokens are two layers of equal size and centre. Equal geometry lets a seat's
    // offsets be used in both, and the later layer keeps every flying token above every seat.
    Node& seatsLayer = *Rect(*canvas, "Seats", {0, 0}, {1280, 720});
    Node& tokens = *Rect(*canvas, "StakeTokens", {0, 0}, {1280, 720});
    // The markers fly from seat to seat, over the cards.
    table->userShowGO = Marker(tokens, "UserShowMark", "SHOW", Color{0.1f, 0.45f, 0.85f});
    table->userSideShowGO = Marker(tokens, "UserSideShowMark", "SIDE SHOW", Color{0.5f, 0.2f, 0.7f});
    table->userForceSideShowGO = Marker(tokens, "UserForceSideShowMark", "FORCE SIDE SHOW", Color{0.85f, 0.45f, 0.05f});
    auto* seatList = canvas->AddComponent<GetPlayersWithPosition>();
    std::array<SeatNodes, 5> seats{};
    // CLOCKWISE gives the order in which the seats are created, but seats and _players are both
    // indexed by the seat's number, so that order does not change which entry a seat gets.
    for (int seat : CLOCKWISE) {
        seats[static_cast<std::size_t>(seat)] = MakeSeat(seatsLayer, tokens, seat, *table);
        SeatNodes& nodes = seats[static_cast<std::size_t>(seat)];
        auto* controller = nodes.root->AddComponent<PlayerController>();
        controller->pElements = nodes.view;
        Players& entry = seatList->_players[static_cast<std::size_t>(seat)];
        // The seat's number is kept as text here, for example "2" for the local seat, and must
        // agree with the index of the entry.
        entry.localPosition = std::to_string(seat);
        entry.playerInviteObject = nodes.invite->Handle();
        entry.playerPanelObject = nodes.panel->Handle();
        entry.pController = controller;
    }

    MakePrivateCode(*canvas, *table);
    MakeTableInfoStrip(*canvas, *table);
    ActionButtons actions = MakeActionBar(*canvas, *table);
    MakePreselectBar(*canvas, *table);
    SideShowNodes sideShow = MakeSideShowPanel(*canvas, *table);
    TopButtons top = MakeTopButtons(*canvas);
    // The table needs this button as well as the connection, since a private table hides it.
    table->switchButton = top.switchTable;
    MakeDealerTooltip(*canvas);

    // A small holder for the gift templates. It stays active itself; the templates inside are
    // switched off one by one.
    Node& templates = *Rect(*canvas, "GiftTemplates", {0, 0}, {10, 10});
    // Filled in by MakeLeavePopup and used only further down, when the network actions are
    // attached.
    Button* leaveConfirm = nullptr;
    Button* leaveSwitch = nullptr;
    MakeLeavePopup(*canvas, *table, &leaveConfirm, &leaveSwitch);
    ChatNodes chat = MakeChatPopup(*canvas, *table);
    MediaServices media;
    media.http = context.http;
    media.dataFolder = context.core.dataFolder;
    media.settings = context.core.settings;
    std::vector<Button*> emoticons = MakeEmojiPopup(*canvas, *table, media);
    std::vector<Button*> gifts = MakeGiftPopup(*canvas, templates, *table);
    MakeTableInfoPopup(*canvas, *table);
    std::vector<Button*> variations = MakeVariationPopup(*canvas, *table);

    // These actions only open panels of the table, so they need no connection and work from the
    // moment the scene is built.
    TableElements* view = table;
    top.leave->onClick.AddListener([view] { view->OpenLeaveCanvas(); });
    top.info->onClick.AddListener([view] { view->OpenTableInfoPanelCanvas(); });
    top.chat->onClick.AddListener([view] { view->OpenChatCanvas(); });
    top.store->onClick.AddListener([view] { view->OpenInApp(); });
    top.settings->onClick.AddListener([view] { view->OpenSettingCanvas(); });
    // The back key asks first: it opens the same question as the leave button and does not leave
    // the table by itself.
    canvas->AddComponent<BackKeyListener>()->onBack.AddListener([view] { view->OpenLeaveCanvas(); });

    // --- the table connection and the player's actions
    NetworkManager::Services links;
    links.webView = context.webView;
    links.bundles = context.bundles;
    // The connection gets a node of its own outside the canvas, so it does not depend on any part
    // of the interface being switched on.
    Node* controllerNode = engine.CreateNode("NetworkManager");
    auto* network = controllerNode->AddComponent<NetworkManager>(links);
    // Marks the object that holds the table's connection.
    controllerNode->AddComponent<SocketConnectionChecker>();
    SocketIoClient::Settings socket;
    if (context.config != nullptr) socket.extraCaFile = context.config->caFile;
    // The autoplay is told of every table message once it is handled, and the kinds go to standard output.
    ComponentHandle<TableAutoplay> autoplay;
    if (context.autoplayGames > 0) {
        TableAutoplay::Options play;
        play.games = context.autoplayGames;
        // The callback writes the remaining count back into the context, where it is still
        // available after this scene and its autoplay have gone.
        ClientContext* ctx = &context;
        play.fail = context.failApp;
        play.gamesLeft = [ctx](int left) { ctx->autoplayGames = left; };
        play.log = [](const std::string& line) { URL::LogError(line); };
        // The handle stays empty when no autoplay is wanted. It is used in place of a plain
        // pointer because the message callback belongs to NetworkManager on another node and may
        // still be called after the canvas and the autoplay on it are destroyed.
        autoplay = ComponentHandle<TableAutoplay>(canvas->AddComponent<TableAutoplay>(std::move(play)));
    }
    auto status = context.statusLine;
    network->socket = std::make_unique<SocketIoTableSocket>(engine.Queue(), socket);
    // The callback keeps its own copies of the status function and the handle, since the locals of
    // Build are gone when messages arrive. A message without a kind is dropped first; then the
    // kind is reported, if a reporter is set, and passed to the autoplay if it still exists.
    network->onMessage = [status, autoplay](const TableResponseData& message) {
        if (message.responseMessage.empty()) return;
        if (status) status("message", message.responseMessage);
        if (TableAutoplay* player = autoplay.Get()) player->OnMessage(message.responseMessage);
    };
    network->tableElements = table;
    network->players = seatList;
    network->localButtons = emoticons;
    network->nonLocalButtons = gifts;
    network->liveButton = top.live;
    // Adds the bundle names in the same order as the emoticon buttons given as localButtons, so
    // both lists can be read with one index.
    for (std::string_view bundle : EMOTICON_BUNDLES)
        network->localGiftBundles.emplace_back(bundle);
    MakeSideShowEffects(tokens, *network);
    // Runs after the side-show effects have been made because one of its entries is the caption of
    // the force effect.
    KeyTableLabels(*canvas);
    for (SeatNodes& nodes : seats) {
        // The link is set before the seat's state components are added, so no phase component
        // exists on a seat whose view has no connection.
        nodes.view->networkManager = network;
        AddSeatStates(*nodes.root, *nodes.view->GetNode().GetComponent<PlayerController>());
    }

    NetworkManager* net = network;
    actions.chaal->onClick.AddListener([net] { net->Play_Chaal(); });
    actions.pack->onClick.AddListener([net] { net->User_Pack(); });
    actions.show->onClick.AddListener([net] { net->User_Show(); });
    actions.force->onClick.AddListener([net] { net->Force_Side_show(); });
    // Only the local seat has this button, and the test keeps a seat without one from being used.
    if (Button* see = seats[GetPlayersWithPosition::LOCAL_SEAT].view->viewCardButton) {
        see->onClick.AddListener([net] { net->View_Cards(); });
    }
    sideShow.accept->onClick.AddListener([net] { net->Side_Show_Accept(); });
    sideShow.decline->onClick.AddListener([net] { net->Side_Show_Decline(); });
    leaveConfirm->onClick.AddListener([net] { net->LeaveTable(); });
    // Reached from inside the leave popup, so the popup is closed first; otherwise it would still
    // be open over the table while the switch is under way. The switch button at the top has no
    // popup to close and calls SwitchTable directly.
    leaveSwitch->onClick.AddListener([view, net] {
        view->CloseLeaveCanvas();
        net->SwitchTable();
    });
    top.switchTable->onClick.AddListener([net] { net->SwitchTable(); });
    top.live->onClick.AddListener([net] { net->OpenLiveUrl(); });
    for (std::size_t i = 0; i < variations.size(); ++i) {
        // Each listener owns a copy of its variation's name, since the loop variable is gone when
        // the button is pressed. The index is the one MakeVariationPopup used to name the buttons.
        std::string choice(VARIATIONS[i]);
        variations[i]->onClick.AddListener([net, choice] { net->Select_Variations(choice); });
    }
    for (Button* line : chat.presets) {
        // The listener passes the label itself and not its text, so what is sent is what the
        // button shows at the moment of the press. This is why the preset lines have no language
        // keys.
        Text* caption = line->GetNode().GetComponentInChildren<Text>(true);
        line->onClick.AddListener([net, caption] { net->Send_Chat(caption); });
    }
    chat.send->onClick.AddListener([net] { net->Send_Chat_Input(); });
    for (std::size_t i = 0; i < emoticons.size(); ++i) {
        // Sends the bundle's name, while the gifts below send their number; the two kinds of item
        // are told apart by different methods.
        std::string bundle(EMOTICON_BUNDLES[i]);
        emoticons[i]->onClick.AddListener([net, bundle] { net->SendLocalGiftItems(bundle); });
    }
    for (std::size_t i = 0; i < gifts.size(); ++i) {
        const auto number = static_cast<std::int32_t>(i);
        gifts[i]->onClick.AddListener([net, number] { net->SendNonLocalGiftItems(number); });
    }

    // The connection watch as in the lobby: the signal beside the table's own buttons, and last, so that its notice
    // covers the whole table.
    ConnectivityWatch::AddSignalIcon(*canvas, {0, 1}, {232, -20}, 44);
    ConnectivityWatch::AddTo(*canvas, LoadingScene::StartupServicesOf(context));
    // Attached separately because the label belongs to the connection watch added just above,
    // after KeyTableLabels had already run.
    KeyedLabels::Attach(*canvas, {{"ReconnectButtonText", "lobby_reconnect"}});
}

}  // namespace tp

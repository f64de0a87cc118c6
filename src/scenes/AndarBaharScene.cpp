/*
 * Builds the Andar Bahar table as a tree of nodes under one canvas and connects it to its logic.
 * Build makes the session and the audio manager, then the dealer with its ABPlayUI view, the
 * joker's place, the two sides, the player's cell and the stake selectors. The helpers create
 * nodes and store pointers or handles to them in the view, the cell and the options, so the order
 * of their calls also sets the order in the view's lists. At the end an AndarBaharManager receives
 * the view and the options, and the back button, the back key and the optional autoplay are tied
 * to it.
 */
#include "scenes/AndarBaharScene.h"

#include "andarbahar/ABCardCell.h"
#include "andarbahar/ABOptions.h"
#include "andarbahar/ABPlayUI.h"
#include "andarbahar/ABPlayerCell.h"
#include "andarbahar/AndarBaharManager.h"
#include "andarbahar/collectChip.h"
#include "core/GameManager.h"
#include "core/URL.h"
#include "platform/engine/Engine.h"
#include "platform/ui/BackKeyListener.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiFactory.h"
#include "presentation/AudioSource.h"
#include "presentation/LerpColor.h"
#include "scenes/AndarBaharAutoplay.h"
#include "scenes/ClientContext.h"
#include "scenes/KeyedLabels.h"
#include "scenes/LoadingScene.h"
#include "table/Cards.h"

#include <array>
#include <string>

namespace tp {

namespace {

using F = UiFactory;
constexpr Vec2 CENTER{0.5f, 0.5f};
constexpr Color GOLD = LoadingScene::GOLD;
constexpr Color SOFT = LoadingScene::SOFT;
constexpr Color SHADE{0.02f, 0.03f, 0.06f, 0.72f};
constexpr Color RING_GREEN{0, 1, 0, 1};
// The places for cards are derived from this size: 108 × 146 on each side and 120 × 194 for the
// joker with its title.
constexpr Vec2 CARD_SIZE{96, 134};
// The sides stand at -340 and 340. Their panels are 380 wide, so the inner edges lie 150 from the
// centre and leave room for the joker's place, which reaches 60 each way.
constexpr float SIDE_X = 340;
constexpr float TABLE_Y = 30;
constexpr float CONTROLS_Y = -262;
// Stakes of either side; 0 is no stake on that side.
constexpr std::array<std::int64_t, 8> STAKES{0, 100, 500, 1000, 5000, 10000, 50000, 100000};

Image* Img(Node& parent, const std::string& name, const std::string& sprite, Vec2 position, Vec2 size,
           Color color = Color::White(), float border = 0.0f) {
    Image* image = F::MakeImage(parent, name, sprite, CENTER, position, size, border);
    image->color = color;
    // Pictures made here take no clicks, so they cannot cover a button; those made with
    // F::MakeImage directly keep the factory's setting.
    image->raycastTarget = false;
    return image;
}

Text* Lbl(Node& parent, const std::string& name, const std::string& text, float size, Vec2 position, Vec2 box,
          Color color = SOFT) {
    return F::MakeLabel(parent, name, text, size, CENTER, position, box, TextAnchor::MiddleCenter, color);
}

// Changes the label in place and returns the same pointer, so it can wrap a Lbl call; the label
// must not be null.
Text* Bold(Text* text) {
    text->font = "english-bold";
    return text;
}

// One side of the table: its glow, its panel with the name and the card place, and the plate of its total (the
// side's bet area, which the chips fly to).
void MakeSide(Node& table, ABPlayUI& view, const std::string& side, const char* caption, float x, Color tint) {
    Image* panel = Img(table, side + "Area", "rounded", {x, TABLE_Y}, {380, 260}, tint, 24);
    Bold(Lbl(panel->GetNode(), side + "Title", caption, 30, {0, 100}, {300, 44}, GOLD));
    Img(panel->GetNode(), side + "CardPlace", "rounded", {0, 0}, {CARD_SIZE.x + 12, CARD_SIZE.y + 12},
        Color{0, 0, 0, 0.3f}, 12);
    Node* place = F::MakeRect(panel->GetNode(), side + "CardRef", CENTER, {0, 0}, {10, 10});
    // The card place, the total and the glow are each appended to a list of the view, so a side is
    // known there by its position: MakeSide must run for Andar before Bahar.
    view.gameCardRefs.push_back(place->Handle());
    Image* plate = Img(panel->GetNode(), side + "Total", "rounded", {0, -100}, {190, 40}, SHADE, 14);
    Img(plate->GetNode(), side + "TotalChip", "chip", {-72, 0}, {30, 30});
    Text* total = Lbl(plate->GetNode(), side + "TotalText", "0", 24, {16, 0}, {140, 34}, GOLD);
    total->bestFit = true;
    view._totalBetTxt.push_back(total);
    // The winner's light over the side (under the cards, which lie on a layer above), pulsing.
    Image* glow = Img(table, side + "Glow", "glow", {x, TABLE_Y}, {560, 420}, Color{1, 0.85f, 0.35f, 0.85f});
    auto* pulse = glow->GetNode().AddComponent<LerpColor>();
    pulse->shadowImage = glow;
    // The two glow colours differ only in alpha, 0.85 against 0.35, so the light fades without
    // changing its hue.
    pulse->newColor = Color{1, 0.85f, 0.35f, 0.35f};
    view._cardGlowObj.push_back(glow->GetNode().Handle());
}

// The player's cell: the picture in its turn ring with the winner's glow behind, and the name and chips plate.
ABPlayerCell* MakePlayerCell(Node& canvas, ClientContext& context) {
    // Anchored to the lower left corner of the canvas, 40 units in from both edges, while the
    // table parts are placed from the centre.
    Node* root = F::MakeRect(canvas, "ABPlayer", {0, 0}, {40, 40}, {330, 150});
    auto* cell = root->AddComponent<ABPlayerCell>();
    auto* background = root->AddComponent<CanvasGroup>();
    background->blocksRaycasts = false;
    cell->_userBG = background;
    Image* glow = Img(*root, "ABPlayerWinGlow", "glow", {-95, 0}, {190, 190}, Color{1, 0.85f, 0.3f, 0.9f});
    cell->winGlow = glow->GetNode().Handle();
    // The glow starts hidden; the cell keeps a handle to its node, through which it can be
    // switched on.
    glow->GetNode().SetActive(false);
    // Rim, picture and ring share one centre and differ in size: the rim of 104 shows 4 units
    // around the picture of 96, and the ring of 124 reaches 10 beyond the rim.
    Img(*root, "ABPlayerRim", "circle", {-95, 0}, {104, 104}, Color{0.83f, 0.64f, 0.25f});
    Img(*root, "ABPlayerAvatar", "avatar", {-95, 0}, {96, 96});
    Image* ring = Img(*root, "ABPlayerTimerRing", "timer-ring", {-95, 0}, {124, 124}, RING_GREEN);
    // A radial fill can draw the ring as a partial circle, so a turn's time can be shown without
    // resizing the image.
    ring->type = Image::Type::Filled;
    ring->fillMethod = Image::FillMethod::Radial360;
    ring->fillOrigin = 2;
    cell->FilledParent = ring->GetNode().Handle();
    cell->_timerImg = ring;
    Image* plate = Img(*root, "ABPlayerPlate", "plate", {70, 0}, {196, 74}, Color::White(), 16);
    Text* name = Lbl(plate->GetNode(), "ABPlayerNameText", "", 22, {0, 16}, {180, 28}, Color::White());
    name->bestFit = true;
    // Without a session the name label stays empty.
    if (const GameManager* session = GameManager::Instance)
        name->SetText(URL::TrimNameForOthers(session->localPlayerName, session->isFacebookLogin, session->tempName));
    Img(plate->GetNode(), "ABPlayerChipsIcon", "chip", {-74, -14}, {26, 26});
    cell->playerChips = Lbl(plate->GetNode(), "ABPlayerChipsText", "", 22, {14, -14}, {146, 30}, GOLD);
    cell->playerChips->bestFit = true;
    // The sound is only set up here, not started; as it loops, it goes on until it is stopped.
    auto* sound = root->AddComponent<AudioSource>(context.audio);
    sound->clip = "timer-tick-tok.wav";
    sound->loop = true;
    cell->_userTurnsound = sound;
    return cell;
}

// A caption over a "-" value "+" group of the selector panel.
Text* Stepper(Node& panel, const std::string& name, const char* caption, float x, std::array<Button*, 2>& buttons) {
    Lbl(panel, name + "StakeCaption", caption, 22, {x, 38}, {300, 30});
    Image* box = F::MakeImage(panel, name + "StakeBox", "panel-light", CENTER, {x, -14}, {160, 60}, 14);
    Text* value = Bold(Lbl(box->GetNode(), name + "StakeText", "0", 28, {0, 0}, {148, 48}, Color{0.16f, 0.12f, 0.05f}));
    value->bestFit = true;
    // Minus is at index 0 and plus at index 1, and MakeSelectors counts on that order.
    // AndarBaharAutoplay clicks these buttons by the names built here, so a new name must be
    // changed there too.
    buttons[0] = F::MakeButton(panel, name + "MinusButton", "button-blue", "-", CENTER, {x - 122, -14}, {64, 60});
    buttons[1] = F::MakeButton(panel, name + "PlusButton", "button-blue", "+", CENTER, {x + 122, -14}, {64, 60});
    return value;
}

ABOptions* MakeSelectors(Node& canvas) {
    Image* panel = F::MakeImage(canvas, "ABOptions", "panel", CENTER, {170, CONTROLS_Y}, {720, 150}, 22);
    auto* options = panel->GetNode().AddComponent<ABOptions>();
    options->_options = panel->GetNode().AddComponent<CanvasGroup>();
    options->andar_Txt = Stepper(panel->GetNode(), "Andar", "Andar stake", -175, options->andarBtns);
    options->bahar_Txt = Stepper(panel->GetNode(), "Bahar", "Bahar stake", 175, options->baharBtns);
    // The stake indexes refer to this list. It has 8 entries, so they run from 0 to 7, and
    // autoplay draws its picks from the same range.
    options->AB_Amount_list.assign(STAKES.begin(), STAKES.end());
    for (int k = 0; k < 2; ++k) {
        const char* step = k == 0 ? "minus" : "plus";
        // The listeners copy two pointers: step points to a string literal, which lives as long as
        // the program, and options to the component on the panel that holds these buttons.
        options->andarBtns[static_cast<std::size_t>(k)]->onClick.AddListener(
            [options, step] { options->OnAndarBtnClick(step); });
        options->baharBtns[static_cast<std::size_t>(k)]->onClick.AddListener(
            [options, step] { options->OnBaharBtnClick(step); });
    }
    return options;
}

}  // namespace

void AndarBaharScene::Build(Engine& engine, ClientContext& context) {
    // The session comes before the player's cell, because MakePlayerCell reads the name from
    // GameManager::Instance once, while building.
    LoadingScene::CreateSession(engine, context);
    LoadingScene::CreateAudioManager(engine, context);
    Node* canvas = F::MakeCanvas(engine, "AndarBaharCanvas");
    Img(*canvas, "ABTableFelt", "table-felt", {0, 0}, {1280, 720});
    auto* faces = canvas->AddComponent<Cards>();
    faces->cardImage = Cards::DeckFaces();

    // --- top bar: back and title
    Image* bar = F::MakeImage(*canvas, "ABTopBar", "panel", {0.5f, 1}, {0, 0}, {1280, 90}, 20);
    Button* back = F::MakeButton(bar->GetNode(), "ABBackButton", "icon-back", "", {0, 0.5f}, {16, 0}, {60, 60});
    Lbl(bar->GetNode(), "ABTitle", "Andar Bahar", 40, {0, 0}, {520, 56}, GOLD);

    // --- the dealer (the view's own node) with the deck
    // Centred on the dealer's picture: the lost stakes fly to it.
    Node* dealer = F::MakeRect(*canvas, "ABDealer", CENTER, {0, 220}, {120, 110});
    // The view is added early with its references unset; the steps below fill them in, and the
    // manager gets it only when they are done.
    auto* view = dealer->AddComponent<ABPlayUI>();
    view->cardFaces = faces;
    view->abBackBtn = back;
    Img(*dealer, "ABDealerRim", "circle", {0, 0}, {88, 88}, Color{0.83f, 0.64f, 0.25f});
    Img(*dealer, "ABDealerAvatar", "avatar", {0, 0}, {80, 80});
    Image* dealerBadge = Img(*dealer, "ABDealerBadge", "rounded", {0, -52}, {110, 28}, SHADE, 10);
    Lbl(dealerBadge->GetNode(), "ABDealerText", "Dealer", 18, {0, 0}, {104, 26});
    Node* deck = F::MakeRect(*canvas, "ABDeck", CENTER, {130, 212}, {60, 84});
    // Three card backs, shifted by 0, 2 and 4 units to the right and up, look like a small pile.
    for (int i = 0; i < 3; ++i)
        Img(*deck, "ABDeckCard" + std::to_string(i), "card-back",
            {static_cast<float>(i) * 2, static_cast<float>(i) * 2}, {60, 84});
    view->deckCardRef = deck->Handle();

    // --- the joker's place between the two sides
    Node& table = *F::MakeRect(*canvas, "ABTable", CENTER, {0, 0}, {1280, 720});
    Image* jokerPlace =
        Img(table, "JokerPlace", "rounded", {0, TABLE_Y}, {CARD_SIZE.x + 24, CARD_SIZE.y + 60}, SHADE, 16);
    Bold(Lbl(jokerPlace->GetNode(), "JokerTitle", "JOKER", 22, {0, 80}, {120, 28}, GOLD));
    Node* jokerRef = F::MakeRect(jokerPlace->GetNode(), "JokerCardRef", CENTER, {0, -8}, {10, 10});
    // The joker's place is appended before those of the two sides, which gives gameCardRefs the
    // order joker, Andar, Bahar. Moving this line below the MakeSide calls would change which
    // place each index means.
    view->gameCardRefs.push_back(jokerRef->Handle());
    MakeSide(table, *view, "Andar", "ANDAR", -SIDE_X, Color{0.55f, 0.1f, 0.12f, 0.85f});
    MakeSide(table, *view, "Bahar", "BAHAR", SIDE_X, Color{0.08f, 0.2f, 0.5f, 0.85f});
    // Has the same centre and size as ABTable, so a position means the same spot in both, and is
    // made after it so that the cards lie over the sides and their glows.
    Node* cards = F::MakeRect(*canvas, "ABCards", CENTER, {0, 0}, {1280, 720});
    view->cardsParent = cards->Handle();

    // --- the status message
    Image* box = Img(*canvas, "ABMessageBox", "rounded", {0, -142}, {640, 52}, SHADE, 18);
    view->waitingLbl = Lbl(box->GetNode(), "ABWaitingText", "", 26, {0, 0}, {620, 44}, Color::White());
    view->waitingLbl->bestFit = true;

    // --- the player and the stakes
    view->_localPlayer = MakePlayerCell(*canvas, context);
    ABOptions* options = MakeSelectors(*canvas);

    // --- templates: a dealt card (copied under the cards' layer, of the same centre) and a flying chip token
    Node& templates = *F::MakeRect(*canvas, "ABTemplates", CENTER, {0, 0}, {10, 10});
    Image* card = Img(templates, "ABCardTemplate", "card-back", {0, 0}, CARD_SIZE);
    view->_cardTemplate = card->GetNode().AddComponent<ABCardCell>();
    // Inactive, so that the template itself does not show on the table.
    card->GetNode().SetActive(false);
    // The token's copies go under the player's cell: its template lies there too, so they keep the same frame.
    Node* token = F::MakeRect(view->_localPlayer->GetNode(), "ABChipToken", CENTER, {0, 0}, {130, 40});
    Img(*token, "ABChipTokenBack", "rounded", {8, 0}, {120, 34}, SHADE, 12);
    Img(*token, "ABChipTokenChip", "chip", {-46, 0}, {34, 34});
    Lbl(*token, "ABChipTokenText", "", 20, {16, 0}, {88, 30}, GOLD)->bestFit = true;
    view->_collectTemplate = token->AddComponent<collectChip>();
    token->SetActive(false);

    // Added once the view, the options and the templates are complete. It holds plain pointers to
    // the view and the options, whose nodes lie under the same canvas as the manager.
    auto* manager = canvas->AddComponent<AndarBaharManager>();
    manager->view = view;
    manager->options = options;
    manager->statusLine = context.statusLine;
    // Autoplay joins only when a positive number of rounds is asked for. The seed and the time
    // limit keep their defaults of 1 and 90 s, so the random generator starts from the same state
    // in every run.
    if (context.andarBaharRounds > 0) {
        AndarBaharAutoplay::Options play;
        play.rounds = context.andarBaharRounds;
        play.done = context.quitApp;
        play.fail = context.failApp;
        play.log = [](const std::string& line) { URL::LogError(line); };
        canvas->AddComponent<AndarBaharAutoplay>(manager, std::move(play));
    }
    back->onClick.AddListener([manager] { manager->OpenMainMenu(); });
    canvas->AddComponent<BackKeyListener>()->onBack.AddListener([manager, back] {
        // The key obeys the button's state: while the back button cannot be pressed, the back key
        // does not leave the table either.
        if (back->IsInteractable()) manager->OpenMainMenu();
    });
    // Pairs node names with text keys. The names must match those given above, including the ones
    // put together from a side and a suffix, such as "Andar" + "Title" and "Bahar" +
    // "StakeCaption".
    KeyedLabels::Attach(*canvas, {{"ABTitle", "ab_title"},
                                  {"ABDealerText", "ab_dealer"},
                                  {"JokerTitle", "ab_joker"},
                                  {"AndarTitle", "ab_andar"},
                                  {"BaharTitle", "ab_bahar"},
                                  {"AndarStakeCaption", "ab_andar_stake"},
                                  {"BaharStakeCaption", "ab_bahar_stake"}});
}

}  // namespace tp

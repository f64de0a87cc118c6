/*
 * Opens the table scene and checks it from the outside: its wiring, its layout and the events its
 * controls send. The wiring test compares the fields of the table, the network side and each seat
 * with null and with each other. The layout tests bring the table into a state, let frames pass,
 * walk the UI tree and then measure named nodes in window pixels. The control tests press nodes by
 * name through the driver and read what the peer recorded. The last test renders a staged game to
 * a picture file.
 */
#include "table/TableTestKit.h"

#include "platform/sdl/OffscreenTestBackend.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/SceneDrawer.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/UiTree.h"
#include "scenes/TableScene.h"
#include "table/Cards.h"
#include "table/PlayerController.h"

#include <algorithm>
#include <array>
#include <filesystem>

namespace tp::test {
namespace {

// The shipped table scene as a player meets it: built by its builder, its buttons pressed through the UI.
class TableSceneTest : public TableFixture {
protected:
    // Bound to the engine of the base fixture, which is constructed before this member, so the
    // reference is valid from the start.
    UiTestDriver driver{engine};
    // A node's box in window pixels: left, bottom, right, top.
    std::array<float, 4> ScreenBox(const Node& node) {
        EventSystem& es = engine.System<EventSystem>();
        RectTransform::Rect r = RectTransform::RectOf(node);
        // Two opposite corners of the local rectangle are mapped to the window. The minimum and
        // maximum are taken per axis afterwards, because the mapping may swap which corner is left
        // or lower, and Overlap needs its boxes ordered.
        Vec2 a = es.LocalToScreen(node, r.min), b = es.LocalToScreen(node, r.min + r.size);
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    }
    std::array<float, 4> BoxOf(const std::string& name) {
        Node* node = engine.Find(name);
        EXPECT_NE(node, nullptr) << name;
        // A missing node is reported above by name, and the box of zeros returned here lets the
        // caller go on to its other nodes instead of dereferencing null.
        return node != nullptr ? ScreenBox(*node) : std::array<float, 4>{};
    }
    std::string TextOf(const std::string& name) const {
        Node* node = engine.Find(name);
        Text* text = node != nullptr ? node->GetComponent<Text>() : nullptr;
        // A missing node or a node without a Text gives a marker such as "<no MessageText>", so a
        // failed comparison names the node that was looked for.
        return text != nullptr ? text->GetText() : "<no " + name + ">";
    }
    // The comparisons are strict, so boxes that only touch do not overlap: {0, 0, 10, 10} and {10,
    // 0, 20, 10} share the edge at 10, and 10 < 10 is false.
    static bool Overlap(const std::array<float, 4>& a, const std::array<float, 4>& b) {
        return a[0] < b[2] && b[0] < a[2] && a[1] < b[3] && b[1] < a[3];
    }
    // Five players round the table, the local one at server position 1.
    void SeatFive() { Seat("1", {{"P2", "2"}, {"P3", "3"}, {"P4", "4"}, {"P5", "0"}}); }
};

TEST_F(TableSceneTest, TheBuilderGivesEveryComponentTheSceneItNeeds) {
    Open();
    ASSERT_NE(table, nullptr);
    // The fields have different component types, so each is stored as a plain address next to its
    // name, and one loop can check them all and say which is null. The addresses are copied here,
    // so the list has to be built after Open has created the table.
    const std::vector<std::pair<const char*, const void*>> tableFields{
        {"bootAmountText", table->bootAmountText},
        {"bootAmountText_Info", table->bootAmountText_Info},
        {"maxChaalText", table->maxChaalText},
        {"maxChaalText_Info", table->maxChaalText_Info},
        {"maxPotLimitText", table->maxPotLimitText},
        {"maxPotLimitText_Info", table->maxPotLimitText_Info},
        {"messageText", table->messageText},
        {"tableMessageText", table->tableMessageText},
        {"maxNumberOfBlindText", table->maxNumberOfBlindText},
        {"totalAmountOnTableText", table->totalAmountOnTableText},
        {"privateTableCodeText", table->privateTableCodeText},
        {"variationTableCodeText", table->variationTableCodeText},
        {"forceDeductText", table->forceDeductText},
        {"chipsBounceAnim", table->chipsBounceAnim},
        {"increaseButton", table->increaseButton},
        {"decreaseButton", table->decreaseButton},
        {"chaalAmountText", table->chaalAmountText},
        {"chaalNONAmountText", table->chaalNONAmountText},
        {"forceSideShowCountText", table->forceSideShowCountText},
        {"amountText", table->amountText},
        {"showButton", table->showButton},
        {"chaalButton", table->chaalButton},
        {"forcesideshowButton", table->forcesideshowButton},
        {"showButtonEvent", table->showButtonEvent},
        {"chaalButtonEvent", table->chaalButtonEvent},
        {"forcesideshowButtonEvent", table->forcesideshowButtonEvent},
        {"packButtonEvent", table->packButtonEvent},
        {"showButtonToggle", table->showButtonToggle},
        {"chaalButtonToggle", table->chaalButtonToggle},
        {"packButtonToggle", table->packButtonToggle},
        {"chaalButtonText", table->chaalButtonText},
        {"chaalToggleText", table->chaalToggleText},
        {"acceptSideShowText", table->acceptSideShowText},
        {"sideShowSlider", table->sideShowSlider},
        {"emojiGO", table->emojiGO},
        {"giftsGO", table->giftsGO},
        {"leaveCanvas", table->leaveCanvas},
        {"switchButton", table->switchButton},
        {"selectVariationCanvas", table->selectVariationCanvas},
        {"chatCanvas", table->chatCanvas},
        {"chatInputField", table->chatInputField},
        {"mainTableInfoPanel", table->mainTableInfoPanel},
        {"variationSliderValue", table->variationSliderValue},
        {"variationSliderImage", table->variationSliderImage},
        {"valriationSliderText", table->valriationSliderText},
        {"_cards", table->_cards},
    };
    for (const auto& [name, field] : tableFields)
        EXPECT_NE(field, nullptr) << "TableElements." << name;
    // Nodes are held through handles, so these entries point at the handle itself and the loop
    // asks it for its node. A new node field of the table belongs in this list, a new component
    // field in the one above.
    const std::vector<std::pair<const char*, const NodeHandle*>> tableNodes{
        {"tableInfoGO", &table->tableInfoGO},
        {"cardDistributePos", &table->cardDistributePos},
        {"totalAmountOnTableGO", &table->totalAmountOnTableGO},
        {"privateTableCodeGO", &table->privateTableCodeGO},
        {"variationTableCodeGO", &table->variationTableCodeGO},
        {"tableTotalAmountGO", &table->tableTotalAmountGO},
        {"loadingBlindButton", &table->loadingBlindButton},
        {"loadingShowButton", &table->loadingShowButton},
        {"loadingPackButton", &table->loadingPackButton},
        {"loadingForceButton", &table->loadingForceButton},
        {"loadingBlindParticle", &table->loadingBlindParticle},
        {"loadingShowParticle", &table->loadingShowParticle},
        {"loadingPackParticle", &table->loadingPackParticle},
        {"loadingForceParticle", &table->loadingForceParticle},
        {"chaalMenuGO", &table->chaalMenuGO},
        {"chaalNONMenuGO", &table->chaalNONMenuGO},
        {"userShowGO", &table->userShowGO},
        {"userSideShowGO", &table->userSideShowGO},
        {"userForceSideShowGO", &table->userForceSideShowGO},
        {"sideShowPanelGO", &table->sideShowPanelGO},
    };
    for (const auto& [name, handle] : tableNodes)
        EXPECT_NE(handle->Get(), nullptr) << "TableElements." << name;
    EXPECT_EQ(table->localGiftItems.size(), TableScene::EMOTICON_BUNDLES.size());
    EXPECT_EQ(table->nonLocalGiftItems.size(), static_cast<std::size_t>(TableScene::GIFT_COUNT));
    EXPECT_EQ(table->tableInfoPanels.size(), 3u);
    // This has to stop the test when it fails, because front() and back() below may not be called
    // on an empty list. The two names pin the ends of the order, from the ace of hearts to the
    // king of diamonds.
    ASSERT_EQ(table->_cards->cardImage.size(), 52u);
    EXPECT_EQ(table->_cards->cardImage.front(), "heart-ace");
    EXPECT_EQ(table->_cards->cardImage.back(), "diamond-king");

    // The network side must refer to the very table object the fixture found, not merely to some
    // table.
    EXPECT_EQ(net->tableElements, table);
    ASSERT_NE(net->players, nullptr);
    EXPECT_NE(net->sideshowEffect.Get(), nullptr);
    EXPECT_NE(net->forcesideshowEffect.Get(), nullptr);
    EXPECT_NE(net->liveButton, nullptr);
    EXPECT_EQ(net->localButtons.size(), TableScene::EMOTICON_BUNDLES.size());
    EXPECT_EQ(net->nonLocalButtons.size(), static_cast<std::size_t>(TableScene::GIFT_COUNT));

    for (std::size_t k = 0; k < GetPlayersWithPosition::SEATS; ++k) {
        SCOPED_TRACE("seat " + std::to_string(k));
        const Players& entry = net->players->_players[k];
        // The position is kept as text, so seat 3 must hold "3".
        EXPECT_EQ(entry.localPosition, std::to_string(k));
        EXPECT_NE(entry.playerPanelObject.Get(), nullptr);
        EXPECT_NE(entry.playerInviteObject.Get(), nullptr);
        ASSERT_NE(entry.pController, nullptr);
        const PlayerController& c = *entry.pController;
        const std::vector<const void*> states{c.notSittingState,    c.waitForGameToStartState,
                                              c.gameStartsState,    c.waitForMyTurnState,
                                              c.myTurnState,        c.sideShowState,
                                              c.forceSideShowState, c.packState,
                                              c.potLimitOverState,  c.gameWinState,
                                              c.gameFinishedState,  c.userShowState};
        for (const void* state : states)
            EXPECT_NE(state, nullptr);
        // Asserted before the reference is taken, since the checks below read through it. A
        // failure ends the whole test, so later seats are not looked at.
        ASSERT_NE(c.pElements, nullptr);
        const PlayerElements& v = *c.pElements;
        // Each seat refers back to the same table and the same network object, so a seat wired to
        // a second instance would fail here.
        EXPECT_EQ(v.tElements, table);
        EXPECT_EQ(v.networkManager, net);
        const std::vector<std::pair<const char*, const void*>> seatFields{
            {"nameText", v.nameText},
            {"chipsText", v.chipsText},
            {"profileImage", v.profileImage},
            {"profileImageBlur", v.profileImageBlur},
            {"timerSlider", v.timerSlider},
            {"timerColorSliderImage", v.timerColorSliderImage},
            {"timerHandleColorSliderImage", v.timerHandleColorSliderImage},
            {"chipsCanvasGroup", v.chipsCanvasGroup},
            {"chipsMovementText", v.chipsMovementText},
            {"winningCardText", v.winningCardText},
            {"turnAmountText", v.turnAmountText},
            {"turnTypeText", v.turnTypeText},
            {"winnerTextImage", v.winnerTextImage},
            {"chatText", v.chatText},
        };
        for (const auto& [name, field] : seatFields)
            EXPECT_NE(field, nullptr) << "PlayerElements." << name;
        const std::vector<std::pair<const char*, const NodeHandle*>> seatNodes{
            {"playerPanelGO", &v.playerPanelGO},
            {"playerInviteGO", &v.playerInviteGO},
            {"giftButton", &v.giftButton},
            {"dealerGO", &v.dealerGO},
            {"seenGO", &v.seenGO},
            {"packGO", &v.packGO},
            {"forceSSGO", &v.forceSSGO},
            {"turnAnimationGO", &v.turnAnimationGO},
            {"cardsGO", &v.cardsGO},
            {"cardMainPanel_1_FirstPos", &v.cardMainPanel_1_FirstPos},
            {"cardMainPanel_2_FirstPos", &v.cardMainPanel_2_FirstPos},
            {"cardMainPanel_3_FirstPos", &v.cardMainPanel_3_FirstPos},
            {"glowImageGO", &v.glowImageGO},
            {"bootAmountTransform", &v.bootAmountTransform},
            {"winnerTextGO", &v.winnerTextGO},
            {"selectingVariationGO", &v.selectingVariationGO},
            {"turnAmountGo", &v.turnAmountGo},
            {"acceptSideShowGO", &v.acceptSideShowGO},
            {"declineSideShowGO", &v.declineSideShowGO},
            {"winGO", &v.winGO},
            {"winGO_Particles", &v.winGO_Particles},
            {"chatHeadPanel", &v.chatHeadPanel},
        };
        for (const auto& [name, handle] : seatNodes)
            EXPECT_NE(handle->Get(), nullptr) << "PlayerElements." << name;
        EXPECT_EQ(v.localCardsImage.size(), 3u);
        EXPECT_EQ(v.cardMainPanel.size(), 3u);
        EXPECT_EQ(v.jokerCardsGO.size(), 3u);
        EXPECT_EQ(v.defaultCardSprite, "card-back");
        // Only the local seat has the button to see the cards.
        EXPECT_EQ(v.viewCardButton != nullptr, k == GetPlayersWithPosition::LOCAL_SEAT);
    }
}

// The effects the scene puts on its nodes drive what they are meant to: the chooser's dotted caption on a seat,
// the timer ring that shows the time left of the seat's bar.
TEST_F(TableSceneTest, SeatEffectsDriveTheirNodes) {
    Open();
    SeatFive();
    PlayerElements* left = SeatView(3);
    left->selectingVariationGO.Get()->SetActive(true);
    Seconds(0.5);
    // rfind with position 0 looks only at the start of the text, so this is a "starts with" check.
    // The dots after the caption change with time and are left out of the comparison.
    EXPECT_EQ(TextOf("SelectingVariationText3").rfind("Selecting a Variation", 0), 0u)
        << TextOf("SelectingVariationText3");

    left->turnAnimationGO.Get()->SetActive(true);
    left->timerSlider->SetMaxValue(20.0f);
    left->timerSlider->SetValue(5.0f);
    Frames(1);
    // The ring shows what remains: 5 of 20 seconds are used, so 1 - 5 / 20 = 0.75 is filled. With
    // the value at 20 below, nothing is left and the fill is 0. A frame runs after each change so
    // that the effect can copy the slider to the ring.
    EXPECT_NEAR(left->timerColorSliderImage->FillAmount(), 0.75f, 1e-3) << "a quarter of the turn gone";
    left->timerSlider->SetValue(20.0f);
    Frames(1);
    EXPECT_NEAR(left->timerColorSliderImage->FillAmount(), 0.0f, 1e-3);
}

TEST_F(TableSceneTest, SeatsCardsBetsAndBarsKeepApart) {
    Open();
    SeatFive();
    for (std::size_t k = 0; k < 5; ++k) {
        PlayerElements* view = SeatView(k);
        // Cards, last bet and chat bubble are switched on at all five seats at once, which is the
        // most crowded case the layout has to hold.
        for (const NodeHandle* shown : {&view->cardsGO, &view->turnAmountGo, &view->chatHeadPanel})
            shown->Get()->SetActive(true);
    }
    // What a full table shows at once, in each of the three states of the player's bottom area.
    const auto check = [&](const std::string& state, const std::vector<std::string>& bottom) {
        SCOPED_TRACE(state);
        Frames(30);
        // The visitor does nothing because the walk is wanted only for the layout it performs. It
        // comes after the frames and before the first BoxOf, so the boxes belong to the state
        // being checked.
        UiTree::Walk(engine, engine.System<EventSystem>().ScreenSize(), [](const UiTree::Visit&) {});  // lay out
        std::vector<std::pair<std::string, std::array<float, 4>>> boxes;
        for (int k = 0; k < 5; ++k) {
            const std::string s = std::to_string(k);
            for (const char* part : {"Plate", "AvatarRim", "Cards", "LastBet", "ChatBubble"}) {
                boxes.emplace_back(part + s, BoxOf(part + s));
            }
        }
        // These parts are expected in all three states, and the caller adds those of its own
        // bottom area. With five parts at each of five seats and two bottom parts that makes 25 +
        // 6 + 2 = 33 boxes, or 528 pairs to compare.
        std::vector<std::string> parts{"PotDisplay", "CardDistributePos", "LeaveButton",
                                       "InfoButton", "StoreButton",       "SettingsButton"};
        parts.insert(parts.end(), bottom.begin(), bottom.end());
        for (const std::string& part : parts)
            boxes.emplace_back(part, BoxOf(part));
        for (const auto& [name, box] : boxes) {
            EXPECT_TRUE(engine.Find(name)->ActiveInHierarchy()) << name << " is shown";
            EXPECT_GE(box[0], 0) << name;
            EXPECT_GE(box[1], 0) << name;
            EXPECT_LE(box[2], 1280) << name;
            EXPECT_LE(box[3], 720) << name;
        }
        // Seat parts end in their seat's digit, so equal last digits mean the same seat. The digit
        // test is needed because names such as "InfoButton" and "StoreButton" also end in the same
        // character. The cast keeps isdigit defined when char is signed.
        const auto sameSeat = [](const std::string& a, const std::string& b) {
            return std::isdigit(static_cast<unsigned char>(a.back())) && a.back() == b.back();
        };
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            // Starting at i + 1 compares each pair once and never a box with itself.
            for (std::size_t j = i + 1; j < boxes.size(); ++j) {
                const auto& [a, boxA] = boxes[i];
                const auto& [b, boxB] = boxes[j];
                // A seat's plate lies under its picture on purpose.
                const bool plateAndPicture = sameSeat(a, b) && (a.rfind("Plate", 0) == 0 || b.rfind("Plate", 0) == 0) &&
                                             (a.rfind("AvatarRim", 0) == 0 || b.rfind("AvatarRim", 0) == 0);
                // Plate2 with AvatarRim2 is let through, while Plate2 with AvatarRim3, or Cards2
                // with either of its seat's other parts, must stay apart.
                if (!plateAndPicture) {
                    EXPECT_FALSE(Overlap(boxA, boxB)) << a << " overlaps " << b;
                }
            }
        }
    };
    table->GetTotalAmountOnTable(12000);
    // The three states are reached one after another on the same table, without opening it again,
    // so the order of these calls is part of the setup of each check.
    table->UserPackLocally();
    check("waiting for the next game", {"TableInfoStrip", "MessageText"});
    table->MyTurn();
    check("the player's turn", {"ChaalMenu"});
    table->OpenSideShowPanel();
    check("asked for a side show", {"ChaalNonMenu", "SideShowPanel"});
}

// Wider and narrower windows than the table's own shape still show every seat and the bottom bar whole.
TEST_F(TableSceneTest, EveryWindowShapeShowsTheWholeTable) {
    Open();
    SeatFive();
    table->UserPackLocally();
    // The shapes are 16:9, 20:9, 4:3 and 20:9 again at a higher resolution, so both spare width
    // and spare height are covered.
    for (Vec2 screen : {Vec2{1280, 720}, Vec2{1600, 720}, Vec2{1024, 768}, Vec2{2400, 1080}}) {
        SCOPED_TRACE(std::to_string(static_cast<int>(screen.x)) + "x" + std::to_string(static_cast<int>(screen.y)));
        engine.System<EventSystem>().SetScreenSize(screen);
        Frames(2);
        // The size was changed above, so the tree is laid out again for it before measuring;
        // otherwise the boxes could still belong to the previous window.
        UiTree::Walk(engine, screen, [](const UiTree::Visit&) {});
        for (const char* name :
             {"Plate1", "Plate3", "AvatarRim0", "AvatarRim4", "TableInfoStrip", "LeaveButton", "SettingsButton"}) {
            const auto box = BoxOf(name);
            // Half a pixel is allowed on each side for rounding when the table is scaled: in a
            // window 1024 wide, a right edge at 1024.4 passes and one at 1024.6 fails.
            EXPECT_GE(box[0], -0.5f) << name;
            EXPECT_GE(box[1], -0.5f) << name;
            EXPECT_LE(box[2], screen.x + 0.5f) << name;
            EXPECT_LE(box[3], screen.y + 0.5f) << name;
        }
    }
}

// Each control of the scene reaches the table: pressed as a player presses it, it sends its event.
TEST_F(TableSceneTest, ControlsSendTheirEvents) {
    // The presses are made in order, and the event is expected once the last one is done. A
    // control inside a window therefore lists the button that opens the window first.
    struct Case {
        const char* name;
        std::vector<std::string> presses;
        std::string event;
    };
    const std::vector<Case> cases{
        {"chaal", {"ChaalButton"}, "play_chaal"},
        {"pack", {"PackButton"}, "pack"},
        {"show with two players", {"ShowButton"}, "user_show"},
        {"see the cards", {"ViewCardButton"}, "view_cards"},
        {"accept a side show", {"SideShowAcceptButton"}, "side_show_accept"},
        {"decline a side show", {"SideShowDeclineButton"}, "side_show_decline"},
        {"leave", {"LeaveButton", "LeaveConfirmButton"}, "leave_table"},
        {"a preset chat line", {"ChatButton", "ChatLine1"}, "send_message"},
        {"a gift to another player", {"GiftButton3", "Gift2"}, "send_items"},
        {"a variation", {"Variationmuflis"}, "set_variations"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.Scenes().LoadScene("MainMenuScene");  // a fresh table for each case
        Frames(2);
        Open();
        Seat("1", {{"P2", "2"}});
        // Some controls are usable only in a certain state, so the table is brought there first: a
        // turn for the stake buttons, the side show panel for its answers, and the chooser for a
        // variation. A new case that needs a state must be added here too.
        if (c.event == "play_chaal" || c.event == "pack" || c.event == "user_show") table->MyTurn();
        if (c.event == "side_show_accept" || c.event == "side_show_decline") table->OpenSideShowPanel();
        if (c.event == "set_variations") table->OpenSelectVariationCanvas();
        if (c.event == "view_cards") {
            Node* see = engine.Find("ViewCardButton");
            ASSERT_NE(see, nullptr);
            // No cards are dealt in this test, so the button is put in the state where it can be
            // pressed by hand: active, at full scale and under an active parent.
            see->SetActive(true);
            see->SetLocalScale({1, 1, 1});
            see->Parent()->SetActive(true);
        }
        Frames(40);  // popups finish opening
        // Cleared after the setup, so that only events caused by the presses can satisfy the check
        // below.
        peer->ClearEmits();
        for (const std::string& press : c.presses) {
            ASSERT_TRUE(driver.Click(press)) << press;
            // The wait also serves the next press: LeaveConfirmButton, for example, can be clicked
            // only when the window opened by LeaveButton is ready.
            Frames(40);
        }
        const auto names = peer->EmitNames();
        EXPECT_NE(std::find(names.begin(), names.end(), c.event), names.end()) << "pressed " << c.presses.back();
    }
}

// After a gift the window's buttons are locked together; the next time the window opens they are usable again.
TEST_F(TableSceneTest, AGiftWindowOpenedAgainSendsAgain) {
    Open();
    Seat("1", {{"P2", "2"}});
    Frames(2);
    peer->ClearEmits();
    // Counts all gifts sent since the clearing above, not those of one round, so the total must be
    // 1 after the first round and 2 after the second. If the buttons stayed locked, it would
    // remain 1.
    auto gifts = [this] {
        const auto names = peer->EmitNames();
        return std::count(names.begin(), names.end(), "send_items");
    };
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(driver.Click("GiftButton3"));
        Frames(40);  // the window opens
        ASSERT_TRUE(driver.Click("Gift2"));
        Frames(2);
        EXPECT_EQ(gifts(), round);
        // Gift1 was never pressed, so finding it disabled shows that the lock covers the other
        // gifts and not just the one that was sent.
        EXPECT_FALSE(engine.Find("Gift1")->GetComponent<Button>()->IsInteractable()) << "locked together";
        // Closing has to work while the gifts are locked, since it is the way to the next opening.
        ASSERT_TRUE(driver.Click("GiftPopupClose"));
        Frames(40);  // the window closes
    }
}

// The table drawn by the SDL back end mid-game, saved for review: five players, the local player's turn with the
// cards seen, another seat's chat bubble and a winner banner.
TEST_F(TableSceneTest, Screenshot) {
    auto backend = tp::testing::MakeOffscreenBackend();
    ASSERT_TRUE(backend);
    Open();
    SeatFive();
    // The limits arrive as a server message, with the amounts as text, so the picture shows values
    // that took the same path as in a game.
    Deliver(Message("get_table_info", nlohmann::json::array({{{"type", "limit"},
                                                              {"bootedAmountChips", "100"},
                                                              {"chaalAmountLimit", "12800"},
                                                              {"tableAmountLimit", "102400"}}})));
    nlohmann::json cards = nlohmann::json::array({{{"type", "heart"}, {"rank", "king"}},
                                                  {{"type", "spade"}, {"rank", "queen"}},
                                                  {{"type", "club"}, {"rank", "seven"}}});
    for (std::size_t k = 0; k < 5; ++k) {
        PlayerElements* view = SeatView(k);
        if (Node* c = view->cardsGO.Get()) c->SetActive(true);
    }
    nlohmann::json me = Player("P1", "1", {{"cards", cards}, {"amount", "200"}});
    // The player is wrapped in a list of one, the same shape as the table info above, and goes
    // through the JSON parser instead of being filled in by hand.
    TableResponseData mine =
        *TableResponseData::CreateFromJSON(Message("view_cards", nlohmann::json::array({me})).dump());
    SeatView(2)->AssignCards(mine, 0, true, false);
    SeatView(4)->DisplayChatHead("Nice hand!");
    table->MyTurn();
    // Time passes before drawing so that movements started by the calls above can advance; a
    // picture taken at once would catch them at their beginning.
    Seconds(2.5);
    backend->Present(SceneDrawer::Build(engine, backend->ScreenSize(), backend.get()));
    const std::string out = std::string(TP_BINARY_DIR) + "/tests/scenes/table-scene.png";
    ASSERT_TRUE(backend->SaveFrame(out));
    // The picture is not compared with a stored one. The size is a rough check that something was
    // drawn, since a PNG of one flat colour compresses to far less than 20000 bytes.
    EXPECT_GT(std::filesystem::file_size(out), 20000u);
}

}  // namespace
}  // namespace tp::test

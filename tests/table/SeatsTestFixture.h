/*
 * Builds a complete table scene in memory for tests and gives them short ways to drive and read
 * it. The constructor creates the session, connects the scripted services, builds the table, the
 * seat list and then the seats, and runs one frame. From there a test puts players in with
 * SeatPlayer, calls states through Seat, moves time with RunFor or Frames and looks at the result
 * through View, Shown and ScaleOf. Server data goes in as JSON text that is parsed again, not as
 * hand-filled structures.
 */
#pragma once

#include "core/CoreTestSupport.h"

#include "core/SettingsKeys.h"
#include "core/TableResponseData.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Node.h"
#include "platform/services/ScriptedAudioService.h"
#include "platform/services/ScriptedShareService.h"
#include "platform/services/ScriptedVibrationService.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Slider.h"
#include "platform/ui/SpriteRenderer.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "presentation/AudioManager.h"
#include "table/Cards.h"
#include "table/GetPlayersWithPosition.h"
#include "table/PlayerController.h"
#include "table/PlayerElements.h"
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

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <string>

namespace tp::test {

// The scripted services outlive the engine (a base constructed before the session's engine).
struct SeatsServices {
    // Kept in a base class because bases are destroyed in reverse order and after the derived
    // class's own members. As plain members of the fixture these would be gone before the engine.
    ScriptedAudioService audio;
    ScriptedVibrationService vibration;
    ScriptedShareService share;
    // Holds the addresses of the audio and vibration services above; the fixture's constructor
    // fills them in before the sound player is created with it.
    PresentationServices presentation;
};

// A table view and five seats wired the way the table scene wires them, on a headless engine with a session, the
// sound player (scripted audio and vibration) and a scripted share sheet. Seat 2 is the local player's.
class SeatsFixture : public ::testing::Test, protected SeatsServices, public SessionFixture {
public:
    // The step used by Frames and by the constructor; RunFor passes the same rate as 60.
    static constexpr double FRAME = 1.0 / 60.0;
    // Given to each seat as maxTimer. The builder sets no range on the timer slider itself, so a
    // test that finds this value there knows the seat applied it.
    static constexpr float MAX_TIMER = 20.0f;
    static constexpr const char* DOWNLOAD_URL = "https://game.test/get";

protected:
    SeatsFixture() {
        // Has to come first, since the session and the settings used below exist only after it.
        GameManager& s = Create();
        // The id that SeatPlayer compares with; "P2" at the local seat makes that seat the local
        // player's.
        s.localPlayerID = "P2";
        presentation.audio = &audio;
        presentation.vibration = &vibration;
        presentation.settings = settings.get();
        {
            // All widgets and references are assigned inside this block, so no frame runs on a
            // half-wired scene.
            Engine::BuildScope scope(engine);
            auto* sound = engine.CreateNode("Audio")->AddComponent<AudioManager>(presentation);
            sound->sounds = AudioManager::DefaultSounds();
            Node* root = engine.CreateNode("TableScene");
            BuildTable(root);
            // Must exist before the seats are built, because BuildSeat writes into its _players
            // entries.
            seatList = root->AddChild("Seats")->AddComponent<GetPlayersWithPosition>();
            for (std::size_t k = 0; k < seats.size(); ++k)
                BuildSeat(root, k);
        }
        // Lets the scene take its first frame, so tests begin from a started table. Panels and
        // cards are built active, for example, yet an empty seat has them hidden by the time a
        // test body runs.
        engine.Step(FRAME);
    }

    // --- building
    template <class T>
    static T* Widget(Node* parent, const std::string& name) {
        // Each widget gets a child node of its own, so hiding one leaves its siblings alone. The
        // fixture keeps the returned pointer but never deletes it.
        return parent->AddChild(name)->AddComponent<T>();
    }
    // Returns a handle and not a node pointer, which lets Shown treat an object that no longer
    // resolves as hidden. Pass false for objects that should start out hidden.
    static NodeHandle Object(Node* parent, const std::string& name, bool active = true) {
        Node* node = parent->AddChild(name);
        node->SetActive(active);
        return node->Handle();
    }
    static Animator* Popup(Node* parent, const std::string& name) {
        auto* animator = Widget<Animator>(parent, name);
        Animator::ConfigurePopup(*animator);
        return animator;
    }

    // Fills in the references the table view works with. Objects are active unless created with
    // false, as the pot and the private code are.
    void BuildTable(Node* root) {
        Node* t = root->AddChild("Table");
        auto* deck = t->AddComponent<Cards>();
        // Five faces, not a full pack; a test that needs another card has to add it here.
        deck->cardImage = {"spade-A", "heart-K", "club-2", "diamond-10", "heart-7"};
        table = t->AddComponent<TableElements>(TableElements::Services{&share, DOWNLOAD_URL});
        TableElements& v = *table;
        v.tableInfoGO = Object(t, "TableInfo");
        v.cardDistributePos = Object(t, "Deal");
        v.messageText = Widget<Text>(t, "Message");
        v.tableMessageText = Widget<Text>(t, "TableMessage");
        v.maxNumberOfBlindText = Widget<RichText>(t, "MaxBlind");
        v.defaultSprite = "avatar-empty";
        v.totalAmountOnTableGO = Object(t, "Pot", false);
        // A child of the pot object, so the pot must be created and its handle stored first.
        v.totalAmountOnTableText = Widget<RichText>(v.totalAmountOnTableGO.Get(), "PotText");
        v.privateTableCodeGO = Object(t, "PrivateCode", false);
        v.privateTableCodeText = Widget<RichText>(t, "PrivateCodeText");
        v.variationTableCodeGO = Object(t, "VariationCode");
        v.forceDeductText = Widget<RichText>(t, "ForceDeduct");
        v.chipsBounceAnim = Widget<Animator>(t, "PotBounce");
        Animator::ConfigureBounce(*v.chipsBounceAnim);
        v.increaseButton = Widget<Button>(t, "Plus");
        v.decreaseButton = Widget<Button>(t, "Minus");
        v.loadingBlindButton = Object(t, "LoadingBlind");
        v.loadingShowButton = Object(t, "LoadingShow");
        v.loadingPackButton = Object(t, "LoadingPack");
        v.loadingForceButton = Object(t, "LoadingForce");
        v.loadingBlindParticle = Object(t, "BlindParticle");
        v.loadingShowParticle = Object(t, "ShowParticle");
        v.loadingPackParticle = Object(t, "PackParticle");
        v.loadingForceParticle = Object(t, "ForceParticle");
        // Both bars are built active, so which one shows in a test is decided by the table's own
        // calls and not by this builder.
        v.chaalMenuGO = Object(t, "ChaalMenu");
        v.chaalNONMenuGO = Object(t, "ChaalNONMenu");
        v.chaalAmountText = Widget<RichText>(t, "ChaalAmount");
        v.chaalNONAmountText = Widget<RichText>(t, "ChaalNONAmount");
        v.forceSideShowCountText = Widget<RichText>(t, "ForceCount");
        v.amountText = Widget<RichText>(t, "AmountText");
        v.showButton = Widget<Button>(t, "Show");
        v.chaalButton = Widget<Button>(t, "Chaal");
        v.forcesideshowButton = Widget<Button>(t, "Force");
        // These three triggers sit on the same nodes as their buttons, so a button and its trigger
        // are shown or hidden together. Pack has a trigger on a node of its own and no button.
        v.showButtonEvent = v.showButton->GetNode().AddComponent<EventTrigger>();
        v.chaalButtonEvent = v.chaalButton->GetNode().AddComponent<EventTrigger>();
        v.forcesideshowButtonEvent = v.forcesideshowButton->GetNode().AddComponent<EventTrigger>();
        v.packButtonEvent = Widget<EventTrigger>(t, "Pack");
        v.showButtonToggle = Widget<Toggle>(t, "ShowToggle");
        v.chaalButtonToggle = Widget<Toggle>(t, "ChaalToggle");
        v.packButtonToggle = Widget<Toggle>(t, "PackToggle");
        v.chaalButtonText = Widget<Text>(t, "ChaalCaption");
        v.chaalToggleText = Widget<Text>(t, "ChaalToggleCaption");
        v.userShowGO = Object(t, "UserShow");
        v.sideShowPanelGO = Object(t, "SideShowPanel");
        v.acceptSideShowText = Widget<Text>(t, "AcceptSideShow");
        v.sideShowSlider = Widget<Slider>(t, "SideShowSlider");
        v.sideShowSlider->SetMaxValue(10.0f);
        // The two tints must differ, since tests tell a packed or waiting seat from a playing one
        // by comparing colors.
        v.packColor = Color::FromBytes(90, 90, 90);
        v.playColor = Color::White();
        v.emojiGO = Popup(t, "Emoji");
        v.giftsGO = Popup(t, "Gifts");
        v.leaveCanvas = Popup(t, "Leave");
        v.switchButton = Widget<Button>(t, "Switch");
        v.selectVariationCanvas = Popup(t, "SelectVariation");
        v.chatCanvas = Popup(t, "Chat");
        v.chatInputField = Widget<InputField>(t, "ChatInput");
        v.mainTableInfoPanel = Popup(t, "Info");
        for (int page = 0; page < 3; ++page)
            v.tableInfoPanels.push_back(Object(t, "InfoPage" + std::to_string(page)));
        v.variationSliderValue = Widget<Slider>(t, "VariationSlider");
        // Uses the table's own countdown constant, so the slider's range follows if that value
        // changes.
        v.variationSliderValue->SetMaxValue(TableElements::VARIATION_COUNTDOWN);
        v.variationSliderImage = Widget<Image>(t, "VariationFill");
        v.variationSliderNormalColor = Color::Green();
        v.variationSliderHighlitedColor = Color::Red();
        v.valriationSliderText = Widget<RichText>(t, "VariationText");
    }

    // Builds seat k and registers it with the seat list. The controller, the view and the twelve
    // states share one node, and nothing here assigns the controller's pElements or state
    // pointers: the components have to find each other.
    void BuildSeat(Node* root, std::size_t k) {
        Node* n = root->AddChild("Seat" + std::to_string(k));
        auto* controller = n->AddComponent<PlayerController>();
        auto* p = n->AddComponent<PlayerElements>();
        n->AddComponent<State_Not_Sitting>();
        n->AddComponent<State_Wait_For_Game_T0_Start>();
        n->AddComponent<State_Game_Starts>();
        n->AddComponent<State_Wait_For_My_Turn>();
        n->AddComponent<State_My_Turn>();
        n->AddComponent<State_Side_Show>();
        n->AddComponent<State_Force_Side_Show>();
        n->AddComponent<State_Pack>();
        n->AddComponent<State_Pot_Limit_Over>();
        n->AddComponent<State_Game_Win>();
        n->AddComponent<State_Game_Finished>();
        n->AddComponent<State_User_Show>();
        p->playerPanelGO = Object(n, "Panel");
        Node* panel = p->playerPanelGO.Get();
        // Attached to the seat and not to the panel, so the invite can show while the panel is
        // hidden.
        p->playerInviteGO = Object(n, "Invite");
        p->giftButton = Object(panel, "Gift");
        p->dealerGO = Object(panel, "Dealer");
        p->nameText = Widget<Text>(panel, "Name");
        p->chipsText = Widget<RichText>(panel, "Chips");
        p->profileImage = Widget<Image>(panel, "Profile");
        p->profileImageBlur = Widget<Image>(panel, "ProfileBlur");
        p->seenGO = Object(panel, "Seen");
        p->packGO = Object(panel, "Packed");
        p->forceSSGO = Object(panel, "ForceBadge");
        p->maxTimer = MAX_TIMER;
        p->normalColor = Color::Green();
        p->alertColor = Color::Red();
        p->timerSlider = Widget<Slider>(panel, "Timer");
        p->timerColorSliderImage = Widget<Image>(panel, "TimerFill");
        p->timerHandleColorSliderImage = Widget<Image>(panel, "TimerHandle");
        p->turnAnimationGO = Object(panel, "TurnGlow");
        p->cardsGO = Object(panel, "Cards");
        Node* cards = p->cardsGO.Get();
        for (int c = 0; c < 3; ++c) {
            // One card is spread over three lists that must stay in step: index c gives its body,
            // its sprite and its joker mark. The joker is a child of the body and so moves with
            // it.
            Node* body = cards->AddChild("Card" + std::to_string(c));
            p->cardMainPanel.push_back(body->Handle());
            p->localCardsImage.push_back(body->AddComponent<SpriteRenderer>());
            p->jokerCardsGO.push_back(Object(body, "Joker"));
        }
        p->cardMainPanel_1_FirstPos = Object(panel, "Rest1");
        p->cardMainPanel_2_FirstPos = Object(panel, "Rest2");
        p->cardMainPanel_3_FirstPos = Object(panel, "Rest3");
        p->defaultCardSprite = "card-back";
        p->viewCardButton = Widget<Button>(panel, "ViewCards");
        p->glowImageGO = Object(panel, "Glow");
        p->chipsCanvasGroup = Widget<CanvasGroup>(panel, "Token");
        p->chipsMovementText = Widget<RichText>(&p->chipsCanvasGroup->GetNode(), "TokenText");
        p->bootAmountTransform = Object(panel, "Boot");
        // Every seat gets its own boot position so that a test can tell them apart: seat 0 is at
        // (0, -200) and seat 2 at (200, -200).
        p->bootAmountTransform.Get()->SetLocalPosition({100.0f * static_cast<float>(k), -200.0f, 0.0f});
        p->winnerTextGO = Object(panel, "WinnerText");
        p->winningCardText = Widget<RichText>(panel, "WinningCards");
        p->selectingVariationGO = Object(panel, "Selecting");
        p->turnAmountGo = Object(panel, "TurnAmount");
        p->turnAmountText = Widget<RichText>(panel, "TurnAmountText");
        p->turnTypeText = Widget<RichText>(panel, "TurnType");
        p->acceptSideShowGO = Object(panel, "Accepted");
        p->declineSideShowGO = Object(panel, "Declined");
        p->winGO = Object(panel, "Win");
        p->winGO_Particles = Object(panel, "WinParticles");
        p->winnerTextImage = Widget<Image>(panel, "WinnerBanner");
        p->chatHeadPanel = Object(panel, "ChatHead");
        p->chatText = Widget<Text>(p->chatHeadPanel.Get(), "ChatText");
        // The null entry makes code that tints the strips meet a gap in the list, which it has to
        // skip.
        p->blackStrip = {Widget<Image>(panel, "Strip"), nullptr};
        p->blackSprites = {Widget<SpriteRenderer>(panel, "StripSprite")};

        // The list entry refers to the same panel and invite objects as the view, so a change made
        // through either is seen by both. The position is the seat number as text, "3" for seat 3.
        Players& entry = seatList->_players[k];
        entry.localPosition = std::to_string(k);
        entry.playerPanelObject = p->playerPanelGO;
        entry.playerInviteObject = p->playerInviteGO;
        entry.pController = controller;
        // Seat and View read this array, so neither can be used for seat k before this point.
        seats[k] = controller;
    }

    // --- reading and driving
    PlayerController& Seat(std::size_t k) { return *seats[k]; }
    // Goes through the controller's own pElements, so it works only once the controller has found
    // its view.
    PlayerElements& View(std::size_t k) { return *seats[k]->pElements; }
    PlayerElements& Local() { return View(GetPlayersWithPosition::LOCAL_SEAT); }

    static bool Shown(const NodeHandle& handle) {
        // Reads the object's own flag and ignores its parents: a child of a hidden panel still
        // counts as shown if it was never switched off itself.
        Node* node = handle.Get();
        return node != nullptr && node->ActiveSelf();
    }
    static bool Shown(const Component* component) { return component != nullptr && component->GetNode().ActiveSelf(); }
    // Reads the flag and not the progress of the animation; a null popup counts as closed.
    static bool IsOpen(const Animator* popup) { return popup != nullptr && popup->GetBool("isopen"); }
    // The handle must resolve to a node, unlike in Shown. Only x is read, which is enough for
    // marks that scale evenly.
    static float ScaleOf(const NodeHandle& handle) { return handle.Get()->LocalScale().x; }

    // A table message of entries (every value as the server writes it).
    static TableResponseData Message(const nlohmann::json& entries, const std::string& kind = "tableResponse") {
        // Goes through text and the real parser, so a message that cannot be parsed is caught
        // here.
        nlohmann::json body = {{"status", "success"}, {"responseMessage", kind}, {"response", entries}};
        auto parsed = TableResponseData::CreateFromJSON(body.dump());
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
        // After a failure the caller gets an empty default message and carries on.
        EXPECT_TRUE(parsed.has_value());
        return parsed.value_or(TableResponseData{});
    }
    // The explicit array call keeps a single entry wrapped in a list, so callers pass index 0 to
    // reach it.
    static TableResponseData Entry(const nlohmann::json& entry) { return Message(nlohmann::json::array({entry})); }

    // Seats a player at screen seat k the way the seating does: the entry, the panel shown.
    void SeatPlayer(std::size_t k, const std::string& id, bool active = true, const std::string& chips = "5000") {
        PlayerElements& p = View(k);
        // Settled before the details are applied. Seating "P2" at the local seat gives true and
        // any other id there gives false; the flag of other seats is not touched.
        if (k == GetPlayersWithPosition::LOCAL_SEAT) p.isLocalPlayer = id == session->localPlayerID;
        // Every value is text, the booleans included. The position is k itself, so a player at
        // seat 1 is found under "1"; players start out blind.
        p.UpdateDetailsUI(Entry({{"playerId", id},
                                 {"position", std::to_string(k)},
                                 {"chips", chips},
                                 {"sittingTable", "true"},
                                 {"isActive", active ? "true" : "false"},
                                 {"isBlind", "true"},
                                 {"name", "Player " + id}}),
                          0, true);
        p.ActivePlayers();
    }

    // For tests that need an exact number of frames; RunFor takes a duration in seconds.
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.Step(FRAME);
    }
    void RunFor(double seconds) { engine.RunFor(seconds, 60); }

    // Adds the file ending itself, so callers pass the bare name: "player-winner" counts plays of
    // "player-winner.wav".
    int Plays(const std::string& sound) const { return audio.PlayCount(sound + ".wav"); }
    // Writes to the same settings object that the presentation services were given.
    void SetLanguage(int language) { settings->SetInt(SettingsKeys::LANGUAGE, language); }

    // Set while the scene is built and pointing into the engine's nodes, so these must not be used
    // once the engine is gone.
    TableElements* table = nullptr;
    GetPlayersWithPosition* seatList = nullptr;
    std::array<PlayerController*, GetPlayersWithPosition::SEATS> seats{};
};

}  // namespace tp::test

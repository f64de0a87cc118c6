#pragma once

#include "core/TableResponseData.h"
#include "platform/engine/Component.h"
#include "platform/engine/NodeHandle.h"
#include "platform/engine/RoutineHandle.h"
#include "table/TableMessageCatalogue.h"
#include "table/TableSocket.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tp {

class AssetBundleService;
class Button;
class GetPlayersWithPosition;
class PlayerController;
class PlayerElements;
class SettingsStore;
class TableElements;
class Text;
class WebViewService;

// The controller of the table scene. It owns the table connection for as long as the player sits at the table:
// it joins the table the lobby found, turns every server message into one queue entry and hands one entry a frame
// to its handler, each followed by the message's hold so that the table's animations end before the next message
// changes the table. It also sends the player's actions, handles the app going to the background and back,
// leaving, switching, boot-outs, running out of chips, the maintenance redirect and the live video window.
class NetworkManager : public Component {
public:
    // What the controller reaches outside the engine; observer pointers, set by the scene builder (or a test).
    struct Services {
        WebViewService* webView = nullptr;
        AssetBundleService* bundles = nullptr;
        // Seconds of real time (the background rule); the engine's real-time clock when empty.
        std::function<double()> now;
    };

    static constexpr double BACKGROUND_LIMIT = 10.0;
    // Time a local action waits for the server's answer before its controls come back.
    static constexpr double ACTION_ANSWER_TIME = 3.0;
    static constexpr double SIDE_EFFECT_PERIOD = 0.1;
    static constexpr const char* NOT_CONNECTED_TOAST = "Not connected to the table. Please wait...";
    static constexpr const char* NO_LIVE_TITLE = "Oh Snap!";
    static constexpr const char* NO_LIVE_BODY = "No Live dealer available :(";
    static constexpr const char* ACCEPT_SIDE_SHOW = "Accept Sideshow Request From ";

    NetworkManager() = default;
    explicit NetworkManager(Services services) : services_(std::move(services)) {}
    ~NetworkManager() override;

    // --- scene references and values, in declaration order
    std::unique_ptr<TableSocket> socket;  // set by the scene builder before Start
    TableElements* tableElements = nullptr;
    GetPlayersWithPosition* players = nullptr;
    bool isPack = false;
    NodeHandle firstPos;
    NodeHandle secPos;
    NodeHandle secForcePos;
    NodeHandle firstGiftPos;
    NodeHandle secGiftPos;
    NodeHandle sideshowEffect;       // template of the token that flies between the side-show parties
    NodeHandle forcesideshowEffect;  // the force side show effect
    std::int32_t activeUsers = 0;
    std::int32_t activeUsersForMessages = 0;
    std::int32_t firstFSSIndex = 0;
    std::int32_t secondFSSIndex = 0;
    float fSSRotation = 1080.0f;
    std::deque<std::string> networkResponses;  // the "data" text of each message, oldest first
    std::string googleAnalyticsString;
    bool isNotDelay = false;
    std::vector<Button*> localButtons;     // the emoticon window's buttons
    std::vector<Button*> nonLocalButtons;  // the gift window's buttons
    Button* liveButton = nullptr;
    std::int32_t firPosInt = -1;
    std::int32_t secPosInt = -1;
    bool user = false;
    std::vector<std::string> apID;  // players who have seen their cards
    std::vector<std::string> auID;  // players in the running game
    bool gameIsInBackground = false;
    bool canReadResponses = true;
    double date1 = 0.0;
    double date2 = 0.0;
    // The emoticon bundles a "local" gift may name (scene data); any other name is ignored.
    std::vector<std::string> localGiftBundles;
    // Told of every message read, after its handler ran (whatever its status; unknown kinds too): the app's
    // status lines and the autoplay follow the table through it.
    std::function<void(const TableResponseData& message)> onMessage;

    // --- receiving
    void OnTableResponse(std::string_view data);
    // Hands the oldest message to its handler (what each frame does when the gate is open).
    void OnQueueResponse();
    Routine delayInResponsesCO(double _delay);
    Routine isSocketConnectedCO();

    // --- session
    void LeaveTable();
    void SwitchTable();
    void OpenLiveUrl();

    // --- the player's actions
    void View_Cards();
    void Play_Chaal();
    void User_Pack();
    void User_Show();
    void Side_Show_Accept();
    void Side_Show_Decline();
    void Force_Side_show();
    void Select_Variations(const std::string& _variationType);
    void Send_Chat(Text* chatText);
    void Send_Chat_Input();
    void SendLocalGiftItems(const std::string& _giftNumber);
    void SendNonLocalGiftItems(std::int32_t _giftNumber);

    // --- side show helpers
    void ResetSideShow();
    void CheckSideButtons(const TableResponseData& data);
    void SideEffect();
    void StartSideEffect();
    void StopSideEffect();
    bool IsSideEffectRunning() const;
    void AutoCardViewInForce();
    void SetVariationText(Text* _text, const std::string& _varType);

    // The screen seat of a server position: (p - L + 2) mod 5 for p in "0".."4", "2" for any other text, "0"
    // whatever the text when L is not a seat.
    static std::string ConvertPlayersPosition(std::string_view _position, std::int64_t localPlayerPosition);
    // The same with the session's local position.
    std::string ConvertPlayersPosition(std::string_view _position) const;

    // The "play" body: joins the table the session names.
    static std::string PlayBody();

    // The record of the message being handled (valid during its handler).
    const TableResponseData& CurrentMessage() const { return message_; }
    // True while a local action waits for its answer.
    bool IsAwaitingAnswer() const;
    // True while the turn is the local player's.
    bool IsLocalTurn() const { return localTurn_; }

    std::string_view TypeName() const override { return "NetworkManager"; }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

private:
    // Handlers, one a kind.
    void Dispatch(TableMessageKind kind);
    void OnRefusal();
    void OnJoinRefused();
    // True (and the player sent to sign in again) when the message says the session token was replaced.
    bool EndsSession();
    void OnGetTableInfo();
    void OnNewPlayersConnected();
    void OnStartGame();
    void OnUserTurn();
    void OnViewCards();
    void OnViewCardsVar();
    void OnPlayChaal();
    void OnPack();
    void OnSideShow();
    void OnSideShowAccept();
    void OnSideShowDecline();
    void OnSideShowWinner();
    void OnForceSideShow();
    void OnForceSideShowWinner();
    void OnActiveUsersOnTable();
    void OnPotLimitOver();
    void OnUserShow();
    void OnUserWinnerCard();
    void OnUserWinner();
    void OnOLCWinningAmount();
    void OnGameFinished();
    void OnSelectVariations();
    void OnSetVariations();
    void OnSendMessage();
    void OnSendItems();
    void OnLeaveTable();
    void OnOutoffChips();

    // The link.
    void OnConnectionChange(bool connected);
    void Rejoin();
    void SendPlay();
    bool Connected() const;
    // Emits a player's action: false (a short toast, nothing sent) while the link is down.
    bool EmitAction(const std::string& name, std::optional<std::string> plainBody = std::nullopt);
    void Emit(const std::string& name, std::optional<std::string> plainBody = std::nullopt);
    void SendGift(const char* type, const std::string& item, const std::vector<Button*>& buttons);
    void AwaitAnswer();
    void AnswerArrived();
    void RestoreControls();

    // Seats.
    PlayerController* SeatAt(std::size_t index) const;
    PlayerController* SeatOfEntry(std::size_t entry) const;
    PlayerController* SeatOfPlayer(std::string_view playerId) const;
    int SeatIndexOf(const PlayerController* seat) const;
    PlayerController* LocalSeat() const;
    bool IsLocal(std::string_view playerId) const;
    bool FirstEntryIsLocal() const;
    void ForEachEntrySeat(const std::function<void(std::int32_t entry, PlayerController& seat)>& fn) const;
    void ClearSeats();
    void MoveStake(std::int32_t entry, PlayerController& seat);

    // Presentation helpers.
    void PlaySound(const std::string& name) const;
    void StopSound(const std::string& name) const;
    void Vibrate() const;
    void LogEvent(const std::string& line) const;
    void Toast(const std::string& text) const;
    void HideOverlay() const;
    void ShowOverlay() const;
    void SetLabel(Text* label, const std::string& hindi, const std::string& english) const;
    void LoadScene(std::string_view name);
    double Now() const;

    // Effects.
    void FlyBadge(const NodeHandle& badge, const NodeHandle& from, const NodeHandle& to);
    void PopCards(PlayerController& seat, double firstDelay);
    void DealCards(PlayerController& seat, std::int32_t entry);
    void PlayForceEffect();
    void ThrowGift(std::int32_t itemNumber);
    Routine SideShowMove(NodeHandle moveObject, NodeHandle _firstPos, NodeHandle _secPos);
    Routine DownloadAssetBundle(std::string _url);

    Services services_;
    TableResponseData message_;
    RoutineHandle hold_;
    bool joinSent_ = false;
    std::string joinToken_;  // the session token the last "play" carried
    bool localTurn_ = false;
};

}  // namespace tp

/*
 * Runs the table's link to the server. Incoming frames are only queued by the socket callback;
 * Update takes one at a time, and OnQueueResponse decrypts it, parses it into the shared message_,
 * starts a hold that blocks further reading for a while and passes it to the handler of its kind.
 * Outgoing events go through Emit, which encrypts their bodies, while a watchdog gives the
 * controls back when no answer comes. A new link after the first join clears the table and joins
 * again. Handlers find the seats they change by matching positions or player ids in the current
 * message.
 */
#include "table/NetworkManager.h"

#include "core/EncDec.h"
#include "core/GameManager.h"
#include "core/LoadingOverlay.h"
#include "core/PlayerLoginJSON.h"
#include "core/SocketData.h"
#include "core/URL.h"
#include "platform/engine/ComponentHandle.h"
#include "platform/engine/Engine.h"
#include "platform/engine/RoutineWait.h"
#include "platform/services/WebViewService.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Text.h"
#include "presentation/AudioManager.h"
#include "table/GetPlayersWithPosition.h"
#include "table/PlayerController.h"
#include "table/PlayerElements.h"
#include "table/State_Not_Sitting.h"
#include "table/TableElements.h"
#include "table/TableEnvelope.h"
#include "table/TableMessageReader.h"

#include <array>
#include <cmath>

namespace tp {

namespace {

constexpr const char* TIMER_TICK = "timer-tick-tok";
constexpr const char* WATCHDOG = "ActionAnswerWatchdog";
constexpr std::string_view BOOTED_OUT = "Booted Out!";

// Client events the server may refuse with a message of the event's own name and no entries.
bool IsActionEvent(std::string_view name) {
    // A name missing from this list makes its empty failure pass as an ordinary message: it keeps
    // its hold, shows no toast and restores no controls.
    static constexpr std::array<std::string_view, 12> ACTIONS{
        "view_cards",        "play_chaal",      "pack",           "user_show",    "side_show",  "side_show_accept",
        "side_show_decline", "force_side_show", "set_variations", "send_message", "send_items", "switch_table"};
    for (auto a : ACTIONS) {
        if (a == name) return true;
    }
    return false;
}

// The kinds that answer a local action of the player.
bool AnswersAction(TableMessageKind kind) {
    // These kinds stop the watchdog whichever player they concern. A kind left out lets the timer
    // run on until it restores the controls.
    switch (kind) {
        case TableMessageKind::PlayChaal:
        case TableMessageKind::Pack:
        case TableMessageKind::UserShow:
        case TableMessageKind::SideShow:
        case TableMessageKind::ForceSideShow:
        case TableMessageKind::UserTurn:
        case TableMessageKind::PotLimitOver:
        case TableMessageKind::GameFinished:
        case TableMessageKind::LeaveTable:
            return true;
        default:
            return false;
    }
}

}  // namespace

NetworkManager::~NetworkManager() = default;

// ---------------------------------------------------------------------------------------------- lifecycle

void NetworkManager::Awake() {
    if (tableElements == nullptr) tableElements = GetEngine().FindObjectOfType<TableElements>(true);
    if (players == nullptr) players = GetEngine().FindObjectOfType<GetPlayersWithPosition>(true);
    if (Node* effect = forcesideshowEffect.Get()) effect->SetLocalScale({0, 0, 0});
    // The flag lives on the session, not on this component. A value left true by an earlier table
    // would make isSocketConnectedCO send the join before this link is up.
    if (GameManager* session = GameManager::Instance) session->isSocketConnectedToServer = false;
    networkResponses.clear();
    canReadResponses = true;
}

void NetworkManager::Start() {
    GameManager* session = GameManager::Instance;
    if (socket == nullptr || session == nullptr) {
        GameManager::WriteToStandardError("The table has no connection to open");
        return;
    }
    const std::string address =
        "wss://" + session->host + ":" + session->port + "/socket.io/?EIO=4&transport=websocket";
    URL::DebugPrint("URL : " + address);
    // Both callbacks are registered before Connect, so no frame or connection change can come
    // before there is someone to receive it.
    socket->OnTableResponse([this](std::string_view data) { OnTableResponse(data); });
    socket->OnConnectionChange([this](bool connected) { OnConnectionChange(connected); });
    if (!socket->Connect(address)) URL::LogError("Table address refused: " + address);
    StartCoroutine(isSocketConnectedCO());
    isNotDelay = false;
}

void NetworkManager::OnDestroy() {
    if (socket != nullptr) socket->Close();
}

void NetworkManager::Update() {
    // At most one queued frame is taken per Update. The flag is cleared first and set again by the
    // hold that OnQueueResponse starts; while the app is in the background, frames stay in the
    // queue.
    if (!networkResponses.empty() && !gameIsInBackground && canReadResponses) {
        canReadResponses = false;
        OnQueueResponse();
    }
}

void NetworkManager::OnApplicationPause(bool paused) {
    if (paused) {
        gameIsInBackground = true;
        date1 = date2 = Now();
        return;
    }
    // A return without a departure (the app reporting its state at start) changes nothing.
    if (!gameIsInBackground) return;
    gameIsInBackground = false;
    // The limit must be exceeded, not just reached. Were it 5 s, an absence of 5.0004 s would
    // round to 5000 ms and keep the link, while 5.001 s would close it.
    date2 = Now();
    // Whole milliseconds, so that the sum of frame times does not decide the limit.
    if (std::llround((date2 - date1) * 1000.0) > std::llround(BACKGROUND_LIMIT * 1000.0)) {
        if (socket != nullptr) socket->Close();
        if (GameManager* session = GameManager::Instance) session->isSocketConnectedToServer = false;
        // Reading is allowed again without waiting for a hold that may still be running.
        canReadResponses = true;
    }
}

double NetworkManager::Now() const {
    // An injected clock takes the place of the engine's. It has to count in seconds, since
    // OnApplicationPause multiplies the difference by 1000.
    return services_.now ? services_.now() : GetClock().RealtimeSinceStartup();
}

// ---------------------------------------------------------------------------------------------- the link

Routine NetworkManager::isSocketConnectedCO() {
    // This wait ends once: the first join is sent here, and each later connection joins through
    // Rejoin.
    co_await WaitUntil(
        [this] { return GameManager::Instance != nullptr && GameManager::Instance->isSocketConnectedToServer; });
    if (!joinSent_) SendPlay();
}

void NetworkManager::OnConnectionChange(bool connected) {
    // On the first connection this flag is what releases isSocketConnectedCO; joinSent_ is still
    // false then, so no second join goes out below.
    if (GameManager* session = GameManager::Instance) session->isSocketConnectedToServer = connected;
    // The client reopens a dropped link by itself; the server binds the new link to the seat only on a new join,
    // and the seats are rebuilt from its answer.
    if (connected && joinSent_) Rejoin();
}

void NetworkManager::Rejoin() {
    // Frames still queued describe the table as the old link saw it and would be applied on top of
    // the rebuilt seats.
    networkResponses.clear();
    // A hold left running would set canReadResponses in the middle of a later message's hold and
    // let the next frame in too early.
    if (hold_.id != 0) StopCoroutine(hold_);
    hold_ = {};
    canReadResponses = true;
    // The action it was timing belongs to the old link, so its time-out must not touch the
    // controls of the new one.
    CancelInvoke(WATCHDOG);
    StopSideEffect();
    ClearSeats();
    if (tableElements != nullptr) tableElements->ResetTableElements();
    SendPlay();
}

std::string NetworkManager::PlayBody() {
    PlayerLoginJSON login;
    // Without a session the body goes out with the default values of PlayerLoginJSON.
    if (GameManager* session = GameManager::Instance) {
        login.tbid = session->tbid;
        login.playerId = session->localPlayerID;
        login.type = session->type;
        login.tblBootedAmount = session->tblBootedAmount;
        login.sessionToken = session->sessionToken;
    }
    return login.ToJSON();
}

void NetworkManager::SendPlay() {
    joinSent_ = true;
    // Remembers the token used for this join, because the session's own token may change before
    // the server refuses the old one; EndsSession hands this copy on.
    if (GameManager* session = GameManager::Instance) joinToken_ = session->sessionToken;
    Emit("play", PlayBody());
}

bool NetworkManager::Connected() const {
    return socket != nullptr && socket->IsConnected();
}

void NetworkManager::Emit(const std::string& name, std::optional<std::string> plainBody) {
    if (socket == nullptr) return;
    // An event without a body needs no cipher and is sent as its bare name. An event with a body
    // is never sent in plain text: with no cipher, or when wrapping fails, it is logged and
    // dropped.
    if (!plainBody) {
        socket->Emit(name);
        return;
    }
    GameManager* session = GameManager::Instance;
    if (session == nullptr || session->security == nullptr) {
        URL::LogError("No cipher for the table event " + name);
        return;
    }
    auto payload = TableEnvelope::Wrap(session->security->Cipher(), *plainBody);
    if (!payload) {
        URL::LogError("The table event " + name + " does not encrypt");
        return;
    }
    socket->Emit(name, *payload);
}

bool NetworkManager::EmitAction(const std::string& name, std::optional<std::string> plainBody) {
    // The result tells whether the link was up when the event was handed to Emit, not whether the
    // server accepted it.
    if (!Connected()) {
        Toast(NOT_CONNECTED_TOAST);
        return false;
    }
    Emit(name, std::move(plainBody));
    return true;
}

void NetworkManager::AwaitAnswer() {
    // Cancelling first leaves one timer at most, so an action sent shortly after another gets the
    // full ACTION_ANSWER_TIME of its own.
    CancelInvoke(WATCHDOG);
    Invoke(WATCHDOG, ACTION_ANSWER_TIME, [this] {
        URL::DebugPrint("No answer to the action");
        RestoreControls();
    });
}

bool NetworkManager::IsAwaitingAnswer() const {
    return IsInvoking(WATCHDOG);
}

void NetworkManager::AnswerArrived() {
    CancelInvoke(WATCHDOG);
}

void NetworkManager::RestoreControls() {
    if (tableElements == nullptr) return;
    tableElements->DisableLoadingButtons();
    // The turn controls come back only while localTurn_ is set. A refusal or time-out that arrives
    // after the turn has ended clears the loading state and nothing more.
    if (localTurn_) tableElements->MyTurn();
}

// ---------------------------------------------------------------------------------------------- the queue

void NetworkManager::OnTableResponse(std::string_view data) {
    // Copies the bytes, as the view is only borrowed from the caller. Nothing is handled here, so
    // the holds between messages keep their order and pace.
    networkResponses.emplace_back(data);
}

void NetworkManager::OnQueueResponse() {
    if (networkResponses.empty()) return;
    // The frame is moved out and popped before it is handled, so a handler that clears or fills
    // the queue cannot disturb it.
    const std::string data = std::move(networkResponses.front());
    networkResponses.pop_front();

    GameManager* session = GameManager::Instance;
    std::string error;
    bool read = false;
    if (session != nullptr && session->security != nullptr) {
        auto plain = TableEnvelope::Unwrap(session->security->Cipher(), data);
        if (plain) {
            URL::DebugPrint(*plain);
            read = TableMessageReader::Read(*plain, message_, &error);
        } else {
            error = plain.error;
        }
    } else {
        error = "no cipher";
    }
    if (!read) {
        // A bad payload is dropped; reading goes on from the next frame.
        URL::LogError("Table message dropped: " + error);
        // Update has already cleared canReadResponses, so even a dropped frame needs a hold of
        // zero seconds; without it no further frame would ever be read.
        hold_ = StartCoroutine(delayInResponsesCO(0));
        return;
    }

    const auto kind = TableMessageCatalogue::KindOf(message_.responseMessage);
    // All three conditions are needed. A failed "pack" without entries is a refusal, but a failed
    // "pack" with entries, or an empty failure of an event not in the list, goes the normal way.
    const bool refusal = !message_.IsSuccess() && message_.response.empty() && IsActionEvent(message_.responseMessage);
    // A refusal is told to one player only, so it holds nothing up.
    const double hold = kind && !refusal ? TableMessageCatalogue::HoldSeconds(*kind) : 0.0;
    // Started before the handlers run, so reading resumes even if one of them is cut short.
    hold_ = StartCoroutine(delayInResponsesCO(hold));
    GetEngine().Guard("table message", [&] {
        // A refusal whose name has a known kind is dispatched as well, so handlers must check
        // IsSuccess themselves, as OnLeaveTable and OnOutoffChips do.
        if (refusal) OnRefusal();
        if (kind) {
            if (AnswersAction(*kind)) AnswerArrived();
            Dispatch(*kind);
        } else if (!refusal) {
            URL::DebugPrint("Unknown table message: " + message_.responseMessage);
        }
        if (onMessage) onMessage(message_);
    });
}

Routine NetworkManager::delayInResponsesCO(double _delay) {
    canReadResponses = false;
    // isNotDelay is read once, when the wait begins. Setting it during a hold does not shorten
    // that hold, only those that start afterwards.
    co_await WaitForSeconds(isNotDelay ? 0.0 : _delay);
    canReadResponses = true;
}

void NetworkManager::Dispatch(TableMessageKind kind) {
    using K = TableMessageKind;
    // The handlers take no argument and read message_, which the next frame overwrites. Whatever
    // one of them needs later, in a coroutine or callback, has to be copied.
    switch (kind) {
        case K::GetTableInfo:
            return OnGetTableInfo();
        case K::NewPlayersConnected:
            return OnNewPlayersConnected();
        case K::StartGame:
            return OnStartGame();
        case K::SendMessage:
            return OnSendMessage();
        case K::UserTurn:
            return OnUserTurn();
        case K::PlayChaal:
            return OnPlayChaal();
        case K::ViewCards:
            return OnViewCards();
        case K::ViewCardsVar:
            return OnViewCardsVar();
        case K::SideShow:
            return OnSideShow();
        case K::SideShowAccept:
            return OnSideShowAccept();
        case K::SideShowWinner:
            return OnSideShowWinner();
        case K::SideShowDecline:
            return OnSideShowDecline();
        case K::ForceSideShow:
            return OnForceSideShow();
        case K::ForceSideShowWinner:
            return OnForceSideShowWinner();
        case K::Pack:
            return OnPack();
        case K::PotLimitOver:
            return OnPotLimitOver();
        case K::SendItems:
            return OnSendItems();
        case K::SelectVariations:
            return OnSelectVariations();
        case K::SetVariations:
            return OnSetVariations();
        case K::UserShow:
            return OnUserShow();
        case K::UserWinnerCard:
            return OnUserWinnerCard();
        case K::UserWinner:
            return OnUserWinner();
        case K::OLCWinningAmount:
            return OnOLCWinningAmount();
        case K::GameFinished:
            return OnGameFinished();
        case K::OutoffChips:
            return OnOutoffChips();
        case K::LeaveTable:
            return OnLeaveTable();
        case K::ActiveUsersOnTable:
            return OnActiveUsersOnTable();
        // A successful answer to "play" also comes here and is ignored by the handler, which acts
        // on failures alone.
        case K::Play:
            return OnJoinRefused();
    }
}

void NetworkManager::OnRefusal() {
    AnswerArrived();
    if (!message_.popupMessageBody.empty()) Toast(message_.popupMessageBody);
    // Undoes what SwitchTable set up. If isSwitchingTable stayed true, the next real departure
    // would be treated as a switch and the player would remain in the table scene.
    if (message_.responseMessage == "switch_table") {
        if (GameManager* session = GameManager::Instance) session->isSwitchingTable = false;
        isNotDelay = false;
        HideOverlay();
        return;
    }
    if (message_.responseMessage == "view_cards") {
        // The cards stay hidden: the player may try again.
        PlayerController* local = LocalSeat();
        // The button returns only while the view still counts the player as blind, so a late
        // refusal does not offer to open cards already seen.
        if (local != nullptr && local->pElements != nullptr && local->pElements->isBlind &&
            local->pElements->viewCardButton != nullptr) {
            local->pElements->viewCardButton->GetNode().SetActive(true);
        }
    }
    RestoreControls();
}

void NetworkManager::OnJoinRefused() {
    if (message_.IsSuccess()) return;
    GameManager* session = GameManager::Instance;
    if (session == nullptr) return;
    // A replaced session has its own way out, so the dialog and the menu load below must not run
    // as well.
    if (EndsSession()) return;
    const std::string title =
        message_.popupMessageTitle.empty() ? std::string(NO_LIVE_TITLE) : message_.popupMessageTitle;
    session->OnDialogInfo(title, message_.popupMessageBody, "Close");
    session->isSocketConnectedToServer = false;
    HideOverlay();
    LoadScene(URL::MAIN_MENU_SCENE);
}

// ---------------------------------------------------------------------------------------------- session

void NetworkManager::LeaveTable() {
    if (!Connected()) {
        // Nothing would carry the leave; the seat is freed by the server when the link stays away.
        if (GameManager* session = GameManager::Instance) session->isSocketConnectedToServer = false;
        PlaySound("click");
        LoadScene(URL::MAIN_MENU_SCENE);
        return;
    }
    // Holds that start from now on last zero seconds, so the server's answer is not kept waiting
    // behind queued messages. The scene is left in OnLeaveTable, once that answer arrives.
    isNotDelay = true;
    PlaySound("click");
    ShowOverlay();
    Emit("leave_table");
}

void NetworkManager::SwitchTable() {
    PlaySound("click");
    if (!Connected()) {
        Toast(NOT_CONNECTED_TOAST);
        return;
    }
    isNotDelay = true;
    ShowOverlay();
    // Set before the event is sent, because the server's answer is handled by OnLeaveTable, which
    // tells a switch from a departure by this flag alone.
    if (GameManager* session = GameManager::Instance) session->isSwitchingTable = true;
    Emit("switch_table");
}

void NetworkManager::OnLeaveTable() {
    if (!message_.IsSuccess() || message_.response.empty()) return;
    // The first entry decides whose departure this is. Unless it names the local player, only the
    // seats of the listed players are emptied and the turn, sounds and scene stay as they are.
    if (!FirstEntryIsLocal()) {
        // Others left: their seats empty.
        ForEachEntrySeat([](std::int32_t, PlayerController& seat) {
            if (seat.notSittingState != nullptr) seat.notSittingState->NotSitting(false);
        });
        return;
    }
    GameManager* session = GameManager::Instance;
    StopSideEffect();
    StopSound(TIMER_TICK);
    localTurn_ = false;
    // A switch stays in this scene: the seats and badges are cleared to make room for the next
    // table, and the link stays open. A real departure marks the link as down and loads another
    // scene.
    if (session != nullptr && session->isSwitchingTable) {
        ClearSeats();
        session->isSwitchingTable = false;
        if (tableElements != nullptr) {
            tableElements->DisableEmojis();
            for (const NodeHandle* badge :
                 {&tableElements->userShowGO, &tableElements->userForceSideShowGO, &tableElements->userSideShowGO}) {
                if (Node* n = badge->Get()) n->SetLocalScale({0, 0, 0});
            }
        }
    } else if (session != nullptr) {
        session->isSocketConnectedToServer = false;
        if (EndsSession()) return;
        const auto& first = message_.response.front();
        // A value of 1 in MMmode loads LOADING_SCENE; any other value, or a missing field, loads
        // MAIN_MENU_SCENE. The presence test keeps a default from being taken for a sent value.
        LoadScene(first.Has("MMmode") && first.MMmode == 1 ? URL::LOADING_SCENE : URL::MAIN_MENU_SCENE);
        // The notice is stored on the session because this scene is being replaced. The other
        // branch clears it, so that the text of an earlier removal is not shown after an ordinary
        // departure.
        if (message_.popupMessageTitle == BOOTED_OUT) {
            session->isBootedOut = true;
            session->bootedOutTitle = "Booted Out";
            session->bootedOutBody = message_.popupMessageBody;
        } else {
            session->isBootedOut = false;
            session->bootedOutTitle.clear();
            session->bootedOutBody.clear();
        }
    }
    if (tableElements != nullptr) {
        tableElements->ResetTableElements();
        tableElements->OnSwitchButton(4);
        tableElements->OffSwitchButton();
    }
}

bool NetworkManager::EndsSession() {
    // A newer login (or the operator) replaced the token this table was joined with: the player signs in again.
    if (message_.popupMessageTitle != RequestEnvelope::SESSION_REFUSED_TITLE) return false;
    GameManager* session = GameManager::Instance;
    if (session == nullptr) return false;
    session->isSocketConnectedToServer = false;
    HideOverlay();
    // Passes the token sent with the join rather than the session's current one, which may be
    // newer than the one refused.
    session->OnSessionRefused(joinToken_);
    return true;
}

void NetworkManager::OnOutoffChips() {
    if (!message_.IsSuccess() || !FirstEntryIsLocal()) return;
    StopSideEffect();
    StopSound(TIMER_TICK);
    localTurn_ = false;
    if (GameManager* session = GameManager::Instance) session->isSocketConnectedToServer = false;
    // FirstEntryIsLocal has already ruled out an empty list, so front() is valid here.
    const auto& first = message_.response.front();
    LoadScene(first.Has("MMmode") && first.MMmode == 1 ? URL::LOADING_SCENE : URL::MAIN_MENU_SCENE);
}

void NetworkManager::OpenLiveUrl() {
    GameManager* session = GameManager::Instance;
    if (session == nullptr) return;
    session->Api().Call<SocketData>(
        URL::LIVE_VIDEO_URL, "",
        [this, alive = ComponentHandle<NetworkManager>(this)](const SocketData& answer) {
            if (!alive) return;
            const std::string& url = answer.response.url;
            // Only a secure page is shown inside the game.
            if (url.empty() || url.rfind("https://", 0) != 0) {
                if (!url.empty()) URL::LogError("Live video address refused: not https");
                if (GameManager* s = GameManager::Instance) s->OnDialogInfo(NO_LIVE_TITLE, NO_LIVE_BODY, "Close");
                return;
            }
            WebViewService* view = services_.webView;
            if (view == nullptr) {
                URL::LogError("No web view for the live video");
                return;
            }
            const Vec2 screen = GetEngine().System<EventSystem>().ScreenSize();
            // The frame scales with the screen: at 1920 by 1080 the four values are 672, 0, 576
            // and 399.6. A left edge at 0.35 and a width of 0.3 leave 0.35 on the right, which
            // centres it.
            view->SetFrame({0.35f * screen.x, 0.0f, 0.3f * screen.x, 0.37f * screen.y});
            view->Load(url);
            view->Show(false, false, 0.4);
        },
        [](const std::string& error) {
            // This callback captures nothing from the component, so it needs no check that the
            // table still exists.
            URL::LogError("getYoutubeUrl: " + error);
            if (GameManager* s = GameManager::Instance) {
                s->ShowToast(std::string(GameManager::TRANSPORT_FAILURE_TOAST), true);
                if (s->loadingCanvas != nullptr) s->loadingCanvas->LoadingState(false, false);
            }
        });
}

// ---------------------------------------------------------------------------------------------- seats

std::string NetworkManager::ConvertPlayersPosition(std::string_view _position, std::int64_t localPlayerPosition) {
    // A local position outside 0 to 4 gives "0", and a server position that is not a single digit
    // from 0 to 4 gives "2"; neither reaches the arithmetic.
    if (localPlayerPosition < 0 || localPlayerPosition > 4) return "0";
    if (_position.size() != 1 || _position[0] < '0' || _position[0] > '4') return "2";
    const std::int64_t p = _position[0] - '0';
    // Turns the table so that the local player lands on seat 2. With local position 3, server
    // position 3 gives 2 and 4 gives 3, while 0 gives -1, which the added 5 turns into 4. Without
    // that step the remainder could be negative in C++.
    return std::to_string(((p - localPlayerPosition + 2) % 5 + 5) % 5);
}

std::string NetworkManager::ConvertPlayersPosition(std::string_view _position) const {
    const GameManager* session = GameManager::Instance;
    // Without a session the local player counts as sitting at position 0.
    return ConvertPlayersPosition(_position, session != nullptr ? session->localPlayerPosition : 0);
}

PlayerController* NetworkManager::SeatAt(std::size_t index) const {
    if (players == nullptr || index >= players->_players.size()) return nullptr;
    return players->_players[index].pController;
}

PlayerController* NetworkManager::SeatOfEntry(std::size_t entry) const {
    if (players == nullptr || entry >= message_.response.size()) return nullptr;
    // Compares the server position with the one stored in each seat's view, so an entry is found
    // only after its player has been seated.
    return players->SeatOfPosition(message_.response[entry].position);
}

PlayerController* NetworkManager::SeatOfPlayer(std::string_view playerId) const {
    return players != nullptr && !playerId.empty() ? players->SeatOfPlayer(playerId) : nullptr;
}

int NetworkManager::SeatIndexOf(const PlayerController* seat) const {
    if (players == nullptr || seat == nullptr) return -1;
    for (std::size_t i = 0; i < players->_players.size(); ++i) {
        if (players->_players[i].pController == seat) return static_cast<int>(i);
    }
    return -1;
}

PlayerController* NetworkManager::LocalSeat() const {
    return SeatAt(GetPlayersWithPosition::LOCAL_SEAT);
}

bool NetworkManager::IsLocal(std::string_view playerId) const {
    const GameManager* session = GameManager::Instance;
    return session != nullptr && !playerId.empty() && playerId == session->localPlayerID;
}

bool NetworkManager::FirstEntryIsLocal() const {
    // The emptiness test must come first, since front() on an empty list is undefined; callers
    // rely on it too.
    return !message_.response.empty() && IsLocal(message_.response.front().playerId);
}

void NetworkManager::ForEachEntrySeat(const std::function<void(std::int32_t, PlayerController&)>& fn) const {
    for (std::size_t i = 0; i < message_.response.size(); ++i) {
        PlayerController* seat = SeatOfEntry(i);
        // Entries without a seat or view are skipped, but the index passed on is still the entry's
        // place in the message, so the indices may have gaps. The callback can rely on pElements
        // not being null.
        if (seat != nullptr && seat->pElements != nullptr) fn(static_cast<std::int32_t>(i), *seat);
    }
}

void NetworkManager::ClearSeats() {
    if (players == nullptr) return;
    for (auto& p : players->_players) {
        if (p.pController != nullptr && p.pController->notSittingState != nullptr) {
            p.pController->notSittingState->NotSitting(true);
        }
    }
}

// The entry must be a valid index and the seat must have a view, as ForEachEntrySeat guarantees;
// neither is checked again here.
void NetworkManager::MoveStake(std::int32_t entry, PlayerController& seat) {
    const auto& e = message_.response[static_cast<std::size_t>(entry)];
    // Without both amounts there is nothing to show, so no chips move. An amount that is present
    // but does not parse as a number counts as 0 below.
    if (!e.Has("totalAmount") || !e.Has("amount") || tableElements == nullptr) return;
    seat.pElements->MoveChips(seat.pElements->bootAmountTransform, tableElements->totalAmountOnTableGO,
                              RecordMapper::ParseInt64(e.totalAmount).value_or(0),
                              RecordMapper::ParseInt64(e.amount).value_or(0));
}

// ---------------------------------------------------------------------------------------------- presentation

void NetworkManager::PlaySound(const std::string& name) const {
    // Sound is optional: without an audio manager the call does nothing, and the same holds for
    // StopSound and Vibrate.
    if (AudioManager* audio = AudioManager::Instance) audio->PlaySound(name);
}

void NetworkManager::StopSound(const std::string& name) const {
    if (AudioManager* audio = AudioManager::Instance) audio->StopSound(name);
}

void NetworkManager::Vibrate() const {
    if (AudioManager* audio = AudioManager::Instance) audio->PlayVibration();
}

void NetworkManager::LogEvent(const std::string& line) const {
    if (GameManager* session = GameManager::Instance) session->LogMessage(line);
}

void NetworkManager::Toast(const std::string& text) const {
    if (GameManager* session = GameManager::Instance) session->ShowToast(text, false);
}

void NetworkManager::HideOverlay() const {
    // Both the session and its overlay may be absent, so handlers can call this on any way out,
    // even if ShowOverlay never ran.
    if (GameManager* session = GameManager::Instance; session != nullptr && session->loadingCanvas != nullptr) {
        session->loadingCanvas->LoadingState(false, false);
    }
}

void NetworkManager::ShowOverlay() const {
    if (GameManager* session = GameManager::Instance; session != nullptr && session->loadingCanvas != nullptr) {
        session->loadingCanvas->LoadingState(true, false);
    }
}

void NetworkManager::SetLabel(Text* label, const std::string& hindi, const std::string& english) const {
    if (label == nullptr) return;
    if (GameManager* session = GameManager::Instance) {
        session->LanguageConverter(label, hindi, english);
    } else {
        // With no session to choose the language, the English text is shown rather than leaving
        // the label as it was.
        label->SetText(english);
    }
}

void NetworkManager::LoadScene(std::string_view name) {
    GetSceneManager().LoadScene(std::string(name));
}

}  // namespace tp

/*
 * Keeps the session's connection flags current and shows or hides the reconnect notice to match.
 * SpeedCheck probes on a timer and writes isConnectedToInternet and internetSpeed; InternetChecker
 * reads the first of these each frame, adds the device's reachability and then acts by the active
 * scene. The two meet only through GameManager, so a probe answer takes effect at the next frame's
 * check.
 */
#include "startup/GameChecker.h"

#include "core/GameManager.h"
#include "core/LoadingOverlay.h"
#include "core/URL.h"
#include "platform/engine/ComponentHandle.h"
#include "platform/engine/Engine.h"
#include "platform/services/ReachabilityService.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "startup/WebFetcher.h"

namespace tp {

namespace {
constexpr const char* PROBE_CALL = "SpeedCheck";
}

// The limits are exclusive: 0.4 s and exactly 1 s give 101, 2.5 s gives 30, and exactly 3 s still
// gives 30.
double GameChecker::SpeedClass(double elapsed) {
    if (elapsed > 3) return 10;
    if (elapsed > 2) return 30;
    if (elapsed > 1) return 60;
    return 101;
}

void GameChecker::Start() {
    canCheckForSocket = false;
    InvokeRepeating(PROBE_CALL, FIRST_PROBE, PROBE_PERIOD, [this] { SpeedCheck(); });
}

void GameChecker::SpeedCheck() {
    if (services_.web == nullptr) return;
    const double t0 = GetClock().RealtimeSinceStartup();
    auto self = ComponentHandle<GameChecker>(this);
    // Probes may overlap; each answer writes its own result when it arrives.
    services_.web->Get(services_.probeUrl, [self, t0](const HttpResponse& response) {
        GameChecker* checker = self.Get();
        GameManager* session = GameManager::Instance;
        if (checker == nullptr || session == nullptr) return;
        if (!response.Succeeded()) {
            URL::DebugPrint("Not Connected to Internet");
            session->isConnectedToInternet = false;
            return;
        }
        // The time runs from sending to answer; a failed probe leaves the last speed class in
        // place.
        session->internetSpeed = SpeedClass(checker->GetClock().RealtimeSinceStartup() - t0);
        session->isConnectedToInternet = true;
    });
}

void GameChecker::SetButtonUsable(bool usable) {
    Node* node = reconnectingButton.Get();
    if (auto* button = node ? node->GetComponent<Button>() : nullptr) button->SetInteractable(usable);
}

void GameChecker::HideLoadingOverlay() {
    if (GameManager::Instance != nullptr && GameManager::Instance->loadingCanvas != nullptr) {
        GameManager::Instance->loadingCanvas->LoadingState(false, false);
    }
}

void GameChecker::ReconnectPopupState(bool state, const std::string& message) {
    if (Node* label = messageOnPopup.Get()) {
        // InternetChecker can call this every frame, so text and active state are written only
        // when they differ.
        if (auto* text = label->GetComponent<Text>(); text != nullptr && text->GetText() != message) text->SetText(message);
    }
    if (Node* popup = reconnectPopup.Get(); popup != nullptr && popup->ActiveSelf() != state) popup->SetActive(state);
}

bool GameChecker::NoticeShows(std::string_view message) const {
    const Node* popup = reconnectPopup.Get();
    const Node* label = messageOnPopup.Get();
    const Text* text = label != nullptr ? label->GetComponent<Text>() : nullptr;
    return popup != nullptr && popup->ActiveSelf() && text != nullptr && text->GetText() == message;
}

void GameChecker::InternetChecker() {
    GameManager* session = GameManager::Instance;
    if (session == nullptr) return;
    // Without a reachability service the device counts as reachable, and the probe's result alone
    // decides.
    bool reachable = services_.reachability == nullptr || services_.reachability->IsReachable();
    if (!reachable || !session->isConnectedToInternet) {
        SetButtonUsable(false);
        session->isSocketConnectedToServer = false;
        canCheckForSocket = false;
        HideLoadingOverlay();
        ReconnectPopupState(true, std::string(OFFLINE_MESSAGE));
        // Arms one automatic login for the return of the connection. At a table the first online
        // frame uses it up through ReconnectButtonClicker; the main menu leaves the notice and its
        // button to the player.
        session->canDoAutoLogin = true;
        return;
    }
    const std::string& scene = GetSceneManager().ActiveSceneName();
    if (scene == URL::TABLE_SCENE) {
        if (session->isSocketConnectedToServer) {
            canCheckForSocket = true;
            // The table connected again by itself: a notice that the server connection failed no longer holds.
            if (NoticeShows(SERVER_LOST_MESSAGE)) ReconnectPopupState(false, "");
        } else if (canCheckForSocket) {
            // The flag is set only after the table's socket was seen connected, so a table still
            // connecting raises no notice. Clearing it here raises the notice once per lost
            // connection.
            canCheckForSocket = false;
            ReconnectPopupState(true, std::string(SERVER_LOST_MESSAGE));
            HideLoadingOverlay();
        }
        SetButtonUsable(true);
        if (session->canDoAutoLogin) ReconnectButtonClicker();
    } else if (scene == URL::MAIN_MENU_SCENE) {
        SetButtonUsable(true);
        canCheckForSocket = false;
    } else if (scene == URL::LOADING_SCENE || scene == URL::LOGIN_SCENE || scene == URL::SLOTS_SCENE) {
        ReconnectPopupState(false, "");
        canCheckForSocket = false;
    }
}

void GameChecker::ReconnectButtonClicker() {
    GameManager* session = GameManager::Instance;
    if (session == nullptr) return;
    // Cleared before the login starts; otherwise InternetChecker would log in again on every
    // online frame at a table.
    session->canDoAutoLogin = false;
    ReconnectPopupState(false, "");
    session->isSocketConnectedToServer = false;
    canCheckForSocket = false;
    if (services_.relogin) {
        services_.relogin(session->isFacebookLogin);
    } else {
        session->WriteLog("No login controller to reconnect with");
    }
}

}  // namespace tp

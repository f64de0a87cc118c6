/*
 * Runs the session object that outlives scene changes and links the app's services to the game.
 * Awake collects the companions, then Start schedules the multi-login check and sets up push
 * notifications. Server calls go through Api, whose failures end in a toast and whose refused
 * tokens end in OnSessionRefused. That path and the multi-login check meet in SendToLogin, which
 * drops the session token and loads the login scene. The rest serves the screens: toasts, dialogs,
 * translated labels, chip count-ups, the settings panel and cached avatar pictures.
 */
#include "core/GameManager.h"

#include "core/EncDec.h"
#include "core/LoadingOverlay.h"
#include "core/NumberFormat.h"
#include "core/PlayerData.h"
#include "core/RecordMapper.h"
#include "core/SettingsKeys.h"
#include "core/URL.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Node.h"
#include "platform/engine/RoutineWait.h"
#include "platform/engine/SceneManager.h"
#include "platform/services/DeviceIdService.h"
#include "platform/services/DialogService.h"
#include "platform/services/PermissionService.h"
#include "platform/services/PushService.h"
#include "platform/services/ToastService.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/SettingsStore.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Image.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Text.h"

#include <cmath>
#include <cstdio>

namespace tp {

namespace {

constexpr std::string_view PNG_SIGNATURE = "\x89PNG\r\n\x1A\n";
// Any JPEG: its start-of-image marker and the next marker (JFIF, EXIF or another header).
constexpr std::string_view JPEG_START{"\xFF\xD8\xFF", 3};
constexpr int AVATAR_FILE_BASE = 23;
// Name of the delayed call that is pending while a toast counts as showing; ShowToast tests for
// it.
constexpr const char* TOAST_GUARD = "ToastDisappear";
constexpr const char* MULTI_LOGIN_CALL = "CheckDeviceConnection";

// A 32-bit float count value as a whole amount; beyond the 64-bit range it stays at the nearer end.
std::int64_t Truncate(float v) {
    // 2^63 is exact as a float while INT64_MAX is not, so the limits are compared in this form
    // before the cast, which is undefined for values out of range.
    constexpr float LIMIT = 9223372036854775808.0f;  // 2^63
    // Written as a negation so that NaN, which fails every comparison, also leaves here and never
    // reaches the cast.
    if (!(v > -LIMIT)) {
        return INT64_MIN;
    }
    if (!(v < LIMIT)) {
        return INT64_MAX;
    }
    return static_cast<std::int64_t>(v);
}

}  // namespace

GameManager::~GameManager() = default;

void GameManager::WriteToStandardError(std::string_view line) {
    // The explicit length is needed because a string_view need not end in a zero byte.
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

void GameManager::WriteLog(std::string_view line) const {
    if (services_.log) {
        services_.log(line);
    } else {
        WriteToStandardError(line);
    }
}

void GameManager::Awake() {
    GetEngine().DontDestroyOnLoad(&GetNode());
    if (services_.applyDisplaySettings) {
        services_.applyDisplaySettings(60, true);
    }
    // The components are looked up before attachCompanions runs, so that callback sees what was
    // found and can fill in what was not, such as the loading overlay.
    format = GetNode().GetComponent<NumberFormat>();
    loadingCanvas = GetNode().GetComponent<LoadingOverlay>();
    security = GetNode().GetComponent<EncDec>();
    if (services_.attachCompanions) {
        services_.attachCompanions(*this);
    }
    pushSubscriptionID = "0";
    isConnectedToInternet = true;
}

void GameManager::Start() {
    InvokeRepeating(MULTI_LOGIN_CALL, MULTI_LOGIN_PERIOD, MULTI_LOGIN_PERIOD, [this] { CheckDeviceConnection(); });
    StartPush();
}

// The wiring is repeated on each access, so the envelope gets the transport and cipher held at
// that moment. Make requests through this accessor rather than through api_ directly, or they may
// go out with no binding at all.
RequestEnvelope& GameManager::Api() {
    api_.Bind(services_.transport, URL::Instance, security);
    api_.SetDefaultErrorHandler([this](const std::string& error) { OnRequestError(error); });
    api_.BindSession(&sessionToken, [this](const std::string& refused) { OnSessionRefused(refused); });
    return api_;
}

// The player sees a general message; the actual error text goes to the log. The loading state is
// switched off so that a failed request does not leave the overlay up.
void GameManager::OnRequestError(const std::string& error) {
    WriteLog("Request error: " + error);
    ShowToast(std::string(TRANSPORT_FAILURE_TOAST), true);
    if (loadingCanvas != nullptr) {
        loadingCanvas->LoadingState(false, false);
    }
}

// --- toasts and dialogs

void GameManager::ShowToast(const std::string& message, bool isLongToast) {
    // A toast asked for while another is showing is dropped, not queued. The guard lasts as long
    // as the toast, and it starts even when there is no toast service.
    if (IsInvoking(TOAST_GUARD)) {
        return;
    }
    int d = isLongToast ? LONG_TOAST : SHORT_TOAST;
    if (services_.toast != nullptr) {
        services_.toast->Show(message, d);
    }
    Invoke(TOAST_GUARD, d, [this] { ToastDisappear(); });
}

void GameManager::OnDialogInfo(const std::string& title, const std::string& msg, const std::string& okBtn,
                               Action okCallback) {
    // Without a dialog service the callback is dropped and never called, so no flow may depend on
    // it running. OnDialogConfirm treats both of its callbacks the same way.
    if (services_.dialogs == nullptr) {
        WriteLog("No dialog service for: " + title);
        return;
    }
    services_.dialogs->ShowInfo(title, msg, okBtn, std::move(okCallback));
}

void GameManager::OnDialogConfirm(const std::string& title, const std::string& msg, const std::string& yesBtn,
                                  const std::string& noBtn, Action yesCallback, Action noCallback) {
    if (services_.dialogs == nullptr) {
        WriteLog("No dialog service for: " + title);
        return;
    }
    services_.dialogs->ShowConfirm(title, msg, yesBtn, noBtn, std::move(yesCallback), std::move(noCallback));
}

// --- languages

void GameManager::LanguageConverter(Text* text, const std::string& hindi, const std::string& english) {
    if (text == nullptr) {
        return;
    }
    // The language is read again on each call, so a changed setting applies the next time a label
    // is converted. Without a settings store the default language is used.
    int language = services_.settings
                       ? services_.settings->GetInt(SettingsKeys::LANGUAGE, SettingsKeys::LANGUAGE_DEFAULT)
                       : SettingsKeys::LANGUAGE_DEFAULT;
    if (language == SettingsKeys::LANGUAGE_HINDI) {
        text->font = text->SupportsRichText() ? hindiFont : defaulthindiFont;
        text->SetText(hindi);
    } else {
        text->SetText(english);
    }
}

void GameManager::LanguageConverter(RichText* text, const std::string& hindi, const std::string& english) {
    // The cast selects the Text overload; without it this method would call itself without end.
    LanguageConverter(static_cast<Text*>(text), hindi, english);
}

// --- count-ups

void GameManager::CountChips(std::int64_t prev, std::int64_t target, Text* text, std::int64_t amount) {
    StartCoroutine(CountTo(prev, target, text, amount));
}

// This is not a coroutine itself: it turns the label pointer into a node handle at once, while the
// pointer is still valid, and returns the routine of CountUp. A null label gives an empty handle,
// and the count still runs to its end.
Routine GameManager::CountTo(std::int64_t prev, std::int64_t target, Text* text, std::int64_t amount) {
    (void)amount;
    return CountUp(prev, target, text ? text->GetNode().Handle() : NodeHandle{}, true);
}

void GameManager::CountChipsSinglePlayer(std::int64_t prev, std::int64_t target, Text* text) {
    StartCoroutine(CountToSinglePlayer(prev, target, text));
}

Routine GameManager::CountToSinglePlayer(std::int64_t prev, std::int64_t target, Text* text) {
    return CountUp(prev, target, text ? text->GetNode().Handle() : NodeHandle{}, false);
}

// Moves the shown value in a straight line from prev to target over chipCountDuration seconds.
// From 100 to 300, half the duration gives f = 0.5 and shows 200. A duration of zero skips the
// loop and shows the target at once.
Routine GameManager::CountUp(std::int64_t prev, std::int64_t target, NodeHandle label, bool tableForm) {
    NumberFormat fallback;
    // The label is looked up again for each value because its node may be destroyed between
    // frames; the value is then simply not shown. Capturing by reference works across the waits
    // because locals and parameters live in the coroutine's frame.
    auto show = [&](std::int64_t value) {
        Node* node = label.Get();
        Text* text = node ? node->GetComponent<Text>() : nullptr;
        if (text == nullptr) {
            return;
        }
        const NumberFormat& f = format ? *format : fallback;
        text->SetText(tableForm ? f.FormatNumberOnTable(value) : f.FormatNumber(value));
    };
    const auto start = static_cast<float>(prev);
    const auto end = static_cast<float>(target);
    float t = 0.0f;
    while (t < chipCountDuration) {
        float f = std::clamp(t / chipCountDuration, 0.0f, 1.0f);
        float v = start + f * (end - start);
        show(Truncate(v));
        co_await NextFrame();
        t += static_cast<float>(GetClock().DeltaTime());
    }
    // Only the table form records the total, and only after the count has ended; during the count
    // the member keeps its earlier value.
    if (tableForm) {
        tempTotalAmountOnTable = target;
    }
    // The target is shown from the integer, as the float steps may miss it: 16777217 becomes
    // 16777216 as a 32-bit float.
    show(target);
}

// --- settings panel

void GameManager::PlaySound(const std::string& name) const {
    if (services_.playSound) {
        services_.playSound(name);
    }
}

// The sound plays even when the panel or its animator is gone. The panel's movement is left to the
// animator, driven by the "isopen" flag.
void GameManager::SetPanelOpen(bool open, const char* sound) {
    PlaySound(sound);
    Node* panel = settingCanvas.Get();
    Animator* animator = panel ? panel->GetComponent<Animator>() : nullptr;
    if (animator != nullptr) {
        animator->SetBool("isopen", open);
    }
}

void GameManager::OpenSettingCanvas() {
    SetPanelOpen(true, "click");
}

void GameManager::CloseSettingCanvas() {
    SetPanelOpen(false, "close-popup");
}

// --- multi-login check

void GameManager::CheckDeviceConnection() {
    // The timer runs from Start on, also before a login; without a player id there is nothing to
    // ask.
    if (localPlayerID.empty()) {
        return;
    }
    // The server answers with this device's id only when it is the account's latest; it never names another.
    std::string device = services_.deviceId != nullptr ? services_.deviceId->DeviceUniqueIdentifier() : std::string();
    Api().Call<PlayerData>(
        URL::MULTI_LOGIN, RequestEnvelope::Payload({{"playerId", localPlayerID}, {"deviceId", device}}),
        [this](const PlayerData& data) { OnMultiLoginAnswer(data); },
        [](const std::string& error) { URL::DebugPrint("Multi-login check failed: " + error); });
}

// canDeviceCheck is a latch: it is set once the server has confirmed this device, and only then
// does a different id end the session. For the answers other, own, other, the first is ignored,
// the second sets the latch and the third sends the player to login. A failed or refused check
// leaves the latch as it was.
void GameManager::OnMultiLoginAnswer(const PlayerData& data) {
    if (!data.IsSuccess()) {
        URL::DebugPrint("Multi-login check refused: " + data.status);
        return;
    }
    if (services_.deviceId == nullptr) {
        WriteLog("Multi-login check: no device identifier");
        return;
    }
    if (data.response.deviceId == services_.deviceId->DeviceUniqueIdentifier()) {
        canDeviceCheck = true;
        return;
    }
    if (!canDeviceCheck) {
        return;
    }
    // Cleared before leaving, so another mismatching answer does not send the player to login a
    // second time.
    canDeviceCheck = false;
    URL::DebugPrint("Another Device");
    SendToLogin(KICKED_OUT_TOAST);
}

// The token is dropped before the login scene is requested. If another toast is still showing,
// this one is lost, but the change of scene happens all the same.
void GameManager::SendToLogin(std::string_view toast) {
    EndSession();
    ShowToast(std::string(toast), false);
    if (services_.settings != nullptr) {
        services_.settings->SetFloat(SettingsKeys::FACEBOOK, 0.0f);
    }
    GetSceneManager().LoadScene(std::string(URL::LOGIN_SCENE));
}

// Keeps the token in memory and in the settings store alike; EndSession removes both, so change
// them together.
void GameManager::StartSession(const std::string& token) {
    sessionToken = token;
    if (services_.settings != nullptr) {
        services_.settings->SetString(SettingsKeys::SESSION_TOKEN, token);
    }
}

void GameManager::EndSession() {
    sessionToken.clear();
    if (services_.settings != nullptr) {
        services_.settings->DeleteKey(SettingsKeys::SESSION_TOKEN);
    }
}

void GameManager::OnSessionRefused(const std::string& refusedToken) {
    // Several requests may be refused at once, the first one ends the session; and the refusal of a request made
    // before the latest login is no news.
    if (sessionToken.empty() || refusedToken != sessionToken) {
        return;
    }
    // With the latch cleared, a mismatching multi-login answer still on its way does not start a
    // second trip to the login scene.
    canDeviceCheck = false;
    if (loadingCanvas != nullptr) {
        loadingCanvas->LoadingState(false, false);
    }
    SendToLogin(SESSION_ENDED_TOAST);
}

void GameManager::LogMessage(const std::string& message) {
    if (services_.analyticsEvent) {
        services_.analyticsEvent(message);
    }
}

// --- push notifications

void GameManager::StartPush() {
    PushService* push = services_.push;
    if (push == nullptr) {
        WriteLog("Push notifications: no push service");
        return;
    }
    // The push service may call back after this object is gone. Each handler therefore holds a
    // weak reference to alive_ and checks it before touching any member; new handlers need the
    // same check.
    std::weak_ptr<int> alive = alive_;
    std::string error;
    bool started = push->Initialize(
        pushAppID,
        [this, alive](const PushNotification& notification) {
            if (!alive.expired()) {
                onNotificationOpened(notification);
            }
        },
        &error);
    // A failed start ends the setup here: no prompt appears, and AfterPermissionPrompt, which
    // installs the other handlers, is not reached. An error from the prompt has the same effect.
    if (!started) {
        WriteLog("Push notifications: " + error);
        return;
    }
    push->PromptForPermission([this, alive](bool accepted, const std::string& promptError) {
        if (alive.expired()) {
            return;
        }
        if (!promptError.empty()) {
            WriteLog("Push notifications: " + promptError);
            return;
        }
        AfterPermissionPrompt(accepted);
    });
}

void GameManager::AfterPermissionPrompt(bool accepted) {
    PushService* push = services_.push;
    // After a refusal pushSubscriptionID keeps the "0" set in Awake until the subscription handler
    // below reports a new id.
    if (accepted) {
        getNotificationToken();
    }
    std::weak_ptr<int> alive = alive_;
    push->SetPermissionChangedHandler([this, alive](PushPermission current, PushPermission previous) {
        // Only the player's first decision, the step away from NotDetermined, shows a toast; later
        // switches between denied and authorized stay silent.
        if (alive.expired() || previous != PushPermission::NotDetermined) {
            return;
        }
        if (current == PushPermission::Denied) {
            WriteLog("Notifications not accepted");
            ShowToast(std::string(NOTIFICATIONS_DENIED_TOAST), false);
        } else if (current == PushPermission::Authorized) {
            WriteLog("Notifications accepted");
            ShowToast(std::string(NOTIFICATIONS_ACCEPTED_TOAST), false);
        }
    });
    push->SetSubscriptionChangedHandler([this, alive](const std::string& current, const std::string&) {
        if (!alive.expired()) {
            pushSubscriptionID = current;
        }
    });
    promotionalImageDisplay = 1;
    PermissionService* permissions = services_.permissions;
    if (permissions != nullptr && !permissions->IsGranted(std::string(PHONE_STATE_PERMISSION))) {
        // The answer is ignored, so nothing here depends on the permission being granted.
        permissions->Request(std::string(PHONE_STATE_PERMISSION), [](bool) {});
    }
}

void GameManager::onNotificationOpened(const PushNotification& notification) {
    ShowToast(notification.body, false);
}

void GameManager::getNotificationToken() {
    if (services_.push != nullptr) {
        pushSubscriptionID = services_.push->SubscriptionId();
    }
}

// --- avatar pictures

bool GameManager::HasPictureSignature(std::string_view bytes) {
    // For data shorter than a signature substr returns just what is there, so the comparison fails
    // without reading past the end. Empty data matches neither format.
    return bytes.substr(0, PNG_SIGNATURE.size()) == PNG_SIGNATURE || bytes.substr(0, JPEG_START.size()) == JPEG_START;
}

// File numbers run opposite to avatar numbers: "5" gives 23 - 5, so "profile_image_18". Text that
// is not a 32-bit integer has no key, and callers must handle the empty result.
std::optional<std::string> GameManager::AvatarImageKey(const std::string& name) {
    auto number = RecordMapper::ParseInt64(name);
    if (!number || *number < INT32_MIN || *number > INT32_MAX) {
        return std::nullopt;
    }
    return "profile_image_" + std::to_string(AVATAR_FILE_BASE - *number);
}

std::optional<std::filesystem::path> GameManager::ImageName(const std::string& name) const {
    auto key = AvatarImageKey(name);
    if (!key || services_.dataFolder == nullptr) {
        return std::nullopt;
    }
    return services_.dataFolder->PathOf(*key + ".png");
}

// Tells whether a usable picture is cached and, if an image is given, shows it. A null image makes
// this a pure check. The file's content serves only for the signature test; the image receives the
// key as its sprite name, not the bytes.
bool GameManager::LoadImage(Image* profileImage, const std::string& name) {
    auto key = AvatarImageKey(name);
    if (!key || services_.dataFolder == nullptr) {
        return false;
    }
    std::string file = *key + ".png";
    if (!services_.dataFolder->Exists(file)) {
        URL::DebugPrint("Profile Image not found : " + name);
        return false;
    }
    auto bytes = services_.dataFolder->ReadAll(file);
    if (!bytes || !HasPictureSignature(*bytes)) {
        URL::DebugPrint("Image error downloaded : " + name);
        return false;
    }
    if (profileImage != nullptr) {
        profileImage->sprite = *key;
        profileImage->type = Image::Type::Simple;
        profileImage->SetFillAmount(1.0f);
    }
    URL::DebugPrint("Image already downloaded : " + name);
    return true;
}

// The name is taken by value so that the routine owns its text whenever it runs. It finishes
// without waiting for a frame, and the result of LoadImage is dropped.
Routine GameManager::LoadImagesCO(Image* profileImage, std::string name) {
    LoadImage(profileImage, name);
    co_return;
}

}  // namespace tp

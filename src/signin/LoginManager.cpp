/*
 * Logs the player in at the game server, as a guest or with a Google account, and moves the answer
 * into the session. Both kinds meet in LoginCO, which sends one request and leads to AssignValues
 * on an answer or OnLoginFailed on a transport error. AssignValues turns a refusal over to
 * ShowRefusal; otherwise it checks the fields, fills the session and loads the table or the main
 * menu. The GameManager session is shared state looked up on each use, and the loading overlay
 * raised at the start must be lowered on each path that ends without a new scene.
 */
#include "signin/LoginManager.h"

#include "core/GameManager.h"
#include "core/LoadingOverlay.h"
#include "core/PlayerData.h"
#include "core/RecordMapper.h"
#include "core/RequestEnvelope.h"
#include "core/SettingsKeys.h"
#include "core/URL.h"
#include "platform/engine/ComponentHandle.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Node.h"
#include "platform/engine/SceneManager.h"
#include "platform/net/HttpClient.h"
#include "platform/services/DeviceIdService.h"
#include "platform/services/UrlOpenerService.h"
#include "platform/storage/SettingsStore.h"
#include "platform/ui/Animator.h"
#include "signin/GoogleLoginManager.h"
#include "signin/LoginPopup.h"

#include <cctype>
#include <limits>

namespace tp {

namespace {

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The cast matters: tolower is undefined for negative values other than EOF, which a plain
        // char can hold for bytes above 127.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

std::string_view TrimSpace(std::string_view s) {
    const char* space = " \t\r\n\f\v";
    auto begin = s.find_first_not_of(space);
    // Text that is empty or all white space has no first character to keep, so it becomes an empty
    // view.
    if (begin == std::string_view::npos) return {};
    // Both positions are inclusive, hence the + 1: for "  ab " they are 2 and 3, giving a length
    // of 2.
    return s.substr(begin, s.find_last_not_of(space) - begin + 1);
}

// Accepts only the two words, in any letter case and with white space around them: " True " gives
// true, while "1" and empty text give no value, which is different from false.
std::optional<bool> ParseBoolText(std::string_view text) {
    text = TrimSpace(text);
    if (EqualsNoCase(text, "true")) return true;
    if (EqualsNoCase(text, "false")) return false;
    return std::nullopt;
}

// Parses at 64 bits first so that the range can be tested before narrowing: 2147483647 passes, and
// 2147483648 gives no value instead of wrapping round.
std::optional<std::int32_t> ParseInt32(std::string_view text) {
    auto wide = RecordMapper::ParseInt64(text);
    if (!wide || *wide < std::numeric_limits<std::int32_t>::min() || *wide > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(*wide);
}

// The range is tested as a double because converting a value beyond the float range is undefined;
// 1e39, for example, gives no value.
std::optional<float> ParseFloat(std::string_view text) {
    auto value = RecordMapper::ParseDouble(text);
    if (!value || *value > std::numeric_limits<float>::max() || *value < -std::numeric_limits<float>::max())
        return std::nullopt;
    return static_cast<float>(*value);
}

}  // namespace

// The converted number and flag fields of a successful answer.
struct LoginManager::LoginValues {
    std::int64_t chips = 0;
    std::int64_t forceSideshow = 0;
    float lastbonus = 0.0f;
    bool facebook = false;
    std::int32_t vipDetail = 0;
    std::int64_t maxSlotChaalAmount = 0;
    bool vip = false;
};

LoginManager::LoginManager(SignInServices services) : services_(std::move(services)), engine_(std::random_device{}()) {}

void LoginManager::Awake() {
    // Registers with the session only when a GameManager sits on the same node. The other classes
    // reach this controller through that pointer.
    if (GameManager* session = GetNode().GetComponent<GameManager>()) session->loginManager = this;
}

GameManager* LoginManager::Session() {
    return GameManager::Instance;
}

// Returns empty text when there is no session or no device id service, so callers get a usable
// string in each case.
std::string LoginManager::DeviceId() const {
    GameManager* session = Session();
    DeviceIdService* device = session ? session->Services().deviceId : nullptr;
    return device ? device->DeviceUniqueIdentifier() : std::string();
}

// The upper end is excluded: Random(5, 8) gives 5, 6 or 7. A replacement from the services must
// keep to the same convention, and hi must be greater than lo, or the distribution's range is
// invalid.
int LoginManager::Random(int lo, int hi) {
    if (services_.random) return services_.random(lo, hi);
    return std::uniform_int_distribution<int>(lo, hi - 1)(engine_);
}

void LoginManager::HideLoading() const {
    GameManager* session = Session();
    if (session != nullptr && session->loadingCanvas != nullptr) session->loadingCanvas->LoadingState(false, false);
}

// --- guest and Google logins

void LoginManager::GuestLoginCO() {
    GameManager* session = Session();
    if (session == nullptr) {
        GameManager::WriteToStandardError("Guest login: no session");
        return;
    }
    if (session->Services().playSound) session->Services().playSound("click");
    if (session->loadingCanvas != nullptr) session->loadingCanvas->LoadingState(true, false);
    std::string device = DeviceId();
    // A guest has no account, so the device id also serves as the player id and the name.
    LoginCO(device, device, "false", device, device);
}

void LoginManager::LoginWithFacebook() {
    // Despite the name, this starts the Google sign-in. The result comes back through
    // GoogleLoginCallBack.
    GoogleLoginManager* google = GoogleLoginManager::Inst;
    if (google == nullptr) {
        // Without the sign-in wrapper the sign-in cannot start; end it as a failed one, so the overlay goes.
        URL::LogError("Google login: no sign-in wrapper");
        GoogleLoginCallBack(false);
        return;
    }
    google->OnGoogleSignIn();
}

// Second stage of a Google login: the account is known, and the game server still has to accept
// it. A failure ends the attempt here, with the overlay lowered and a toast.
void LoginManager::GoogleLoginCallBack(bool isSuccess) {
    GameManager* session = Session();
    if (session == nullptr) return;
    if (!isSuccess) {
        URL::DebugPrint(USER_CANCELLED);
        HideLoading();
        session->ShowToast(std::string(USER_CANCELLED), false);
        return;
    }
    SettingsStore* settings = session->Services().settings;
    // The id was stored by the sign-in wrapper just before this call. If the store or the key is
    // missing, one is made from the prefix and the device id, so the same device gets the same
    // fallback id again.
    std::string id = settings && settings->HasKey(SettingsKeys::GID)
                         ? settings->GetString(SettingsKeys::GID)
                         : services_.fallbackIdPrefix + DeviceId();
    // The fallback name ends in a random number from FALLBACK_NAME_MIN up to, but not including,
    // FALLBACK_NAME_END.
    std::string name = settings && settings->HasKey(SettingsKeys::GUN)
                           ? settings->GetString(SettingsKeys::GUN)
                           : std::string(FALLBACK_NAME_PREFIX) + std::to_string(Random(FALLBACK_NAME_MIN, FALLBACK_NAME_END));
    // Provisional values: a successful answer replaces both with the server's id and name.
    session->localPlayerID = id;
    session->localPlayerName = name;
    FBCheck(id, name);
}

void LoginManager::FBCheck(const std::string& fbUserID, const std::string& fbName) {
    std::string device = DeviceId();
    LoginCO(fbUserID, device, "true", fbName, device);
}

// --- the server call

std::string LoginManager::LoginPayload(const std::string& playerID, const std::string& type,
                                       const std::string& facebookType, const std::string& notificationID,
                                       const std::string& name, const std::string& deviceID) {
    return RequestEnvelope::Payload({{"playerId", playerID},
                                     {"type", type},
                                     {"type_facebook", facebookType},
                                     {"deviceType", DEVICE_TYPE},
                                     {"notificationID", notificationID},
                                     {"name", name},
                                     {"deviceId", deviceID}});
}

// Sends the login and returns without waiting for the game data; the rest happens in the
// callbacks. facebookType is the text "true" or "false", not a flag, and goes into the request as
// it is.
void LoginManager::LoginCO(const std::string& playerID, const std::string& type, const std::string& facebookType,
                           const std::string& name, const std::string& deviceID) {
    GameManager* session = Session();
    if (session == nullptr) return;
    session->LogMessage(facebookType == "true" ? "Login Type : Facebook" : "Login Type : Guest");
    // A subscription id of "0" means that there is none, and NO_NOTIFICATION_ID is sent in its
    // place.
    std::string notification =
        session->pushSubscriptionID != "0" ? session->pushSubscriptionID : std::string(NO_NOTIFICATION_ID);
    std::string payload = LoginPayload(playerID, type, facebookType, notification, name, deviceID);
    // The answer may outlast this component, so both callbacks go through a handle and do nothing
    // once it is gone.
    auto self = ComponentHandle<LoginManager>(this);
    bool sent = session->Api().Call<PlayerData>(
        URL::USER_LOGIN_API, payload,
        [self](const PlayerData& data) {
            if (LoginManager* login = self.Get()) login->AssignValues(data);
        },
        [self](const std::string& error) {
            if (LoginManager* login = self.Get()) login->OnLoginFailed(error);
        });
    // A request that could not be sent takes the same path as a failed one, so the overlay is
    // lowered here too.
    if (!sent) OnLoginFailed("the login request could not be sent");
}

void LoginManager::OnLoginFailed(const std::string& error) {
    URL::LogError("onUserLogin: " + error);
    if (GameManager* session = Session()) session->ShowToast(std::string(GameManager::TRANSPORT_FAILURE_TOAST), true);
    // The overlay covers the login buttons; leaving it up would leave the player no way to try again.
    HideLoading();
}

// --- the answer

std::optional<LoginManager::LoginValues> LoginManager::ReadLoginValues(const PlayerData& data, std::string* badField) {
    // Converts the text fields one by one and stops at the first that does not parse. badField
    // must not be null; it receives that field's name and is left untouched on success.
    const PlayerDataResponse& r = data.response;
    LoginValues v;
    auto fail = [&](const char* field) {
        *badField = field;
        return std::nullopt;
    };
    auto chips = RecordMapper::ParseInt64(r.chips);
    if (!chips) return fail("chips");
    v.chips = *chips;
    auto credits = RecordMapper::ParseInt64(r.forcesideshow);
    if (!credits) return fail("forcesideshow");
    v.forceSideshow = *credits;
    auto lastbonus = ParseFloat(r.lastbonus);
    if (!lastbonus) return fail("lastbonus");
    v.lastbonus = *lastbonus;
    auto facebook = ParseBoolText(r.facebook);
    if (!facebook) return fail("facebook");
    v.facebook = *facebook;
    auto vipDetail = ParseInt32(r.vipDetail);
    if (!vipDetail) return fail("vipDetail");
    v.vipDetail = *vipDetail;
    auto maxSlots = RecordMapper::ParseInt64(r.maxSlotChaalAmount);
    if (!maxSlots) return fail("maxSlotChaalAmount");
    v.maxSlotChaalAmount = *maxSlots;
    auto vip = RecordMapper::ParseInt64(r.vip);
    if (!vip) return fail("vip");
    // Only 1 means VIP. Any other number, such as 0 or 2, is valid and gives false, while text
    // that is no number fails the whole answer.
    v.vip = *vip == 1;
    return v;
}

// Entry for an answer held as raw JSON text. Text that does not parse is logged and changes
// nothing in the session.
void LoginManager::AssignValuesAfterLogin(const std::string& response) {
    GameManager* session = Session();
    if (session == nullptr) return;
    auto data = PlayerData::CreateFromJSON(response);
    if (!data) {
        URL::LogError("onUserLogin: the answer is not a JSON object");
        return;
    }
    AssignValues(*data);
}

void LoginManager::AssignValues(const PlayerData& answer) {
    GameManager* session = Session();
    if (session == nullptr) return;
    const PlayerData* data = &answer;
    // A refused answer is handled before its fields are read, so missing or odd numbers in it do
    // not hide the reason for the refusal.
    if (!data->IsSuccess()) {
        HideLoading();
        ShowRefusal(*data);
        return;
    }
    // Every number is checked before the session changes, so a malformed answer leaves the last good login whole.
    std::string badField;
    auto values = ReadLoginValues(*data, &badField);
    if (!values) {
        URL::LogError("onUserLogin: the answer's " + badField + " is not valid");
        HideLoading();
        session->ShowToast(std::string(GameManager::TRANSPORT_FAILURE_TOAST), true);
        return;
    }
    const PlayerDataResponse& r = data->response;
    session->localPlayerID = r.playerId;
    session->StartSession(r.sessionToken);
    session->localPlayerName = r.name;
    session->id = r.uid;
    session->localPlayerChips = values->chips;
    session->localPlayerForceSideshow = values->forceSideshow;
    session->lastbonusTime = values->lastbonus;
    // The server's answer decides the kind of account, not the login that was requested. The
    // settings button and the stored choice below both follow this flag.
    session->isFacebookLogin = values->facebook;
    session->tempName = r.tempname;
    session->tempImage = r.profile;
    session->VipDetails = values->vipDetail;
    session->maxSlotsChaalAmount = values->maxSlotChaalAmount;
    session->slotSeq = r.slotRewards.slotSeq;
    session->slotPair = r.slotRewards.slotPair;
    session->slotColor = r.slotRewards.slotColor;
    session->slotTrail = r.slotRewards.slotTrail;
    session->slotPureSeq = r.slotRewards.slotPureSeq;

    if (!r.fbMultiMsg.empty()) {
        session->OnDialogInfo(std::string(LOGIN_WARNING_TITLE), r.fbMultiMsg, std::string(CLOSE_BUTTON));
    }
    session->isVIP = values->vip;

    // A table can be rejoined only when all four fields are present. With host, port and proto
    // filled in but tbid empty, the player goes to the main menu and the session's table fields
    // stay as they were.
    if (!r.host.empty() && !r.port.empty() && !r.proto.empty() && !r.tbid.empty()) {
        session->tbid = r.tbid;
        session->host = r.host;
        session->port = r.port;
        GetSceneManager().LoadScene(std::string(URL::TABLE_SCENE));
    } else {
        GetSceneManager().LoadScene(std::string(URL::MAIN_MENU_SCENE));
    }

    SettingsStore* settings = session->Services().settings;
    // Remembers a Google login so that the login scene can repeat it next time. It is written only
    // while the stored value is 0, and a guest login leaves it alone.
    if (session->isFacebookLogin && settings != nullptr &&
        settings->GetFloat(SettingsKeys::FACEBOOK, SettingsKeys::FACEBOOK_DEFAULT) == 0.0f) {
        settings->SetFloat(SettingsKeys::FACEBOOK, 1.0f);
    }
}

// Picks the notice for a refused login. The popup title is tested before responseMessage, so
// "block" wins even if the message is "deviceLimit". The caller has already lowered the overlay.
void LoginManager::ShowRefusal(const PlayerData& data) {
    GameManager* session = Session();
    if (data.popupMessageTitle == "block") {
        OpenBlockNotice();
    } else if (data.popupMessageTitle == "otherlocation") {
        session->ShowToast(data.popupMessageBody, true);
    } else if (data.responseMessage == "deviceLimit") {
        session->OnDialogInfo(std::string(DEVICE_LIMIT_TITLE), data.popupMessageBody, std::string(CLOSE_BUTTON));
    } else {
        URL::DebugPrint("onUserLogin refused: " + data.status + " " + data.responseMessage);
    }
}

void LoginManager::OpenBlockNotice() {
    Node* notice = openBlockIDGO.Get();
    if (notice == nullptr) {
        URL::LogError("onUserLogin: the account is blocked, and this scene has no notice for it");
        return;
    }
    // The notice comes in two forms: one with a LoginPopup, which opens itself, and a plain node,
    // which is activated and then opened through its animator's "isopen" flag if it has one.
    if (auto* popup = notice->GetComponent<LoginPopup>()) {
        popup->Open();
        return;
    }
    notice->SetActive(true);
    if (auto* animator = notice->GetComponent<Animator>()) animator->SetBool("isopen", true);
}

// --- the unblock mail

std::string LoginManager::MyEscapeURL(const std::string& url) {
    return HttpClient::Escape(url);
}

void LoginManager::SendEmail() {
    // Subject and body are escaped separately, before they are joined, so that a character such as
    // & inside the text cannot be taken for the start of another field of the link.
    std::string link = "mailto:" + services_.supportMail + "?subject=" +
                       MyEscapeURL(std::string(UNBLOCK_SUBJECT) + DeviceId()) + "&body=" + MyEscapeURL("");
    // The null test comes first, so a missing opener and one that reports failure end in the same
    // log line.
    if (services_.urlOpener == nullptr || !services_.urlOpener->OpenURL(link)) {
        URL::LogError("The unblock mail could not be opened");
    }
}

}  // namespace tp

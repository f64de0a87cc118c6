/*
 * Runs the loading scene as a chain of server answers and per-frame steps. Start asks for the
 * picture list, OnImageList queues its entries, and Update hands them one at a time to
 * CheckHeadOfQueue, which uses the cache or downloads. AfterPicture lets Update take the next
 * entry or, with the queue empty, begins the version check, which leads to the maintenance check.
 * Those answers set flags, from which Update holds the bar at zero, runs the countdown or plays
 * the final bar and changes scene.
 */
#include "startup/LoadLevel.h"

#include "core/ApiTransport.h"
#include "core/DownloadImageData.h"
#include "core/GameManager.h"
#include "core/LoadingOverlay.h"
#include "core/PlayerData.h"
#include "core/URL.h"
#include "media/PictureCache.h"
#include "platform/engine/ComponentHandle.h"
#include "platform/engine/Engine.h"
#include "platform/services/ReachabilityService.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/SettingsStore.h"
#include "platform/ui/Animator.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Slider.h"
#include "startup/LanguageSetting.h"
#include "startup/LocalizationManager.h"
#include "startup/WebFetcher.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace tp {

namespace {

constexpr const char* LIST_CALL = "DownloadImagesList";
constexpr const char* VERSION_CALL = "VersionCheck";
constexpr const char* MAINTENANCE_CALL = "MaintenanceCheck";

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

}  // namespace

// --- helpers

std::string LoadLevel::FormatCountdown(double seconds) {
    // Negative input counts as zero and fractions are dropped. For 93784 seconds the hours are 26
    // % 24 = 2, the minutes 1563 % 60 = 3 and the seconds 4, giving 02h : 03m : 04s.
    auto total = static_cast<std::int64_t>(std::floor(std::max(0.0, seconds)));
    char text[48];
    std::snprintf(text, sizeof text, "%02d", static_cast<int>((total / 3600) % 24));
    std::string out = std::string(text) + "h : ";
    std::snprintf(text, sizeof text, "%02d", static_cast<int>((total / 60) % 60));
    out += std::string(text) + "m : ";
    std::snprintf(text, sizeof text, "%02d", static_cast<int>(total % 60));
    return out + text + "s";
}

std::string LoadLevel::CountdownMarkup(double seconds) {
    return "\n\n<size=130><#FFFF00FF>" + FormatCountdown(seconds) + "</color></size>";
}

// The whole trimmed text must be one finite number: "+90" gives 90, while "90s", an empty text and
// "inf" give nullopt. A negative number passes, and the countdown then shows zero.
std::optional<double> LoadLevel::ParseSeconds(std::string_view text) {
    text = Trim(text);
    // std::from_chars accepts a minus sign but no leading plus, so the plus is taken off first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0.0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

GameManager* LoadLevel::Session() const { return GameManager::Instance; }

Slider* LoadLevel::Bar() const {
    Node* node = loadingSlider.Get();
    return node ? node->GetComponent<Slider>() : nullptr;
}

RichText* LoadLevel::Label(const NodeHandle& handle) const {
    Node* node = handle.Get();
    return node ? node->GetComponent<RichText>() : nullptr;
}

void LoadLevel::SetBar(float value) {
    if (Slider* bar = Bar()) bar->SetValue(value);
}

void LoadLevel::SetLoadingText(const std::string& text) {
    if (RichText* label = Label(loadingText); label != nullptr && label->GetText() != text) label->SetText(text);
}

void LoadLevel::Convert(const NodeHandle& label, const std::string& hindi, const std::string& english) {
    if (GameManager* session = Session()) session->LanguageConverter(Label(label), hindi, english);
}

void LoadLevel::OpenPopup(const NodeHandle& popup) {
    Node* node = popup.Get();
    if (node == nullptr) return;
    node->SetActive(true);
    if (auto* animator = node->GetComponent<Animator>()) animator->SetBool("isopen", true);
}

// Routes a failed response to onError and a decrypted body to onPlain. Callers capture a bare this
// in onPlain, which holds only because the handle and the session are checked before either
// handler runs.
void LoadLevel::GetEndpoint(std::string_view api, std::function<void(const std::string& plain)> onPlain,
                            std::function<void(const std::string& error)> onError) {
    GameManager* session = Session();
    if (session == nullptr || URL::Instance == nullptr || session->Services().transport == nullptr) {
        if (session) session->WriteLog("No server access for " + std::string(api));
        return;
    }
    std::string address = URL::Instance->CALLAPI(api);
    if (api == URL::DOWNLOAD_IMAGES) URL::DebugPrint("0-DOWNLOAD_IMAGES : " + address);
    auto self = ComponentHandle<LoadLevel>(this);
    // The api name is copied into a string because the text behind the view need not last until
    // the answer comes.
    session->Services().transport->Get(
        address, [self, api = std::string(api), onPlain = std::move(onPlain), onError = std::move(onError)](
                     const HttpResponse& response) {
            LoadLevel* level = self.Get();
            GameManager* session = GameManager::Instance;
            if (level == nullptr || session == nullptr) return;
            if (!response.Succeeded()) {
                onError(response.error.empty() ? "HTTP " + std::to_string(response.statusCode) : response.error);
                return;
            }
            if (auto plain = session->Api().DecryptAnswer(api, response.body)) onPlain(*plain);
        });
}

// --- scene start and the picture list

void LoadLevel::Start() {
    SetBar(0.0f);
    if (RichText* label = Label(versionText); label != nullptr && Session() != nullptr) {
        label->SetText("V-" + Session()->versionNumber);
    }
    Convert(loadingText, "ne$vkR se kneK$ hae rha heW -", "Connecting to server....");
    if (Session() != nullptr && Session()->loadingCanvas != nullptr) Session()->loadingCanvas->LoadingState(false, false);
    DownloadImagesList();
}

void LoadLevel::DownloadImagesList() {
    // Started while the server cannot be reached, the list is asked for again until it comes, so the game goes on
    // by itself once the server is up (meanwhile the status line says the connection is missing).
    GetEndpoint(URL::DOWNLOAD_IMAGES, [this](const std::string& plain) { OnImageList(plain); },
                RetryLater(LIST_CALL, &LoadLevel::DownloadImagesList));
}

void LoadLevel::OnImageList(const std::string& plain) {
    URL::DebugPrint("1-DOWNLOAD_IMAGES : " + plain);
    Convert(loadingText, "%el s'sa/no kI ja'c", "Checking game resources...");
    auto data = DownloadImageData::CreateFromJSON(plain);
    if (!data || data->status != "success") return;
    downloadedImageLength = static_cast<std::int32_t>(data->response.size());
    for (const auto& entry : data->response) {
        URL::DebugPrint(entry.image_key);
        downloadImagesQueue.push_back({entry.image_key, entry.image_name, entry.image_url});
    }
    // An empty list has no entry that could reach AfterPicture, so it is called here to go on to
    // the version check.
    if (downloadImagesQueue.empty()) {
        AfterPicture();
    } else {
        canReadResponsesFromImageQueue = true;
    }
}

// --- every frame

void LoadLevel::Update() {
    // While the device is offline no queue entry is taken and neither the countdown nor the final
    // phase advances; their flags stay as they are. A missing reachability service counts as
    // online.
    if (services_.reachability != nullptr && !services_.reachability->IsReachable()) {
        SetBar(0.0f);
        SetLoadingText(std::string(OFFLINE_TEXT));
        return;
    }
    if (isImagesDownloaded) {
        // The pictures are done, but the version and maintenance answers may still be due. Holding
        // the bar at zero until canIncreaseSlider is set makes the final phase start from an empty
        // bar.
        if (!canIncreaseSlider || isGameInMaintenance) {
            SetBar(0.0f);
            if (isGameInMaintenance) RunMaintenanceCountdown();
        } else {
            RunFinalBarPhase();
        }
    }
    if (downloadStarted && wr) SetBar(wr->Progress());
    if (canReadResponsesFromImageQueue && !downloadImagesQueue.empty()) {
        // Cleared before the call because CheckHeadOfQueue may reach AfterPicture, which sets it
        // again for the next frame; clearing it afterwards would stop the list.
        canReadResponsesFromImageQueue = false;
        CheckHeadOfQueue();
    }
}

// --- pictures

void LoadLevel::CheckHeadOfQueue() {
    // The entry leaves the queue before any work, since AfterPicture takes an empty queue to mean
    // that the last picture is done.
    PictureEntry entry = std::move(downloadImagesQueue.front());
    downloadImagesQueue.pop_front();
    ++imgCounter;
    GameManager* session = Session();
    if (session == nullptr) return;
    PictureCache cache(session->Services().dataFolder, session->Services().settings);
    if (!PictureCache::FileName(entry.imageKey)) {
        // A key that would reach outside the cache folder is never written; the list goes on without it.
        session->WriteLog("Refused image key : " + entry.imageKey);
        AfterPicture();
        return;
    }
    if (cache.Has(entry.imageKey) && !cache.HasPicture(entry.imageKey)) {
        // A damaged file (cut short, say) is fetched again like a missing one.
        session->WriteLog("Cached image unreadable, fetched again : " + entry.imageKey);
    } else if (cache.Has(entry.imageKey)) {
        URL::DebugPrint("Image already downloaded : " + entry.imageKey);
        // The cached picture can be read but its recorded address differs, so a new copy is
        // fetched while the list moves on. Passing false keeps this download from calling
        // AfterPicture too, which for the last entry would start a second version check. A file
        // without a source record is kept as it is.
        if (cache.HasSource(entry.imageKey) && cache.SourceOf(entry.imageKey) != entry.imageUrl) {
            downloadStarted = true;
            DownloadImage(entry.imageUrl, entry.imageKey, false);
        }
        AfterPicture();
        return;
    }
    downloadStarted = true;
    // The picture is missing or unreadable, so the list waits: the queue flag stays false until
    // the stored file leads to AfterPicture.
    DownloadImage(entry.imageUrl, entry.imageKey, true);
}

void LoadLevel::DownloadImage(const std::string& url, const std::string& key, bool afterPicture) {
    GameManager* session = Session();
    if (services_.web == nullptr || session == nullptr) {
        if (session) session->WriteLog("No downloads: " + url);
        return;
    }
    DataFolder* folder = session->Services().dataFolder;
    SettingsStore* settings = session->Services().settings;
    auto self = ComponentHandle<LoadLevel>(this);
    // The file and its source record are written even when the scene has moved on: they belong to the cache.
    wr = services_.web->Get(url, [self, folder, settings, url, key, afterPicture](const HttpResponse& r) {
        if (!r.Succeeded()) {
            URL::DebugPrint("Image Error : " + (r.error.empty() ? "HTTP " + std::to_string(r.statusCode) : r.error));
            return;
        }
        if (!PictureCache(folder, settings).Store(key, url, r.body)) {
            URL::LogError("Image not stored : " + key);
            return;
        }
        // FileName has a value here, because CheckHeadOfQueue turns away keys for which it has
        // none.
        URL::DebugPrint("Image downloading : " + key + " : " + folder->PathOf(*PictureCache::FileName(key))->string());
        if (LoadLevel* level = self.Get(); level != nullptr && afterPicture) level->AfterPicture();
    });
    // imgCounter also counts cached and refused entries: with the first two of 12 cached and the
    // third missing, the text reads (3/12).
    SetLoadingText("Download is in progress (" + std::to_string(imgCounter) + "/" +
                   std::to_string(downloadedImageLength) + ")");
}

void LoadLevel::AfterPicture() {
    canReadResponsesFromImageQueue = true;
    if (!downloadImagesQueue.empty()) return;
    isImagesDownloaded = true;
    // A refresh of the last picture may still be running; clearing this stops Update from copying
    // its progress onto the bar.
    downloadStarted = false;
    VersionCheck();
}

// --- server checks

std::function<void(const std::string&)> LoadLevel::RetryLater(const char* callName, void (LoadLevel::*step)()) {
    // The repeated step passes a new handler from RetryLater, so the retries go on, without a
    // count limit, while the transport fails and the component lives.
    return [self = ComponentHandle<LoadLevel>(this), callName, step](const std::string& error) {
        LoadLevel* level = self.Get();
        if (level == nullptr || GameManager::Instance == nullptr) return;
        URL::LogError(std::string(callName) + " : " + error);
        level->Invoke(callName, RETRY_SECONDS, [level, step] { (level->*step)(); });
        GameManager::Instance->ShowToast(std::string(GameManager::TRANSPORT_FAILURE_TOAST), true);
    };
}

void LoadLevel::VersionCheck() {
    GetEndpoint(URL::VERSION_CHECK, [this](const std::string& plain) { OnVersion(plain); },
                RetryLater(VERSION_CALL, &LoadLevel::VersionCheck));
}

void LoadLevel::OnVersion(const std::string& plain) {
    URL::DebugPrint("VERSION_CHECK " + plain);
    auto data = PlayerData::CreateFromJSON(plain);
    GameManager* session = Session();
    if (!data || data->status != "success" || session == nullptr) return;
    // Only an equal version passes, so an app newer than the server's value gets the update popup
    // too. On a mismatch the maintenance check is not started, canIncreaseSlider stays false and
    // the bar stays at zero.
    if (session->versionNumber == data->response.version) {
        session->fbChips = data->response.fbChips;
        session->pinkyURL = data->response.pinkyURL;
        MaintenanceCheck();
        return;
    }
    URL::DebugPrint(UPDATE_TOAST);
    session->ShowToast(std::string(UPDATE_TOAST), true);
    SetLoadingText("Please update the game.");
    OpenPopup(upgradeGO);
}

void LoadLevel::MaintenanceCheck() {
    GetEndpoint(URL::MAINTENANCE_CHECK, [this](const std::string& plain) { OnMaintenance(plain); },
                RetryLater(MAINTENANCE_CALL, &LoadLevel::MaintenanceCheck));
}

void LoadLevel::OnMaintenance(const std::string& plain) {
    URL::DebugPrint("MAINTENANCE_CHECK " + plain);
    auto data = PlayerData::CreateFromJSON(plain);
    if (!data) return;
    // Here success means that maintenance is on; another status means normal operation and
    // releases the final bar phase.
    if (data->status != "success") {
        isGameInMaintenance = false;
        canIncreaseSlider = true;
        return;
    }
    isGameInMaintenance = true;
    auto seconds = ParseSeconds(data->response.seconds);
    if (!seconds) {
        // The countdown stays at zero and no popup opens.
        URL::LogError("MAINTENANCE_CHECK : seconds is not a number: " + data->response.seconds);
        return;
    }
    maintenanceTimeRemaining = *seconds;
    OpenPopup(maintenanceGO);
    if (GameManager* session = Session()) session->ShowToast(std::string(MAINTENANCE_TOAST), true);
}

void LoadLevel::RunMaintenanceCountdown() {
    if (maintenanceTimeRemaining > 0) {
        // The last step can go a fraction below zero; FormatCountdown shows that as zero and the
        // next frame resets it.
        maintenanceTimeRemaining -= GetClock().DeltaTime();
        SetLoadingText("");
    } else {
        maintenanceTimeRemaining = 0;
    }
    Convert(defaultmaintenanceText, "saerI ne$vkR meeeeN$eneNs me hW - plIj pUn kaeiXaXa kree - ",
            "Sorry, the servers are under maintenance.Please try again in about");
    if (RichText* label = Label(maintenanceText)) {
        std::string markup = CountdownMarkup(maintenanceTimeRemaining);
        if (label->GetText() != markup) label->SetText(markup);
    }
}

void LoadLevel::RunFinalBarPhase() {
    Slider* bar = Bar();
    // The bar grows by frame time / 5 up to timer / 5. With timer 5 the end is 1.0, reached after
    // about 5 seconds; with 2.5 it is 0.5, after about 2.5 seconds.
    const float end = timer / 5.0f;
    float value = bar ? bar->Value() : 0.0f;
    if (value < end) {
        value += static_cast<float>(GetClock().DeltaTime()) / 5.0f;
        SetBar(value);
        if (bar) value = bar->Value();
    }
    // Progress is relative to end, so the texts change at the same shares for other timers; with
    // timer 5 that is at about 1.5, 3 and 4 seconds. An end of zero counts as finished and avoids
    // dividing by zero.
    float p = end > 0 ? value / end : 1.0f;
    if (p < 0.3f) {
        Convert(loadingText, " @eek kI sei$'g ", "Setting up the deck!!");
    } else if (p < 0.6f) {
        Convert(loadingText, "ka@R imlana", "Shuffling the cards..");
    } else if (p < 0.8f) {
        Convert(loadingText, "i%lai@yo' kI sei$'g ", "Setting up the players..");
    } else {
        Convert(loadingText, "sb ho gya - %el ka Aan'd le' -", "All Done!! Enjoy the Game :)");
    }
    // Update can run again before the scene changes, so sceneRequested_ limits this to one
    // request.
    if (value >= end && !sceneRequested_) {
        sceneRequested_ = true;
        if (GameManager* session = Session()) session->LogMessage("Loading Complete");
        if (LanguageSetting::IsChosen()) {
            LocalizationManager::LoadTextsThenLogin(*this, LanguageSetting::Get());
        } else {
            GetSceneManager().LoadScene(std::string(URL::LANGUAGE_SCENE));
        }
    }
}

}  // namespace tp

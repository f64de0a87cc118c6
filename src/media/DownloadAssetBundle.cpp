/*
 * Runs one bundle offer from the click to the stored mark. A click starts a coroutine that asks
 * the bundle service for the bundle and waits; success writes the settings mark and hides the
 * offer, failure brings the button image back. The coroutine shares isDownloadStarted and www with
 * Update, which moves the slider from them. The lock on the gift buttons is counted in the table
 * view, so each DisableButtons needs one matching EnableButtons.
 */
#include "media/DownloadAssetBundle.h"

#include "core/GameManager.h"
#include "core/URL.h"
#include "media/LocalGiftItemsView.h"
#include "media/PictureCache.h"
#include "platform/engine/Engine.h"
#include "platform/engine/RoutineWait.h"
#include "platform/services/AssetBundleService.h"
#include "platform/storage/SettingsStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"

namespace tp {

namespace {
void SetNodeActive(const NodeHandle& handle, bool active) {
    if (Node* node = handle.Get()) node->SetActive(active);
}
}  // namespace

// Gives an empty string when there is no URL instance; the coroutine then makes no request and
// takes its failure path.
std::string DownloadAssetBundle::BundleAddress(const std::string& name) {
    return URL::Instance != nullptr ? JoinAddress(URL::Instance->AssetBundleURL(), name) : std::string();
}

void DownloadAssetBundle::Awake() {
    tableElements = GetEngine().FindObjectOfType<LocalGiftItemsView>(true);
    // A listener id of 0 means not wired yet; a second listener would start two downloads on one
    // click.
    if (downloadButton != nullptr && clickListener_ == 0)
        clickListener_ = downloadButton->onClick.AddListener([this] { DownloadAsset(); });
}

void DownloadAssetBundle::Start() {
    // The presence of the key counts here, not its value.
    if (services_.settings != nullptr && services_.settings->HasKey(url)) SetNodeActive(downloadUI, false);
}

void DownloadAssetBundle::ShowToast(std::string_view text) const {
    if (GameManager::Instance != nullptr) GameManager::Instance->ShowToast(std::string(text), false);
}

void DownloadAssetBundle::DownloadAsset() {
    ShowToast(STARTED_TOAST);
    isDownloadStarted = true;
    StartCoroutine(DownloadAssetBundleCO(url));
    DisableButtons();
    SetNodeActive(downloadButtonImage, false);
}

// The name is taken by value because the coroutine still needs it after the wait.
Routine DownloadAssetBundle::DownloadAssetBundleCO(std::string name) {
    const std::string address = BundleAddress(name);
    std::shared_ptr<AssetBundleRequest> request;
    if (services_.bundles != nullptr && !address.empty()) {
        request = services_.bundles->LoadFromCacheOrDownload(address, BUNDLE_VERSION);
        // Update reads the progress through www, while the local pointer keeps this request alive
        // even if www is replaced during the wait.
        www = request;
        co_await WaitFor(*request);
    }
    // Done before the result is looked at, so success and failure both stop the slider and release
    // the lock.
    isDownloadStarted = false;
    EnableButtons();
    if (request == nullptr || !request->Succeeded()) {
        // Marking a failed download as present would hide the offer for good while no bundle is cached.
        services_.Log("Bundle download failed : " + address + (request ? " - " + request->Error() : std::string()));
        ShowToast(GameManager::TRANSPORT_FAILURE_TOAST);
        SetNodeActive(downloadButtonImage, true);
        co_return;
    }
    if (services_.settings != nullptr) services_.settings->SetInt(name, 1);
    ShowToast(COMPLETED_TOAST);
    SetNodeActive(downloadUI, false);
}

void DownloadAssetBundle::Update() {
    if (isDownloadStarted && progressSlider != nullptr && www != nullptr) progressSlider->SetValue(www->Progress());
}

void DownloadAssetBundle::SetInteractable(bool interactable) {
    if (tableElements == nullptr) return;
    for (Button* button : tableElements->LocalGiftItems())
        if (button != nullptr) button->SetInteractable(interactable);
}

// Several offers may download at once; the buttons stay locked until every one of them has ended.
void DownloadAssetBundle::DisableButtons() {
    if (tableElements != nullptr) ++tableElements->runningDownloads;
    SetInteractable(false);
}

void DownloadAssetBundle::EnableButtons() {
    // With two downloads running, the first to end takes the count from 2 to 1 and returns; the
    // second reaches 0 and unlocks.
    if (tableElements != nullptr && tableElements->runningDownloads > 0 && --tableElements->runningDownloads > 0) return;
    SetInteractable(true);
}

}  // namespace tp

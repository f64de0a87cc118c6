/*
 * Works through a queue of five addresses, one picture at a time: Start fills the queue, Update
 * starts a coroutine for the front entry, and the coroutine takes the picture from the data folder
 * or the network. canDownload is the gate between them. Update closes it before a fetch, and the
 * coroutine opens it again only once a picture has decoded, so an error leaves it closed.
 */
#include "media/DownloadManager.h"

#include "media/PictureCache.h"
#include "media/PictureDecoder.h"
#include "platform/engine/RoutineWait.h"
#include "platform/net/HttpClient.h"
#include "platform/storage/DataFolder.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace tp {

namespace {
// "url3.png" is shown as the sprite "url3".
std::string Stem(const std::string& name) { return name.substr(0, name.size() - PictureCache::EXTENSION.size()); }
}  // namespace

void DownloadManager::Start() {
    // The order must match num(), which tells the address at the front only by how many are left.
    for (const std::string* address : {&url1, &url2, &url3, &url4, &url5}) downloadResponses.push_back(*address);
    canDownload = true;
}

// With 5 queued the front is url1; after two have been taken, 3 are left and the name is "url3".
std::string DownloadManager::num() const {
    switch (downloadResponses.size()) {
        case 5: return "url1";
        case 4: return "url2";
        case 3: return "url3";
        case 2: return "url4";
        case 1: return "url5";
        default: return "url1";
    }
}

void DownloadManager::Update() {
    if (!downloadResponses.empty() && canDownload) {
        canDownload = false;
        // The name is worked out before the coroutine removes the front entry, which would shift
        // the count by one. The coroutine takes its own copy of the address, since that removal
        // destroys the queued string.
        StartCoroutine(DownloadImages(downloadResponses.front(), num() + std::string(PictureCache::EXTENSION)));
    }
    if (wr != nullptr && downloadSlider != nullptr) downloadSlider->SetValue(wr->Progress());
}

void DownloadManager::SetText(const std::string& text) {
    if (downloadingText != nullptr) downloadingText->SetText(text);
}

void DownloadManager::Show(const std::string& sprite) {
    if (img == nullptr) return;
    img->sprite = sprite;
    img->preserveAspect = true;
}

Routine DownloadManager::DownloadImages(std::string address, std::string name) {
    if (!downloadResponses.empty()) downloadResponses.pop_front();
    DataFolder* folder = services_.dataFolder;
    if (folder != nullptr && folder->Exists(name)) {
        SetText("Loaded from device " + name);
        auto bytes = folder->ReadAll(name);
        if (bytes && PictureDecoder::Decode(*bytes)) {
            if (!dClass.empty()) dClass.front().imgSprite = Stem(name);
            Show(Stem(name));
            canDownload = true;
            co_return;
        }
        // A damaged file is dropped and fetched again; the queue goes on after it.
        SetText("Image not loaded from device" + name);
        folder->Remove(name);
    }
    SetText("Downloading : " + name);
    if (services_.http == nullptr || folder == nullptr) {
        services_.Log("Image Error DWN : the request cannot be made for " + address);
        SetText("Internet Error" + name);
        co_return;
    }
    wr = services_.http->Get(address);
    // This second pointer keeps the request alive across the wait, whatever happens to wr.
    const std::shared_ptr<HttpRequest> request = wr;
    co_await WaitFor(*request);
    // A reply that succeeds but holds no picture counts as a failure and is not written to the
    // folder.
    if (!request->Succeeded() || !PictureDecoder::Decode(request->Body())) {
        SetText("Internet Error" + name);
        co_return;
    }
    Show(Stem(name));
    // A failed write is only logged, and the queue goes on.
    if (!folder->WriteAll(name, request->Body())) services_.Log("Image not cached : " + name);
    canDownload = true;
    if (downloadResponses.empty()) SetText("Download Complete");
}

void DownloadManager::OnDestroy() {
    if (wr != nullptr && !wr->IsDone()) wr->Cancel();
}

}  // namespace tp

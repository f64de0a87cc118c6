/*
 * Puts the picture of one key on the Image of its own node. Start hands the key to
 * DisplayImageFromDevice, which shows a cached file that decodes or, when there is no file and
 * loading is allowed, starts the download coroutine. That coroutine checks the reply, shows the
 * picture and stores it with its address, so a later load finds it on disk. Update reads
 * isDownloading and webRequest for the progress text.
 */
#include "media/ImageDownloader.h"

#include "core/URL.h"
#include "media/PictureCache.h"
#include "media/PictureDecoder.h"
#include "platform/engine/Node.h"
#include "platform/engine/RoutineWait.h"
#include "platform/net/HttpClient.h"
#include "platform/storage/DataFolder.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace tp {

void ImageDownloader::Awake() {
    img = GetNode().GetComponent<Image>();
    // Stays hidden until Show has a picture for it.
    if (img != nullptr) img->SetEnabled(false);
}

void ImageDownloader::Start() {
    if (image_key.empty()) {
        services_.Log(EMPTY_KEY_ERROR);
        return;
    }
    DisplayImageFromDevice(image_key);
}

// Also nullopt when there is no data folder.
std::optional<std::filesystem::path> ImageDownloader::ImageName(const std::string& key) const {
    auto name = PictureCache::FileName(key);
    if (!name || services_.dataFolder == nullptr) return std::nullopt;
    return services_.dataFolder->PathOf(*name);
}

void ImageDownloader::Show(const std::string& key) {
    if (img == nullptr) return;
    img->sprite = key;
    img->SetFillAmount(1.0f);
    img->SetEnabled(true);
}

void ImageDownloader::DisplayImageFromDevice(const std::string& key) {
    // Checked first because the key becomes both a file name and the end of a download address.
    if (!PictureCache::IsSafeKey(key)) {
        services_.Log("Image key refused: " + key);
        return;
    }
    PictureCache cache(services_.dataFolder, services_.settings);
    if (cache.Has(key)) {
        auto bytes = cache.Read(key);
        if (bytes && PictureDecoder::Decode(*bytes)) {
            Show(key);
        } else {
            services_.Log("Image not decoded : " + key);
        }
        return;
    }
    // Calls made during a running fetch are dropped, not queued.
    if (!loadImageRealTime || isDownloading) return;
    if (URL::Instance == nullptr) {
        services_.Log("Image Error DWN : no image folder address");
        return;
    }
    StartCoroutine(DownloadImageStart(JoinAddress(URL::Instance->ASSET_BUNDLE_URL(), key + ".png"), key));
}

Routine ImageDownloader::DownloadImageStart(std::string address, std::string key) {
    isDownloading = true;
    // The key is checked again because this method is public and can be started without
    // DisplayImageFromDevice.
    if (services_.http == nullptr || !PictureCache::IsSafeKey(key)) {
        isDownloading = false;
        services_.Log("Image Error DWN : the request cannot be made for " + address);
        co_return;
    }
    webRequest = services_.http->Get(address);
    // Holds the request for the code after the wait, even if webRequest is changed meanwhile.
    const std::shared_ptr<HttpRequest> request = webRequest;
    co_await WaitFor(*request);
    isDownloading = false;
    std::string error = request->Error();
    // A body that is no picture gets an error text of its own, so it leaves by the same exit as a
    // transport error and is never cached.
    if (request->Succeeded() && !PictureDecoder::Decode(request->Body())) error = "not a PNG or JPEG picture";
    if (!error.empty()) {
        services_.Log("Image Error DWN : " + error);
        co_return;
    }
    Show(key);
    PictureCache cache(services_.dataFolder, services_.settings);
    if (!cache.Store(key, address, request->Body())) services_.Log("Image not cached : " + key);
}

// The cast cuts off the fraction, so 0.999 shows 99 and not 100.
std::string ImageDownloader::ProgressText(float progress) {
    return "Downloading ( " + std::to_string(static_cast<int>(progress * 100.0f)) + " % )";
}

void ImageDownloader::Update() {
    if (textProgress == nullptr) return;
    if (isDownloading && webRequest != nullptr) {
        textProgress->SetText(ProgressText(webRequest->Progress()));
    } else if (!isDownloading) {
        textProgress->SetText("");
    }
}

void ImageDownloader::OnDestroy() {
    if (webRequest != nullptr && !webRequest->IsDone()) webRequest->Cancel();
}

}  // namespace tp

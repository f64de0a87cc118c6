#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "media/MediaServices.h"
#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"

namespace tp {

class HttpRequest;
class Image;
class Text;

// Shows one cached picture by its image key in the image of its own object, and fetches it from the server's
// image folder when it is missing and loadImageRealTime is set. The picture is shown as the sprite named by the
// key (the renderer reads it from the picture cache). One fetch at a time.
class ImageDownloader : public Component {
public:
    static constexpr std::string_view EMPTY_KEY_ERROR = "Image Key can't be null";

    explicit ImageDownloader(MediaServices services = {}) : services_(std::move(services)) {}

    // --- fields, in declaration order
    Image* img = nullptr;
    std::string image_key;
    bool loadImageRealTime = false;
    bool isDownloading = false;
    Text* textProgress = nullptr;  // optional
    std::shared_ptr<HttpRequest> webRequest;

    // The key's cache file; nullopt for a key that could leave the cache folder.
    std::optional<std::filesystem::path> ImageName(const std::string& key) const;
    void DisplayImageFromDevice(const std::string& key);
    Routine DownloadImageStart(std::string address, std::string key);

    // "Downloading ( 45 % )" for progress 0.456.
    static std::string ProgressText(float progress);

    std::string_view TypeName() const override { return "ImageDownloader"; }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Show(const std::string& key);

    MediaServices services_;
};

}  // namespace tp

#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "media/DownloaderClass.h"
#include "media/MediaServices.h"
#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"

namespace tp {

class HttpRequest;
class Image;
class Slider;
class Text;

// Downloads five configured pictures one after another into the cache as "url1.png" … "url5.png", or loads
// those already there, showing each in turn; the first failure stops the queue for good.
class DownloadManager : public Component {
public:
    explicit DownloadManager(MediaServices services = {}) : services_(std::move(services)) {}

    // --- fields, in declaration order
    Text* downloadingText = nullptr;
    Slider* downloadSlider = nullptr;
    std::string url1, url2, url3, url4, url5;
    std::deque<std::string> downloadResponses;
    bool canDownload = false;
    Image* img = nullptr;
    std::vector<DownloaderClass> dClass;
    std::shared_ptr<HttpRequest> wr;

    Routine DownloadImages(std::string address, std::string name);
    // The file name stem of the next fetch, by the number of addresses still queued.
    std::string num() const;

    std::string_view TypeName() const override { return "DownloadManager"; }

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Show(const std::string& sprite);
    void SetText(const std::string& text);

    MediaServices services_;
};

}  // namespace tp

#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "media/MediaServices.h"
#include "platform/engine/Component.h"
#include "platform/engine/NodeHandle.h"
#include "platform/engine/Routine.h"

namespace tp {

class AssetBundleRequest;
class Button;
class LocalGiftItemsView;
class Slider;

// The download offer of one gift bundle at the table: its button fetches the bundle into the bundle cache and
// marks it present in the settings store (key `url`, value 1), so the table's gift animation can load it later.
// The table's gift buttons are locked while the download runs. A failed download keeps the offer and no mark.
class DownloadAssetBundle : public Component {
public:
    static constexpr std::uint32_t BUNDLE_VERSION = 1;
    static constexpr std::string_view STARTED_TOAST = "Download Started...";
    static constexpr std::string_view COMPLETED_TOAST = "Download Completed...";

    explicit DownloadAssetBundle(MediaServices services = {}) : services_(std::move(services)) {}

    // --- fields, in declaration order
    bool isDownloadStarted = false;
    std::string url;
    NodeHandle downloadUI;
    Slider* progressSlider = nullptr;
    Button* downloadButton = nullptr;  // wired to DownloadAsset at creation
    NodeHandle downloadButtonImage;
    LocalGiftItemsView* tableElements = nullptr;
    std::shared_ptr<AssetBundleRequest> www;

    void DownloadAsset();
    Routine DownloadAssetBundleCO(std::string name);
    void DisableButtons();
    void EnableButtons();

    // The bundle's download address: the bundle folder joined with the name.
    static std::string BundleAddress(const std::string& name);

    std::string_view TypeName() const override { return "DownloadAssetBundle"; }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void SetInteractable(bool interactable);
    void ShowToast(std::string_view text) const;

    MediaServices services_;
    int clickListener_ = 0;
};

}  // namespace tp

#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/NodeHandle.h"
#include "startup/StartupServices.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tp {

class AsyncOperation;
class GameManager;
class RichText;
class Slider;
struct HttpResponse;

// The controller of the loading scene: downloads the missing or changed game pictures into the picture cache,
// checks the app's version and the server's maintenance mode, plays the staged bar and opens the language scene
// on the first run, else the login scene.
class LoadLevel : public Component {
public:
    static constexpr double RETRY_SECONDS = 2.0;
    static constexpr std::string_view UPDATE_TOAST = "Please Update the version.";
    static constexpr std::string_view MAINTENANCE_TOAST = "Maintenance is on.";
    static constexpr std::string_view OFFLINE_TEXT = "Please connect to internet!";

    struct PictureEntry {
        std::string imageKey;
        std::string imageName;
        std::string imageUrl;
    };

    explicit LoadLevel(StartupServices services = {}) : services_(std::move(services)) {}

    // --- fields (scene data first)
    float timer = 5.0f;
    NodeHandle loadingSlider;           // Slider
    NodeHandle loadingText;             // RichText
    NodeHandle versionText;             // RichText
    bool canIncreaseSlider = false;
    NodeHandle upgradeGO;               // popup
    NodeHandle maintenanceGO;           // popup
    NodeHandle defaultmaintenanceText;  // RichText
    NodeHandle maintenanceText;         // RichText
    double maintenanceTimeRemaining = 0.0;
    bool isGameInMaintenance = false;
    bool isImagesDownloaded = false;
    bool downloadStarted = false;
    bool canReadResponsesFromImageQueue = false;
    std::deque<PictureEntry> downloadImagesQueue;
    std::shared_ptr<AsyncOperation> wr;
    std::int32_t imgCounter = 0;
    std::int32_t downloadedImageLength = 0;

    // --- steps (public for the scene's buttons and for tests)
    void DownloadImagesList();
    void VersionCheck();
    void MaintenanceCheck();

    // "{0:D2}h : {1:D2}m : {2:D2}s" of the hours (whole days dropped), minutes and seconds of a duration.
    static std::string FormatCountdown(double seconds);
    // The maintenance label's markup around the countdown.
    static std::string CountdownMarkup(double seconds);
    // A decimal number of the server's text; nullopt when it is not one.
    static std::optional<double> ParseSeconds(std::string_view text);

    std::string_view TypeName() const override { return "LoadLevel"; }

protected:
    void Start() override;
    void Update() override;

private:
    GameManager* Session() const;
    Slider* Bar() const;
    RichText* Label(const NodeHandle& handle) const;
    void SetBar(float value);
    void SetLoadingText(const std::string& text);
    void Convert(const NodeHandle& label, const std::string& hindi, const std::string& english);
    void OpenPopup(const NodeHandle& popup);
    // A GET of an endpoint whose answer body is decrypted; the error handler gets transport failures.
    void GetEndpoint(std::string_view api, std::function<void(const std::string& plain)> onPlain,
                     std::function<void(const std::string& error)> onError);

    // A transport failure of a server check: logged, the check again in 2 seconds, and the long toast.
    std::function<void(const std::string&)> RetryLater(const char* callName, void (LoadLevel::*step)());
    void OnImageList(const std::string& plain);
    void CheckHeadOfQueue();
    // Starts the download of one picture into the picture cache; afterPicture runs once the file is stored.
    void DownloadImage(const std::string& url, const std::string& key, bool afterPicture);
    void AfterPicture();
    void OnVersion(const std::string& plain);
    void OnMaintenance(const std::string& plain);
    void RunMaintenanceCountdown();
    void RunFinalBarPhase();

    StartupServices services_;
    bool sceneRequested_ = false;
};

}  // namespace tp

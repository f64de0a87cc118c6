/*
 * Builds the loading screen and the objects that outlast it. Build first makes the session, the
 * text store and the sound player, each skipped when its static instance exists, then lays out the
 * canvas and last adds LoadLevel, which receives handles to the bar, labels and popups made before
 * it. The static helpers are shared, so another scene can make its own session or popups with
 * them. Node names link the steps: panels and button captions are found again by name, so a node
 * renamed in one place must be renamed in its lookups too.
 */
#include "scenes/LoadingScene.h"

#include "platform/ui/RichText.h"
#include "startup/Localisation.h"

#include "core/AppConfig.h"
#include "core/EncDec.h"
#include "core/GameManager.h"
#include "core/NumberFormat.h"
#include "core/URL.h"
#include "media/DownloadManager.h"
#include "platform/engine/Engine.h"
#include "platform/services/UrlOpenerService.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextureMaterial.h"
#include "platform/ui/UiFactory.h"
#include "presentation/AudioManager.h"
#include "presentation/Rotate.h"
#include "presentation/wave.h"
#include "scenes/ClientContext.h"
#include "scenes/SessionObject.h"
#include "startup/LoadLevel.h"
#include "startup/LoadingCanvas.h"
#include "startup/LoadingSliderValueChange.h"
#include "startup/LoadingText.h"
#include "startup/LocalizationManager.h"
#include "startup/StartupServices.h"

#include <initializer_list>
#include <utility>

namespace tp {

namespace {

using F = UiFactory;
constexpr Vec2 CENTER{0.5f, 0.5f};
constexpr Color GOLD = LoadingScene::GOLD;
constexpr Color SOFT = LoadingScene::SOFT;
// The loading screen's own canvas passes no order and takes MakeCanvas's default; the overlay asks
// for 100 so that it can lie over a scene's canvas.
constexpr int OVERLAY_ORDER = 100;

// The overlay every scene shows while it waits for the server; it survives scene changes with the session.
Node* MakeLoadingOverlay(Engine& engine) {
    Node* canvas = F::MakeCanvas(engine, "LoadingOverlay", OVERLAY_ORDER);
    engine.DontDestroyOnLoad(canvas);
    Image* shade = F::MakeImage(*canvas, "LoadingShade", "white", CENTER, {0, 0}, {1280, 720});
    // Anchors on opposite corners with a zero size delta make the shade exactly as large as the
    // canvas, so the 1280 by 720 passed above no longer sets its size.
    shade->GetNode().GetComponent<RectTransform>()->SetAnchors({0, 0}, {1, 1});
    shade->GetNode().GetComponent<RectTransform>()->SetSizeDelta({0, 0});
    shade->color = Color{0.02f, 0.03f, 0.08f, 0.7f};
    Image* box = F::MakeImage(*canvas, "LoadingBox", "panel", CENTER, {0, 0}, {300, 120}, 28);
    Image* chip = F::MakeImage(box->GetNode(), "LoadingChip", "chip", {0, 0.5f}, {28, 0}, {64, 64});
    auto* spin = chip->GetNode().AddComponent<Rotate>();
    spin->rotateAngle = -360.0f;
    spin->rotateTime = 1.2f;
    Text* caption = F::MakeLabel(box->GetNode(), "LoadingCaption", "Loading", 30, {0, 0.5f}, {110, 0}, {170, 50},
                                 TextAnchor::MiddleLeft, SOFT);
    caption->GetNode().AddComponent<LoadingText>();
    // Starts hidden. CreateSession stores its handle in the session's LoadingCanvas, which is how
    // the session reaches it later.
    canvas->SetActive(false);
    return canvas;
}


// Gives a label a Hindi text of its own that needs no key. useDefaultText is set for labels
// without rich text support and cleared for the others.
void OwnHindi(Text& label, const char* hindi) {
    auto* own = label.GetNode().AddComponent<Localisation>();
    own->useDefaultText = !label.SupportsRichText();
    own->aText = hindi;
}

void Decorate(Node& canvas) {
    LoadingScene::MakeBackground(canvas);
    Image* glow = F::MakeImage(canvas, "Glow", "glow", CENTER, {0, 40}, {620, 460});
    glow->color = Color{1, 0.85f, 0.4f, 0.35f};
    // The glow is decoration only; as no raycast target it cannot take taps meant for something
    // else. The cards below are set the same way.
    glow->raycastTarget = false;
    const char* cards[] = {"spade-ace", "heart-ace", "diamond-ace"};
    // The three arrays are read by the same index and form a fan: the outer cards tilt 14 degrees
    // either way, stand 96 to the side and sit 12 lower than the middle one (28 against 40).
    const float angles[] = {14, 0, -14};
    const float xs[] = {-96, 0, 96};
    const float ys[] = {28, 40, 28};
    for (int i = 0; i < 3; ++i) {
        Image* card = F::MakeImage(canvas, std::string("Card") + std::to_string(i), cards[i], CENTER, {xs[i], ys[i]},
                                   {110, 154});
        card->GetNode().SetLocalRotation({0, 0, angles[i]});
        card->raycastTarget = false;
    }
    Text* title = F::MakeLabel(canvas, "Title", "Teen Patti", 86, CENTER, {0, 218}, {900, 110},
                               TextAnchor::MiddleCenter, GOLD);
    title->font = "english-bold";
    RichText* subtitle = F::MakeRichLabel(canvas, "Subtitle", "Three cards. One winner.", 26, CENTER, {0, 150},
                                          {700, 40}, TextAnchor::MiddleCenter, SOFT);
    // Shown before the texts are loaded, so the labels carry their own Hindi texts.
    OwnHindi(*title, "तीन पत्ती");
    // The rich subtitle gets its component directly instead of through OwnHindi, so useDefaultText
    // keeps its own default here.
    subtitle->GetNode().AddComponent<Localisation>()->aText = "तीन पत्ते। एक विजेता।";
}

// Beside the three aces, the winning hands: the five pictures the configuration names, fetched one after another
// (or read from the cache) and shown as they come, with what is being fetched below.
void MakeWinningHands(Node& canvas, const ClientContext& context) {
    const AppConfig* config = context.config;
    // The first address decides whether the panel is made at all; without it, or without a
    // configuration, the screen simply has no winning hands. The other four are passed on as
    // configured.
    if (config == nullptr || config->pictureUrl1.empty()) return;
    Image* panel = F::MakeImage(canvas, "WinningHands", "panel", CENTER, {440, 24}, {320, 262}, 24);
    Text* caption = F::MakeLabel(panel->GetNode(), "WinningHandsTitle", "Winning hands", 24, {0.5f, 1}, {0, -22},
                                 {300, 34}, TextAnchor::MiddleCenter, GOLD);
    OwnHindi(*caption, "जीतने वाले हाथ");
    Image* picture = F::MakeImage(panel->GetNode(), "WinningHandsPicture", "panel", CENTER, {0, 4}, {276, 144}, 12);
    picture->raycastTarget = false;
    Text* state = F::MakeLabel(panel->GetNode(), "WinningHandsText", "", 16, {0.5f, 0}, {0, 30}, {300, 24},
                               TextAnchor::MiddleCenter, SOFT);
    Slider* progress = F::MakeSlider(panel->GetNode(), "WinningHandsProgress", {0.5f, 0}, {0, 14}, {260, 8});
    // The slider only displays progress, so it takes no input and its knob is hidden. The knob is
    // looked up by the slider's name plus "Handle".
    progress->SetInteractable(false);
    if (Node* handle = progress->GetNode().FindChild("WinningHandsProgressHandle")) handle->SetActive(false);

    MediaServices media;
    media.http = context.http;
    media.dataFolder = context.core.dataFolder;
    media.settings = context.core.settings;
    media.log = context.core.log;
    auto* downloads = panel->GetNode().AddComponent<DownloadManager>(media);
    // The downloader works on the label, slider and picture made above, so they have to exist
    // before it is wired up.
    downloads->downloadingText = state;
    downloads->downloadSlider = progress;
    downloads->img = picture;
    downloads->url1 = config->pictureUrl1;
    downloads->url2 = config->pictureUrl2;
    downloads->url3 = config->pictureUrl3;
    downloads->url4 = config->pictureUrl4;
    downloads->url5 = config->pictureUrl5;
    downloads->dClass.push_back({"hands", "Winning hands", 0, {}});
}

}  // namespace

// Copies the hooks and pointers as they are now. relogin and quitApp are std::function values, so
// one set in the context after this call does not reach services already handed out;
// LoginScene::Install therefore has to run before the loading scene is built.
StartupServices LoadingScene::StartupServicesOf(const ClientContext& context) {
    StartupServices services;
    services.web = context.web;
    services.reachability = context.reachability;
    // Without a configuration the probe address is empty rather than a null dereference.
    services.probeUrl = context.config != nullptr ? context.config->probeUrl : std::string();
    services.relogin = context.relogin;
    services.quitApp = context.quitApp;
    return services;
}

// The early return also guards the overlay: when a session is live, no second overlay is made. The
// overlay comes before the session only so that its handle is ready to store.
void LoadingScene::CreateSession(Engine& engine, ClientContext& context) {
    if (GameManager::Instance != nullptr) return;
    Node* overlay = MakeLoadingOverlay(engine);
    GameManager* session = SessionObject::Create(engine, context);
    // The component is used without a check, so SessionObject::Create must put a LoadingCanvas on
    // the session's own node.
    session->GetNode().GetComponent<LoadingCanvas>()->loadingGOWithoutTip = overlay->Handle();
    session->versionNumber = LoadingScene::VERSION_NUMBER;
    // Without a configuration the push id and the debug flag keep the session's own defaults.
    if (context.config != nullptr) {
        session->pushAppID = context.config->pushAppId;
        session->isDebuging = context.config->debug;
    }
}

// The result tells the caller whether the store is new. A new one has been given its folder and
// log but no language file here, so LoginScene reads one when it gets a store back and leaves an
// existing store alone.
LocalizationManager* LoadingScene::CreateLocalizationManager(Engine& engine, ClientContext& context) {
    if (LocalizationManager::instance != nullptr) return nullptr;
    Node* node = engine.CreateNode("LocalizationManager");
    return node->AddComponent<LocalizationManager>(context.shippedDataDir, context.core.log);
}

// The player receives the context's audio, vibration and settings as they are at this moment; a
// later call returns early and does not replace them.
void LoadingScene::CreateAudioManager(Engine& engine, ClientContext& context) {
    if (AudioManager::Instance != nullptr) return;
    PresentationServices services;
    services.audio = context.audio;
    services.vibration = context.vibration;
    services.settings = context.core.settings;
    Node* node = engine.CreateNode("AudioManager");
    node->AddComponent<AudioManager>(services)->sounds = AudioManager::DefaultSounds();
}

void LoadingScene::MakeBackground(Node& canvas) {
    Image* background = F::MakeImage(canvas, "Background", "background", CENTER, {0, 0}, {1280, 720});
    background->GetNode().GetComponent<RectTransform>()->SetAnchors({0, 0}, {1, 1});
    background->GetNode().GetComponent<RectTransform>()->SetSizeDelta({0, 0});
}

// Child names are built from `name`: "UpgradePopup" gives "UpgradePopupPanel" and
// "UpgradePopupTitle". Build and LobbyPopup::Make look the panel up by that name, so the suffixes
// are part of the contract. The title is 60 narrower than the panel, which leaves 580 for a panel
// of 640, so `width` must be well above 60.
Node* LoadingScene::MakePopup(Node& canvas, const char* name, const char* title, float width, float height) {
    Image* shade = F::MakeImage(canvas, name, "white", CENTER, {0, 0}, {1280, 720});
    shade->GetNode().GetComponent<RectTransform>()->SetAnchors({0, 0}, {1, 1});
    shade->GetNode().GetComponent<RectTransform>()->SetSizeDelta({0, 0});
    shade->color = Color{0, 0, 0, 0.65f};
    Image* panel = F::MakeImage(shade->GetNode(), std::string(name) + "Panel", "panel", CENTER, {0, 0},
                                {width, height}, 28);
    Text* heading = F::MakeLabel(panel->GetNode(), std::string(name) + "Title", title, 36, {0.5f, 1}, {0, -24},
                                 {width - 60, 50}, TextAnchor::MiddleCenter, GOLD);
    heading->font = "english-bold";
    // Hiding the shade hides the panel and title below it as well. LobbyPopup::Make turns the
    // layer on again because there an animator does the opening and closing.
    shade->GetNode().SetActive(false);
    return &shade->GetNode();
}

void LoadingScene::Build(Engine& engine, ClientContext& context) {
    CreateSession(engine, context);
    CreateLocalizationManager(engine, context);
    CreateAudioManager(engine, context);

    Node* canvas = F::MakeCanvas(engine, "LoadingCanvas");
    Decorate(*canvas);

    Slider* bar = F::MakeSlider(*canvas, "LoadingSlider", CENTER, {0, -168}, {720, 24});
    bar->SetInteractable(false);
    if (Node* handle = bar->GetNode().FindChild("LoadingSliderHandle")) handle->SetActive(false);
    // A light runs along the bar while the game loads.
    Image* sheen = F::MakeImage(bar->GetNode(), "LoadingSheen", "glow", CENTER, {0, 0}, {720, 24});
    sheen->color = Color{1, 0.95f, 0.8f, 0.35f};
    sheen->raycastTarget = false;
    // The right side of an assignment is evaluated first in C++17, so the TextureMaterial is added
    // before the wave that points to it. Both sit on the same node.
    sheen->GetNode().AddComponent<wave>()->mat = sheen->GetNode().AddComponent<TextureMaterial>();
    Text* percent = F::MakeLabel(*canvas, "LoadingPercent", "0%", 26, CENTER, {412, -168}, {90, 36},
                                 TextAnchor::MiddleLeft, GOLD);
    auto* percentage = canvas->AddComponent<LoadingSliderValueChange>();
    // The percentage component holds handles to the slider and label instead of raw pointers, so
    // it does not keep a bare address to a node that may be destroyed.
    percentage->slider = bar->GetNode().Handle();
    percentage->text = percent->GetNode().Handle();
    RichText* status = F::MakeRichLabel(*canvas, "LoadingText", "", 26, CENTER, {0, -214}, {1000, 44},
                                        TextAnchor::MiddleCenter, SOFT);
    RichText* version = F::MakeRichLabel(*canvas, "VersionText", "", 20, {1, 0}, {-24, 18}, {220, 30},
                                         TextAnchor::MiddleRight, SOFT);

    Node* upgrade = MakePopup(*canvas, "UpgradePopup", "Update Available", 640, 340);
    // Dereferenced without a check: it relies on MakePopup naming the panel after the popup. The
    // maintenance popup below does the same.
    Node& upgradePanel = *upgrade->FindChild("UpgradePopupPanel");
    F::MakeLabel(upgradePanel, "UpgradeMessage",
                 "A new version of Teen Patti is ready. Please update the game to keep playing.", 26, CENTER,
                 {0, 20}, {540, 110}, TextAnchor::MiddleCenter, SOFT);
    Button* update = F::MakeButton(upgradePanel, "UpdateButton", "button-green", "Update", {0.5f, 0}, {0, 40},
                                   {240, 72});
    // Without an opener or a configuration the button is still shown but gets no listener here.
    if (context.urlOpener != nullptr && context.config != nullptr) {
        // The package id is appended directly, with no separator added, so the configured page
        // address must end exactly where the id begins. The listener captures its own copy of the
        // result and does not read the configuration again.
        std::string page = context.config->storePageUrl + context.config->packageId;
        UrlOpenerService* opener = context.urlOpener;
        update->onClick.AddListener([opener, page] { opener->OpenURL(page); });
    }

    Node* maintenance = MakePopup(*canvas, "MaintenancePopup", "Maintenance", 820, 440);
    Node& maintenancePanel = *maintenance->FindChild("MaintenancePopupPanel");
    RichText* notice = F::MakeRichLabel(maintenancePanel, "DefaultMaintenanceText", "", 28, CENTER, {0, 86},
                                        {720, 90}, TextAnchor::MiddleCenter, SOFT);
    // The countdown's markup sets a large size; the label is drawn at half scale to fit the panel.
    RichText* countdown = F::MakeRichLabel(maintenancePanel, "MaintenanceText", "", 28, CENTER, {0, -70},
                                           {1440, 440}, TextAnchor::MiddleCenter, SOFT);
    // Half of 1440 by 440 is 720 by 220, as wide as the notice above it and inside the 820 by 440
    // panel.
    countdown->GetNode().SetLocalScale({0.5f, 0.5f, 1});

    // This runs after both popups are built because the labels are found by name.
    // "UpdateButtonText" is the caption MakeButton creates for "UpdateButton". A name that is not
    // found is passed over silently, but a node that is found must carry a Text.
    for (const auto& [name, hindi] : std::initializer_list<std::pair<const char*, const char*>>{
             {"UpgradePopupTitle", "नया संस्करण उपलब्ध"},
             {"UpgradeMessage", "तीन पत्ती का नया संस्करण तैयार है। खेलते रहने के लिए कृपया गेम अपडेट करें।"},
             {"UpdateButtonText", "अपडेट करें"},
             {"MaintenancePopupTitle", "रखरखाव"}}) {
        if (Node* node = canvas->Find(name)) OwnHindi(*node->GetComponent<Text>(), hindi);
    }

    MakeWinningHands(*canvas, context);

    // LoadLevel is added last, when each node it refers to exists. The popups it receives are
    // still hidden, so showing one is a matter of activating its layer.
    auto* level = canvas->AddComponent<LoadLevel>(StartupServicesOf(context));
    level->timer = 5.0f;
    level->loadingSlider = bar->GetNode().Handle();
    level->loadingText = status->GetNode().Handle();
    level->versionText = version->GetNode().Handle();
    level->upgradeGO = upgrade->Handle();
    level->maintenanceGO = maintenance->Handle();
    level->defaultmaintenanceText = notice->GetNode().Handle();
    level->maintenanceText = countdown->GetNode().Handle();
}

}  // namespace tp

/*
 * Builds the lobby screen node by node and, before it, the objects that outlive the scene.
 * CreateSessionCanvases makes the session, settings canvas, store canvas and ads node where they
 * are missing and leaves existing ones in place, so Build can run again on a later return to the
 * lobby. Build then lays out the main canvas around one FillMainMenu component: it stores the
 * texts, lists and popup controls in that component's fields, and most button listeners call back
 * into it. Node names matter throughout, because the keyed texts are attached by name once the
 * nodes exist.
 */
#include "scenes/MainMenuScene.h"

#include "ads/AdsManager.h"
#include "ads/AdsServices.h"
#include "ads/VideoAdManager.h"
#include "core/AppConfig.h"
#include "core/EncDec.h"
#include "core/GameManager.h"
#include "core/NumberFormat.h"
#include "core/URL.h"
#include "lobby/BootAmountList.h"
#include "lobby/FillMainMenu.h"
#include "lobby/GenerateRandomTips.h"
#include "lobby/GetBootAmount.h"
#include "lobby/OpenClosePopup.h"
#include "lobby/SendEmailToSupport.h"
#include "lobby/Settings.h"
#include "lobby/Sharing.h"
#include "lobby/SubmitVIPDetails.h"
#include "lobby/TapToOpenBonus.h"
#include "lobby/UpdateProfileData.h"
#include "platform/engine/Engine.h"
#include "platform/engine/NodeHandle.h"
#include "platform/services/UrlOpenerService.h"
#include "platform/ui/Animator.h"
#include "platform/ui/BackKeyListener.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/ToggleGroup.h"
#include "platform/ui/UiFactory.h"
#include "scenes/ClientContext.h"
#include "scenes/KeyedLabels.h"
#include "scenes/LoadingScene.h"
#include "scenes/LobbyPopup.h"
#include "scenes/StoreCanvas.h"
#include "presentation/PresentationServices.h"
#include "presentation/ShakeIt.h"
#include "presentation/TextTyper.h"
#include "presentation/ZoomInOut.h"
#include "platform/ui/RichText.h"
#include "presentation/ToggleSounds.h"
#include "presentation/ToggleVibration.h"
#include "signin/CheckFacebookLoginButtonInSettingsPanel.h"
#include "startup/LoadingCanvas.h"
#include "startup/ConnectivityWatch.h"
#include "startup/SetLanguage.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace tp {

namespace {

using F = UiFactory;
constexpr Vec2 CENTER{0.5f, 0.5f};
constexpr Color GOLD = LoadingScene::GOLD;
constexpr Color SOFT = LoadingScene::SOFT;
constexpr int SETTINGS_ORDER = 40;
// Both pictures of a switch go to its toggle component, which sets the one that fits the stored
// state. The tile itself is built with the "on" picture.
constexpr const char* SOUND_ON = "icon-sound-on";
constexpr const char* SOUND_OFF = "icon-sound-off";
constexpr const char* VIBRATION_ON = "icon-vibration-on";
constexpr const char* VIBRATION_OFF = "icon-vibration-off";

using Popup = LobbyPopup;

// The returned struct has three parts that are used differently below: root carries the popup's
// own components, panel is the parent for its contents, and control is what callers keep to open
// and close it.
Popup MakePopup(Node& canvas, const std::string& name, const std::string& title, float width, float height) {
    return LobbyPopup::Make(canvas, name, title, width, height);
}

// Colour comes before alignment here, the reverse of MakeLabel's order, so a caller can give a
// colour and keep the centred default. The two are swapped back in the call.
Text* Label(Node& parent, const std::string& name, const std::string& text, float size, Vec2 anchor, Vec2 position,
            Vec2 box, Color color = SOFT, TextAnchor align = TextAnchor::MiddleCenter) {
    return F::MakeLabel(parent, name, text, size, anchor, position, box, align, color);
}

// Callers use the result without a null check, so pass a button that has a caption node. In this
// code that means buttons made with a non-empty caption.
Text* CaptionOf(Button* button) { return button->GetNode().GetComponentInChildren<Text>(true); }

// Returns the running session untouched if there is one. Otherwise it creates one and fills in
// guest values, so the code after it can read the session's name and id without a null check.
GameManager* EnsureSession(Engine& engine, ClientContext& context) {
    if (GameManager::Instance != nullptr) return GameManager::Instance;
    // Opened directly (no loading scene before it): an empty session, nobody signed in.
    LoadingScene::CreateSession(engine, context);
    // CreateSession returns nothing that is used here; the new session is picked up through the
    // static instance, which it must have set by now because the next line dereferences it.
    GameManager* session = GameManager::Instance;
    session->localPlayerName = "Guest";
    session->tempName = "-1";
    // The profile chooser below uses the same "-1" as the node name of the toggle for the
    // account's own photo, while the stock pictures are "0" to "4".
    session->tempImage = "-1";
    session->lastbonusTime = FillMainMenu::BONUS_COOLDOWN;
    return session;
}

// Creates the ads objects once per run. The node survives scene changes, so a second visit to the
// lobby finds AdsManager::Inst set and returns at once; without an ads service in the context
// nothing is created, and code that uses AdsManager::Inst has to cope with null.
void EnsureAds(Engine& engine, ClientContext& context) {
    if (AdsManager::Inst != nullptr || context.ads == nullptr) return;
    AdsServices services;
    services.ads = context.ads;
    services.reachability = context.reachability;
    Node* node = engine.CreateNode("AdsManager");
    engine.DontDestroyOnLoad(node);
    auto* manager = node->AddComponent<AdsManager>(services);
    // The video component sits on a child of the persistent node, so it survives scene changes
    // together with its parent.
    auto* video = node->AddChild("VideoAdManager")->AddComponent<VideoAdManager>(services);
    if (context.config != nullptr) {
        // An id is overwritten only when the configuration has a value. An empty entry leaves the
        // component's own default in place, and the three ids are decided independently of each
        // other.
        if (!context.config->adGameId.empty()) video->_androidGameId = context.config->adGameId;
        if (!context.config->adRewardedUnit.empty()) video->_androidRewardAdUnitId = context.config->adRewardedUnit;
        if (!context.config->adInterstitialUnit.empty()) {
            video->_androidInterstialAdUnitId = context.config->adInterstitialUnit;
        }
    }
    // The video component is linked after its ids have been set, so the manager is not handed one
    // that still waits for its configured ids.
    manager->SetVideoAdManager(video);
}

// Keeps a popup's panel inactive while the popup is shut, so what sits on it becomes active again (and shows the
// stored state afresh) each time the popup opens; the closing animation still shows it until the popup is gone.
class PanelWhileOpen : public Component {
public:
    // The node to switch on and off. It has to be a different node from the one this component
    // sits on: the component stays on the popup's root so that its check goes on running while the
    // panel is inactive.
    NodeHandle panel;

    std::string_view TypeName() const override { return "PanelWhileOpen"; }

protected:
    // Compares the wanted state with the actual one after the frame's updates. On opening,
    // "isopen" is true while the scale may still be 0, so the panel appears at once. On closing,
    // "isopen" is false but a scale of, say, 0.6 keeps the panel visible; when the scale falls to
    // 0.0001 or less it is switched off.
    void LateUpdate() override {
        Node* content = panel.Get();
        auto* animator = GetNode().GetComponent<Animator>();
        if (content == nullptr || animator == nullptr) return;
        const bool shown = animator->GetBool("isopen") || GetNode().LocalScale().x > 1e-4f;
        // SetActive is called on a change only. The components on the panel therefore go through
        // activation once per opening and not on every frame.
        if (content->ActiveSelf() != shown) content->SetActive(shown);
    }
};

// A settings switch: a tile with the switch's icon (the picture the switch sets) and its name beside it.
Image* SwitchTile(Node& panel, const std::string& name, const std::string& caption, const std::string& icon,
                  float x, Button** button) {
    *button = F::MakeButton(panel, name, "button-blue", caption, {0.5f, 1}, {x, -212}, {320, 80});
    // The function has two results: the button goes out through the pointer parameter, and the
    // icon image is returned so the caller can give it to the toggle component that swaps its
    // picture.
    Node& tile = (*button)->GetNode();
    Image* plate = F::MakeImage(tile, name + "Plate", "circle", {0, 0.5f}, {14, 0}, {60, 60});
    plate->color = Color{0, 0, 0, 0.28f};
    // Neither the plate nor the picture takes taps, so a tap on the icon counts as a tap on the
    // tile's button.
    plate->raycastTarget = false;
    Image* picture = F::MakeImage(plate->GetNode(), name + "Icon", icon, CENTER, {0, 0}, {44, 44});
    picture->raycastTarget = false;
    // The caption node is found by the button's name plus "Text", the same naming that the
    // keyed-text tables rely on. The caption is moved right and narrowed from the tile's 320 to
    // 230 so that it clears the icon plate; if the node is not found, the tile keeps its default
    // layout.
    if (Node* text = tile.FindChild(name + "Text")) {
        text->GetComponent<RectTransform>()->SetAnchoredPosition({34, 2});
        text->GetComponent<RectTransform>()->SetSizeDelta({230, 80});
        text->GetComponent<Text>()->fontSize = 30;
    }
    return picture;
}

// The settings view that lives with the session: name, id and picture, the sound and vibration switches, the
// links and the language choice.
void MakeSettings(Engine& engine, GameManager& session, const LobbyServices& services, const ClientContext& context) {
    // The canvas is kept across scene loads, because the session goes on pointing to the settings
    // view after the lobby is gone. Everything the listeners below capture sits on this canvas or
    // under it, so those pointers last as long as the buttons do.
    Node* canvas = F::MakeCanvas(engine, "SettingsCanvas", SETTINGS_ORDER);
    engine.DontDestroyOnLoad(canvas);
    Popup popup = MakePopup(*canvas, "SettingsPanel", "Settings", 760, 590);
    Node& panel = *popup.panel;
    // The component goes on the popup's root and watches the panel below it. Putting it on the
    // panel would switch it off together with what it controls.
    popup.root->AddComponent<PanelWhileOpen>()->panel = panel.Handle();
    // These three components sit on the canvas and not on the panel, so they stay active while the
    // popup is shut and its panel is inactive.
    auto* view = canvas->AddComponent<Settings>(services);
    auto* sharing = canvas->AddComponent<Sharing>(services);
    auto* mail = canvas->AddComponent<SendEmailToSupport>(services);
    view->settingsProfileImage = F::MakeImage(panel, "SettingsProfileImage", "avatar", {0, 1}, {40, -90}, {100, 100});
    view->settingsNameText = Label(panel, "SettingsNameText", "", 30, {0, 1}, {160, -98}, {250, 40}, Color::White(),
                                   TextAnchor::MiddleLeft);
    view->settingsIDText = Label(panel, "SettingsIDText", "", 24, {0, 1}, {160, -144}, {250, 36}, SOFT,
                                 TextAnchor::MiddleLeft);
    // A guest signs in with Google here; a Google player signs out.
    Button* account = F::MakeButton(panel, "SettingsLoginButton", "button-blue", "Sign in with Google", {1, 1},
                                    {-40, -106}, {300, 66});
    CaptionOf(account)->fontSize = 24;
    auto* accountSwitch = account->GetNode().AddComponent<CheckFacebookLoginButtonInSettingsPanel>();
    accountSwitch->fbLoginText = CaptionOf(account)->GetNode().Handle();
    account->onClick.AddListener([accountSwitch] { accountSwitch->SettingsLogin(); });

    // Both switches get the same small set of services: audio, vibration and the stored settings.
    // The rest of the struct keeps its defaults.
    PresentationServices presentation;
    presentation.audio = context.audio;
    presentation.vibration = context.vibration;
    presentation.settings = context.core.settings;
    // SwitchTile writes the button through this pointer, so the call has to come before the button
    // is used. The tiles are 320 wide and centred at -172 and 172, which leaves a gap of 24
    // between them.
    Button* soundButton = nullptr;
    Image* soundIcon = SwitchTile(panel, "SoundButton", "Sound", SOUND_ON, -172, &soundButton);
    auto* sounds = soundButton->GetNode().AddComponent<ToggleSounds>(presentation, SOUND_ON, SOUND_OFF, soundIcon);
    soundButton->onClick.AddListener([sounds] { sounds->ToggleSound(); });
    Button* vibrationButton = nullptr;
    Image* vibrationIcon = SwitchTile(panel, "VibrationButton", "Vibration", VIBRATION_ON, 172, &vibrationButton);
    auto* vibrations = vibrationButton->GetNode().AddComponent<ToggleVibration>(presentation, VIBRATION_ON,
                                                                                VIBRATION_OFF, vibrationIcon);
    vibrationButton->onClick.AddListener([vibrations] { vibrations->ToggleVibrations(); });

    struct Link {
        const char* name;
        const char* caption;
        std::function<void()> action;
    };
    // The order of the entries sets their place and colour: the first four form the upper blue
    // row, the last four the lower green one. With eight entries both rows are full; a ninth would
    // land on the fifth, since only two heights exist.
    const std::array<Link, 8> links{{{"AboutUsButton", "About us", [view] { view->OpenAboutUsPage(); }},
                                     {"TermsButton", "Terms", [view] { view->OpenTermsPage(); }},
                                     {"RateUsButton", "Rate us", [view] { view->OpenRateUsPage(); }},
                                     {"LikeUsButton", "Like us", [view] { view->OpenFBLikeUsPage(); }},
                                     {"SupportButton", "Support", [mail] { mail->SendEmail(); }},
                                     {"ShareButton", "Share", [sharing] { sharing->Share(); }},
                                     {"WhatsappButton", "WhatsApp", [sharing] { sharing->WhatsappSharing(); }},
                                     {"FBShareButton", "Invite", [sharing] { sharing->FBShare(); }}}};
    for (std::size_t i = 0; i < links.size(); ++i) {
        // The column is the index modulo 4, so x takes the values -255, -85, 85 and 255. The
        // buttons are 156 wide, which leaves 14 between neighbours. For example, i = 5 is
        // "Share"'s neighbour "WhatsApp" only at i = 6; i = 5 itself gives column 1, x = -85, in
        // the lower row.
        float x = -255.0f + 170.0f * static_cast<float>(i % 4);
        float y = i < 4 ? -314.0f : -398.0f;
        Button* button = F::MakeButton(panel, links[i].name, i < 4 ? "button-blue" : "button-green", links[i].caption,
                                       {0.5f, 1}, {x, y}, {156, 70});
        CaptionOf(button)->fontSize = 25;
        button->onClick.AddListener(links[i].action);
    }

    // Language: the switch that is off asks for a restart.
    Label(panel, "LanguageCaption", "Language", 26, {0, 1}, {47, -496}, {180, 40}, SOFT, TextAnchor::MiddleLeft);
    // The group node is only a holder for the ToggleGroup. The two toggles are children of the
    // panel and are tied together by the group pointer, so that one of the languages is selected
    // at a time.
    Node* languageGroup = F::MakeRect(panel, "LanguageGroup", CENTER, {0, 0}, {10, 10});
    auto* group = languageGroup->AddComponent<ToggleGroup>();
    Toggle* english = F::MakeToggle(panel, "EnglishToggle", "English", {0, 1}, {250, -498}, group);
    Toggle* hindi = F::MakeToggle(panel, "HindiToggle", "Hindi", {0, 1}, {480, -498}, group);
    auto* language = panel.AddComponent<SetLanguage>();
    language->engToggle = english->GetNode().Handle();
    language->hiToggle = hindi->GetNode().Handle();
    // The restart request needs a way to end the app, so the quit callback is passed on from the
    // context.
    language->quitApp = context.quitApp;

    // Links nodes to text keys by node name: a popup's title is its name plus "Title", a button's
    // caption its name plus "Text", a toggle's its name plus "Label". Renaming a control above
    // means changing its entry here too, or its text no longer follows the language.
    KeyedLabels::Attach(*canvas, {{"SettingsPanelTitle", "settings_title"},
                                {"SoundButtonText", "settings_sound"},
                                {"VibrationButtonText", "settings_vibration"},
                                {"AboutUsButtonText", "settings_about_us"},
                                {"TermsButtonText", "settings_terms"},
                                {"RateUsButtonText", "settings_rate_us"},
                                {"LikeUsButtonText", "settings_like_us"},
                                {"SupportButtonText", "settings_support"},
                                {"ShareButtonText", "settings_share"},
                                {"WhatsappButtonText", "settings_whatsapp"},
                                {"FBShareButtonText", "settings_invite"},
                                {"LanguageCaption", "settings_language"},
                                {"EnglishToggleLabel", "settings_english"},
                                {"HindiToggleLabel", "settings_hindi"},
                                {"SettingsLoginButtonText", "sign_in_google"}});
    // Storing the view in the session also marks the settings as built: CreateSessionCanvases
    // tests sCanvas before calling this function. The handle beside it refers to the popup's root,
    // not to the whole canvas.
    session.sCanvas = view;
    session.settingCanvas = popup.root->Handle();
}

// One row of the table chooser: the prefix for the list's node names, the text on its tab, the
// game type its slots stand for, how many slots it gets, and whether a line for the bet text is
// placed below them.
struct ListLayout {
    const char* name;
    const char* tab;
    GameType type;
    std::size_t slots;
    bool caption;
};

// Builds one list with its slots hidden and their lock covers off, and returns the component so
// that Build can hand it to the menu. The slot count is fixed here; which slots are shown is
// decided later.
BootAmountList* MakeList(Node& area, const ListLayout& layout, float slotWidth, float slotHeight) {
    constexpr float top = -10;
    Node* holder = F::MakeRect(area, layout.name, CENTER, {0, -40}, {960, 320});
    auto* list = holder->AddComponent<BootAmountList>();
    list->listingType = std::string(TypeText(layout.type));
    // The same step, slot width plus 16, is used for the slot positions in the loop below. Change
    // both together, or the list's spacing no longer matches the initial layout.
    list->slotSpacing = slotWidth + 16;
    const auto count = static_cast<float>(layout.slots);
    for (std::size_t j = 0; j < layout.slots; ++j) {
        std::string name = std::string(layout.name) + "Slot" + std::to_string(j);
        // Centres the row on the holder. Five slots 170 wide have a step of 186 and sit at -372,
        // -186, 0, 186 and 372; four sit at -279, -93, 93 and 279. The five take 914 of the
        // holder's 960.
        float x = (static_cast<float>(j) - (count - 1) / 2.0f) * (slotWidth + 16);
        Button* slot = F::MakeButton(*holder, name, "button-green", "", {0.5f, 1}, {x, top}, {slotWidth, slotHeight});
        F::MakeImage(slot->GetNode(), name + "Chip", "chip-blue", {0.5f, 1}, {0, -14}, {56, 56})->raycastTarget = false;
        auto* boot = slot->GetNode().AddComponent<GetBootAmount>();
        boot->gameType = layout.type;
        // No amount until the server's listing gives one; the slot shows only then.
        boot->bootAmountText = Label(slot->GetNode(), name + "Amount", "", 30, {0.5f, 0}, {0, 18},
                                     {slotWidth - 10, 40}, Color::White());
        // The cover has the slot's full size and is created after the chip and the amount, so it
        // is drawn over both and dims them.
        Image* lock = F::MakeImage(slot->GetNode(), "LockImage", "rounded", CENTER, {0, 0}, {slotWidth, slotHeight}, 12);
        lock->color = Color{0, 0, 0, 0.6f};
        Label(lock->GetNode(), name + "Locked", "LOCKED", 22, {0.5f, 1}, {0, -28}, {slotWidth, 30}, GOLD);
        // The key is attached on the cover itself because the label's name differs per slot, such
        // as "LimitListSlot0Locked". The canvas-wide table at the end of Build therefore has no
        // entries for these labels.
        KeyedLabels::Attach(lock->GetNode(), {{(name + "Locked").c_str(), "lobby_locked"}});
        lock->GetNode().SetActive(false);
        slot->onClick.AddListener([boot] { boot->SelectBootAmount(); });
        // Slots are stored in left-to-right order and as handles. Build later takes the first one
        // of the private list to reach its table calls.
        list->slots.push_back(slot->GetNode().Handle());
        slot->GetNode().SetActive(false);
    }
    if (layout.caption) {
        // Sits 16 below the slots: with a height of 160 the position is -10 - 160 - 16 = -186 from
        // the holder's top. The text starts empty.
        list->caption = Label(*holder, std::string(layout.name) + "BetText", "", 24, {0.5f, 1}, {0, top - slotHeight - 16},
                              {600, 34}, GOLD);
    }
    return list;
}

}  // namespace

// Copies the parts of the context that the lobby components need. Without a configuration the
// addresses, package id and support mail keep their default values, while the service pointers and
// callbacks are still passed on.
LobbyServices MainMenuScene::LobbyServicesOf(const ClientContext& context) {
    LobbyServices services;
    services.urlOpener = context.urlOpener;
    services.share = context.share;
    services.web = context.web;
    if (const AppConfig* config = context.config) {
        services.privacyUrl = config->privacyUrl;
        services.facebookPageUrl = config->facebookPageUrl;
        services.downloadUrl = config->downloadUrl;
        services.storePageUrl = config->storePageUrl;
        services.packageId = config->packageId;
        services.supportMail = config->supportMail;
    }
    services.quitApp = context.quitApp;
    services.autoplayGames = context.autoplayGames;
    // Autoplay needs a table search, so a positive game count turns it on even when the context's
    // own flag is off: findTable false with autoplayGames 3 gives true.
    services.findTable = context.findTable || context.autoplayGames > 0;
    return services;
}

// The session must come first, as the settings and store canvases are recorded on it and their
// pointers decide whether they are built at all. Calling this again with both pointers set builds
// neither a second time.
void MainMenuScene::CreateSessionCanvases(Engine& engine, ClientContext& context) {
    GameManager* session = EnsureSession(engine, context);
    LoadingScene::CreateAudioManager(engine, context);
    if (session->sCanvas == nullptr) MakeSettings(engine, *session, LobbyServicesOf(context), context);
    if (session->inAppValuesCanvas == nullptr) StoreCanvas::Build(engine, *session, context.purchases);
    EnsureAds(engine, context);
}

void MainMenuScene::Build(Engine& engine, ClientContext& context) {
    CreateSessionCanvases(engine, context);
    // Not null here, because CreateSessionCanvases has just made sure that a session exists.
    GameManager* session = GameManager::Instance;
    LobbyServices services = LobbyServicesOf(context);

    Node* canvas = F::MakeCanvas(engine, "MainMenuCanvas");
    LoadingScene::MakeBackground(*canvas);
    // The menu component lives on the canvas that also holds the buttons, so the raw pointer
    // captured by their listeners stays valid as long as they can be tapped.
    auto* menu = canvas->AddComponent<FillMainMenu>(services);

    // --- top bar: profile, balances, store, deals, settings, exit
    Image* bar = F::MakeImage(*canvas, "TopBar", "panel", {0.5f, 1}, {0, 0}, {1280, 100}, 20);
    Node& top = bar->GetNode();
    menu->profileImage = F::MakeImage(top, "ProfileImage", "avatar", {0, 0.5f}, {16, 0}, {76, 76});
    menu->profileNameText = Label(top, "ProfileNameText", "", 28, {0, 0.5f}, {104, 14}, {250, 36}, Color::White(),
                                  TextAnchor::MiddleLeft);
    // The id is read from the session once, while the screen is built. No field of the menu refers
    // to this label, so a later change of the id would not reach it through the menu.
    Label(top, "ProfileIdText", "ID : " + session->id, 18, {0, 0.5f}, {104, -20}, {150, 28}, SOFT,
          TextAnchor::MiddleLeft);
    Button* rename = F::MakeButton(top, "NameChangeButton", "button-gray", "Edit", {0, 0.5f}, {262, -20}, {80, 34});
    menu->nameChangeButton = rename->GetNode().Handle();
    Image* vip = F::MakeImage(top, "VipBadge", "badge", {0, 0.5f}, {352, 0}, {70, 40});
    Label(vip->GetNode(), "VipBadgeText", "VIP", 20, CENTER, {0, 0}, {66, 36}, Color::White());
    menu->vipGO = vip->GetNode().Handle();

    Image* chipsBox = F::MakeImage(top, "ChipsBox", "panel", CENTER, {-130, 0}, {270, 62}, 16);
    // Kept in a variable because this icon is also the place where the daily bonus chips end their
    // flight.
    Image* stack = F::MakeImage(chipsBox->GetNode(), "ChipsIcon", "chip", {0, 0.5f}, {8, 0}, {48, 48});
    menu->profileChipsText = Label(chipsBox->GetNode(), "ProfileChipsText", "0", 30, {0, 0.5f}, {62, 0}, {150, 44}, GOLD,
                                   TextAnchor::MiddleLeft);
    menu->profileChipsText->bestFit = true;  // crores of chips still fit beside the store button
    Button* addChips = F::MakeButton(chipsBox->GetNode(), "AddChipsButton", "button-green", "+", {1, 0.5f}, {-6, 0},
                                     {50, 50});
    Image* forceBox = F::MakeImage(top, "ForceBox", "panel", CENTER, {160, 0}, {220, 62}, 16);
    F::MakeImage(forceBox->GetNode(), "ForceIcon", "icon-star", {0, 0.5f}, {8, 0}, {44, 44});
    menu->profileForceSideshowText = Label(forceBox->GetNode(), "ProfileForceSideshowText", "0", 30, {0, 0.5f},
                                           {60, 0}, {150, 44}, Color::White(), TextAnchor::MiddleLeft);
    menu->profileForceSideshowText->bestFit = true;
    ConnectivityWatch::AddSignalIcon(top, CENTER, {316, 0}, 48);
    Button* deals = F::MakeButton(top, "DealsButton", "button-yellow", "Deals", {1, 0.5f}, {-160, 0}, {120, 60});
    // A pulsing star tells that the deals are worth a look.
    Image* dealsStar = F::MakeImage(deals->GetNode(), "DealsStar", "icon-star", {1, 1}, {8, 8}, {26, 26});
    dealsStar->raycastTarget = false;
    dealsStar->GetNode().AddComponent<ZoomInOut>()->img = dealsStar;
    Button* settings = F::MakeButton(top, "SettingsButton", "icon-settings", "", {1, 0.5f}, {-88, 0}, {60, 60});
    Button* exit = F::MakeButton(top, "ExitButton", "icon-back", "", {1, 0.5f}, {-16, 0}, {60, 60});

    // --- table chooser: six tabs over six lists
    Image* chooser = F::MakeImage(*canvas, "TableChooser", "panel", CENTER, {0, 6}, {1040, 440}, 28);
    Node& area = chooser->GetNode();
    // The index ties everything together: tab i shows list i, the menu's fields below are filled
    // by fixed position, and the private-table controls are put into lists[2]. Reordering or
    // inserting a row means changing those places as well.
    const std::array<ListLayout, 6> layouts{{
        {"LimitList", "Limit", GameType::Limit, 5, true},
        {"NoLimitList", "No Limit", GameType::NoLimit, 5, true},
        {"PrivateList", "Private", GameType::Private, 5, false},
        {"TournamentList", "Tournament", GameType::Tournament, 3, false},
        {"VariationList", "Variation", GameType::Variation_Limit, 5, true},
        {"VariationNoLimitList", "Variation NL", GameType::Variation_NoLimit, 4, false},
    }};
    std::array<BootAmountList*, 6> lists{};
    std::array<Button*, 6> tabs{};
    for (std::size_t i = 0; i < layouts.size(); ++i) {
        // Six tabs 160 wide at a step of 168 run from -420 to 420. They take 1000 of the panel's
        // 1040, with 8 between neighbours.
        float x = -420.0f + 168.0f * static_cast<float>(i);
        tabs[i] = F::MakeButton(area, std::string("Tab") + layouts[i].name, "button-blue", layouts[i].tab, {0.5f, 1},
                                {x, -18}, {160, 56});
        CaptionOf(tabs[i])->fontSize = 21;
        // Private slots are smaller, 150 by 140, since that list also holds a row of buttons and
        // the code field along its bottom edge.
        lists[i] = MakeList(area, layouts[i], layouts[i].type == GameType::Private ? 150.0f : 170.0f,
                            layouts[i].type == GameType::Private ? 140.0f : 160.0f);
    }
    // A second loop is needed because each listener copies both arrays. Added in the first loop,
    // the copy for tab 0 would still hold null for the tabs and lists after it, and a tap would
    // dereference them.
    for (std::size_t i = 0; i < layouts.size(); ++i) {
        tabs[i]->onClick.AddListener([lists, tabs, i] {
            for (std::size_t k = 0; k < lists.size(); ++k) {
                lists[k]->GetNode().SetActive(k == i);
                if (auto* image = tabs[k]->GetNode().GetComponent<Image>()) image->sprite = k == i ? "button-yellow" : "button-blue";
            }
        });
        lists[i]->GetNode().SetActive(i == 0);
    }
    // The first list is the one left active above, so its tab gets the selected colour to match
    // until a tap repaints all six.
    tabs[0]->GetNode().GetComponent<Image>()->sprite = "button-yellow";
    menu->playNowBootAmount = lists[0];
    menu->noLimitBootAmountList = lists[1];
    menu->privateBootAmountList = lists[2];
    menu->tournamentBootAmountList = lists[3];
    menu->variationLimitBootAmountList = lists[4];
    menu->variationNoLimitBootAmountList = lists[5];
    // These three lists are the ones whose layout asks for a caption; the other three have no bet
    // text to hand over.
    menu->playNowBetTxt = lists[0]->caption;
    menu->noLimitBetTxt = lists[1]->caption;
    menu->variationBetTxt = lists[4]->caption;

    // Private tables: create with the chosen amount, return to the previous one, or join by code.
    Node& privateArea = lists[2]->GetNode();
    // Both buttons go through the component of the first private slot, whichever amount is chosen.
    // The private layout must therefore keep at least one slot, as front() on an empty vector is
    // undefined.
    auto* firstPrivate = lists[2]->slots.front().Get()->GetComponent<GetBootAmount>();
    Button* create = F::MakeButton(privateArea, "CreatePrivateButton", "button-yellow", "Create Table", {0.5f, 0},
                                   {-330, 24}, {220, 64});
    create->onClick.AddListener([firstPrivate] { firstPrivate->CreatePrivateTable(); });
    Button* previous = F::MakeButton(privateArea, "PreviousTableButton", "button-blue", "Previous Table", {0.5f, 0},
                                     {-90, 24}, {220, 64});
    previous->onClick.AddListener([firstPrivate] { firstPrivate->JoinPreviousTable(); });
    for (Button* button : {create, previous}) {
        // The captions keep a margin inside their buttons, in either language.
        CaptionOf(button)->GetNode().GetComponent<RectTransform>()->SetSizeDelta({200, 56});
        CaptionOf(button)->fontSize = 22;
    }
    // The menu holds the code field because the Join button calls the menu, not a slot. The row
    // from Create to Join is centred at -330, -90, 150 and 340, which leaves gaps of 20, 20 and
    // 15.
    menu->privateTableIF = F::MakeInputField(privateArea, "PrivateCodeInput", "Enter code", {0.5f, 0}, {150, 24},
                                             {220, 64});
    Button* join = F::MakeButton(privateArea, "JoinPrivateButton", "button-green", "Join", {0.5f, 0}, {340, 24},
                                 {130, 64});

    // --- bottom bar: bonus, free chips, Andar Bahar, slots, share; the tip on a line above it
    menu->bonusTimerButton = F::MakeButton(*canvas, "BonusButton", "button-yellow", "Bonus", {0, 0}, {24, 22},
                                           {250, 76});
    // The timer writes on the button's own caption instead of a separate label. The same node has
    // a keyed text in the table at the end, so both act on one Text.
    menu->bonusTimerText = CaptionOf(menu->bonusTimerButton);
    Button* video = F::MakeButton(*canvas, "WatchVideoButton", "button-blue", "Free Chips", {0, 0}, {288, 22},
                                  {190, 76});
    CaptionOf(video)->fontSize = 30;
    // Now and then a shine fills the Free Chips button and shakes, to draw the eye to the free chips.
    Image* shine = F::MakeImage(video->GetNode(), "FreeChipsShine", "rounded", CENTER, {0, 0}, {186, 72}, 16);
    shine->color = Color{1, 1, 1, 0.25f};
    shine->raycastTarget = false;
    shine->type = Image::Type::Filled;
    // A filled image with an amount of 0 draws nothing, so the shine is invisible until ShakeIt
    // changes the amount.
    shine->SetFillAmount(0.0f);
    shine->GetNode().AddComponent<ShakeIt>()->img = shine;
    // The tip types itself out.
    RichText* tip = F::MakeRichLabel(*canvas, "TipText", "", 20, {0.5f, 0}, {0, 100}, {760, 48},
                                     TextAnchor::MiddleCenter, SOFT);
    tip->GetNode().AddComponent<GenerateRandomTips>()->random = services.random;
    tip->GetNode().AddComponent<TextTyper>();
    Button* andarBahar = F::MakeButton(*canvas, "AndarBaharButton", "button-red", "Andar Bahar", {0.5f, 0},
                                       {16, 22}, {250, 76});
    Button* slots = F::MakeButton(*canvas, "SlotsButton", "button-red", "Slots", {1, 0}, {-246, 22}, {200, 76});
    Button* share = F::MakeButton(*canvas, "LobbyShareButton", "button-green", "Share", {1, 0}, {-24, 22}, {200, 76});

    // --- popups
    Popup exitPopup = MakePopup(*canvas, "ExitPopup", "Leave Teen Patti?", 560, 300);
    Label(*exitPopup.panel, "ExitMessage", "Do you really want to quit the game?", 26, CENTER, {0, 20}, {480, 60});
    Button* exitYes = F::MakeButton(*exitPopup.panel, "ExitConfirmButton", "button-red", "Quit", {0.5f, 0},
                                    {-110, 36}, {180, 66});
    Button* exitNo = F::MakeButton(*exitPopup.panel, "ExitCancelButton", "button-green", "Stay", {0.5f, 0}, {110, 36},
                                   {180, 66});
    menu->exitPopup = exitPopup.control;

    Popup ads = MakePopup(*canvas, "WatchAdsPopup", "Free Chips", 580, 320);
    Label(*ads.panel, "WatchAdsMessage", "Watch a short video to win free chips!", 26, CENTER, {0, 20}, {500, 60});
    Button* watch = F::MakeButton(*ads.panel, "WatchVideoNowButton", "button-green", "Watch", {0.5f, 0}, {0, 36},
                                  {220, 66});
    menu->watchAdsPopup = ads.control;

    Popup promotion = MakePopup(*canvas, "PromotionalPopup", "", 900, 560);
    Button* picture = F::MakeButton(*promotion.panel, "PromotionalImage", "panel-light", "", CENTER, {0, -20},
                                    {820, 440});
    // The picture is shown by the button's own image, so the whole promotion is its own tap area.
    menu->promotionalImage = picture->GetNode().GetComponent<Image>();
    menu->promotionalPopup = promotion.control;

    Popup seen = MakePopup(*canvas, "VideoSeenPopup", "Video Reward", 560, 340);
    menu->videoChipsReward = Label(*seen.panel, "VideoChipsReward", "", 40, CENTER, {0, 10}, {480, 50}, GOLD);
    menu->videoForceReward = Label(*seen.panel, "VideoForceReward", "", 26, CENTER, {0, -44}, {480, 36});
    menu->videoSeenGO = seen.control;

    Popup booted = MakePopup(*canvas, "BootedOutPopup", "", 620, 340);
    // The popup is made with an empty title and gets a title label of its own, because the menu
    // sets title and body together according to the reason for the message.
    menu->bootedOutTitle = Label(*booted.panel, "BootedOutTitle", "", 34, {0.5f, 1}, {0, -24}, {520, 50}, GOLD);
    menu->bootedOutBody = Label(*booted.panel, "BootedOutBody", "", 26, CENTER, {0, -10}, {540, 120});
    menu->bootedOutPopup = booted.control;

    Popup vipForm = MakePopup(*canvas, "VipDetailsPopup", "VIP Details", 620, 400);
    auto* vipDetails = vipForm.root->AddComponent<SubmitVIPDetails>();
    // The form and the menu share one popup control, so either of them can open or close it.
    vipDetails->vipGO = vipForm.control;
    vipDetails->number = F::MakeInputField(*vipForm.panel, "VipNumberInput", "Mobile number", CENTER, {0, 50},
                                           {460, 60});
    vipDetails->number->contentType = InputField::ContentType::IntegerNumber;
    vipDetails->email = F::MakeInputField(*vipForm.panel, "VipEmailInput", "E-mail address", CENTER, {0, -24},
                                          {460, 60});
    vipDetails->email->contentType = InputField::ContentType::EmailAddress;
    Button* submit = F::MakeButton(*vipForm.panel, "VipSubmitButton", "button-green", "Submit", {0.5f, 0}, {0, 30},
                                   {220, 64});
    submit->onClick.AddListener([vipDetails] { vipDetails->SubmitVIPDetailsButton(); });
    menu->vipDetailsGO = vipForm.control;

    // Profile chooser: name variants of the account name and the pictures ("-1" the account's photo).
    Popup chooserPopup = MakePopup(*canvas, "ProfilePopup", "Your Profile", 900, 540);
    auto* profile = chooserPopup.root->AddComponent<UpdateProfileData>();
    profile->fillMainMenu = menu;
    profile->proText = Label(*chooserPopup.panel, "ProText", "", 28, {0.5f, 1}, {0, -80}, {700, 40}, Color::White());
    std::string first = URL::TrimNameForOthers(session->localPlayerName, true, "-1");
    // A one-word account name is its own first name: offer each variant once, so a stored choice matches one toggle.
    std::vector<std::string> names;
    // Keeps the first occurrence of each variant and their order. If both trims give "Guest", the
    // four candidates shrink to three: "Guest", "Guest TP" and "Lucky Guest".
    for (std::string name : {URL::TrimName(session->localPlayerName), first, first + " TP", "Lucky " + first}) {
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
    }
    Node* nameGroup = F::MakeRect(*chooserPopup.panel, "NameGroup", CENTER, {0, 0}, {10, 10});
    auto* nameToggles = nameGroup->AddComponent<ToggleGroup>();
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Toggles are 210 apart and the row keeps its middle at -85 when names drop out: four sit
        // at -400, -190, 20 and 230, three at -295, -85 and 125. The arithmetic is unsigned, so
        // there must be no more than four names; with five, 4 - names.size() would wrap to a huge
        // value.
        Toggle* t = F::MakeToggle(*chooserPopup.panel, "NameToggle" + std::to_string(i), names[i], CENTER,
                                  {-400.0f + 105.0f * static_cast<float>(4 - names.size() + 2 * i), 70},
                                  nameToggles);
        profile->nameToggles.push_back(t);
    }
    Node* pictureGroup = F::MakeRect(*chooserPopup.panel, "PictureGroup", CENTER, {0, 0}, {10, 10});
    auto* pictureToggles = pictureGroup->AddComponent<ToggleGroup>();
    // Runs from -1, the account's photo, to 4, the last stock picture. The six choices stand 140
    // apart from -350 to 350, with each toggle below its picture.
    for (int i = -1; i < 5; ++i) {
        float x = -350.0f + 140.0f * static_cast<float>(i + 1);
        Image* choice = F::MakeImage(*chooserPopup.panel, "ProfileChoice" + std::to_string(i + 1), "avatar", CENTER,
                                     {x, -40}, {90, 90});
        if (i >= 0) session->LoadImage(choice, std::to_string(i));  // the stock picture, once downloaded
        // The toggle's node name is the picture number itself, "-1" to "4", while the image above
        // it counts from 0. Picture 2 is thus "ProfileChoice3" with a toggle named "2".
        Toggle* t = F::MakeToggle(*chooserPopup.panel, std::to_string(i), "", CENTER, {x, -110}, pictureToggles);
        profile->profileToggles.push_back(t);
    }
    Button* save = F::MakeButton(*chooserPopup.panel, "SaveProfileButton", "button-green", "Save", {0.5f, 0}, {0, 24},
                                 {220, 64});
    save->onClick.AddListener([profile] { profile->ChangeNameAndProfile(); });
    menu->profileData = profile;
    // "ProfileChoice0" is the account's photo, the one choice for which the loop loads no stock
    // picture, so the menu gets the image. The lookup is by name and unchecked, so it has to stay
    // after the loop and follow its naming.
    menu->initialProfileImage = chooserPopup.panel->FindChild("ProfileChoice0")->GetComponent<Image>();
    // The listener captures the control pointer and not the Popup struct, which is a local
    // variable and ends with Build.
    OpenClosePopup* profileControl = chooserPopup.control;
    rename->onClick.AddListener([profileControl] { profileControl->OpenPopup(); });

    // Daily bonus chest: the chips fly from the chest to the balance's chip.
    Popup bonus = MakePopup(*canvas, "BonusPopup", "Daily Bonus", 620, 420);
    Node* content = F::MakeRect(*bonus.panel, "BonusContent", CENTER, {0, 0}, {600, 340});
    F::MakeImage(*content, "BonusChest", "coin", CENTER, {0, 50}, {120, 120});
    menu->rewardText = Label(*content, "RewardText", "", 38, CENTER, {0, -40}, {500, 48}, GOLD);
    menu->forceSideShowText = Label(*content, "ForceSideShowText", "", 24, CENTER, {0, -84}, {500, 34});
    Button* collect = F::MakeButton(*content, "CollectButton", "button-green", "Collect", {0.5f, 0}, {0, -10},
                                    {220, 64});
    // The component sits on the popup's root, outside the content node it is given as bonusGO. It
    // shares the two reward texts with the menu, so both write to the same labels.
    auto* chest = bonus.root->AddComponent<TapToOpenBonus>();
    chest->bonusGO = content->Handle();
    chest->chipsText = menu->rewardText;
    chest->forceText = menu->forceSideShowText;
    // Template and path points are children of the canvas, not of the popup, so the popup's
    // scaling does not move them. The template comes after the popup in the canvas and is kept
    // inactive, so it is not itself seen.
    Image* chipTemplate = F::MakeImage(*canvas, "BonusChipTemplate", "chip", CENTER, {0, 0}, {60, 60});
    chipTemplate->raycastTarget = false;
    chipTemplate->GetNode().SetActive(false);
    chest->chipsTemplateGO = chipTemplate->GetNode().Handle();
    chest->chipsPos = F::MakeRect(*canvas, "BonusChipStart", CENTER, {0, 40}, {10, 10})->Handle();
    chest->mainchipsPos = stack->GetNode().Handle();
    // Offsets from the canvas centre, leading left and up from the start at {0, 40}. They are
    // pushed in the order of the array, so the order here is the order of the path.
    const std::array<Vec2, 3> path{{{-150, 160}, {-260, 280}, {-405, 310}}};
    for (std::size_t i = 0; i < path.size(); ++i) {
        chest->waypoints.push_back(F::MakeRect(*canvas, "BonusWaypoint" + std::to_string(i), CENTER, path[i], {10, 10})->Handle());
    }
    collect->onClick.AddListener([chest] { chest->CollectButtonOnCLick(); });
    OpenClosePopup* bonusControl = bonus.control;
    bonusControl->isAdOnClose = true;  // now and then an interstitial follows the collected bonus
    // The Collect listener does not close the popup itself. Closing hangs on this hook, so the
    // popup stays open while the chips are on their way.
    chest->onChipsFlown = [bonusControl] { bonusControl->ClosePopup(); };
    menu->tapToOpenBonus = chest;
    menu->bonusOpenGO = bonus.control;

    // --- wiring
    addChips->onClick.AddListener([menu] { menu->PackageListing(); });
    deals->onClick.AddListener([menu] { menu->OpenDealsMenu(); });
    settings->onClick.AddListener([menu] { menu->OpenSettingsPanel(); });
    exit->onClick.AddListener([menu] { menu->OpenExitPopup(); });
    join->onClick.AddListener([menu] { menu->JoinPrivateTableButton(); });
    menu->bonusTimerButton->onClick.AddListener([menu] { menu->DailyBonus(); });
    video->onClick.AddListener([menu] { menu->OpenWatchAdsPopup(); });
    // The popup is closed before the video is requested, so it is not still open when the player
    // comes back from the video.
    watch->onClick.AddListener([menu] {
        menu->CloseWatchAdsPopup();
        menu->ShowRewardedVideo();
    });
    slots->onClick.AddListener([menu] { menu->OpenSlotsScene(); });
    andarBahar->onClick.AddListener([menu] { menu->OpenAndarBaharScene(); });
    // Sharing lives on the settings canvas, outside this scene, so it is looked up at the moment
    // of the tap instead of being captured. If it does not exist, the tap does nothing.
    share->onClick.AddListener([] {
        if (Sharing::Inst != nullptr) Sharing::Inst->Share();
    });
    picture->onClick.AddListener([menu] { menu->ClickPromotionalImage(); });
    exitYes->onClick.AddListener([menu] { menu->ExitGame(); });
    OpenClosePopup* exitControl = exitPopup.control;
    exitNo->onClick.AddListener([exitControl] { exitControl->ClosePopup(); });
    // The back key takes the same path as the exit button: it asks first and does not leave the
    // game directly.
    canvas->AddComponent<BackKeyListener>()->onBack.AddListener([menu] { menu->OpenExitPopup(); });
    // Last, so the reconnect notice covers the whole lobby.
    ConnectivityWatch::AddTo(*canvas, LoadingScene::StartupServicesOf(context));
    // Comes after all nodes are made, since labels are matched by name. "ReconnectButtonText" is
    // not created by the layout above, so the connectivity notice has to be added before this
    // call. Titles and messages that the menu fills at run time, such as those of the booted-out
    // popup, have no entry.
    KeyedLabels::Attach(*canvas, {{"BonusButtonText", "bonus"},
                                {"TabLimitListText", "lobby_tab_limit"},
                                {"TabNoLimitListText", "lobby_tab_no_limit"},
                                {"TabPrivateListText", "lobby_tab_private"},
                                {"TabTournamentListText", "lobby_tab_tournament"},
                                {"TabVariationListText", "lobby_tab_variation"},
                                {"TabVariationNoLimitListText", "lobby_tab_variation_nl"},
                                {"NameChangeButtonText", "lobby_edit"},
                                {"VipBadgeText", "lobby_vip"},
                                {"DealsButtonText", "lobby_deals"},
                                {"CreatePrivateButtonText", "lobby_create_table"},
                                {"PreviousTableButtonText", "lobby_previous_table"},
                                {"JoinPrivateButtonText", "lobby_join"},
                                {"WatchVideoButtonText", "lobby_free_chips"},
                                {"SlotsButtonText", "lobby_slots"},
                                {"AndarBaharButtonText", "lobby_andar_bahar"},
                                {"LobbyShareButtonText", "lobby_share"},
                                {"ExitPopupTitle", "lobby_exit_title"},
                                {"ExitMessage", "lobby_exit_message"},
                                {"ExitConfirmButtonText", "lobby_quit"},
                                {"ExitCancelButtonText", "lobby_stay"},
                                {"WatchAdsPopupTitle", "lobby_free_chips_title"},
                                {"WatchAdsMessage", "lobby_watch_message"},
                                {"WatchVideoNowButtonText", "lobby_watch"},
                                {"VideoSeenPopupTitle", "lobby_video_reward"},
                                {"VipDetailsPopupTitle", "lobby_vip_details"},
                                {"VipSubmitButtonText", "lobby_submit"},
                                {"ProfilePopupTitle", "lobby_your_profile"},
                                {"SaveProfileButtonText", "lobby_save"},
                                {"BonusPopupTitle", "lobby_daily_bonus"},
                                {"CollectButtonText", "lobby_collect"},
                                {"ReconnectButtonText", "lobby_reconnect"},
                                {"PrivateCodeInputPlaceholder", "lobby_hint_code"},
                                {"VipNumberInputPlaceholder", "lobby_hint_mobile"},
                                {"VipEmailInputPlaceholder", "lobby_hint_email"}});
}

}  // namespace tp

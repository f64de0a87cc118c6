/*
 * Builds the login screen and connects its buttons to the sign-in code. Install puts the hooks
 * into the client context that attach the sign-in companions to a session, log in again and send
 * analytics events; Build then makes the session if needed, the artwork, the login panel and the
 * block notice. The panel stays hidden behind a waiting panel that StartupManager is given along
 * with it. Taps go from a button through a component handle to LoadLoginElements, while TermsGate
 * keeps both login buttons in step with the terms toggle.
 */
#include "scenes/LoginScene.h"

#include "core/AppConfig.h"
#include "core/GameManager.h"
#include "platform/engine/ComponentHandle.h"
#include "platform/engine/Engine.h"
#include "platform/services/UrlOpenerService.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiFactory.h"
#include "platform/ui/UiTestDriver.h"
#include "scenes/ClientContext.h"
#include "scenes/KeyedLabels.h"
#include "media/ImageDownloader.h"
#include "media/MediaServices.h"
#include "core/SettingsKeys.h"
#include "platform/storage/SettingsStore.h"
#include "scenes/LoadingScene.h"
#include "signin/AnalyticsManager.h"
#include "signin/LoadLoginElements.h"
#include "signin/LoginManager.h"
#include "signin/LoginPopup.h"
#include "signin/SignInCompanions.h"
#include "startup/LanguageSetting.h"
#include "startup/LoadingText.h"
#include "startup/LocalizationManager.h"
#include "startup/StartupManager.h"

namespace tp {

namespace {

using F = UiFactory;
constexpr Vec2 CENTER{0.5f, 0.5f};
constexpr Vec2 TOP{0.5f, 1.0f};
constexpr Vec2 BOTTOM{0.5f, 0.0f};
constexpr Color GOLD = LoadingScene::GOLD;
constexpr Color SOFT = LoadingScene::SOFT;
// Translucent: an alpha of 150 out of 255 is about 0.59.
constexpr Color LINE = Color::FromBytes(212, 164, 64, 150);

// Gives nullptr both when the handle has no node and when the node has no such component, so
// callers need only one check.
template <class T>
T* ComponentOf(const NodeHandle& handle) {
    Node* node = handle.Get();
    return node ? node->GetComponent<T>() : nullptr;
}

// The terms toggle of the login screen: on when the screen starts; both login buttons are usable exactly while it
// is on. Its link opens the privacy page.
class TermsGate : public Component {
public:
    // fblogin holds the node named "GoogleButton"; Build fills in both button handles, and
    // TermsRow fills in the toggle.
    NodeHandle fblogin, guestlogin, termsToggle;
    UrlOpenerService* urlOpener = nullptr;
    std::string privacyUrl;

    std::string_view TypeName() const override { return "TermsGate"; }

    // A page that fails to open is only reported on standard error; the click sound and the log
    // entry still follow, provided there is a session. Without a session it stops after trying the
    // page.
    void OpenTermsLink() {
        if (urlOpener == nullptr || !urlOpener->OpenURL(privacyUrl)) GameManager::WriteToStandardError("The terms page could not be opened");
        GameManager* session = GameManager::Instance;
        if (session == nullptr) return;
        if (session->Services().playSound) session->Services().playSound("click");
        session->LogMessage("Terms Page");
    }

protected:
    void Start() override {
        if (auto* toggle = ComponentOf<Toggle>(termsToggle)) toggle->SetIsOn(true);
        // Applied at once, so the buttons match the toggle without waiting for the first Update.
        Apply();
    }
    void Update() override { Apply(); }

private:
    // Polled each frame instead of listening to the toggle, so a change made by any route is
    // picked up. A missing toggle counts as off, which leaves both buttons disabled.
    // SetInteractable is called only when the state differs, so an unchanged button is not touched
    // again.
    void Apply() {
        auto* toggle = ComponentOf<Toggle>(termsToggle);
        bool usable = toggle != nullptr && toggle->IsOn();
        for (const NodeHandle* button : {&fblogin, &guestlogin}) {
            if (auto* b = ComponentOf<Button>(*button); b != nullptr && b->Interactable() != usable) b->SetInteractable(usable);
        }
    }
};

// Autoplay, or a lobby asked for on the command line: the guest login, tapped the way a player taps it.
class AutoGuestLogin : public Component {
public:
    std::string_view TypeName() const override { return "AutoGuestLogin"; }

protected:
    // The button is found by its node name, so renaming "GuestButton" in LoginPanel stops
    // autoplay. The tap is tried once; if Click returns false the engine gets an error and nothing
    // is tried again.
    void Start() override {
        Invoke("Tap", LoginScene::AUTOPLAY_DELAY, [this] {
            if (!UiTestDriver(GetEngine()).Click("GuestButton")) GetEngine().ReportError("autoplay: no guest button to tap");
        });
    }
};

constexpr const char* LOGIN_PICTURE = "login_picture";

// Fills the left half of the screen, centred on x = -300, while LoginPanel takes the right half at
// x = 300. It also stores the glow's handle in the controller, so the controller must exist before
// this call.
void Decorate(Node& canvas, LoadLoginElements& controller, const MediaServices& media) {
    LoadingScene::MakeBackground(canvas);
    Image* art = F::MakeImage(canvas, "RawImage", "glow", CENTER, {-300, -40}, {560, 420});
    art->color = Color{1, 0.85f, 0.4f, 0.4f};
    art->raycastTarget = false;
    controller.rawImage = art->GetNode().Handle();
    const char* cards[] = {"club-king", "heart-ace", "spade-queen"};
    // A fan like the one on the loading screen: the outer cards are 110 to either side of the
    // middle one, tilted 16 degrees and 22 lower (-58 against -36).
    const float angles[] = {16, 0, -16};
    const float xs[] = {-410, -300, -190};
    const float ys[] = {-58, -36, -58};
    for (int i = 0; i < 3; ++i) {
        Image* card = F::MakeImage(canvas, "LoginCard" + std::to_string(i), cards[i], CENTER, {xs[i], ys[i]}, {128, 178});
        card->GetNode().SetLocalRotation({0, 0, angles[i]});
        card->raycastTarget = false;
    }
    for (int i = 0; i < 3; ++i) {
        // The middle chip is blue and 8 lower than its neighbours: the chips stand at (-392,
        // -176), (-300, -184) and (-208, -176).
        Image* chip = F::MakeImage(canvas, "LoginChip" + std::to_string(i), i == 1 ? "chip-blue" : "chip", CENTER,
                                   {-392.0f + 92.0f * float(i), -176.0f + (i == 1 ? -8.0f : 0.0f)}, {64, 64});
        chip->raycastTarget = false;
    }
    // The server's login picture, from the picture cache (fetched from the server's image folder if missing).
    Image* picture = F::MakeImage(canvas, "LoginPicture", "glow", CENTER, {-300, -290}, {224, 126});
    picture->raycastTarget = false;
    picture->preserveAspect = true;
    auto* pictureLoader = picture->GetNode().AddComponent<ImageDownloader>(media);
    pictureLoader->img = picture;
    pictureLoader->image_key = LOGIN_PICTURE;
    pictureLoader->loadImageRealTime = true;
    Text* title = F::MakeLabel(canvas, "Title", "Teen Patti", 84, CENTER, {-300, 218}, {620, 110},
                               TextAnchor::MiddleCenter, GOLD);
    title->font = "english-bold";
    F::MakeLabel(canvas, "Subtitle", "Three cards. One winner.", 26, CENTER, {-300, 150}, {620, 40},
                 TextAnchor::MiddleCenter, SOFT);
}

// A login button with an icon on its left and the caption beside it.
Button* LoginButton(Node& panel, const std::string& name, const std::string& sprite, const std::string& caption,
                    const std::string& icon, float y) {
    Button* button = F::MakeButton(panel, name, sprite, caption, TOP, {0, y}, {420, 84});
    Node& n = button->GetNode();
    Image* badge = F::MakeImage(n, name + "Badge", "circle", {0, 0.5f}, {18, 0}, {56, 56});
    badge->raycastTarget = false;
    if (icon.empty()) {
        Text* g = F::MakeLabel(badge->GetNode(), name + "Letter", "G", 36, CENTER, {0, 2}, {56, 56},
                               TextAnchor::MiddleCenter, Color::FromBytes(30, 95, 183));
        g->font = "english-bold";
    } else {
        badge->color = Color{1, 1, 1, 0.9f};
        Image* glyph = F::MakeImage(badge->GetNode(), name + "Icon", icon, CENTER, {0, 0}, {40, 40});
        glyph->color = Color::FromBytes(35, 137, 43);
        glyph->raycastTarget = false;
    }
    // MakeButton names its caption after the button, "GuestButton" giving "GuestButtonText", and
    // the lookup relies on that. The caption is narrowed to 340 of the button's 420 and moved 36
    // to the right to make room for the badge.
    if (auto* rect = n.FindChild(name + "Text")->GetComponent<RectTransform>()) {
        rect->SetAnchoredPosition({36, 2});
        rect->SetSizeDelta({340, 84});
    }
    n.FindChild(name + "Text")->GetComponent<Text>()->fontSize = 28;
    return button;
}

// Builds the panel from top to bottom and returns it, so that Build can find "GoogleButton" and
// "GuestButton" among its children. No click listeners are added here; Build adds them once the
// controller's handle is at hand.
Node& LoginPanel(Node& canvas, LoadLoginElements& controller) {
    Image* panel = F::MakeImage(canvas, "LoginPanel", "panel", CENTER, {300, 0}, {520, 600}, 28);
    Node& p = panel->GetNode();
    Text* heading = F::MakeLabel(p, "LoginHeading", "Welcome!", 44, TOP, {0, -34}, {460, 56},
                                 TextAnchor::MiddleCenter, GOLD);
    heading->font = "english-bold";
    F::MakeLabel(p, "LoginNote", "Sign in to keep your chips safe", 22, TOP, {0, -90}, {460, 32},
                 TextAnchor::MiddleCenter, SOFT);

    LoginButton(p, "GoogleButton", "button-blue", "Sign in with Google", "", -140);
    F::MakeLabel(p, "GoogleBonusCaption", "Sign-in bonus", 24, TOP, {-62, -248}, {200, 40}, TextAnchor::MiddleRight,
                 SOFT);
    Image* chip = F::MakeImage(p, "GoogleBonusChip", "coin", TOP, {62, -248}, {40, 40});
    chip->raycastTarget = false;
    RichText* chips = F::MakeRichLabel(p, "FBChipsText", "FREE", 30, TOP, {166, -248}, {160, 40},
                                       TextAnchor::MiddleLeft, GOLD);
    chips->font = "english-bold";
    // The controller gets this label's handle so that it can replace the "FREE" placeholder.
    controller.fbChipsTextOnly = chips->GetNode().Handle();

    // Each line is 150 wide and centred 130 from the middle, so it runs from 55 to 205. The "OR"
    // label reaches 40 to either side, which leaves a gap of 15.
    for (float x : {-130.0f, 130.0f}) {
        Image* line = F::MakeImage(p, x < 0 ? "OrLineLeft" : "OrLineRight", "white", TOP, {x, -312}, {150, 2});
        line->color = LINE;
        line->raycastTarget = false;
    }
    F::MakeLabel(p, "OrText", "OR", 24, TOP, {0, -312}, {80, 36}, TextAnchor::MiddleCenter, SOFT);

    LoginButton(p, "GuestButton", "button-green", "Play as Guest", "icon-user", -362);
    return p;
}

// The toggle's own caption is hidden and replaced by two labels, so the link can be tapped
// separately from the box. The row also gives the gate its toggle; until then the gate would treat
// the terms as not accepted.
void TermsRow(Node& panel, TermsGate& gate) {
    Toggle* toggle = F::MakeToggle(panel, "TermsToggle", "", BOTTOM, {-204, 52});
    if (Node* caption = panel.Find("TermsToggleLabel")) caption->SetActive(false);
    F::MakeLabel(panel, "TermsText", "I accept the", 22, BOTTOM, {-112, 52}, {132, 36}, TextAnchor::MiddleLeft, SOFT);
    Text* link = F::MakeLabel(panel, "TermsLink", "Terms & Privacy Policy", 22, BOTTOM, {94, 52}, {272, 36},
                              TextAnchor::MiddleLeft, GOLD);
    // The underline has a fixed width of 248 and sits under a single line, so the link must not
    // wrap.
    link->wrap = false;
    // Needed for the Button added to this label below: the label itself is what receives the tap.
    link->raycastTarget = true;
    Image* underline = F::MakeImage(link->GetNode(), "TermsLinkUnderline", "white", {0, 0}, {0, 4}, {248, 2});
    underline->color = GOLD;
    underline->raycastTarget = false;
    auto* button = link->GetNode().AddComponent<Button>();
    // The listener keeps a handle and checks it at each tap, so a tap does nothing once the gate
    // is gone.
    auto handle = ComponentHandle<TermsGate>(&gate);
    button->onClick.AddListener([handle] {
        if (auto* g = handle.Get()) g->OpenTermsLink();
    });
    gate.termsToggle = toggle->GetNode().Handle();
}

// Where the login panel stands until the keyed texts are ready: the same panel with an animated caption.
Node& LocalisedScreen(Node& canvas) {
    Image* panel = F::MakeImage(canvas, "LocalisedScreen", "panel", CENTER, {300, 0}, {520, 600}, 28);
    Text* caption = F::MakeLabel(panel->GetNode(), "LocalisedScreenText", "Loading", 34, CENTER, {16, 0}, {220, 50},
                                 TextAnchor::MiddleLeft, SOFT);
    caption->GetNode().AddComponent<LoadingText>();
    return panel->GetNode();
}

// The login screen shows once the keyed texts are ready. A scene opened directly (not through the loading
// scene) reads the texts of the stored language itself.
void WaitForTexts(Engine& engine, ClientContext& context, Node& canvas, Node& waiting, Node& screen) {
    // A store comes back only when this call made it. If one existed already, no file is read here
    // and its texts are left as they are.
    if (LocalizationManager* texts = LoadingScene::CreateLocalizationManager(engine, context)) {
        // From the store itself: the session made just before is not the live one until its first frame.
        SettingsStore* settings = context.core.settings;
        texts->ReadLocalizedText(LocalizationManager::FileFor(
            settings != nullptr ? settings->GetInt(SettingsKeys::LANGUAGE, SettingsKeys::LANGUAGE_DEFAULT)
                                : LanguageSetting::Get()));
    }
    // StartupManager is given both panels and sits on the canvas, which stays active; on the login
    // panel itself it would be switched off by the last line here.
    auto* startup = canvas.AddComponent<StartupManager>();
    startup->localisedScreen = waiting.Handle();
    startup->mainMenuScreen = screen.Handle();
    screen.SetActive(false);
}

// Returns the popup's node, not the panel, because Build passes it to the login manager as the
// object to open.
Node& BlockNotice(Node& canvas) {
    LoginPopup* popup = LoginPopup::Make(canvas, "BlockPopup", "Account Blocked", {640, 380});
    Node& panel = *popup->Panel();
    F::MakeLabel(panel, "BlockMessage",
                 "Your account has been blocked. Write to our support team to ask for it to be unblocked.", 26,
                 CENTER, {0, 22}, {540, 120}, TextAnchor::MiddleCenter, SOFT);
    Button* mail = F::MakeButton(panel, "UnblockMailButton", "button-green", "Send e-mail", BOTTOM, {-130, 36},
                                 {230, 70});
    Button* close = F::MakeButton(panel, "BlockCloseButton", "button-red", "Close", BOTTOM, {130, 36}, {230, 70});
    // Nothing is captured: the session and its login manager are looked up at the moment of the
    // tap, and the tap does nothing when either is absent.
    mail->onClick.AddListener([] {
        if (GameManager* session = GameManager::Instance; session && session->loginManager)
            session->loginManager->SendEmail();
    });
    auto handle = ComponentHandle<LoginPopup>(popup);
    close->onClick.AddListener([handle] {
        if (auto* p = handle.Get()) p->Close();
    });
    return popup->GetNode();
}

}  // namespace

// Without a configuration the support address and the client id keep their defaults.
SignInServices LoginScene::SignInServicesOf(const ClientContext& context) {
    SignInServices services;
    services.signIn = context.signIn;
    services.analytics = context.analytics;
    services.urlOpener = context.urlOpener;
    if (context.config != nullptr) {
        services.supportMail = context.config->supportMail;
        services.webClientId = context.config->webClientId;
    }
    return services;
}

// Call this once per context, before a session is created and before the start-up services are
// copied. A second call would wrap the first one's hook and attach the companions twice. The hooks
// keep a pointer to the context, which therefore has to outlive them.
void LoginScene::Install(ClientContext& context) {
    ClientContext* ctx = &context;
    // Copied before the hook is replaced, so companions set by someone else still run, and run
    // first. Reading the context's field inside the lambda instead would make it call itself
    // without end.
    auto previous = context.core.attachCompanions;
    context.core.attachCompanions = [previous, ctx](GameManager& session) {
        if (previous) previous(session);
        // The services are gathered when a session is made, not when Install runs, so the context
        // may still be completed in between.
        SignInCompanions::Attach(session, SignInServicesOf(*ctx));
    };
    // Finds the session at the time of the call and does nothing when it or its login manager is
    // missing, so it can be installed before either exists.
    context.relogin = [](bool isFacebookLogin) {
        GameManager* session = GameManager::Instance;
        if (session == nullptr || session->loginManager == nullptr) return;
        if (isFacebookLogin) {
            session->loginManager->LoginWithFacebook();
        } else {
            session->loginManager->GuestLoginCO();
        }
    };
    // Events sent before the analytics manager exists are dropped, not queued.
    context.core.analyticsEvent = [](const std::string& event) {
        if (AnalyticsManager::Instance != nullptr) AnalyticsManager::Instance->CustomeEvents(event);
    };
}

// The order matters: the controller is made before the artwork and panel that store handles in it,
// the gate before the terms row that fills it, and the keyed labels come after the block notice
// because they are looked up by name.
void LoginScene::Build(Engine& engine, ClientContext& context) {
    LoadingScene::CreateSession(engine, context);  // opened directly: the loading scene has not made it
    Node* canvas = F::MakeCanvas(engine, "LoginCanvas");
    auto* controller = canvas->AddComponent<LoadLoginElements>();
    MediaServices media;
    media.http = context.http;
    media.dataFolder = context.core.dataFolder;
    media.settings = context.core.settings;
    Decorate(*canvas, *controller, media);
    Node& panel = LoginPanel(*canvas, *controller);
    // The panel is hidden from here on, yet the rest of Build keeps working on it through this
    // reference.
    WaitForTexts(engine, context, *canvas, LocalisedScreen(*canvas), panel);

    auto* gate = canvas->AddComponent<TermsGate>();
    gate->urlOpener = context.urlOpener;
    if (context.config != nullptr) gate->privacyUrl = context.config->privacyUrl;
    TermsRow(panel, *gate);

    // Both lookups are dereferenced without a check, so the names must match those passed to
    // LoginButton.
    Node& google = *panel.FindChild("GoogleButton");
    Node& guest = *panel.FindChild("GuestButton");
    gate->fblogin = google.Handle();
    gate->guestlogin = guest.Handle();
    // The listeners hold a handle instead of the controller's pointer and skip the call once the
    // controller is gone.
    auto self = ComponentHandle<LoadLoginElements>(controller);
    google.GetComponent<Button>()->onClick.AddListener([self] {
        if (auto* c = self.Get()) c->FacebookLogin();
    });
    guest.GetComponent<Button>()->onClick.AddListener([self] {
        if (auto* c = self.Get()) c->GuestLogin();
    });

    Node& notice = BlockNotice(*canvas);
    // Names ending in "ButtonText" are captions that MakeButton creates, and "BlockPopupTitle"
    // belongs to the popup made by BlockNotice. A wrong name only logs an error and leaves that
    // label with its English text.
    KeyedLabels::Attach(*canvas, {{"Subtitle", "login_subtitle"},
                                {"LoginHeading", "login_welcome"},
                                {"LoginNote", "login_note"},
                                {"GoogleButtonText", "login_google"},
                                {"GoogleBonusCaption", "login_bonus"},
                                {"OrText", "login_or"},
                                {"GuestButtonText", "login_guest"},
                                {"TermsText", "login_accept"},
                                {"TermsLink", "login_terms_link"},
                                {"BlockMessage", "login_block_message"},
                                {"UnblockMailButtonText", "login_send_mail"},
                                {"BlockCloseButtonText", "login_close"},
                                  {"BlockPopupTitle", "login_blocked"},
                                  {"Title", "app_title"}});
    if (GameManager* session = GameManager::Instance; session && session->loginManager)
        session->loginManager->openBlockIDGO = notice.Handle();

    // Zero still counts as on, since only a negative autoplayGames means off; signInAsGuest asks
    // for the same tap without autoplay.
    if (context.autoplayGames >= 0 || context.signInAsGuest) canvas->AddComponent<AutoGuestLogin>();
}

}  // namespace tp

/*
 * Runs the lobby: on waking it shows the session's name, balances and bonus countdown, and asks
 * the server for the table list and, when due, a promotion. Answers return through callbacks that
 * hold a ComponentHandle, which gives null once the lobby is gone, so a late answer does not touch
 * a destroyed component. The session is the shared state: rewards are added to its balances, the
 * countdown is written back to it, and a joined table's address is put there before the table
 * scene loads. Update drives the countdown and, with services_.findTable set, the automatic choice
 * of a table.
 */
#include "lobby/FillMainMenu.h"

#include "ads/AdsManager.h"
#include "core/GameManager.h"
#include "core/SettingsKeys.h"
#include "core/SocketData.h"
#include "core/URL.h"
#include "lobby/BootAmountList.h"
#include "lobby/LobbyKit.h"
#include "lobby/OpenClosePopup.h"
#include "lobby/Settings.h"
#include "lobby/TapToOpenBonus.h"
#include "lobby/UpdateProfileData.h"
#include "platform/engine/ComponentHandle.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Node.h"
#include "platform/engine/RoutineWait.h"
#include "platform/engine/SceneManager.h"
#include "platform/services/PushService.h"
#include "platform/services/UrlOpenerService.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/SettingsStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiTestDriver.h"
#include "startup/WebFetcher.h"
#include "store/InAppValues.h"

#include <nlohmann/json.hpp>

#include <cstdlib>

namespace tp {

namespace {

std::string Failure() { return std::string(GameManager::TRANSPORT_FAILURE_TOAST); }

// Lets callers pass labels that a scene may not have wired up.
void SetText(Text* label, const std::string& text) {
    if (label != nullptr) label->SetText(text);
}

}  // namespace

void FillMainMenu::Awake() {
    GameManager* session = GameManager::Instance;
    if (session == nullptr) return;
    // Without a signed-in player there is nothing to ask the server; the lobby shows the empty session.
    const bool signedIn = !session->localPlayerID.empty();
    if (signedIn) TableListing();
    // The value 1 makes the promotion due. Once the picture is shown the counter goes to 2, so the
    // next lobby entry with the same session skips it.
    if (signedIn && session->promotionalImageDisplay == 1) PromotionalImage();
    if (Settings* view = session->sCanvas) {
        SetText(view->settingsNameText, URL::TrimName(session->localPlayerName));
        SetText(view->settingsIDText, "ID : " + session->id);
    }
    ShowBalances();
    if (Node* badge = vipGO.Get()) badge->SetActive(session->isVIP);
    SetText(profileNameText,
            URL::TrimNameForOthers(session->localPlayerName, session->isFacebookLogin, session->tempName));
    if (session->isFacebookLogin) {
        if (Node* button = nameChangeButton.Get()) button->SetActive(true);
        if (profileData != nullptr) {
            SetText(profileData->proText, URL::TrimName(session->localPlayerName));
            // "-1" stands for no chosen name and selects the first toggle, the one for the social
            // name; any other value is looked up by the label of the toggles.
            if (session->tempName == "-1") {
                if (!profileData->nameToggles.empty() && profileData->nameToggles.front() != nullptr) {
                    profileData->nameToggles.front()->SetIsOn(true);
                }
            } else {
                for (Toggle* toggle : profileData->nameToggles) {
                    if (toggle != nullptr && UpdateProfileData::LabelOf(*toggle) == session->tempName) toggle->SetIsOn(true);
                }
            }
        }
        ProfilePhoto();
    } else {
        if (Node* button = nameChangeButton.Get()) button->SetActive(false);
        SetText(profileNameText, URL::TrimName(session->localPlayerName));
        if (session->sCanvas != nullptr && session->sCanvas->settingsProfileImage != nullptr) {
            session->sCanvas->settingsProfileImage->sprite = profileSprite;
        }
    }
    // A value other than the full cooldown is taken as time still to run. Update stores the
    // remainder in the session, so the countdown goes on when the player returns from another
    // scene. A stored 0 sets the flag too, but Update then finds no time left and enables the
    // button.
    if (session->lastbonusTime != BONUS_COOLDOWN) {
        bonusTimer = session->lastbonusTime;
        startBonusTimer = true;
    } else {
        startBonusTimer = false;
    }
    session->LogMessage("Main Menu");
    if (signedIn && session->localPlayerChips <= LOW_CHIPS) PackageListing();
}

void FillMainMenu::Start() {
    // Zero games left ends an automatic run. LogError is used because it writes even when
    // debugging is off, and autoplayDone_ is set before quitting so that the next Update does not
    // go straight on to choose a slot.
    if (services_.autoplayGames == 0 && GameManager::Instance != nullptr) {
        // The lobby is up and shows the balance: the run is complete.
        URL::LogError("autoplay: lobby shows the balance " +
                      (profileChipsText != nullptr ? profileChipsText->GetText() : std::string()) + "; quitting");
        autoplayDone_ = true;
        if (services_.quitApp) services_.quitApp();
    }
}

// Reads both balances from the session, so it has to run after any change to them, as AddReward
// does.
void FillMainMenu::ShowBalances() {
    GameManager* session = GameManager::Instance;
    if (session == nullptr) return;
    SetText(profileChipsText, LobbyKit::FormatNumberOnTable(session->localPlayerChips));
    SetText(profileForceSideshowText, LobbyKit::FormatNumberOnTable(session->localPlayerForceSideshow));
}

void FillMainMenu::Update() {
    GameManager* session = GameManager::Instance;
    // With 0.01 seconds left and a frame of 0.016 the timer falls below zero; the next frame takes
    // the other branch, which restores the bonus label and enables the button. The flag itself may
    // stay true, because the time test decides.
    if (startBonusTimer && bonusTimer > 0) {
        bonusTimer -= static_cast<float>(GetClock().DeltaTime());
        if (session != nullptr) session->lastbonusTime = bonusTimer;
        SetText(bonusTimerText, LobbyKit::Countdown(bonusTimer));
        if (bonusTimerButton != nullptr) bonusTimerButton->SetInteractable(false);
    } else {
        if (session != nullptr && bonusTimerText != nullptr) session->LanguageConverter(bonusTimerText, "bons", "Bonus");
        if (bonusTimerButton != nullptr) bonusTimerButton->SetInteractable(true);
    }
    // A refused table leaves the player in the lobby: after a while the player tries again.
    if (services_.findTable && autoplayDone_ && GetClock().Time() - autoplayChosenAt_ > AUTOPLAY_RETRY) {
        UiTestDriver(GetEngine()).Click("DialogButton0");  // the refusal's dialog, closed as a player would
        autoplayDone_ = false;
    }
    if (services_.findTable && !autoplayDone_) Autoplay();
}

// --- buttons

void FillMainMenu::ClickPromotionalImage() {
    // The address stays empty until a successful promotion answer, so an earlier click does
    // nothing.
    if (!promotionalURLString.empty() && services_.urlOpener != nullptr) services_.urlOpener->OpenURL(promotionalURLString);
}

void FillMainMenu::PackageListing() {
    GameManager* session = GameManager::Instance;
    if (session != nullptr && session->inAppValuesCanvas != nullptr) session->inAppValuesCanvas->PackageListing();
}

void FillMainMenu::OpenDealsMenu() {
    GameManager* session = GameManager::Instance;
    if (session != nullptr && session->inAppValuesCanvas != nullptr) session->inAppValuesCanvas->DealsListing();
}

void FillMainMenu::OpenSettingsPanel() {
    if (GameManager* session = GameManager::Instance) session->OpenSettingCanvas();
}

void FillMainMenu::OpenSlotsScene() {
    OpenGameScene(URL::SLOTS_SCENE);
}

void FillMainMenu::OpenAndarBaharScene() {
    OpenGameScene(URL::ANDAR_BAHAR_SCENE);
}

// Shared by the game buttons. The loading cover goes up before the scene check, so the branch for
// a missing scene has to take it down again; otherwise the lobby would stay covered.
void FillMainMenu::OpenGameScene(std::string_view scene) {
    LobbyKit::Play("click");
    LobbyKit::Loading(true);
    if (!GetSceneManager().HasScene(std::string(scene))) {
        LobbyKit::Loading(false);
        URL::LogError(std::string(scene) + " is not available");
        return;
    }
    GetSceneManager().LoadScene(std::string(scene));
}

void FillMainMenu::OpenExitPopup() {
    if (exitPopup != nullptr) exitPopup->OpenPopup();
}

void FillMainMenu::ExitGame() {
    if (services_.quitApp) services_.quitApp();
}

void FillMainMenu::OpenWatchAdsPopup() {
    if (watchAdsPopup != nullptr) watchAdsPopup->OpenPopup();
}

void FillMainMenu::CloseWatchAdsPopup() {
    if (watchAdsPopup != nullptr) watchAdsPopup->ClosePopup();
}

// --- promotion and profile photo

bool FillMainMenu::StorePicture(const std::string& key, const std::string& bytes) const {
    GameManager* session = GameManager::Instance;
    DataFolder* folder = session != nullptr ? session->Services().dataFolder : nullptr;
    // The signature is tested first, so a body that is not a picture, such as an error page, does
    // not overwrite the stored file. Without a data folder the result is false, and callers treat
    // that like a failed download.
    return GameManager::HasPictureSignature(bytes) && folder != nullptr && folder->WriteAll(key + ".png", bytes);
}

// Needs a live session, which Awake has checked before calling. The popup is closed now and opened
// again only when the picture has been stored.
void FillMainMenu::PromotionalImage() {
    if (promotionalPopup != nullptr) promotionalPopup->ClosePopup();
    ComponentHandle<FillMainMenu> self(this);
    GameManager::Instance->Api().Call<PlayerData>(URL::PROMOTIONAL_IMAGE, "", [self](const PlayerData& answer) {
        if (FillMainMenu* me = self.Get()) me->OnPromotion(answer);
    });
}

void FillMainMenu::OnPromotion(const PlayerData& answer) {
    if (!answer.IsSuccess()) return;
    // Kept before the download starts, so the link is in place by the time the popup with the
    // picture opens.
    promotionalURLString = answer.response.promotionalURLString;
    if (services_.web == nullptr) return;
    ComponentHandle<FillMainMenu> self(this);
    services_.web->Get(answer.response.imageUrl, [self](const HttpResponse& picture) {
        FillMainMenu* me = self.Get();
        if (me == nullptr) return;
        // Both failures share this branch: with an empty transport error, the download worked but
        // the bytes could not be accepted or stored, and the log says "not a picture".
        if (!picture.error.empty() || !me->StorePicture(PROMOTION_PICTURE, picture.body)) {
            URL::LogError("DownloadPromotionalImage ERROR>> " +
                          (picture.error.empty() ? std::string("not a picture") : picture.error));
            return;
        }
        // The sprite is named by the same key under which StorePicture wrote the file, so the file
        // has to exist before this assignment.
        if (me->promotionalImage != nullptr) me->promotionalImage->sprite = PROMOTION_PICTURE;
        if (me->promotionalPopup != nullptr) me->promotionalPopup->OpenPopup();
        if (GameManager::Instance != nullptr) GameManager::Instance->promotionalImageDisplay += 1;
    });
}

// Needs a live session, as Awake guarantees. The address comes from the settings store; with no
// address or no web service the shines start at once, otherwise they wait for the download to end,
// whether it worked or not.
void FillMainMenu::ProfilePhoto() {
    GameManager* session = GameManager::Instance;
    SettingsStore* settings = session->Services().settings;
    std::string address = settings != nullptr ? settings->GetString(SettingsKeys::GPP, "") : std::string();
    if (services_.web == nullptr || address.empty()) {
        StartCoroutine(DashboardShinesCO());
        return;
    }
    ComponentHandle<FillMainMenu> self(this);
    services_.web->Get(address, [self](const HttpResponse& picture) {
        FillMainMenu* me = self.Get();
        GameManager* s = GameManager::Instance;
        if (me == nullptr || s == nullptr) return;
        if (!picture.error.empty() || !me->StorePicture(PROFILE_PICTURE, picture.body)) {
            URL::LogError("profile photo: " + (picture.error.empty() ? std::string("not a picture") : picture.error));
        } else {
            if (s->sCanvas != nullptr && s->sCanvas->settingsProfileImage != nullptr) {
                s->sCanvas->settingsProfileImage->sprite = PROFILE_PICTURE;
            }
            if (me->initialProfileImage != nullptr) me->initialProfileImage->sprite = PROFILE_PICTURE;
            std::vector<Toggle*> toggles = me->profileData != nullptr ? me->profileData->profileToggles : std::vector<Toggle*>{};
            // "-1" means that the player kept the social photo, which belongs to the first toggle.
            if (s->tempImage == "-1") {
                if (me->profileImage != nullptr) me->profileImage->sprite = PROFILE_PICTURE;
                if (!toggles.empty() && toggles.front() != nullptr) toggles.front()->SetIsOn(true);
            } else {
                // Toggle 0 is the social photo, so stored picture numbers are shifted by one: "0"
                // selects toggle 1 and "3" selects toggle 4. A number below -1 becomes a huge
                // unsigned index and fails the size test.
                auto index = static_cast<std::size_t>(LobbyKit::ToInt64(s->tempImage) + 1);
                if (index < toggles.size() && toggles[index] != nullptr) toggles[index]->SetIsOn(true);
                if (me->profileImage != nullptr) s->LoadImage(me->profileImage, s->tempImage);
            }
        }
        me->StartCoroutine(me->DashboardShinesCO());
    });
}

Routine FillMainMenu::DashboardShinesCO() {
    for (const NodeHandle& shine : _dashboardShines) {
        // Looked up anew for each shine, because objects may vanish during the wait; a missing one
        // is skipped without a pause, and the pointer is not used after the wait.
        Node* node = shine.Get();
        if (node == nullptr) continue;
        node->SetActive(true);
        co_await WaitForSecondsRealtime(SHINE_GAP);
    }
}

// --- table listing

void FillMainMenu::TableListing() {
    // Used without a null test, so callers must have a session; Awake asks for the list only with
    // a player id present.
    GameManager* session = GameManager::Instance;
    ComponentHandle<FillMainMenu> self(this);
    session->Api().Call<TableData>(URL::TABLE_LIST, RequestEnvelope::Payload({{"playerId", session->localPlayerID}}),
                                   [self](const TableData& answer) {
                                       if (FillMainMenu* me = self.Get()) me->OnListing(answer);
                                   });
}

void FillMainMenu::OnListing(const TableData& answer) {
    // A refused list leaves the slots as they are but still reaches AfterListing, which removes
    // the loading cover.
    if (answer.IsSuccess()) {
        BootAmountList* lists[] = {playNowBootAmount, noLimitBootAmountList, privateBootAmountList,
                                   tournamentBootAmountList, variationLimitBootAmountList,
                                   variationNoLimitBootAmountList};
        for (const auto& entry : answer.response) {
            for (BootAmountList* list : lists) {
                // The search goes on after a match, so two lists with the same listing type both
                // get the amounts. A list whose type is not in the answer keeps its former
                // content.
                if (list != nullptr && list->listingType == entry.type) list->Fill(entry.bootAmount);
            }
        }
    }
    AfterListing();
}

void FillMainMenu::AfterListing() {
    GameManager* session = GameManager::Instance;
    if (session == nullptr) return;
    LobbyKit::Loading(false);
    // The two offers exclude each other: with VipDetails set, the deals menu opens for two of the
    // drawn values, and the VIP popup is considered only when VipDetails is 0.
    if (session->VipDetails != 0) {
        int draw = services_.Random(0, 4);
        if (draw == 0 || draw == 4) OpenDealsMenu();
    } else if (session->isVIP && vipDetailsGO != nullptr) {
        vipDetailsGO->OpenPopup();
    }
    // The texts are set before the popup opens, so the player does not see old wording; without
    // the flag a popup left open in the scene is closed.
    if (session->isBootedOut) {
        session->LanguageConverter(bootedOutBody, "ApnI bajI ims krne pr Aapkae $ebl se h$aya gya hW -",
                                   session->bootedOutBody);
        session->LanguageConverter(bootedOutTitle, "h$a idya gya -", session->bootedOutTitle);
        if (bootedOutPopup != nullptr) bootedOutPopup->OpenPopup();
    } else if (bootedOutPopup != nullptr) {
        bootedOutPopup->ClosePopup();
    }
}

// Expects host, port and tbid to be in the session already, since the message for a missing scene
// reads them from there.
void FillMainMenu::LoadTableScene() {
    const std::string scene(URL::TABLE_SCENE);
    if (!GetSceneManager().HasScene(scene)) {
        LobbyKit::Loading(false);
        GameManager* s = GameManager::Instance;
        URL::LogError("table found (" + (s != nullptr ? s->host + ":" + s->port + " table " + s->tbid : std::string()) +
                      ") but the table scene is not available; staying in the lobby");
        // An automatic run cannot get any further without the table scene, so it quits; a player
        // just stays in the lobby.
        if (services_.findTable && services_.quitApp) services_.quitApp();
        return;
    }
    GetSceneManager().LoadScene(scene);
}

// Called on each frame until a slot is clicked. If no slot qualifies yet it returns without
// setting autoplayDone_, which is how it waits for the table list.
void FillMainMenu::Autoplay() {
    // The first slot of the limit list that the balance affords, once the listing made the slots usable.
    if (playNowBootAmount == nullptr || playNowBootAmount->slots.empty()) return;
    for (const NodeHandle& handle : playNowBootAmount->slots) {
        Node* slot = handle.Get();
        auto* button = slot != nullptr ? slot->GetComponent<Button>() : nullptr;
        // An inactive slot or one whose button is disabled is passed over, so the choice obeys the
        // same limits as a player's tap.
        if (button == nullptr || !slot->ActiveInHierarchy() || !button->IsInteractable()) continue;
        // Flag and time are set before the click, so the state is complete when the click handlers
        // run, and the next Update does not click a second time.
        autoplayDone_ = true;
        autoplayChosenAt_ = GetClock().Time();
        URL::LogError("autoplay: choosing the boot slot " + slot->Name());
        button->onClick.Invoke();
        return;
    }
}

// --- private table by code

void FillMainMenu::JoinPrivateTableButton() {
    GameManager* session = GameManager::Instance;
    if (session == nullptr) return;
    // From here on each way out has to lower the cover: the empty code does it below, and the
    // answer does it at the end of its callback.
    LobbyKit::Loading(true);
    std::string code = privateTableIF != nullptr ? privateTableIF->GetText() : std::string();
    if (code.empty()) {
        LobbyKit::Toast("Please enter code...", true);
        LobbyKit::Loading(false);
        return;
    }
    ComponentHandle<FillMainMenu> self(this);
    session->Api().Call<SocketData>(
        URL::PRIVATE_TABLE_JOIN, RequestEnvelope::Payload({{"playerId", session->localPlayerID}, {"code", code}}),
        [self](const SocketData& answer) {
            GameManager* s = GameManager::Instance;
            FillMainMenu* me = self.Get();
            if (s == nullptr || me == nullptr) return;
            if (answer.IsSuccess()) {
                // The three values go into the session before LoadTableScene, which may log them
                // and then changes the scene.
                s->host = answer.response.host;
                s->port = answer.response.port;
                s->tbid = answer.response.tbid;
                me->LoadTableScene();
            } else {
                LobbyKit::Toast(answer.popupMessageBody, true);
            }
            LobbyKit::Loading(false);
        });
}

// --- daily bonus

void FillMainMenu::DailyBonus() {
    GameManager* session = GameManager::Instance;
    if (session == nullptr) return;
    LobbyKit::Play("click");
    // The idle sound gives way to the opening sound before the request is sent; the handlers for
    // an error and for an early claim stop the opening sound again.
    LobbyKit::Stop("bonus-idle");
    LobbyKit::Play("bonus-open");
    ComponentHandle<FillMainMenu> self(this);
    session->Api().Call<PlayerData>(
        URL::DAILY_REWARD_API, RequestEnvelope::Payload({{"playerId", session->localPlayerID}}),
        [self](const PlayerData& answer) {
            if (FillMainMenu* me = self.Get()) me->OnDailyBonus(answer);
        },
        [self](const std::string& error) {
            if (FillMainMenu* me = self.Get()) me->OnDailyBonusError(error);
        });
}

// Handles a failed request, not a refusal by the server. The timer and the balances stay
// untouched, so the player can claim again.
void FillMainMenu::OnDailyBonusError(const std::string& error) {
    URL::LogError("dailyReward: " + error);
    LobbyKit::Event("Bonus Claimed Error : " + error);
    LobbyKit::Toast(Failure(), true);
    LobbyKit::Stop("bonus-open");
}

void FillMainMenu::OnDailyBonus(const PlayerData& answer) {
    GameManager* session = GameManager::Instance;
    if (session == nullptr) return;
    // The status "error" means that the bonus is not ready yet, and timediff holds the seconds to
    // wait. Text that is not a number gives 0 from strtod, which leaves the timer off and the
    // button usable.
    if (answer.status == "error") {
        bonusTimer = static_cast<float>(std::strtod(answer.response.timediff.c_str(), nullptr));
        std::string shown = LobbyKit::Countdown(bonusTimer);
        SetText(bonusTimerText, shown);
        LobbyKit::Toast("Wait for " + shown, false);
        for (const char* sound : {"bonus-open", "bonus-idle", "bonus-impact"}) LobbyKit::Stop(sound);
        startBonusTimer = bonusTimer > 0;
        return;
    }
    // A status that is neither "error" nor a success changes nothing.
    if (!answer.IsSuccess()) return;
    session->LogMessage("Bonus Claimed");
    // A marker for the time until the next Update, which replaces it with the running countdown.
    session->lastbonusTime = BONUS_CLAIMED;
    // Disabled here as well as in Update, so that no second claim can slip in before the next
    // frame.
    if (bonusTimerButton != nullptr) bonusTimerButton->SetInteractable(false);
    UpdateProfileSection(answer.response.reward, answer.response.forcesideshow);
    startBonusTimer = true;
    bonusTimer = BONUS_COOLDOWN;
    if (tapToOpenBonus != nullptr) {
        SetText(tapToOpenBonus->chipsText, LobbyKit::FormatNumberOnTable(LobbyKit::ToInt64(answer.response.reward)));
        SetText(tapToOpenBonus->forceText,
                LobbyKit::FormatNumberOnTable(LobbyKit::ToInt64(answer.response.forcesideshow)));
    }
    if (AdsManager::Inst != nullptr) AdsManager::Inst->showInterstitialAd();
    SetLocalNotification();
}

// Adds to the session's balances, so it must run once per granted reward; a second call with the
// same answer would credit it twice on screen. With 500 chips and a reward of "200" the session
// holds 700, the reward label shows the 200 and ShowBalances the new total.
void FillMainMenu::AddReward(const std::string& reward, const std::string& forceSideShow) {
    GameManager* session = GameManager::Instance;
    if (session == nullptr) return;
    session->localPlayerChips += LobbyKit::ToInt64(reward);
    session->localPlayerForceSideshow += LobbyKit::ToInt64(forceSideShow);
    SetText(rewardText, LobbyKit::FormatNumberOnTable(LobbyKit::ToInt64(reward)));
    SetText(forceSideShowText, LobbyKit::FormatNumberOnTable(LobbyKit::ToInt64(forceSideShow)));
    ShowBalances();
}

void FillMainMenu::UpdateProfileSection(const std::string& reward, const std::string& forceSideShow) {
    AddReward(reward, forceSideShow);
    if (bonusOpenGO != nullptr) bonusOpenGO->OpenPopup();
}

// Credits through the same AddReward as the daily bonus but fills the labels of the video popup,
// which must have their text before it opens.
void FillMainMenu::UpdateProfileSectionWithAdBonus(const std::string& reward, const std::string& forceSideShow) {
    AddReward(reward, forceSideShow);
    SetText(videoChipsReward, LobbyKit::FormatNumberOnTable(LobbyKit::ToInt64(reward)));
    SetText(videoForceReward, LobbyKit::FormatNumberOnTable(LobbyKit::ToInt64(forceSideShow)));
    if (videoSeenGO != nullptr) videoSeenGO->OpenPopup();
}

std::string FillMainMenu::ReminderOptions(const std::string& subscriptionId, std::int64_t nowUnixSeconds) {
    nlohmann::ordered_json options;
    // The nested braces form a JSON object with the single key "en", not a list.
    options["contents"] = {{"en", REMINDER_TEXT}};
    // array() is spelled out so that one id still becomes a JSON array.
    options["include_player_ids"] = nlohmann::json::array({subscriptionId});
    // The delay is added in seconds to a Unix time before formatting: a claim at 1000 asks for
    // delivery at 1000 + REMINDER_DELAY.
    options["send_after"] = PushService::FormatUniversalTime(nowUnixSeconds + REMINDER_DELAY);
    return options.dump();
}

void FillMainMenu::SetLocalNotification() {
    GameManager* session = GameManager::Instance;
    PushService* push = session != nullptr ? session->Services().push : nullptr;
    // Without a push service the bonus stays claimed and only the reminder is left out.
    if (push == nullptr) return;
    // The answer only shows a toast; it may arrive after the lobby is gone.
    push->PostNotification(ReminderOptions(session->pushSubscriptionID, services_.NowUnixSeconds()),
                           [](const std::string& answer, const std::string& error) {
                               if (!error.empty()) {
                                   URL::LogError("bonus reminder: " + error);
                                   return;
                               }
                               LobbyKit::Toast(answer.empty() ? std::string("Error")
                                                              : std::string("Oh Great! We will notify you once your bonus is ready."),
                                               false);
                           });
}

// --- rewarded video

void FillMainMenu::ShowRewardedVideo() {
    AdsManager* ads = AdsManager::Inst;
    if (ads == nullptr || !ads->isRewardAdAvailable()) {
        LobbyKit::Toast("Reward video not Available! Please try again later!", true);
        return;
    }
    ComponentHandle<FillMainMenu> self(this);
    // Set before the ad is shown, so a result cannot arrive without a handler. The ads object is
    // shared and may outlive the lobby, hence the handle instead of a plain pointer.
    ads->onRewardCompletCallback = [self](bool completed) {
        if (FillMainMenu* me = self.Get()) me->RewardedAdCompletedHandler(completed);
    };
    ads->showRewardAd();
}

void FillMainMenu::RewardedAdCompletedHandler(bool completed) {
    if (completed) {
        // Finishing the video credits nothing by itself; it starts the request, and the amounts
        // come from the server's answer.
        VideoReward();
    } else {
        LobbyKit::Toast("You did not watch the entire video and should not be given a reward.", false);
    }
}

void FillMainMenu::VideoReward() {
    GameManager* session = GameManager::Instance;
    if (session == nullptr) return;
    LobbyKit::Loading(true);
    ComponentHandle<FillMainMenu> self(this);
    session->Api().Call<PlayerData>(URL::VIDEO_REWARD, RequestEnvelope::Payload({{"playerId", session->localPlayerID}}),
                                    [self](const PlayerData& answer) {
                                        if (FillMainMenu* me = self.Get()) me->OnVideoReward(answer);
                                        // Stands outside the handle test, so the cover is lowered
                                        // even when the lobby that asked is gone.
                                        LobbyKit::Loading(false);
                                    });
}

void FillMainMenu::OnVideoReward(const PlayerData& answer) {
    if (answer.status == "error") {
        // A refusal closes the reward popup, so it does not go on showing amounts from an earlier
        // video.
        if (videoSeenGO != nullptr) videoSeenGO->ClosePopup();
    } else if (answer.IsSuccess()) {
        UpdateProfileSectionWithAdBonus(answer.response.reward, answer.response.forcesideshow);
        LobbyKit::Event("Video Seen Completed");
    }
}

}  // namespace tp

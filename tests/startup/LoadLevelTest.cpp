/*
 * Drives the loading scene with scripted server and download answers and checks the result on
 * screen, on disk and in the stored settings. The sequence runs in a fixed order: picture list,
 * downloads, version check, maintenance check, timed captions, next scene. A test answers or fails
 * the pending request and then steps the engine, because some reactions come at once and others in
 * a later frame. The tests leave that order at different stages, by a failure, an unusual answer
 * or a lost network. A few look at the parsing helpers, the overlay and the session object
 * instead.
 */
#include "StartupFixture.h"

#include "media/MediaFixture.h"
#include "media/PictureCache.h"

#include "platform/ui/Slider.h"
#include "startup/LoadLevel.h"
#include "startup/LoadingCanvas.h"

namespace tp {
namespace {

using test::FRAME;
using nlohmann::json;

// Gives image_key and image_name the same text. The list starts as an array, so no arguments yield
// an empty array and not null.
json Pictures(std::initializer_list<std::array<const char*, 2>> keysAndUrls) {
    json list = json::array();
    for (const auto& [key, url] : keysAndUrls) list.push_back({{"image_key", key}, {"image_name", key}, {"image_url", url}});
    return {{"status", "success"}, {"response", list}};
}
// The version equals the session's own "1.0", so the check passes; the other two values end up on
// GameManager.
const json VERSION_OK = {{"status", "success"}, {"response", {{"version", "1.0"}, {"fbChips", "5000"}, {"pinkyURL", "https://p.test/pinky.png"}}}};
// Here a status of "error" means that no maintenance is on. "success" with a seconds value puts
// the game into maintenance.
const json NO_MAINTENANCE = {{"status", "error"}, {"response", json::object()}};

class LoadLevelTest : public test::StartupFixture {
protected:
    // Looked up afresh on each call, so that no pointer is kept across a scene change.
    LoadLevel* Level() const { return engine.FindObjectOfType<LoadLevel>(); }
    // Needs a node named LoadingSlider with a Slider on it; the result is not checked for null.
    float Bar() const { return engine.Find("LoadingSlider")->GetComponent<Slider>()->Value(); }
    // Loading scene up to the picture list answer.
    void StartWithPictures(const json& list) {
        // The frame after the answer is needed for the first download to go out. With an empty
        // list the answer itself already sends the version check.
        Load("LoadingScene");
        AnswerApi("getGameImages", list);
        engine.Step(FRAME);
    }
    // The order is fixed: getMmode is sent only once the version has been accepted, so it cannot
    // be answered first.
    void PassChecks() {
        AnswerApi("getVersion", VERSION_OK);
        AnswerApi("getMmode", NO_MAINTENANCE);
    }
};

TEST_F(LoadLevelTest, FirstRunDownloadsEveryPictureThenChecksAndOpensTheLanguageScene) {
    Load("LoadingScene");
    ASSERT_NE(GameManager::Instance, nullptr);
    EXPECT_EQ(TextOf("VersionText"), "V-1.0");
    EXPECT_EQ(TextOf("LoadingText"), "Connecting to server....");
    EXPECT_FALSE(GameManager::Instance->loadingCanvas == nullptr);
    EXPECT_FALSE(Shown("LoadingShade"));
    ASSERT_EQ(transport.sent.size(), 1u);
    EXPECT_EQ(transport.sent[0].url, "https://game.test:8443/getGameImages");

    AnswerApi("getGameImages", Pictures({{"table_bg", "https://img.test/a.png"}, {"profile_image_1", "https://img.test/b.png"}}));
    EXPECT_EQ(TextOf("LoadingText"), "Checking game resources...");
    engine.Step(FRAME);
    ASSERT_EQ(web.sent.size(), 1u);
    EXPECT_EQ(web.sent[0].url, "https://img.test/a.png");
    EXPECT_EQ(TextOf("LoadingText"), "Download is in progress (1/2)");
    // The progress reaches the bar in the next frame. The label cuts the fraction off: 0.456 is
    // 45.6 percent and shows as 45%, not 46%.
    web.sent[0].operation->progress = 0.456f;
    engine.Step(FRAME);
    EXPECT_FLOAT_EQ(Bar(), 0.456f);
    EXPECT_EQ(TextOf("LoadingPercent"), "45%");

    web.Answer(0, "PNG-A");
    engine.Step(FRAME);
    ASSERT_EQ(web.sent.size(), 2u);
    EXPECT_EQ(TextOf("LoadingText"), "Download is in progress (2/2)");
    EXPECT_EQ(RequestsTo("getVersion"), 0u) << "the version check waits for the last picture";
    // The file is written as the answer arrives, with no frame in between, and holds the body's
    // bytes as they came.
    web.Answer(1, "PNG-B");
    EXPECT_EQ(*folder->ReadAll("table_bg.png"), "PNG-A");
    EXPECT_EQ(*folder->ReadAll("profile_image_1.png"), "PNG-B");
    // A second cache over the same folder and settings shows that the source addresses were stored
    // and not just held in the loader's memory.
    PictureCache cache(folder.get(), settings.get());
    EXPECT_EQ(cache.SourceOf("table_bg"), "https://img.test/a.png");
    EXPECT_EQ(cache.SourceOf("profile_image_1"), "https://img.test/b.png");
    engine.Step(FRAME);
    EXPECT_EQ(Bar(), 0.0f) << "empty while the checks run";

    PassChecks();
    EXPECT_EQ(GameManager::Instance->fbChips, "5000");
    EXPECT_EQ(GameManager::Instance->pinkyURL, "https://p.test/pinky.png");
    // The captions follow the time since the checks passed: the second shows about 2.0 s in, the
    // third at 3.2 s, the last at 4.2 s, and the scene changes before about 5.2 s. Waits of 6 s or
    // more in other tests are therefore long enough to show whether the scene changes.
    engine.Step(FRAME);
    EXPECT_EQ(TextOf("LoadingText"), "Setting up the deck!!");
    engine.RunFor(2.0);
    EXPECT_EQ(TextOf("LoadingText"), "Shuffling the cards..");
    engine.RunFor(1.2);
    EXPECT_EQ(TextOf("LoadingText"), "Setting up the players..");
    engine.RunFor(1.0);
    EXPECT_EQ(TextOf("LoadingText"), "All Done!! Enjoy the Game :)");
    // No language is stored on a first run, so the language choice comes before the login.
    EXPECT_TRUE(engine.RunUntil([&] { return engine.Scenes().ActiveSceneName() == "SelectLanguage"; }, 1.0));
    EXPECT_EQ(scenes, (std::vector<std::string>{"LoadingScene", "SelectLanguage"}));
    EXPECT_NE(GameManager::Instance, nullptr) << "the session survives the scene change";
}

TEST_F(LoadLevelTest, CachedPicturesWithUnchangedAddressesDownloadNothingAndAChosenLanguageGoesToLogin) {
    // The picture must be a whole PNG, since a damaged file would be fetched again whatever its
    // address.
    folder->WriteAll("table_bg.png", test::MakePng(4, 4));
    settings->SetString("table_bg", "https://img.test/a.png");  // the record's older form, read once
    folder->WriteAll("unrecorded.png", test::MakePng(2, 2));  // a file without a source record stays untouched
    // A stored 0 is English and counts as a choice, unlike a missing value, so the language scene
    // is skipped.
    settings->SetInt(SettingsKeys::LANGUAGE, 0);
    StartWithPictures(Pictures({{"table_bg", "https://img.test/a.png"}, {"unrecorded", "https://img.test/u.png"}}));
    Frames(2);
    EXPECT_TRUE(web.sent.empty());
    EXPECT_EQ(TextOf("LoadingText"), "Checking game resources...");
    EXPECT_EQ(*folder->ReadAll("unrecorded.png"), test::MakePng(2, 2));
    EXPECT_FALSE(settings->HasKey("table_bg")) << "the old record moved to its own key";
    PassChecks();
    EXPECT_TRUE(engine.RunUntil([&] { return loginScenes == 1; }, 6.0));
    EXPECT_EQ(scenes.back(), "LoginScene");
}

// A whole file with another source address does not hold up the queue. A missing or damaged file
// does, as the first-run and damaged-file tests show.
TEST_F(LoadLevelTest, AChangedAddressIsFetchedAgainInTheBackgroundWhileTheQueueMovesOn) {
    folder->WriteAll("table_bg.png", test::MakePng(4, 4));
    settings->SetString("table_bg", "https://img.test/old.png");
    StartWithPictures(Pictures({{"table_bg", "https://img.test/new.png"}}));
    ASSERT_EQ(web.sent.size(), 1u);
    EXPECT_EQ(web.sent[0].url, "https://img.test/new.png");
    EXPECT_EQ(RequestsTo("getVersion"), 1u) << "the next step does not wait for the re-download";
    // File and address are replaced together. If the old address stayed on record, it would differ
    // from the list again at the next start and cause another download.
    web.Answer(0, "new");
    EXPECT_EQ(*folder->ReadAll("table_bg.png"), "new");
    EXPECT_EQ(PictureCache(folder.get(), settings.get()).SourceOf("table_bg"), "https://img.test/new.png");
}

TEST_F(LoadLevelTest, ADamagedCachedFileIsFetchedAgainAndTheQueueWaitsForIt) {
    // Ten bytes keep the eight-byte PNG signature but end inside the first chunk header, so
    // looking at the signature alone would not find the damage. No source address is stored for
    // this file either, so the damage alone must cause the download.
    folder->WriteAll("table_bg.png", test::MakePng(4, 4).substr(0, 10));  // cut short
    // The second picture is a JPEG with a matching address; a damage check that knew only PNG
    // would fetch it as well.
    PictureCache(folder.get(), settings.get()).Store("coin", "https://img.test/c.png", test::MakeJpeg(3, 3, true));
    StartWithPictures(Pictures({{"table_bg", "https://img.test/a.png"}, {"coin", "https://img.test/c.png"}}));
    Frames(3);
    ASSERT_EQ(web.sent.size(), 1u) << "the EXIF picture is kept";
    EXPECT_EQ(web.sent[0].url, "https://img.test/a.png");
    EXPECT_EQ(RequestsTo("getVersion"), 0u);
    web.Answer(0, test::MakePng(4, 4));
    Frames(2);
    EXPECT_EQ(*folder->ReadAll("table_bg.png"), test::MakePng(4, 4));
    EXPECT_EQ(RequestsTo("getVersion"), 1u);
}

// The version check otherwise follows the last picture, so a list without pictures has to reach it
// directly.
TEST_F(LoadLevelTest, AnEmptyListGoesStraightToTheVersionCheck) {
    StartWithPictures(Pictures({}));
    EXPECT_EQ(RequestsTo("getVersion"), 1u);
    EXPECT_TRUE(web.sent.empty());
}

TEST_F(LoadLevelTest, ImageKeysThatCouldLeaveTheDataFolderAreRefused) {
    // The key becomes the file name with ".png" added, so a key with a path in it would choose its
    // own folder. "sub/dir" is refused too, although it would stay below the data folder.
    StartWithPictures(Pictures({{"../escape", "https://img.test/x.png"}, {"sub/dir", "https://img.test/y.png"},
                                {"fine", "https://img.test/z.png"}}));
    Frames(3);
    ASSERT_EQ(web.sent.size(), 1u) << "only the safe key is fetched";
    EXPECT_EQ(web.sent[0].url, "https://img.test/z.png");
    web.Answer(0, "z");
    // Refused keys are skipped and do not stop the queue: the one remaining picture is also the
    // last one, and its answer sends the version check.
    EXPECT_EQ(RequestsTo("getVersion"), 1u);
    // This is where "../escape" plus ".png" would have landed, beside the data folder.
    EXPECT_FALSE(std::filesystem::exists(dataDir.parent_path() / "escape.png"));
    EXPECT_TRUE(Logged("Refused image key : ../escape"));
}

TEST_F(LoadLevelTest, AListThatFailsIsAskedForAgainUntilItComes) {
    Load("LoadingScene");
    FailApi("getGameImages");
    // Several frames without a second request show that the retry waits for its time and is not
    // sent frame by frame.
    Frames(10);
    EXPECT_EQ(ToastTexts(), (std::vector<std::string>{"Oh Snap! Something went wrong :("}));
    EXPECT_EQ(RequestsTo("getGameImages"), 1u) << "not before the retry time";
    engine.RunFor(LoadLevel::RETRY_SECONDS);
    ASSERT_EQ(RequestsTo("getGameImages"), 2u);
    AnswerApi("getGameImages", Pictures({}));
    EXPECT_EQ(RequestsTo("getVersion"), 1u) << "the sequence goes on";
}

// A status other than success is still an answer, so it is handled differently from a transport
// failure: there is no toast, and no new request follows in these frames.
TEST_F(LoadLevelTest, AListWhoseStatusIsNotSuccessStopsSilently) {
    StartWithPictures({{"status", "error"}});
    Frames(5);
    EXPECT_EQ(transport.sent.size(), 1u);
    EXPECT_TRUE(toasts.ShownToasts().empty());
}

TEST_F(LoadLevelTest, AFailedPictureDownloadStopsOnItsProgressText) {
    StartWithPictures(Pictures({{"a", "https://img.test/a.png"}, {"b", "https://img.test/b.png"}}));
    // The queue stays at the failed picture. The second one is not requested, so the count stays
    // at 1/2 and the version check is not reached.
    web.Answer(0, "", 404);
    Frames(10);
    EXPECT_EQ(web.sent.size(), 1u);
    EXPECT_EQ(TextOf("LoadingText"), "Download is in progress (1/2)");
    EXPECT_EQ(RequestsTo("getVersion"), 0u);
    EXPECT_FALSE(folder->Exists("a.png"));
}

TEST_F(LoadLevelTest, VersionMismatchIsExactTextAndOpensTheUpgradeNotice) {
    StartWithPictures(Pictures({}));
    // Set before the answer, because the comparison is made when the answer arrives. Compared as
    // numbers, 1.2.0 and 1.2 could pass as equal; as text they differ.
    GameManager::Instance->versionNumber = "1.2.0";
    AnswerApi("getVersion", {{"status", "success"}, {"response", {{"version", "1.2"}}}});
    Frames(2);
    EXPECT_EQ(ToastTexts(), (std::vector<std::string>{"Please Update the version."}));
    EXPECT_EQ(TextOf("LoadingText"), "Please update the game.");
    EXPECT_TRUE(Shown("UpgradePopup"));
    EXPECT_EQ(RequestsTo("getMmode"), 0u);
    // Eight seconds are well beyond the five or so that the captions take, so a sequence still
    // running would have changed the scene.
    engine.RunFor(8.0);
    EXPECT_EQ(scenes.size(), 1u) << "the sequence ends at the notice";
}

TEST_F(LoadLevelTest, ServerChecksAreRetriedEveryTwoSecondsAfterATransportFailure) {
    StartWithPictures(Pictures({}));
    FailApi("getVersion");
    // The wait counts from the failure: at 1.9 s there is still one request, at 2.1 s there are
    // two.
    engine.RunFor(1.9);
    EXPECT_EQ(RequestsTo("getVersion"), 1u);
    engine.RunFor(0.2);
    ASSERT_EQ(RequestsTo("getVersion"), 2u);
    FailApi("getVersion");
    engine.RunFor(2.05);
    ASSERT_EQ(RequestsTo("getVersion"), 3u);
    // Two toasts 2 seconds apart: the second falls in the long toast's guard window and is dropped.
    EXPECT_EQ(toasts.ShownToasts().size(), 1u);
    AnswerApi("getVersion", VERSION_OK);
    // The accepted version sends getMmode at once, so it can fail here without a frame in between.
    FailApi("getMmode");
    engine.RunFor(2.05);
    ASSERT_EQ(RequestsTo("getMmode"), 2u);
    AnswerApi("getMmode", NO_MAINTENANCE);
    EXPECT_TRUE(Level()->canIncreaseSlider);
    EXPECT_FALSE(Level()->isGameInMaintenance);
}

TEST_F(LoadLevelTest, MaintenanceCountsDownFromTheServersSecondsAndStaysAtZero) {
    StartWithPictures(Pictures({}));
    AnswerApi("getVersion", VERSION_OK);
    // The seconds come as text and may have a fraction. 3661.5 is 1 h, 1 min and 1.5 s, and the
    // spare half second keeps the display at 01s after the first frame.
    AnswerApi("getMmode", {{"status", "success"}, {"response", {{"seconds", "3661.5"}}}});
    EXPECT_EQ(ToastTexts(), (std::vector<std::string>{"Maintenance is on."}));
    EXPECT_TRUE(Shown("MaintenancePopup"));
    engine.Step(FRAME);
    EXPECT_EQ(TextOf("MaintenanceText"), "\n\n<size=130><#FFFF00FF>01h : 01m : 01s</color></size>");
    EXPECT_EQ(TextOf("DefaultMaintenanceText"), "Sorry, the servers are under maintenance.Please try again in about");
    EXPECT_EQ(TextOf("LoadingText"), "");
    EXPECT_EQ(Bar(), 0.0f);
    // 3661.5 less 62 leaves about 3599.5 s, which shows as 59m : 59s and proves the borrow from
    // the hours.
    engine.RunFor(62.0);
    EXPECT_EQ(TextOf("MaintenanceText"), "\n\n<size=130><#FFFF00FF>00h : 59m : 59s</color></size>");
    // 3700 s is more than the time left, so the countdown would go below zero if it were not held
    // there.
    engine.RunFor(3700.0, 10.0);
    EXPECT_EQ(TextOf("MaintenanceText"), "\n\n<size=130><#FFFF00FF>00h : 00m : 00s</color></size>");
    EXPECT_EQ(Level()->maintenanceTimeRemaining, 0.0);
    EXPECT_TRUE(Shown("MaintenancePopup"));
    EXPECT_EQ(scenes.size(), 1u) << "nothing leaves the scene";
}

TEST_F(LoadLevelTest, MaintenanceWithoutANumberStaysInMaintenanceWithoutThePopup) {
    StartWithPictures(Pictures({}));
    AnswerApi("getVersion", VERSION_OK);
    // Text that is not a number leaves the remaining time at zero and skips popup and toast, but
    // the maintenance flag is set and still holds the sequence.
    AnswerApi("getMmode", {{"status", "success"}, {"response", {{"seconds", "soon"}}}});
    Frames(3);
    EXPECT_TRUE(Level()->isGameInMaintenance);
    EXPECT_FALSE(Shown("MaintenancePopup"));
    EXPECT_EQ(Level()->maintenanceTimeRemaining, 0.0);
    EXPECT_TRUE(toasts.ShownToasts().empty());
    engine.RunFor(6.0);
    EXPECT_EQ(scenes.size(), 1u);
}

TEST_F(LoadLevelTest, CountdownFormatAndSecondsParsing) {
    // Whole days are dropped: 90061 s is 25 h, 1 min and 1 s, and the hours show as 01. Fractions
    // are cut, so 59.99 gives 59s, and negative times count as zero.
    EXPECT_EQ(LoadLevel::FormatCountdown(86400 + 3600 + 60 + 1), "01h : 01m : 01s");
    EXPECT_EQ(LoadLevel::FormatCountdown(59.99), "00h : 00m : 59s");
    EXPECT_EQ(LoadLevel::FormatCountdown(-3), "00h : 00m : 00s");
    // Spaces around the number are accepted, but other text after it is not. "nan" needs its own
    // refusal because common number parsers such as strtod accept it.
    EXPECT_EQ(LoadLevel::ParseSeconds(" 12.5 "), 12.5);
    EXPECT_EQ(LoadLevel::ParseSeconds("3600"), 3600.0);
    EXPECT_FALSE(LoadLevel::ParseSeconds(""));
    EXPECT_FALSE(LoadLevel::ParseSeconds("12s"));
    EXPECT_FALSE(LoadLevel::ParseSeconds("nan"));
}

TEST_F(LoadLevelTest, WithoutNetworkTheBarIsEmptyButAnswersStillCarryTheSequenceOn) {
    Load("LoadingScene");
    reachability.Set(NetworkReachability::NotReachable);
    Frames(2);
    EXPECT_EQ(TextOf("LoadingText"), "Please connect to internet!");
    AnswerApi("getGameImages", Pictures({}));
    PassChecks();
    // With a network this is long enough for the scene change, so an unchanged scene shows that
    // being offline holds it back.
    engine.RunFor(6.0);
    EXPECT_EQ(Bar(), 0.0f);
    EXPECT_EQ(scenes.size(), 1u);
    reachability.Set(NetworkReachability::ReachableViaCarrierDataNetwork);
    // Carrier data counts as a connection, and the checks answered while offline need not be
    // answered again.
    EXPECT_TRUE(engine.RunUntil([&] { return scenes.size() == 2; }, 6.0));
    EXPECT_EQ(scenes.back(), "SelectLanguage");
}

TEST_F(LoadLevelTest, TheLoadingOverlayShowsOnlyWhenActiveWithoutTip) {
    Load("LoadingScene");
    LoadingOverlay* overlay = GameManager::Instance->loadingCanvas;
    ASSERT_NE(overlay, nullptr);
    EXPECT_FALSE(Shown("LoadingBox")) << "hidden when it starts";
    struct Case {
        bool isActive, tip, shown;
    };
    // The case that shows the box comes first, so the next one proves that an active call with a
    // tip hides a box already on screen.
    for (Case c : {Case{true, false, true}, Case{true, true, false}, Case{false, false, false}, Case{false, true, false}}) {
        overlay->LoadingState(c.isActive, c.tip);
        EXPECT_EQ(Shown("LoadingBox"), c.shown) << c.isActive << c.tip;
    }
}

TEST_F(LoadLevelTest, ASecondLoadingSceneKeepsTheFirstSession) {
    Load("LoadingScene");
    GameManager* first = GameManager::Instance;
    // Marks the first session by its content as well as its address, so that a new object in its
    // place would be noticed.
    first->localPlayerID = "p1";
    Load("LoadingScene");
    // Gives the surplus GameManager of the second scene a frame to go before they are counted.
    Frames(1);
    EXPECT_EQ(GameManager::Instance, first);
    EXPECT_EQ(engine.FindObjectsOfType<GameManager>().size(), 1u);
    EXPECT_EQ(GameManager::Instance->localPlayerID, "p1");
}

}  // namespace
}  // namespace tp

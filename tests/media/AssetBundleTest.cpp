/*
 * Tests gift bundles at three levels: the file format, the desktop service that downloads and
 * caches them, and the table's offer that starts a download. The format tests work on strings in
 * memory, and the service tests fetch from a local test server into a temporary folder. The offer
 * tests use a scripted service instead, so each test decides when a request progresses, succeeds
 * or fails. HeartBundle supplies the valid bundle used at all three levels.
 */
#include "media/AssetBundleFile.h"
#include "media/DesktopAssetBundleService.h"
#include "media/DownloadAssetBundle.h"
#include "media/LocalGiftItemsView.h"

#include "MediaFixture.h"
#include "core/GameManager.h"
#include "platform/crypto/Base64.h"
#include "platform/services/ScriptedAssetBundleService.h"
#include "platform/services/ScriptedToastService.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tp {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using test::MakePng;

// The object's frame names must match the names in the file list, because the parser refuses a
// frame without a file. The pictures have the same 128 by 96 size that the object declares.
std::string HeartBundle() {
    BundleObject heart{"heart", 128.0f, 96.0f, 12.0f, true, {"heart_0.png", "heart_1.png"}};
    return AssetBundleFile::Write("heart", {heart}, {{"heart_0.png", MakePng(128, 96)}, {"heart_1.png", MakePng(128, 96)}});
}

TEST(AssetBundleFileTest, ReadsWhatItWritesAndUnloadKeepsTakenObjects) {
    std::string error;
    auto bundle = AssetBundleFile::Parse("https://h/b/heart", HeartBundle(), &error);
    ASSERT_NE(bundle, nullptr) << error;
    EXPECT_EQ(bundle->Address(), "https://h/b/heart");
    auto main = bundle->MainObject();
    ASSERT_TRUE(main.has_value());
    EXPECT_EQ(main->name, "heart");
    EXPECT_EQ(main->width, 128.0f);
    EXPECT_EQ(main->framesPerSecond, 12.0f);
    EXPECT_THAT(main->frames, ElementsAre("heart_0.png", "heart_1.png"));
    EXPECT_EQ(bundle->FileBytes("heart_1.png"), MakePng(128, 96));
    EXPECT_FALSE(bundle->LoadAsset("other").has_value());

    // Unloading empties the bundle itself, so files and objects can no longer be fetched from it,
    // but values already handed out are independent of it.
    bundle->Unload(false);
    EXPECT_FALSE(bundle->FileBytes("heart_0.png").has_value());
    EXPECT_FALSE(bundle->MainObject().has_value());
    EXPECT_EQ(main->frames.size(), 2u);  // the copy taken before stays
}

TEST(AssetBundleFileTest, RefusesMalformedBundles) {
    using nlohmann::json;
    // The valid bundle is read back as JSON so that each case can damage one detail and leave the
    // rest correct. A refusal then points to that detail.
    const json good = json::parse(HeartBundle());
    struct Case {
        const char* what;
        std::function<void(json&)> spoil;
    };
    const Case cases[] = {
        {"wrong format", [](json& d) { d["format"] = "zip"; }},
        {"wrong version", [](json& d) { d["version"] = 2; }},
        {"missing main", [](json& d) { d["main"] = "star"; }},
        {"frame without file", [](json& d) { d["objects"][0]["frames"].push_back("gone.png"); }},
        {"no frames", [](json& d) { d["objects"][0]["frames"] = json::array(); }},
        {"zero size", [](json& d) { d["objects"][0]["width"] = 0; }},
        {"bad Base64", [](json& d) { d["files"]["heart_0.png"] = "***"; }},
        {"not a PNG", [](json& d) { d["files"]["heart_0.png"] = Base64::Encode("GIF89a"); }},
        {"path in a file name", [](json& d) { d["files"]["../x.png"] = d["files"]["heart_0.png"]; }},
    };
    for (const Case& c : cases) {
        json doc = good;
        c.spoil(doc);
        std::string error;
        EXPECT_EQ(AssetBundleFile::Parse("a", doc.dump(), &error), nullptr) << c.what;
        // Callers show or log this text, so a refusal without a reason counts as a failure too.
        EXPECT_FALSE(error.empty()) << c.what;
    }
    std::string error;
    // Text that is not JSON must also come back as nullptr and not as an exception.
    EXPECT_EQ(AssetBundleFile::Parse("a", "{not json", &error), nullptr);
}

class DesktopBundleTest : public test::MediaFixture {
protected:
    // Loads version 1 and pumps until the request ends, whether well or badly; the caller checks
    // the result. EXPECT is used because a gtest ASSERT cannot be placed in a function that
    // returns a value.
    std::shared_ptr<AssetBundleRequest> LoadAndWait(DesktopAssetBundleService& service, const std::string& address) {
        auto request = service.LoadFromCacheOrDownload(address, 1);
        EXPECT_TRUE(PumpUntil([&] { return request->IsDone(); }));
        return request;
    }
};

TEST_F(DesktopBundleTest, DownloadsOnceAndLoadsFromTheCacheAfterwards) {
    // The double slash is part of the path and has to reach the server unchanged, or the request
    // would not match what is served.
    Serve("/brisk-images//Android/heart", HeartBundle());
    DesktopAssetBundleService service(*http, *folder);
    const std::string address = server->Url("/brisk-images//Android/heart");
    EXPECT_FALSE(service.IsCached(address, 1));
    auto first = LoadAndWait(service, address);
    ASSERT_TRUE(first->Succeeded()) << first->Error();
    EXPECT_EQ(first->Bundle()->MainObjectName(), "heart");
    EXPECT_TRUE(service.IsCached(address, 1));
    // The version belongs to the cache key, so storing version 1 says nothing about version 2.
    EXPECT_FALSE(service.IsCached(address, 2));

    // A cached bundle is complete as soon as the call returns: success is checked without pumping,
    // and the server still counts one request.
    auto second = service.LoadFromCacheOrDownload(address, 1);
    EXPECT_TRUE(second->Succeeded());
    EXPECT_EQ(Requested().size(), 1u);
    // Another version is another cache entry, downloaded again.
    auto other = service.LoadFromCacheOrDownload(address, 2);
    ASSERT_TRUE(PumpUntil([&] { return other->IsDone(); }));
    EXPECT_TRUE(other->Succeeded());
    EXPECT_EQ(Requested().size(), 2u);
    EXPECT_TRUE(service.IsCached(address, 2));
}

TEST_F(DesktopBundleTest, ACorruptCacheFileIsFetchedAgainAndFailuresAreReported) {
    Serve("/b/heart", HeartBundle());
    Serve("/b/junk", "<html>oops</html>");
    DesktopAssetBundleService service(*http, *folder);
    const std::string heart = server->Url("/b/heart");
    // The garbage is stored under the exact name the service uses for this address and version, so
    // the service finds it, rejects it and goes to the server.
    ASSERT_TRUE(folder->WriteAll(DesktopAssetBundleService::CacheName(heart, 1), "garbage"));
    EXPECT_TRUE(LoadAndWait(service, heart)->Succeeded());
    // One request proves that the file was really downloaded and not taken from the cache.
    EXPECT_EQ(Requested().size(), 1u);

    auto junk = LoadAndWait(service, server->Url("/b/junk"));
    EXPECT_FALSE(junk->Succeeded());
    EXPECT_EQ(junk->Error(), "not a JSON object");
    // A download that does not parse must not be stored, or later loads would meet the same bad
    // file again.
    EXPECT_FALSE(service.IsCached(server->Url("/b/junk"), 1));
    auto missing = LoadAndWait(service, server->Url("/b/none"));
    // A failed transfer is reported by its HTTP status, while a delivered but unusable file is
    // reported by the parser's text, as above.
    EXPECT_EQ(missing->Error(), "HTTP 404");
}

// The table view's side: a few gift buttons.
class FakeTableView : public Component, public LocalGiftItemsView {
public:
    std::vector<Button*> LocalGiftItems() const override { return buttons; }
    std::vector<Button*> buttons;
};

class DownloadAssetBundleTest : public test::MediaFixture {
protected:
    // The order matters: the bundle service and the session must be in place before the scene
    // loads, since BuildTable hands services to the new component. Two frames then let the scene
    // load and its components start.
    void SetUp() override {
        MediaFixture::SetUp();
        services.bundles = &bundles;
        CoreServices core;
        core.toast = &toasts;
        core.settings = settings.get();
        engine.CreateNode("Session")->AddComponent<GameManager>(core);
        engine.Scenes().RegisterScene("TableScene", [this](Engine&) { BuildTable(); });
        engine.Scenes().LoadScene("TableScene");
        engine.Step(FRAME);
        engine.Step(FRAME);
    }
    // Runs on each load of TableScene and overwrites download, button, buttonImage and gifts, so
    // after a reload they point into the new scene.
    void BuildTable() {
        auto* view = engine.CreateNode("Table")->AddComponent<FakeTableView>();
        for (int i = 0; i < 3; ++i)
            view->buttons.push_back(engine.CreateNode("Gift" + std::to_string(i))->AddComponent<Button>());
        gifts = view->buttons;
        // The component is created and given its url and UI references while this scope is open.
        // Further references belong in here too, so the offer is complete before it starts to run.
        Engine::BuildScope scope(engine);
        Node* offer = engine.CreateNode("Offer");
        button = offer->AddChild("Button")->AddComponent<Button>();
        buttonImage = button->GetNode().AddChild("Picture");
        download = offer->AddComponent<DownloadAssetBundle>(services);
        download->url = "heart";
        // The offer's own node serves as the UI to hide, so a finished download switches off the
        // node that carries the component.
        download->downloadUI = offer->Handle();
        download->progressSlider = offer->AddChild("Progress")->AddComponent<Slider>();
        download->downloadButton = button;
        download->downloadButtonImage = buttonImage->Handle();
    }
    std::vector<bool> Usable() const {
        std::vector<bool> out;
        for (Button* b : gifts) out.push_back(b->Interactable());
        return out;
    }
    std::vector<std::string> ToastTexts() const {
        std::vector<std::string> out;
        for (const auto& t : toasts.ShownToasts()) out.push_back(t.text);
        return out;
    }

    ScriptedAssetBundleService bundles;
    ScriptedToastService toasts;
    DownloadAssetBundle* download = nullptr;
    Button* button = nullptr;
    Node* buttonImage = nullptr;
    std::vector<Button*> gifts;
};

// Follows one download from click to finish. The checks right after the click run without a frame
// in between, so locking the gifts and sending the request must happen within the click itself.
TEST_F(DownloadAssetBundleTest, DownloadLocksTheGiftsMarksTheBundleAndHidesTheOffer) {
    Node* offer = engine.Find("Offer");
    EXPECT_TRUE(offer->ActiveSelf());
    button->onClick.Invoke();
    EXPECT_THAT(ToastTexts(), ElementsAre("Download Started..."));
    EXPECT_TRUE(download->isDownloadStarted);
    EXPECT_THAT(Usable(), ElementsAre(false, false, false));
    EXPECT_FALSE(buttonImage->ActiveSelf());
    ASSERT_EQ(bundles.Requests().size(), 1u);
    // The url field holds just the bundle's name; the full address is that name added to the base
    // address.
    EXPECT_EQ(bundles.Requests()[0]->Address(), URL::Instance->AssetBundleURL() + "heart");
    EXPECT_EQ(bundles.Requests()[0]->Version(), 1u);

    bundles.Requests()[0]->SetProgress(0.25f);
    engine.RunFor(2.5);  // past the toast guard
    EXPECT_FLOAT_EQ(download->progressSlider->Value(), 0.25f);
    // Partial progress must leave no mark, or an interrupted download would look finished on the
    // next visit.
    EXPECT_FALSE(settings->HasKey("heart"));
    bundles.Requests()[0]->Succeed(AssetBundleFile::Parse("heart", HeartBundle(), nullptr));
    engine.Step(FRAME);
    // The bundle's name is the settings key and 1 marks it as downloaded.
    EXPECT_EQ(settings->GetInt("heart", 0), 1);
    EXPECT_THAT(ToastTexts(), ElementsAre("Download Started...", "Download Completed..."));
    EXPECT_FALSE(download->isDownloadStarted);
    EXPECT_FALSE(offer->ActiveSelf());
    EXPECT_THAT(Usable(), ElementsAre(true, true, true));

    // A second visit to the table shows no offer.
    engine.Scenes().LoadScene("TableScene");
    engine.Step(FRAME);
    engine.Step(FRAME);
    // The fresh offer reads the stored mark and hides itself; the request count stays at 1, so
    // nothing is downloaded again.
    EXPECT_FALSE(engine.Find("Offer")->ActiveSelf());
    EXPECT_EQ(bundles.Requests().size(), 1u);
}

// A failure restores the state before the click: gifts usable, picture back, no mark stored. The
// offer stays visible, so the player can try again.
TEST_F(DownloadAssetBundleTest, AFailedDownloadKeepsTheOfferAndWritesNoMark) {
    button->onClick.Invoke();
    engine.RunFor(2.5);
    bundles.Requests()[0]->Fail("HTTP 404");
    engine.Step(FRAME);
    EXPECT_FALSE(settings->HasKey("heart"));
    EXPECT_TRUE(engine.Find("Offer")->ActiveSelf());
    EXPECT_TRUE(buttonImage->ActiveSelf());
    EXPECT_FALSE(download->isDownloadStarted);
    EXPECT_THAT(Usable(), ElementsAre(true, true, true));
    EXPECT_THAT(ToastTexts(), ElementsAre("Download Started...", "Oh Snap! Something went wrong :("));
    // The player sees a general toast, while the log keeps the full address and the cause.
    EXPECT_THAT(log, ElementsAre("Bundle download failed : " + URL::Instance->AssetBundleURL() + "heart - HTTP 404"));
}

TEST_F(DownloadAssetBundleTest, TwoDownloadsAtOnceKeepTheGiftsLockedUntilBothEnd) {
    Node* second = engine.CreateNode("SecondOffer");
    // This second download has just a url, with no slider, button or UI node set, so it must cope
    // with those being unset. It is started by a direct call instead of a click.
    auto* other = second->AddComponent<DownloadAssetBundle>(services);
    other->url = "rose";
    engine.Step(FRAME);
    button->onClick.Invoke();
    other->DownloadAsset();
    ASSERT_EQ(bundles.Requests().size(), 2u);
    bundles.Requests()[0]->Succeed(AssetBundleFile::Parse("heart", HeartBundle(), nullptr));
    engine.Step(FRAME);
    // Both downloads lock the same three gifts, so the first one to finish must not unlock them on
    // its own.
    EXPECT_THAT(Usable(), ElementsAre(false, false, false)) << "the other download still runs";
    // The last one ends in failure here, which has to release the gifts just as a success would.
    bundles.Requests()[1]->Fail("HTTP 404");
    engine.Step(FRAME);
    EXPECT_THAT(Usable(), ElementsAre(true, true, true));
}

}  // namespace
}  // namespace tp

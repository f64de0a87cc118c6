/*
 * Checks how an ImageDownloader fills an Image from the picture cache or, with real-time loading
 * on, from a local HTTPS server. Make sets the key and the flag, and the first engine step then
 * starts the loading. Network tests pump frames until isDownloading drops, then look at the image,
 * the cache folder and the log. A 404, bytes that are no picture and a certificate for the wrong
 * host must all leave the image hidden and nothing cached.
 */
#include "media/ImageDownloader.h"

#include "MediaFixture.h"
#include "media/PictureCache.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tp {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using test::MakePng;

class ImageDownloaderTest : public test::MediaFixture {
protected:
    ImageDownloader* Make(const std::string& key, bool realTime) {
        Engine::BuildScope scope(engine);
        Node* node = engine.CreateNode("Picture");
        image = node->AddComponent<Image>();
        progress = engine.CreateNode("Progress")->AddComponent<Text>();
        // A starting text that is not empty lets the tests see that the component clears it.
        progress->SetText("stale");
        auto* downloader = node->AddComponent<ImageDownloader>(services);
        downloader->image_key = key;
        downloader->loadImageRealTime = realTime;
        downloader->textProgress = progress;
        return downloader;
    }
    Image* image = nullptr;
    Text* progress = nullptr;
};

TEST_F(ImageDownloaderTest, ProgressTextTruncatesThePercentage) {
    // 0.456 is 45.6 percent; cutting gives 45 where rounding would give 46.
    EXPECT_EQ(ImageDownloader::ProgressText(0.456f), "Downloading ( 45 % )");
    EXPECT_EQ(ImageDownloader::ProgressText(0.0f), "Downloading ( 0 % )");
    EXPECT_EQ(ImageDownloader::ProgressText(1.0f), "Downloading ( 100 % )");
}

TEST_F(ImageDownloaderTest, ShowsACachedPictureWithoutAsking) {
    ASSERT_TRUE(folder->WriteAll("lobby_bg.png", MakePng(8, 8)));
    Make("lobby_bg", true);
    EXPECT_FALSE(image->IsEnabled());  // hidden until a picture is set
    engine.Step(FRAME);
    EXPECT_TRUE(image->IsEnabled());
    EXPECT_EQ(image->sprite, "lobby_bg");
    EXPECT_THAT(Requested(), IsEmpty());
}

TEST_F(ImageDownloaderTest, WithoutRealTimeLoadingAMissingPictureShowsAndSendsNothing) {
    Make("lobby_bg", false);
    engine.RunFor(0.5);
    EXPECT_FALSE(image->IsEnabled());
    EXPECT_THAT(Requested(), IsEmpty());
    // Make left "stale" here, so the text is cleared even when nothing is fetched.
    EXPECT_EQ(progress->GetText(), "");
}

TEST_F(ImageDownloaderTest, FetchesShowsAndCachesOnePictureAtATime) {
    const std::string bytes = MakePng(16, 9);
    Serve("/brisk-images/chip.png", bytes);
    ImageDownloader* downloader = Make("chip", true);
    engine.Step(FRAME);
    // The fetch must be under way here, or the second ask below would not overlap it.
    ASSERT_TRUE(downloader->isDownloading);
    downloader->DisplayImageFromDevice("chip");  // a second ask while the first runs sends nothing
    ASSERT_TRUE(PumpUntil([&] { return !downloader->isDownloading; }));
    engine.Step(FRAME);
    EXPECT_TRUE(image->IsEnabled());
    EXPECT_EQ(image->sprite, "chip");
    EXPECT_EQ(folder->ReadAll("chip.png"), bytes);
    // A second cache object over the same folder and settings finds the address, so the record
    // does not live in the downloader.
    EXPECT_EQ(PictureCache(folder.get(), settings.get()).SourceOf("chip"), Address("chip.png"));
    EXPECT_THAT(Requested(), ElementsAre("/brisk-images/chip.png"));
    EXPECT_EQ(progress->GetText(), "");
}

TEST_F(ImageDownloaderTest, AFailedFetchLogsKeepsTheImageHiddenAndMayBeRetried) {
    // Nothing is served yet, so the first fetch gets a 404.
    ImageDownloader* downloader = Make("chip", true);
    engine.Step(FRAME);
    ASSERT_TRUE(PumpUntil([&] { return !downloader->isDownloading; }));
    EXPECT_THAT(log, Contains("Image Error DWN : HTTP 404"));
    EXPECT_FALSE(image->IsEnabled());
    EXPECT_FALSE(folder->Exists("chip.png"));
    EXPECT_FALSE(settings->HasKey("chip"));

    // Something that is no picture fails the same way.
    Serve("/brisk-images/chip.png", "<html>not found</html>");
    // PumpUntil tests its condition before the first step, so this call must have set
    // isDownloading by the time it returns; otherwise the wait would end at once.
    downloader->DisplayImageFromDevice("chip");
    ASSERT_TRUE(PumpUntil([&] { return !downloader->isDownloading; }));
    EXPECT_THAT(log, Contains("Image Error DWN : not a PNG or JPEG picture"));
    EXPECT_FALSE(folder->Exists("chip.png"));

    Serve("/brisk-images/chip.png", MakePng(2, 2));
    downloader->DisplayImageFromDevice("chip");
    ASSERT_TRUE(PumpUntil([&] { return !downloader->isDownloading; }));
    EXPECT_TRUE(image->IsEnabled());
    // One request for each of the three attempts: the 404, the HTML page and the picture. A
    // failure does not block a later ask for the same key.
    EXPECT_EQ(Requested().size(), 3u);
}

TEST_F(ImageDownloaderTest, EmptyAndUnsafeKeysShowNothingAndSendNothing) {
    Make("", true);
    engine.Step(FRAME);
    EXPECT_THAT(log, ElementsAre("Image Key can't be null"));
    // The first picture node goes, with a step for the removal to take effect, before Make builds
    // another one under the same name.
    engine.Destroy(engine.Find("Picture"));
    engine.Step(FRAME);

    Serve("/brisk-images/../x.png", MakePng(2, 2));
    Make("../settings", true);
    engine.RunFor(0.2);
    EXPECT_FALSE(image->IsEnabled());
    EXPECT_THAT(Requested(), IsEmpty());
    // The log still holds the line about the empty key, so this looks for one entry and not for an
    // exact list.
    EXPECT_THAT(log, Contains("Image key refused: ../settings"));
}

TEST_F(ImageDownloaderTest, ACertificateThatFailsVerificationIsAFailedFetch) {
    // This server answers every path with a good picture, which leaves the certificate as the only
    // reason to fail.
    test::HttpTestServer wrongHost(ca.IssueForWrongHost(), [](const test::HttpTestServer::Request&) {
        test::HttpTestServer::Reply reply;
        reply.body = MakePng(2, 2);
        return reply;
    });
    // With real-time loading off, the component sends nothing by itself, so the coroutine started
    // below is the only fetch.
    ImageDownloader* downloader = Make("chip", false);
    engine.Step(FRAME);
    downloader->StartCoroutine(downloader->DownloadImageStart(wrongHost.Url("/chip.png"), "chip"));
    ASSERT_TRUE(PumpUntil([&] { return !downloader->isDownloading; }));
    EXPECT_FALSE(image->IsEnabled());
    EXPECT_FALSE(folder->Exists("chip.png"));
    ASSERT_EQ(log.size(), 1u);
    // Only the prefix is compared, since the rest is the text of the TLS failure; rfind with
    // position 0 matches at the start or not at all.
    EXPECT_EQ(log[0].rfind("Image Error DWN : ", 0), 0u);
}

}  // namespace
}  // namespace tp

/*
 * Drives a DownloadManager with a local HTTPS server and a real cache folder, and judges it mainly
 * by the sequence of texts it shows. Make wires the component to a text, a slider, an image and
 * five addresses. A test first puts files in the folder or on the server, then calls Make and
 * RunOut, and then compares the texts, the requested paths and the stored bytes. A path that was
 * not served gets a 404, which is how a failed fetch is produced.
 */
#include "media/DownloadManager.h"

#include "MediaFixture.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tp {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;
using test::MakeJpeg;
using test::MakePng;

class DownloadManagerTest : public test::MediaFixture {
protected:
    DownloadManager* Make() {
        Engine::BuildScope scope(engine);
        Node* node = engine.CreateNode("Downloads");
        text = node->AddChild("Text")->AddComponent<Text>();
        // The listener is attached before the manager exists, so shown holds its texts from the
        // first one on, in order.
        text->onTextChanged.AddListener([this] { shown.push_back(text->GetText()); });
        image = node->AddChild("Picture")->AddComponent<Image>();
        auto* manager = node->AddComponent<DownloadManager>(services);
        manager->downloadingText = text;
        manager->downloadSlider = node->AddChild("Slider")->AddComponent<Slider>();
        manager->img = image;
        manager->dClass = {DownloaderClass{"id1", "first", 0, ""}, DownloaderClass{"id2", "second", 1, ""}};
        std::string* urls[] = {&manager->url1, &manager->url2, &manager->url3, &manager->url4, &manager->url5};
        // Server names (p1.png) differ from cache names (url1.png), so a check can tell a request
        // from a cached file.
        for (int i = 0; i < 5; ++i) *urls[i] = Address("p" + std::to_string(i + 1) + ".png");
        return manager;
    }
    // Runs until the queue is empty and no fetch is due, or stopped for good.
    void RunOut(DownloadManager* manager) {
        // A timeout fails the test, but ASSERT_TRUE returns only from this helper, so the caller's
        // own checks still run.
        ASSERT_TRUE(PumpUntil([&] {
            // Two states count as finished: an empty queue with canDownload set, or canDownload
            // cleared with no request still running. In the second, the last text must not start
            // with "Downloading"; "Download Complete" and "Internet Error..." both pass that test.
            // The check for an empty shown comes first because back() needs an element.
            return (manager->downloadResponses.empty() && manager->canDownload) ||
                   (!manager->canDownload && (manager->wr == nullptr || manager->wr->IsDone()) &&
                    engine.GetClock().FrameCount() > 5 && !shown.empty() && shown.back().rfind("Downloading", 0) != 0);
        }));
        engine.RunFor(0.1);
    }

    Text* text = nullptr;
    Image* image = nullptr;
    std::vector<std::string> shown;
};

TEST_F(DownloadManagerTest, NumNamesTheFileByTheQueueLength) {
    DownloadManager* manager = Make();
    // A length n from 1 to 5 gives url(6 - n), so 4 gives url2. Lengths outside that range, here 0
    // and 7, fall back to url1.
    const std::pair<int, std::string> cases[] = {{5, "url1"}, {4, "url2"}, {3, "url3"}, {2, "url4"},
                                                 {1, "url5"}, {0, "url1"}, {7, "url1"}};
    for (const auto& [count, name] : cases) {
        manager->downloadResponses.assign(static_cast<std::size_t>(count), "x");
        EXPECT_EQ(manager->num(), name) << count;
    }
}

TEST_F(DownloadManagerTest, AllCachedShowsEachFromTheDeviceAndNeverCompletes) {
    for (int i = 1; i <= 5; ++i) ASSERT_TRUE(folder->WriteAll("url" + std::to_string(i) + ".png", MakePng(4, 3)));
    DownloadManager* manager = Make();
    RunOut(manager);
    // ElementsAre compares the whole list, so an extra "Download Complete" at the end would fail
    // here.
    EXPECT_THAT(shown, ElementsAre("Loaded from device url1.png", "Loaded from device url2.png",
                                   "Loaded from device url3.png", "Loaded from device url4.png",
                                   "Loaded from device url5.png"));
    EXPECT_THAT(Requested(), IsEmpty());
    // The five pictures go to the same entry one after another, so it ends with the last name and
    // the second entry stays untouched.
    EXPECT_EQ(manager->dClass[0].imgSprite, "url5");
    EXPECT_EQ(manager->dClass[1].imgSprite, "");
    EXPECT_EQ(image->sprite, "url5");
    EXPECT_TRUE(image->preserveAspect);
}

TEST_F(DownloadManagerTest, DownloadsTheMissingOnesInOrderAndCompletes) {
    // JPEG bytes under a .png name still count as cached: the content decides, not the extension.
    ASSERT_TRUE(folder->WriteAll("url1.png", MakeJpeg(4, 3)));
    // The height is the picture's number, so the stored bytes show which response ended up in
    // which file.
    for (int i = 2; i <= 5; ++i) Serve("/brisk-images/p" + std::to_string(i) + ".png", MakePng(10, i));
    DownloadManager* manager = Make();
    RunOut(manager);
    EXPECT_THAT(Requested(), ElementsAre("/brisk-images/p2.png", "/brisk-images/p3.png", "/brisk-images/p4.png",
                                         "/brisk-images/p5.png"));
    EXPECT_THAT(shown, ElementsAre("Loaded from device url1.png", "Downloading : url2.png", "Downloading : url3.png",
                                   "Downloading : url4.png", "Downloading : url5.png", "Download Complete"));
    EXPECT_EQ(folder->ReadAll("url4.png"), MakePng(10, 4));
    EXPECT_FLOAT_EQ(manager->downloadSlider->Value(), 1.0f);
}

TEST_F(DownloadManagerTest, AnExifJpegIsUsedAndADamagedCachedFileIsFetchedAgain) {
    ASSERT_TRUE(folder->WriteAll("url1.png", MakePng(4, 3)));
    ASSERT_TRUE(folder->WriteAll("url2.png", MakeJpeg(4, 3, true)));  // FF D8 FF E1: EXIF
    // Twelve bytes keep the 8-byte signature and the chunk length but lose the size, so a look at
    // the signature alone would accept this file.
    ASSERT_TRUE(folder->WriteAll("url3.png", MakePng(4, 3).substr(0, 12)));  // cut short
    for (int i = 3; i <= 5; ++i) Serve("/brisk-images/p" + std::to_string(i) + ".png", MakePng(10, i));
    DownloadManager* manager = Make();
    RunOut(manager);
    engine.RunFor(0.5);
    EXPECT_THAT(Requested(), ElementsAre("/brisk-images/p3.png", "/brisk-images/p4.png", "/brisk-images/p5.png"));
    // The three downloads that follow leave this entry alone, so it still names the last picture
    // read from the device.
    EXPECT_EQ(manager->dClass[0].imgSprite, "url2") << "the EXIF picture is shown from the device";
    EXPECT_EQ(folder->ReadAll("url3.png"), MakePng(10, 3));
    EXPECT_EQ(shown.back(), "Download Complete");
}

TEST_F(DownloadManagerTest, AFailedFetchStopsTheQueueForGood) {
    // Only p1 and p2 are served, so the third fetch gets the 404.
    Serve("/brisk-images/p1.png", MakePng(2, 2));
    Serve("/brisk-images/p2.png", MakePng(2, 2));
    DownloadManager* manager = Make();
    RunOut(manager);
    // Gives a retry or a request for p4.png time to appear before the list of requests is checked.
    engine.RunFor(0.5);
    EXPECT_THAT(Requested(), ElementsAre("/brisk-images/p1.png", "/brisk-images/p2.png", "/brisk-images/p3.png"));
    EXPECT_EQ(shown.back(), "Internet Errorurl3.png");
    EXPECT_THAT(shown, Not(Contains("Download Complete")));
    // The 404 reply has a body too ("missing"), and it must not end up in the cache.
    EXPECT_FALSE(folder->Exists("url3.png"));
}

}  // namespace
}  // namespace tp

/*
 * Runs the share service against a clipboard held in memory and a toast service that records what
 * it was asked to show. Sharing here means copying: subject and text go to the clipboard, a toast
 * tells the player whether that worked, and the callback receives a result and an app name. The
 * fake can be told to refuse, which drives the failure path.
 */
#include "platform/services/Clipboard.h"
#include "platform/services/ClipboardShareService.h"
#include "platform/services/ScriptedToastService.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tp {
namespace {

class FakeClipboard : public Clipboard {
public:
    bool SetText(const std::string& text) override {
        // A refused copy leaves the old text alone, so finding "before" afterwards shows that
        // nothing was written.
        if (!works) return false;
        this->text = text;
        return true;
    }
    std::string GetText() const override { return text; }
    bool works = true;
    std::string text = "before";
};

struct Outcome {
    std::string result, app;
};

class ClipboardShareTest : public ::testing::Test {
protected:
    Outcome Share(const ShareRequest& request) {
        // The placeholder remains if the service never calls back. The callback writes to this
        // local by reference, so it has to run before Share returns.
        Outcome out{"<no callback>", ""};
        service.Share(request, [&out](const std::string& result, const std::string& app) { out = {result, app}; });
        return out;
    }
    FakeClipboard clipboard;
    ScriptedToastService toasts;
    ClipboardShareService service{clipboard, toasts};
};

TEST_F(ClipboardShareTest, CopiesSubjectAndTextAndSaysSo) {
    struct Case {
        ShareRequest request;
        std::string copied;
    };
    // The line break is added only between two filled parts; a lone subject or text is copied
    // without one.
    const std::vector<Case> cases{
        {{"", "Hey! Install Teen Patti", {}}, "Hey! Install Teen Patti"},
        {{"Private table", "Code 4711", {}}, "Private table\nCode 4711"},
        {{"Only a subject", "", {}}, "Only a subject"},
    };
    for (const Case& c : cases) {
        // Toasts add up over the cases, so clearing them lets the check for exactly one toast
        // count this share alone.
        toasts.Clear();
        Outcome out = Share(c.request);
        EXPECT_EQ(clipboard.text, c.copied);
        ASSERT_EQ(toasts.ShownToasts().size(), 1u);
        EXPECT_EQ(toasts.ShownToasts()[0].text, ClipboardShareService::COPIED);
        EXPECT_DOUBLE_EQ(toasts.ShownToasts()[0].durationSeconds, ClipboardShareService::TOAST_SECONDS);
        // Copying is not sharing: whether the player pastes it is not known.
        EXPECT_EQ(out.result, "Unknown");
        EXPECT_EQ(out.app, "clipboard");
    }
}

TEST_F(ClipboardShareTest, AFailedCopyIsReportedNotClaimed) {
    clipboard.works = false;
    Outcome out = Share({"", "text", {}});
    EXPECT_EQ(clipboard.text, "before");
    ASSERT_EQ(toasts.ShownToasts().size(), 1u);
    EXPECT_EQ(toasts.ShownToasts()[0].text, ClipboardShareService::NOT_COPIED);
    EXPECT_EQ(out.result, "NotShared");
    EXPECT_EQ(out.app, "");
    // A missing callback is fine.
    clipboard.works = true;
    service.Share({"", "again", {}}, nullptr);
    EXPECT_EQ(clipboard.text, "again");
}

TEST_F(ClipboardShareTest, NoPhoneAppIsEverInstalled) {
    for (const char* id : {"com.whatsapp", "com.whatsapp.w4b", ""}) EXPECT_FALSE(service.IsAppInstalled(id)) << id;
}

}  // namespace
}  // namespace tp

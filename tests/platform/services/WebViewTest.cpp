/*
 * Pairs BrowserWebViewService with a ScriptedUrlOpenerService whose Opened() list records what
 * reached the browser. Load sets the page and Show opens it, so the checks follow that list
 * through changes of page and visibility.
 */
#include "platform/services/BrowserWebViewService.h"
#include "platform/services/ScriptedUrlOpenerService.h"

#include <gtest/gtest.h>

namespace tp {
namespace {

TEST(BrowserWebViewServiceTest, ShowingOpensTheLoadedPageInTheBrowserOncePerLoad) {
    ScriptedUrlOpenerService opener;
    BrowserWebViewService view(opener);
    view.Show(false, false, 0.4);
    EXPECT_TRUE(opener.Opened().empty()) << "nothing loaded yet";
    view.Hide();

    view.SetFrame({448, 0, 384, 266});
    view.Load("https://live.test/a");
    EXPECT_TRUE(opener.Opened().empty()) << "loading alone shows nothing";
    view.Show(false, false, 0.4);
    // The arguments differ from the first Show, but the page is already open, so the list must
    // still hold one entry.
    view.Show(true, true, 0.4);
    EXPECT_EQ(opener.Opened(), std::vector<std::string>{"https://live.test/a"});
    EXPECT_TRUE(view.IsShown());
    EXPECT_FLOAT_EQ(view.CurrentFrame().width, 384);

    // A new page while shown appears at once; hidden, nothing more opens.
    view.Load("https://live.test/b");
    EXPECT_EQ(opener.Opened().back(), "https://live.test/b");
    view.Hide();
    EXPECT_FALSE(view.IsShown());
    view.Load("https://live.test/c");
    // Pages a and b make two; c was loaded after Hide and must not add a third.
    EXPECT_EQ(opener.Opened().size(), 2u);
}

TEST(BrowserWebViewServiceTest, AnAddressTheOpenerRefusesOpensNothing) {
    ScriptedUrlOpenerService opener;
    BrowserWebViewService view(opener);
    view.Load("file:///etc/passwd");
    view.Show(false, false, 0.4);
    EXPECT_TRUE(opener.Opened().empty());
}

}  // namespace
}  // namespace tp

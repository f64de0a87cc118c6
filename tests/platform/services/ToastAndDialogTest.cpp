/*
 * Checks how toasts expire and how dialogs stack up and are answered. The toast service measures
 * against a Clock that the test advances by hand. The dialog services keep open dialogs until a
 * button is pressed, and the button's callback then runs from the MainThreadQueue, so the tests
 * drain it before they look at the effects.
 */
#include "platform/engine/Clock.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/services/DesktopDialogService.h"
#include "platform/services/DesktopToastService.h"
#include "platform/services/ScriptedDialogService.h"

#include <gtest/gtest.h>

namespace tp {
namespace {

TEST(DesktopToastServiceTest, ShowsTheLatestToastUntilItExpires) {
    Clock clock;
    DesktopToastService toasts(clock);
    EXPECT_FALSE(toasts.Current().has_value());
    toasts.Show("Oh Snap! Something went wrong :(", 3.0);
    // Shown at 0 for 3 seconds, the toast is still there at 2.9 and gone at 3.0, so the moment of
    // expiry no longer counts as visible.
    clock.Advance(2.9);
    ASSERT_TRUE(toasts.Current().has_value());
    EXPECT_EQ(toasts.Current()->text, "Oh Snap! Something went wrong :(");
    EXPECT_DOUBLE_EQ(toasts.Current()->expiresAt, 3.0);
    clock.Advance(0.1);
    EXPECT_FALSE(toasts.Current().has_value());
    toasts.Show("first", 2.0);
    // A new toast replaces the one before instead of waiting behind it, which is why nothing is
    // left once two seconds have passed.
    toasts.Show("second", 2.0);
    EXPECT_EQ(toasts.Current()->text, "second");
    // Real time, not scaled time: a paused game still lets the toast go.
    clock.SetTimeScale(0.0);
    clock.Advance(2.0);
    EXPECT_FALSE(toasts.Current().has_value());
}

TEST(DesktopDialogServiceTest, KeepsTheOpenDialogAndRunsThePressedButtonOnTheMainThreadQueue) {
    MainThreadQueue queue;
    DesktopDialogService dialogs(queue);
    std::vector<std::string> pressed;
    EXPECT_FALSE(dialogs.Press(0));
    dialogs.ShowConfirm("Exit", "Do you want to quit?", "Yes", "No", [&] { pressed.push_back("yes"); },
                        [&] { pressed.push_back("no"); });
    ASSERT_NE(dialogs.Current(), nullptr);
    EXPECT_EQ(dialogs.Current()->title, "Exit");
    EXPECT_EQ(dialogs.Current()->message, "Do you want to quit?");
    EXPECT_EQ(dialogs.Current()->buttons, (std::vector<std::string>{"Yes", "No"}));
    EXPECT_FALSE(dialogs.Press(2));  // no third button; the dialog stays
    EXPECT_EQ(dialogs.OpenCount(), 1u);

    // Dialogs stack: the newest is the current one, and closing it uncovers "Exit" with its
    // buttons still working.
    dialogs.ShowInfo("Info", "On top", "OK", nullptr);
    EXPECT_EQ(dialogs.Current()->title, "Info");
    EXPECT_TRUE(dialogs.Press(0));  // no callback given: closes only
    EXPECT_EQ(dialogs.Current()->title, "Exit");
    EXPECT_TRUE(dialogs.Press(1));
    EXPECT_EQ(dialogs.Current(), nullptr);
    EXPECT_TRUE(pressed.empty());  // not inside Press
    queue.Drain();
    EXPECT_EQ(pressed, (std::vector<std::string>{"no"}));
}

TEST(ScriptedDialogServiceTest, RecordsDialogsAndCanAnswerThemAtOnce) {
    MainThreadQueue queue;
    ScriptedDialogService dialogs(queue);
    int oks = 0;
    dialogs.ShowInfo("A", "first", "OK", [&] { ++oks; });
    // Automatic answers apply only to dialogs shown from now on. "A" was opened earlier and stays
    // open, so a single OK is counted after the drain.
    dialogs.SetAutoPress(0);
    dialogs.ShowInfo("B", "second", "OK", [&] { ++oks; });
    ASSERT_EQ(dialogs.History().size(), 2u);
    EXPECT_EQ(dialogs.History()[1].message, "second");
    EXPECT_EQ(dialogs.OpenCount(), 1u);  // "A" still waits; "B" was answered
    queue.Drain();
    EXPECT_EQ(oks, 1);
}

}  // namespace
}  // namespace tp

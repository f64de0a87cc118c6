/*
 * Runs a player script against the widget gallery and checks what it reports. A test appends lines
 * to a file while the engine runs; the script picks up completed lines, carries them out one after
 * another, and reports each as done or failed. A step that cannot be done yet holds back those
 * after it until it succeeds or times out. Only a quit step or a failure gives the run an exit
 * code, so a script that has run out of lines goes on waiting. The echoing services are tested
 * apart, without a script.
 */
#include "app/PlayerScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/EchoingDialogService.h"
#include "app/EchoingToastService.h"
#include "app/ScriptFile.h"
#include "app/ServiceOverlay.h"
#include "core/GameManager.h"
#include "platform/engine/ComponentHandle.h"
#include "platform/engine/Engine.h"
#include "platform/services/DesktopDialogService.h"
#include "platform/services/DesktopToastService.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "scenes/WidgetGalleryScene.h"

namespace tp {
namespace {

// Opening with trunc empties a file left from an earlier run, since old steps would otherwise be
// carried out again. The file then exists before the script opens it.
std::string ScratchFile(const std::string& name) {
    std::filesystem::path dir = std::filesystem::path(TP_BINARY_DIR) / "player-script";
    std::filesystem::create_directories(dir);
    std::filesystem::path file = dir / name;
    std::ofstream(file, std::ios::trunc).flush();
    return file.string();
}

void Append(const std::string& path, const std::string& text) {
    // Binary mode keeps the line breaks exactly as given, which the \r\n case needs. The stream is
    // a temporary, so the text is written and the file closed when the statement ends.
    std::ofstream(path, std::ios::app | std::ios::binary) << text;
}

TEST(ScriptFileTest, HandsOutOnlyCompletedLinesAsTheFileGrows) {
    std::string path = ScratchFile("grow.steps");
    ScriptFile file(path);
    ASSERT_TRUE(file.IsOpen());
    EXPECT_TRUE(file.NewLines().empty());
    // The carriage return is stripped with the line break. The rest, "tap ", is held back and
    // later joined with "B", so a half-written step is never handed out.
    Append(path, "tap A\r\ntap ");
    EXPECT_EQ(file.NewLines(), (std::vector<std::string>{"tap A"}));
    EXPECT_TRUE(file.NewLines().empty());  // "tap " waits for its line break
    Append(path, "B\n\nquit\n");
    // An empty line is still passed on; it is not dropped here.
    EXPECT_EQ(file.NewLines(), (std::vector<std::string>{"tap B", "", "quit"}));
    EXPECT_FALSE(ScriptFile(path + ".missing").IsOpen());
}

// The widget gallery under the service overlay, acted on by a script whose reports are collected.
class PlayerScriptRun : public ::testing::Test {
protected:
    PlayerScriptRun() : toasts(engine.GetClock()), dialogs(engine.Queue()) {
        ServiceOverlay::Create(engine, &toasts, &dialogs);
        engine.Scenes().RegisterScene(WidgetGalleryScene::NAME, WidgetGalleryScene::Build);
        engine.Scenes().LoadScene(WidgetGalleryScene::NAME);
        // The running test's name goes into the file name, so the tests of this fixture do not
        // write to each other's scripts.
        path = ScratchFile(std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".steps");
        script = ComponentHandle<PlayerScript>(PlayerScript::Create(
            engine, path, [this](std::string_view kind, std::string_view text) {
                // Both views are copied into one string, kind first, which is the form that
                // Reported looks for.
                reports.push_back(std::string(kind) + " " + std::string(text));
            }));
        engine.Step(1 / 60.0);
    }

    bool Reported(const std::string& line) const {
        return std::find(reports.begin(), reports.end(), line) != reports.end();
    }
    std::string Clicks() { return engine.Find("ClickCount")->GetComponent<Text>()->GetText(); }

    // Must stay ahead of the toasts and dialogs, which the constructor builds from this engine's
    // clock and queue.
    Engine engine;
    DesktopToastService toasts;
    DesktopDialogService dialogs;
    std::string path;
    ComponentHandle<PlayerScript> script;
    std::vector<std::string> reports;
};

TEST_F(PlayerScriptRun, TapWaitsUntilAPlayerCouldTapThenTapsOnce) {
    dialogs.ShowInfo("Notice", "Covering the gallery", "OK", nullptr);
    Append(path, "scene WidgetGallery\ntap PlayButton\n");
    // One second is far below the step timeout, so the covered tap is still waiting here and has
    // not failed.
    engine.RunFor(1.0);
    EXPECT_TRUE(Reported("done scene WidgetGallery"));
    EXPECT_FALSE(Reported("done tap PlayButton"));  // under the dialog's dimmer
    EXPECT_EQ(Clicks(), "Clicks: 0");

    // Closes the dialog with its only button. The waiting tap then goes through by itself, and the
    // count of 1 shows that the wait did not pile up several taps.
    dialogs.Press(0);
    engine.RunFor(0.5);
    EXPECT_TRUE(Reported("done tap PlayButton"));
    EXPECT_EQ(Clicks(), "Clicks: 1");
    EXPECT_FALSE(script.Get()->ExitCode());
}

TEST_F(PlayerScriptRun, WatchReportsALabelAndItsChangesAndTypeFillsTheFocusedField) {
    // Tapping the input field gives it the focus, and the type step depends on that, having no
    // target of its own.
    Append(path, "watch ClickCount\ntap PlayButton\ntap CodeInput\ntype AB12\n");
    engine.RunFor(0.5);
    EXPECT_TRUE(Reported("text ClickCount Clicks: 0"));
    EXPECT_TRUE(Reported("text ClickCount Clicks: 1"));
    EXPECT_TRUE(Reported("done type AB12"));
    EXPECT_EQ(engine.Find("CodeInput")->GetComponent<InputField>()->GetText(), "AB12");
    // Unchanged text is not reported again.
    EXPECT_EQ(std::count(reports.begin(), reports.end(), "text ClickCount Clicks: 1"), 1);
}

TEST_F(PlayerScriptRun, StepsThatCannotFinishEndTheRunAsFailed) {
    struct Case {
        const char* step;
        double seconds;
        bool failed;
    };
    // A step that might still succeed gets the whole timeout, and the first two rows check both
    // sides of that limit. A step that cannot be understood, such as an unknown verb or a wait
    // without a number, fails within 0.1 seconds.
    const Case cases[] = {
        {"tap ShowButton", PlayerScript::STEP_TIMEOUT - 1, false},  // not usable: still waiting
        {"tap ShowButton", PlayerScript::STEP_TIMEOUT + 1, true},
        {"tap NoSuchButton", PlayerScript::STEP_TIMEOUT + 1, true},
        {"scene MainMenuScene", PlayerScript::STEP_TIMEOUT + 1, true},
        {"type without a focused field", PlayerScript::STEP_TIMEOUT + 1, true},
        {"wait soon", 0.1, true},
        {"jump PlayButton", 0.1, true},
    };
    // A failed run is over, so each case needs its own engine, script and emptied file.
    for (const Case& c : cases) {
        Engine other;
        std::vector<std::string> seen;
        other.Scenes().RegisterScene(WidgetGalleryScene::NAME, WidgetGalleryScene::Build);
        other.Scenes().LoadScene(WidgetGalleryScene::NAME);
        std::string file = ScratchFile("fail.steps");
        Append(file, std::string(c.step) + "\n");
        PlayerScript* run = PlayerScript::Create(other, file, [&](std::string_view kind, std::string_view text) {
            seen.push_back(std::string(kind) + " " + std::string(text));
        });
        other.RunFor(c.seconds, 10.0);
        // While a step is waiting there is no exit code at all, which is different from an exit
        // code of 0.
        EXPECT_EQ(run->ExitCode(), c.failed ? std::optional<int>(PlayerScript::FAILED) : std::nullopt) << c.step;
        // Checks only that the last report begins with "fail", the step and a colon; the reason
        // after it is left open.
        EXPECT_EQ(!seen.empty() && seen.back().rfind(std::string("fail ") + c.step + ": ", 0) == 0, c.failed)
            << c.step;
    }
}

TEST_F(PlayerScriptRun, WaitAndQuitEndTheRunInOrder) {
    Append(path, "wait 1.5\nquit\n");
    // After one second the wait of 1.5 is unfinished, so quit has not been reached. Two seconds
    // cover both, and quit ends the run with 0.
    engine.RunFor(1.0);
    EXPECT_FALSE(script.Get()->ExitCode());
    engine.RunFor(1.0);
    EXPECT_EQ(script.Get()->ExitCode(), 0);
    EXPECT_TRUE(Reported("done wait 1.5"));
}

TEST_F(PlayerScriptRun, ReportsTheSessionBalanceAndMultiLoginStateOnChange) {
    // The session is added after the script has started, and its values are still found and
    // reported, each once as it stands and again when it changes.
    GameManager* session = engine.CreateNode("Session")->AddComponent<GameManager>();
    engine.RunFor(0.1);
    EXPECT_TRUE(Reported("session localPlayerChips 0"));
    EXPECT_TRUE(Reported("session canDeviceCheck false"));
    session->localPlayerChips = 50002500;
    session->canDeviceCheck = true;
    engine.RunFor(0.1);
    EXPECT_TRUE(Reported("session localPlayerChips 50002500"));
    EXPECT_TRUE(Reported("session canDeviceCheck true"));
    std::size_t before = reports.size();
    engine.RunFor(0.5);
    // Compares the number of all reports, so repeating an unchanged value would be noticed.
    EXPECT_EQ(reports.size(), before);
}

TEST(EchoingServicesTest, ReportWhatTheyHandOnToTheScreen) {
    Engine engine;
    DesktopToastService toasts(engine.GetClock());
    DesktopDialogService dialogs(engine.Queue());
    std::vector<std::string> echoed;
    auto echo = [&](std::string_view text) { echoed.emplace_back(text); };
    EchoingToastService toast(toasts, echo);
    EchoingDialogService dialog(dialogs, echo);
    toast.Show("Please enter code...", 3);
    int yes = 0;
    dialog.ShowConfirm("Notice.", "Continue?", "Yes", "No", [&] { ++yes; }, nullptr);
    // Each echo repeats what the player would read, with the parts of a dialog joined by bars. The
    // checks below show that the real services received the same texts.
    EXPECT_EQ(echoed, (std::vector<std::string>{"Please enter code...", "Notice. | Continue? | Yes | No"}));
    ASSERT_TRUE(toasts.Current());
    EXPECT_EQ(toasts.Current()->text, "Please enter code...");
    ASSERT_TRUE(dialogs.Press(0));
    // The dialog service works with the engine's queue, so a step of zero length gives the answer
    // its turn without moving the clock.
    engine.Step(0.0);
    EXPECT_EQ(yes, 1);
}

}  // namespace
}  // namespace tp

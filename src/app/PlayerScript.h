#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/ScriptFile.h"
#include "platform/engine/Component.h"

namespace tp {

class Engine;
class Node;

// Acts as a player from a script file, through the same input path a pointer and a keyboard use, and reports
// what a test needs to see. One step a line ("#" starts a comment); the file is followed as it grows, so a test
// can append steps while the client runs:
//   scene NAME   wait until NAME is the scene on screen
//   tap NAME     wait until the active node NAME can take a tap (usable and not covered), then tap its centre
//   type TEXT    type TEXT into the focused input field
//   watch NAME   report the text of label NAME now and whenever it changes ("text NAME VALUE"), the picture of
//                image NAME ("image NAME SPRITE"), and that it left the screen ("gone NAME")
//   wait SECONDS wait that many seconds
//   quit         end the run (exit code 0)
// Each finished step is reported as "done LINE". A step that cannot finish within STEP_TIMEOUT seconds, or an
// unknown one, is reported as "fail LINE: why" and ends the run with exit code FAILED. While a session exists,
// its balance and multi-login state are reported on change ("session localPlayerChips N", "session
// canDeviceCheck true").
class PlayerScript : public Component {
public:
    static constexpr double STEP_TIMEOUT = 30.0;
    static constexpr int FAILED = 3;
    using Report = std::function<void(std::string_view kind, std::string_view text)>;

    PlayerScript(std::string path, Report report) : path_(std::move(path)), report_(std::move(report)) {}

    // On a node kept through scene changes.
    static PlayerScript* Create(Engine& engine, std::string path, Report report);

    std::string_view TypeName() const override { return "PlayerScript"; }

    // The run's exit code once the script ended it.
    std::optional<int> ExitCode() const { return exitCode_; }

protected:
    void Awake() override;
    void Update() override;

private:
    struct Step {
        std::string line, verb, argument;
    };
    // True once the step is done.
    bool Run(const Step& step);
    bool Tap(const std::string& name);
    void Fail(const std::string& line, const std::string& why);
    void ReportWatches();
    void ReportSession();
    // The first node of that name that is active in the hierarchy.
    Node* FindActive(std::string_view name) const;

    std::string path_;
    Report report_;
    std::optional<ScriptFile> file_;
    std::deque<Step> steps_;
    double stepStarted_ = -1.0;  // real time the front step began; negative: not begun
    struct Watch {
        std::string name;
        std::optional<std::string> shown;
    };
    std::vector<Watch> watches_;
    std::optional<std::int64_t> chips_;
    std::optional<bool> canDeviceCheck_;
    std::optional<int> exitCode_;
};

}  // namespace tp

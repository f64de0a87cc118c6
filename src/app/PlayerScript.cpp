/*
 * Turns the lines of a growing text file into player input and reports what the scene shows. Awake
 * opens the file; each Update queues the newly completed lines, gives the front step one try and
 * then reports changed watches and session values. A step that is not ready returns false and is
 * tried again on the next frame until it succeeds or times out. Setting exitCode_, by quit or by
 * Fail, ends all of it, since later Updates return at once.
 */
#include "app/PlayerScript.h"

#include <charconv>

#include "core/GameManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Node.h"
#include "platform/engine/SceneManager.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTestDriver.h"

namespace tp {
namespace {

// Depth first, a parent before its children. An inactive node ends the search of its whole
// subtree, as nothing below it can be active in the hierarchy.
Node* FindActiveUnder(Node& node, std::string_view name) {
    if (!node.ActiveInHierarchy()) return nullptr;
    if (node.Name() == name) return &node;
    for (std::size_t i = 0; i < node.ChildCount(); ++i)
        if (Node* found = FindActiveUnder(*node.Child(i), name)) return found;
    return nullptr;
}

std::string Trim(std::string_view text) {
    std::size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string_view::npos) return {};
    std::size_t end = text.find_last_not_of(" \t");
    return std::string(text.substr(begin, end - begin + 1));
}

}  // namespace

PlayerScript* PlayerScript::Create(Engine& engine, std::string path, Report report) {
    Engine::BuildScope scope(engine);
    Node* node = engine.CreateNode("PlayerScript");
    engine.DontDestroyOnLoad(node);
    return node->AddComponent<PlayerScript>(std::move(path), std::move(report));
}

void PlayerScript::Awake() {
    file_.emplace(path_);
    if (!file_->IsOpen()) Fail(path_, "cannot read the script");
}

void PlayerScript::Update() {
    if (exitCode_) return;
    for (std::string& raw : file_->NewLines()) {
        std::string line = Trim(raw);
        if (line.empty() || line.front() == '#') continue;
        // The first space splits: "type hello there" gives the verb "type" and the argument "hello
        // there". Without a space the whole line is the verb.
        std::size_t space = line.find(' ');
        std::string verb = line.substr(0, space);
        std::string argument = space == std::string::npos ? std::string() : Trim(line.substr(space + 1));
        steps_.push_back(Step{line, std::move(verb), std::move(argument)});
    }
    // One step a frame: what a tap starts is under way before the next step looks at the screen.
    if (!steps_.empty()) {
        const double now = GetClock().RealtimeSinceStartup();
        if (stepStarted_ < 0) stepStarted_ = now;
        // A copy, because pop_front destroys the queued step before its line is reported.
        const Step step = steps_.front();
        if (Run(step)) {
            steps_.pop_front();
            stepStarted_ = -1.0;
            // quit has set exitCode_ by now, so it ends the run without a "done" line.
            if (!exitCode_) report_("done", step.line);
        } else if (!exitCode_ && now - stepStarted_ > STEP_TIMEOUT) {
            Fail(step.line, "not done after " + std::to_string(int(STEP_TIMEOUT)) + " seconds");
        }
    }
    ReportWatches();
    ReportSession();
}

bool PlayerScript::Run(const Step& step) {
    const std::string& arg = step.argument;
    if (step.verb == "scene") return GetSceneManager().ActiveSceneName() == arg;
    if (step.verb == "tap") return Tap(arg);
    if (step.verb == "type") {
        // Without a focused field the step waits, so it may directly follow the tap that gives a
        // field the focus.
        if (GetEngine().System<EventSystem>().Focused() == nullptr) return false;
        UiTestDriver(GetEngine()).Type(arg);
        return true;
    }
    if (step.verb == "watch" && !arg.empty()) {
        watches_.push_back(Watch{arg, std::nullopt});
        return true;
    }
    if (step.verb == "wait") {
        double seconds = -1.0;
        // The whole argument must be the number: "2.5" passes, while "2s" and an empty argument
        // fail at once instead of waiting for the timeout.
        auto [end, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), seconds);
        if (ec != std::errc() || end != arg.data() + arg.size() || seconds < 0) {
            Fail(step.line, "wait takes a number of seconds");
            return false;
        }
        return GetClock().RealtimeSinceStartup() - stepStarted_ >= seconds;
    }
    if (step.verb == "quit") {
        exitCode_ = 0;
        return true;
    }
    Fail(step.line, "unknown step");
    return false;
}

bool PlayerScript::Tap(const std::string& name) {
    // Only the first match is tried: a covered or disabled node hides a usable one of the same
    // name further on.
    Node* node = FindActive(name);
    if (node == nullptr) return false;
    if (auto* selectable = node->GetComponent<Selectable>(); selectable != nullptr && !selectable->IsInteractable())
        return false;
    UiTestDriver driver(GetEngine());
    Vec2 centre = driver.ScreenCenter(*node);
    // Covered by an overlay, a popup or a dialog: a player could not tap it either.
    if (GetEngine().System<EventSystem>().HandlerAt(centre) != node) return false;
    driver.ClickAt(centre);
    return true;
}

void PlayerScript::Fail(const std::string& line, const std::string& why) {
    report_("fail", line + ": " + why);
    exitCode_ = FAILED;
}

void PlayerScript::ReportWatches() {
    for (Watch& watch : watches_) {
        Node* node = FindActive(watch.name);
        Text* label = node != nullptr ? node->GetComponent<Text>() : nullptr;
        Image* picture = node != nullptr && label == nullptr ? node->GetComponent<Image>() : nullptr;
        if (label == nullptr && picture == nullptr) {
            // Reported once per disappearance, and not for a name that has yet to appear.
            if (watch.shown) report_("gone", watch.name);
            watch.shown.reset();  // shown again when it comes back
            continue;
        }
        const std::string& now = label != nullptr ? label->GetText() : picture->sprite;
        // An empty optional equals no string, so the first sight is reported even when the text is
        // empty.
        if (watch.shown == now) continue;
        watch.shown = now;
        report_(label != nullptr ? "text" : "image", watch.name + " " + *watch.shown);
    }
}

void PlayerScript::ReportSession() {
    const GameManager* session = GameManager::Instance;
    if (session == nullptr) return;
    // chips_ starts empty and is kept while there is no session, so a first balance of 0 is
    // reported, but a new session with the same balance is not.
    if (chips_ != session->localPlayerChips) {
        chips_ = session->localPlayerChips;
        report_("session", "localPlayerChips " + std::to_string(*chips_));
    }
    if (canDeviceCheck_ != session->canDeviceCheck) {
        canDeviceCheck_ = session->canDeviceCheck;
        report_("session", std::string("canDeviceCheck ") + (*canDeviceCheck_ ? "true" : "false"));
    }
}

Node* PlayerScript::FindActive(std::string_view name) const {
    Engine& engine = GetEngine();
    for (std::size_t i = 0; i < engine.TopLevelCount(); ++i)
        if (Node* found = FindActiveUnder(*engine.TopLevel(i), name)) return found;
    return nullptr;
}

}  // namespace tp

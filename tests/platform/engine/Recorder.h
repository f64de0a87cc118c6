/*
 * Turns engine hooks into text, so that a test can check their order by comparing one string.
 * Recorder writes through its Log pointer, and several recorders sharing one Log give a single
 * sequence across components.
 */
#pragma once

#include <string>
#include <vector>

#include "platform/engine/Engine.h"

namespace tp::test {

// Collects what happened, in order, as short strings.
struct Log {
    std::vector<std::string> lines;
    void Add(std::string s) { lines.push_back(std::move(s)); }
    // Puts one space between entries and none at the ends; an empty log gives an empty string.
    std::string Joined() const {
        std::string out;
        for (const auto& l : lines) {
            if (!out.empty()) out += ' ';
            out += l;
        }
        return out;
    }
    void Clear() { lines.clear(); }
};

// A component that records every hook as "<name>.<Hook>".
class Recorder : public CloneableComponent<Recorder> {
public:
    Recorder() = default;
    Recorder(Log& log, std::string name) : log_(&log), name_(std::move(name)) {}

    // Not owned: the log has to outlive the component. Null makes the recorder silent.
    Log* log_ = nullptr;
    std::string name_;
    // Mutes Update and LateUpdate alone; the other hooks are still recorded.
    bool recordUpdates = true;

protected:
    void Awake() override { Add("Awake"); }
    void OnEnable() override { Add("OnEnable"); }
    void Start() override { Add("Start"); }
    void Update() override {
        if (recordUpdates) Add("Update");
    }
    void LateUpdate() override {
        if (recordUpdates) Add("LateUpdate");
    }
    void OnDisable() override { Add("OnDisable"); }
    void OnDestroy() override { Add("OnDestroy"); }
    void OnApplicationPause(bool paused) override { Add(paused ? "Pause" : "Resume"); }

private:
    void Add(const char* hook) {
        if (log_) log_->Add(name_ + "." + hook);
    }
};

}  // namespace tp::test

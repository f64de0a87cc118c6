#pragma once

#include "platform/engine/Component.h"

#include <cstdint>
#include <functional>
#include <random>
#include <string>

namespace tp {

class AndarBaharManager;

// Plays Andar Bahar rounds as a person would, only through the stake buttons: in each betting countdown it steps
// both stakes to random amounts (at least one side staked, the sum within the balance), then lets the round run.
// After the wanted number of settled rounds it ends the run; a round that does not settle in time, or a refusal,
// ends it with a failure.
class AndarBaharAutoplay : public Component {
public:
    struct Options {
        int rounds = 1;
        std::uint32_t seed = 1;
        double roundTimeLimit = 90.0;
        std::function<void()> done;
        std::function<void(int exitCode, const std::string& why)> fail;
        std::function<void(const std::string& line)> log;
    };
    static constexpr int FAILED_EXIT = 3;

    AndarBaharAutoplay(AndarBaharManager* manager, Options options)
        : manager_(manager), options_(std::move(options)), random_(options_.seed) {}

    std::string_view TypeName() const override { return "AndarBaharAutoplay"; }

protected:
    void Start() override;
    void Update() override;

private:
    void PickStakes();
    bool Press(const std::string& name);

    AndarBaharManager* manager_;
    Options options_;
    std::mt19937 random_;
    int betOn_ = 0;  // the betting round whose stakes were picked
    double seenAt_ = -1.0;
    int settled_ = 0;
    double settledAt_ = 0.0;
    bool finished_ = false;
};

}  // namespace tp

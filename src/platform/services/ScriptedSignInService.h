#pragma once

#include "platform/services/SignInService.h"

#include <utility>
#include <vector>

namespace tp {

// Test twin: records the configuration and every call; each sign-in waits until the test answers it (on the
// test's thread, which stands for the main thread).
class ScriptedSignInService : public SignInService {
public:
    void SetConfiguration(const SignInConfiguration& configuration) override {
        configuration_ = configuration;
        ++configurationsSet;
    }
    const SignInConfiguration& Configuration() const override { return configuration_; }
    void SignIn(Completion done) override { pending_.push_back(std::move(done)); }
    void SignOut() override { ++signOuts; }
    void Disconnect() override { ++disconnects; }

    std::size_t Waiting() const { return pending_.size(); }
    // Answers the oldest waiting sign-in; false when none waits.
    bool Answer(const SignInResult& result) {
        if (pending_.empty()) return false;
        Completion done = std::move(pending_.front());
        pending_.erase(pending_.begin());
        if (done) done(result);
        return true;
    }
    bool Succeed(SignInUser user) {
        SignInResult result;
        result.outcome = SignInResult::Outcome::Succeeded;
        result.user = std::move(user);
        return Answer(result);
    }
    bool Cancel() {
        SignInResult result;
        result.outcome = SignInResult::Outcome::Canceled;
        return Answer(result);
    }
    bool Fail(std::vector<SignInError> errors, std::string failure) {
        SignInResult result;
        result.outcome = SignInResult::Outcome::Failed;
        result.errors = std::move(errors);
        result.failure = std::move(failure);
        return Answer(result);
    }

    int configurationsSet = 0;
    int signOuts = 0;
    int disconnects = 0;

private:
    SignInConfiguration configuration_;
    std::vector<Completion> pending_;
};

}  // namespace tp

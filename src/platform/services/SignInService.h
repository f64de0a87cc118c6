#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tp {

// What a sign-in asks the account provider for.
struct SignInConfiguration {
    std::string webClientId;  // the OAuth web client id of the game's project
    bool useGameSignIn = false;
    bool requestEmail = false;
    bool requestIdToken = false;
};

// The signed-in account.
struct SignInUser {
    std::string userId;       // stable for the account
    std::string displayName;
    std::string email;
    std::string imageUrl;     // absolute address of the account picture; empty when the account has none
    std::string idToken;      // empty unless requested
};

// One inner error of a failed sign-in: the status code's name ("DEVELOPER_ERROR", "NETWORK_ERROR", ...) and text.
struct SignInError {
    std::string statusCode;
    std::string message;
};

struct SignInResult {
    enum class Outcome { Succeeded, Canceled, Failed };
    Outcome outcome = Outcome::Failed;
    SignInUser user;                  // Succeeded only
    std::vector<SignInError> errors;  // Failed: the inner errors, possibly none
    std::string failure;              // Failed: the failure's own text
};

// The phone's account sign-in (Google on Android). A sign-in is interactive and asynchronous; its result is
// delivered on the main thread, exactly once per call.
class SignInService {
public:
    using Completion = std::function<void(const SignInResult&)>;

    virtual ~SignInService() = default;
    virtual void SetConfiguration(const SignInConfiguration& configuration) = 0;
    virtual const SignInConfiguration& Configuration() const = 0;
    virtual void SignIn(Completion done) = 0;
    // Forgets the signed-in account of this run; the next sign-in asks again.
    virtual void SignOut() = 0;
    // Revokes the app's access to the account altogether.
    virtual void Disconnect() = 0;
};

}  // namespace tp

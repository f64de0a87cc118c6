#pragma once

#include "platform/services/SignInService.h"

#include <optional>
#include <string>
#include <string_view>

namespace tp {

class DataFolder;
class MainThreadQueue;

// The desktop's stand-in for the phone's account sign-in: a local account provider. A sign-in waits for the player
// to enter a name and an e-mail address in the window (a form that watches IsAsking) or to cancel. The account id
// is derived from the normalised e-mail once and kept in the data folder, so the same address always gives the
// same id on this device. Results are posted to the main-thread queue, as the phone's arrive.
class LocalAccountSignInService : public SignInService {
public:
    static constexpr const char* FILE_NAME = "local-accounts.json";
    static constexpr std::size_t MAX_NAME_BYTES = 60;
    static constexpr std::size_t MAX_EMAIL_BYTES = 254;

    // pictureBaseUrl: absolute address the account pictures live under (picture = base + id + ".png"); empty
    // gives accounts without a picture.
    LocalAccountSignInService(DataFolder& folder, MainThreadQueue& queue, std::string pictureBaseUrl = {});

    void SetConfiguration(const SignInConfiguration& configuration) override { configuration_ = configuration; }
    const SignInConfiguration& Configuration() const override { return configuration_; }
    void SignIn(Completion done) override;
    void SignOut() override { signedIn_.reset(); }
    void Disconnect() override;

    // A sign-in waits for the form.
    bool IsAsking() const { return static_cast<bool>(pending_); }
    // The account last used on this device (to fill the form in), if any.
    std::optional<SignInUser> LastAccount() const;
    const std::optional<SignInUser>& SignedIn() const { return signedIn_; }

    // The form's answer. An empty result means it was taken (the sign-in completes); otherwise the text says what
    // to correct and the sign-in keeps waiting.
    std::string Submit(const std::string& name, const std::string& email);
    void Cancel();

    // Trimmed, lower case; nullopt when it is not a plausible address (one "@", a local part, a dotted domain,
    // no white space or control characters, at most MAX_EMAIL_BYTES).
    static std::optional<std::string> NormalizeEmail(std::string_view email);
    // The id a new account of that normalised address gets: "1" and 20 decimal digits.
    static std::string DeriveAccountId(std::string_view normalizedEmail);

private:
    void Complete(SignInResult result);
    static SignInResult Failure(std::string code, std::string message);

    DataFolder& folder_;
    MainThreadQueue& queue_;
    std::string pictureBaseUrl_;
    SignInConfiguration configuration_;
    Completion pending_;
    std::optional<SignInUser> signedIn_;
};

}  // namespace tp

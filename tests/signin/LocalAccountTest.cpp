/*
 * Tests a sign-in service that keeps its accounts in a local folder and asks for a name and an
 * e-mail address instead of calling a provider. SignIn opens a request, Submit or Cancel ends it,
 * and the result reaches the callback only when the engine's queue runs, so the tests step the
 * engine before they look at it. Submit returns an error text for input that needs correcting, or
 * an empty string once the input is accepted. The last test does the same through the popup's
 * widgets.
 */
#include "platform/engine/Engine.h"
#include "platform/services/LocalAccountSignInService.h"
#include "platform/storage/DataFolder.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTestDriver.h"
#include "signin/LocalAccountForm.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>

#include <unistd.h>

namespace tp::test {
namespace {

class LocalAccountTest : public ::testing::Test {
protected:
    LocalAccountTest() {
        // The process id separates test programs running at the same time, and the counter
        // separates the tests within one process, so no test finds accounts stored by another.
        dir = std::filesystem::temp_directory_path() /
              ("tp-signin-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(dir);
        folder = std::make_unique<DataFolder>(dir);
        service = MakeService();
    }
    ~LocalAccountTest() override {
        std::error_code ec;
        // The error_code overload reports failure without throwing, which matters because an
        // exception leaving a destructor ends the program.
        std::filesystem::remove_all(dir, ec);
    }
    // Each call builds a new service on the same folder, so a second one sees what the first
    // stored, as after a restart.
    std::unique_ptr<LocalAccountSignInService> MakeService() {
        auto s = std::make_unique<LocalAccountSignInService>(*folder, engine.Queue(), "https://pics.test/");
        s->SetConfiguration({"client-1", false, true, true});
        return s;
    }
    // Starts a sign-in whose result lands in `result` once the queue runs.
    void Start(LocalAccountSignInService& s) {
        // Clears the result of an earlier sign-in, so a test cannot mistake an old answer for the
        // new one.
        result.reset();
        s.SignIn([this](const SignInResult& r) { result = r; });
    }
    void Deliver() { engine.Step(1.0 / 60); }

    static inline int counter = 0;
    // Declared before the folder and the service, and therefore destroyed after them. The service
    // is built on both the engine's queue and the folder, so keep this order.
    Engine engine;
    std::filesystem::path dir;
    std::unique_ptr<DataFolder> folder;
    std::unique_ptr<LocalAccountSignInService> service;
    std::optional<SignInResult> result;
};

TEST_F(LocalAccountTest, SameAddressGivesTheSameAccountIdAcrossRuns) {
    Start(*service);
    EXPECT_TRUE(service->IsAsking());
    // Blanks around both values are trimmed and the address is put in lower case before it is
    // stored.
    EXPECT_EQ(service->Submit("  Asha Rao ", " Asha@Example.com "), "");
    EXPECT_FALSE(result) << "delivered through the main-thread queue";
    Deliver();
    ASSERT_TRUE(result);
    ASSERT_EQ(result->outcome, SignInResult::Outcome::Succeeded);
    std::string id = result->user.userId;
    EXPECT_EQ(id.size(), 21u);
    EXPECT_EQ(result->user.displayName, "Asha Rao");
    EXPECT_EQ(result->user.email, "asha@example.com");
    EXPECT_EQ(result->user.imageUrl, "https://pics.test/" + id + ".png");

    auto again = MakeService();
    ASSERT_TRUE(again->LastAccount());
    EXPECT_EQ(again->LastAccount()->email, "asha@example.com");
    Start(*again);
    // Differs from the first address only in case, so it must give the same id, while the newly
    // typed name replaces the old one.
    EXPECT_EQ(again->Submit("Asha R.", "ASHA@example.COM"), "");
    Deliver();
    EXPECT_EQ(result->user.userId, id);
    EXPECT_EQ(result->user.displayName, "Asha R.");

    Start(*again);
    again->Submit("Ravi", "ravi@example.com");
    Deliver();
    EXPECT_NE(result->user.userId, id);
}

TEST_F(LocalAccountTest, FormAnswersThatNeedCorrectingKeepTheSignInWaiting) {
    struct Case {
        const char* name;
        // The first two rows have a bad name, the others a bad address: empty, no @, nothing
        // before it, no dot in the domain, two @, a space, and domains with an empty part at the
        // start, in the middle or at the end.
        const char* email;
    } cases[] = {{"", "a@b.co"},      {"   ", "a@b.co"},   {"Asha", ""},          {"Asha", "no-at.example.com"},
                 {"Asha", "@b.co"},   {"Asha", "a@b"},     {"Asha", "a@@b.co"},   {"Asha", "a b@c.co"},
                 {"Asha", "a@.b.co"}, {"Asha", "a@b..co"}, {"Asha", "a@b.co."}};
    Start(*service);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.email);
        EXPECT_NE(service->Submit(c.name, c.email), "");
        EXPECT_TRUE(service->IsAsking());
    }
    Deliver();
    EXPECT_FALSE(result);
    // Rejected input must not be remembered as the last account either.
    EXPECT_FALSE(service->LastAccount()) << "nothing stored";
}

TEST_F(LocalAccountTest, CancelAndFailurePaths) {
    Start(*service);
    service->Cancel();
    Deliver();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->outcome, SignInResult::Outcome::Canceled);
    EXPECT_FALSE(service->IsAsking());

    Start(*service);
    std::optional<SignInResult> second;
    // A second request while one is waiting fails on its own callback and leaves the first
    // untouched.
    service->SignIn([&](const SignInResult& r) { second = r; });
    Deliver();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->outcome, SignInResult::Outcome::Failed);
    EXPECT_TRUE(service->IsAsking()) << "the first sign-in goes on";
    // Ends the first request, so that the next one fails for its missing configuration and not
    // because another is still waiting.
    service->Cancel();

    service->SetConfiguration({});
    Start(*service);
    Deliver();
    ASSERT_TRUE(result);
    ASSERT_EQ(result->outcome, SignInResult::Outcome::Failed);
    EXPECT_EQ(result->errors.at(0).statusCode, "DEVELOPER_ERROR");

    DataFolder readOnly = DataFolder::ReadOnly(dir);
    LocalAccountSignInService unwritable(readOnly, engine.Queue());
    unwritable.SetConfiguration({"client-1", false, true, true});
    Start(unwritable);
    // The input itself is fine, so the form shows no error. That the account cannot be saved is
    // known only to the callback, as INTERNAL_ERROR.
    EXPECT_EQ(unwritable.Submit("Asha", "asha@example.com"), "");
    Deliver();
    ASSERT_TRUE(result);
    ASSERT_EQ(result->outcome, SignInResult::Outcome::Failed);
    EXPECT_EQ(result->errors.at(0).statusCode, "INTERNAL_ERROR");
}

TEST_F(LocalAccountTest, DisconnectForgetsTheLastAccountButNotItsId) {
    Start(*service);
    service->Submit("Asha", "asha@example.com");
    Deliver();
    std::string id = result->user.userId;
    // Clears the remembered account and the signed-in state. The same address must still lead to
    // the same id afterwards, or the player would come back as someone else.
    service->Disconnect();
    EXPECT_FALSE(service->LastAccount());
    EXPECT_FALSE(service->SignedIn());
    Start(*service);
    service->Submit("Asha", "asha@example.com");
    Deliver();
    EXPECT_EQ(result->user.userId, id);
}

TEST_F(LocalAccountTest, WindowFormAsksAndAnswersThroughItsWidgets) {
    engine.System<EventSystem>().SetScreenSize({1280, 720});
    UiTestDriver driver(engine);
    LocalAccountForm::Create(engine, service.get());
    engine.Step(1.0 / 60);
    auto shown = [&] {
        // Looked up anew on each call; a popup that is missing and one that is inactive both count
        // as hidden.
        Node* n = engine.Find("LocalAccountPopup");
        return n != nullptr && n->ActiveInHierarchy();
    };
    EXPECT_FALSE(shown());
    Start(*service);
    engine.RunFor(0.5);
    ASSERT_TRUE(shown());

    ASSERT_TRUE(driver.Click("LocalAccountName"));
    driver.Type("Asha");
    // Only the name is filled in, so the form has to show the error and keep the request open for
    // another try.
    ASSERT_TRUE(driver.Click("LocalAccountContinue"));
    engine.RunFor(0.1);
    EXPECT_EQ(engine.Find("LocalAccountError")->GetComponent<Text>()->GetText(), "Please enter a valid e-mail address");
    EXPECT_TRUE(service->IsAsking());

    ASSERT_TRUE(driver.Click("LocalAccountEmail"));
    driver.Type("asha@example.com");
    ASSERT_TRUE(driver.Click("LocalAccountContinue"));
    engine.RunFor(0.5);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->outcome, SignInResult::Outcome::Succeeded);
    EXPECT_EQ(result->user.displayName, "Asha");
    EXPECT_FALSE(shown()) << "closed once answered";

    Start(*service);
    engine.RunFor(0.5);
    // Only the address is checked here. It comes from the account stored by the sign-in just
    // completed.
    EXPECT_EQ(engine.Find("LocalAccountEmail")->GetComponent<InputField>()->GetText(), "asha@example.com")
        << "filled in with the last account";
    ASSERT_TRUE(driver.Click("LocalAccountCancel"));
    engine.RunFor(0.5);
    EXPECT_EQ(result->outcome, SignInResult::Outcome::Canceled);
    EXPECT_FALSE(shown());
}

}  // namespace
}  // namespace tp::test

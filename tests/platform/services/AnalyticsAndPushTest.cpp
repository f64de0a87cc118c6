/*
 * Exercises the analytics and push services, which keep their state in a data folder. Analytics
 * events become one JSON object per line; push notifications are booked, wait until the clock
 * reaches their time and then appear as toasts. Callbacks arrive through the MainThreadQueue, so
 * the tests call Drain before they expect an answer. A later run of the program is imitated by
 * destroying the push service and making another on the same folder, queue and clock.
 */
#include "ServiceTestFolder.h"
#include "platform/engine/Clock.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/services/JsonLinesAnalyticsService.h"
#include "platform/services/LocalPushService.h"
#include "platform/services/ScriptedToastService.h"
#include "platform/storage/DataFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>

namespace tp {
namespace {

using nlohmann::json;

// A missing file reads as empty text and gives no lines. A line that is not valid JSON makes
// json::parse throw, which fails the calling test, so every line has to stand on its own.
std::vector<json> Lines(const DataFolder& folder, const char* name) {
    std::vector<json> lines;
    std::istringstream in(folder.ReadAll(name).value_or(""));
    for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
    return lines;
}

TEST(JsonLinesAnalyticsServiceTest, AppendsEventsWithTheirContextOnceCollectionIsOn) {
    test::ServiceTestFolder scratch;
    DataFolder folder(scratch.Path());
    MainThreadQueue queue;
    JsonLinesAnalyticsService analytics(folder, queue);
    std::optional<bool> available;
    analytics.CheckDependencies([&](bool ok) { available = ok; });
    // The answer is queued rather than given inside CheckDependencies, so it is still unset here.
    EXPECT_FALSE(available.has_value());
    queue.Drain();
    EXPECT_EQ(available, true);

    analytics.LogEvent("before collection");
    // An event logged before collection is on is dropped, not held back: no file appears now, and
    // the file later holds three lines, not four.
    EXPECT_FALSE(folder.Exists(JsonLinesAnalyticsService::FILE_NAME));
    analytics.SetCollectionEnabled(true);
    analytics.SetUserProperty("sign_up_method", "Google");
    analytics.SetUserId("0123abcd");
    analytics.SetSessionTimeout(1800);
    analytics.LogEvent("Main Menu");
    analytics.LogEvent("Bonus Claimed", "data", R"({"chips":"5000"})");
    // The byte a3 on its own is not valid UTF-8, and nlohmann's dump throws on such text by
    // default. The event must still end up as a line that parses, with a string for its name.
    analytics.LogEvent("lagAa\xa3$");

    const auto lines = Lines(folder, JsonLinesAnalyticsService::FILE_NAME);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["name"], "Main Menu");
    EXPECT_TRUE(lines[0]["params"].empty());
    EXPECT_EQ(lines[0]["user_id"], "0123abcd");
    EXPECT_EQ(lines[0]["user_properties"]["sign_up_method"], "Google");
    EXPECT_EQ(lines[0]["session_timeout"], 1800.0);
    EXPECT_EQ(lines[1]["params"]["data"], R"({"chips":"5000"})");
    EXPECT_TRUE(lines[2]["name"].is_string());
}

TEST(PushServiceTest, FormatsAndParsesTheUniversalDateAndTime) {
    // 1245098730 is 14410 whole days and 74730 seconds after the epoch. Day 0 was a Thursday and
    // 14410 leaves 4 when divided by 7, hence Monday; 74730 seconds are 20:45:30.
    EXPECT_EQ(PushService::FormatUniversalTime(1245098730), "Monday, 15 June 2009 20:45:30");
    EXPECT_EQ(PushService::ParseUniversalTime("Monday, 15 June 2009 20:45:30"), 1245098730);
    EXPECT_EQ(PushService::FormatUniversalTime(1709164800), "Thursday, 29 February 2024 00:00:00");
    // Round trips for the epoch itself, an ordinary moment and the last second of a leap day, 29
    // February 2024 23:59:59.
    for (std::int64_t t : {0LL, 1700000000LL, 1709164800LL + 86399}) {
        EXPECT_EQ(PushService::ParseUniversalTime(PushService::FormatUniversalTime(t)), t);
    }
    // Parsing is strict: the weekday must agree with the date, the day must exist in its month,
    // the month name is written in full, hour 24 is refused and nothing may follow the seconds.
    for (const char* bad : {"Tuesday, 15 June 2009 20:45:30", "Monday, 31 February 2009 20:45:30", "Monday, 15 Jun 2009 20:45:30",
                            "Monday, 15 June 2009 24:00:00", "Monday, 15 June 2009 20:45:30 extra", "", "2009-06-15T20:45:30Z"}) {
        EXPECT_FALSE(PushService::ParseUniversalTime(bad).has_value()) << bad;
    }
}

class LocalPushServiceTest : public ::testing::Test {
protected:
    // Unix time at clock zero. The service counts the present as START plus the clock's elapsed
    // seconds, so a service made later with the same START and clock carries on from the same
    // moment.
    static constexpr std::int64_t START = 1700000000;

    std::unique_ptr<LocalPushService> Make() {
        // Everything that outlives a run is passed in from the fixture, so two calls of Make act
        // like two starts of one installation.
        auto push = std::make_unique<LocalPushService>(folder_, queue_, toasts_, clock_, START);
        std::string error;
        EXPECT_TRUE(push->Initialize("app-1", [this](const PushNotification& n) { opened_.push_back(n); }, &error)) << error;
        return push;
    }

    // A post addressed to one player id. The time is written in the same text format that
    // ParseUniversalTime reads back.
    std::string Options(const std::string& playerId, std::int64_t sendAfter) const {
        return json{{"contents", {{"en", "Your bonus is ready. Click here to claim it."}}},
                    {"include_player_ids", {playerId}},
                    {"send_after", PushService::FormatUniversalTime(sendAfter)}}
            .dump();
    }

    // Declared first because folder_ is built from its path; members are destroyed in reverse, so
    // the folder on disk goes last.
    test::ServiceTestFolder scratch_;
    DataFolder folder_{scratch_.Path()};
    MainThreadQueue queue_;
    ScriptedToastService toasts_;
    Clock clock_;
    std::vector<PushNotification> opened_;
};

TEST_F(LocalPushServiceTest, GrantsThePromptOnceAndKeepsTheSubscription) {
    LocalPushService uninitialised(folder_, queue_, toasts_, clock_, START);
    std::string error;
    // An empty app id is refused, with the reason in error.
    EXPECT_FALSE(uninitialised.Initialize("", nullptr, &error));
    EXPECT_FALSE(error.empty());

    auto push = Make();
    std::vector<std::string> calls;
    push->SetPermissionChangedHandler([&](PushPermission current, PushPermission previous) {
        // Only the step from undecided to authorized is recorded, so any other change would leave
        // the entry out of calls.
        if (current == PushPermission::Authorized && previous == PushPermission::NotDetermined) calls.push_back("permission");
    });
    push->SetSubscriptionChangedHandler([&](const std::string& current, const std::string& previous) {
        if (previous.empty() && !current.empty()) calls.push_back("subscription");
    });
    std::optional<bool> accepted;
    push->PromptForPermission([&](bool ok, const std::string&) { accepted = ok; });
    EXPECT_FALSE(accepted.has_value());
    queue_.Drain();
    EXPECT_EQ(accepted, true);
    // The order matters too: the permission change is reported before the subscription that
    // follows from it.
    EXPECT_EQ(calls, (std::vector<std::string>{"permission", "subscription"}));
    const std::string subscription = push->SubscriptionId();
    EXPECT_FALSE(subscription.empty());

    // The next run remembers the answer: no second change.
    push.reset();
    auto again = Make();
    EXPECT_EQ(again->Permission(), PushPermission::Authorized);
    EXPECT_EQ(again->SubscriptionId(), subscription);
    calls.clear();
    again->SetPermissionChangedHandler([&](PushPermission, PushPermission) { calls.push_back("permission"); });
    accepted.reset();
    again->PromptForPermission([&](bool ok, const std::string&) { accepted = ok; });
    queue_.Drain();
    EXPECT_EQ(accepted, true);
    // A remembered yes still reaches the prompt's own callback, but it raises no change event.
    EXPECT_TRUE(calls.empty());
}

TEST_F(LocalPushServiceTest, ShowsABookedNotificationWhenDueEvenInALaterRun) {
    auto push = Make();
    // The prompt accepts a missing callback. It has to be drained before the post, because Options
    // below needs the subscription id that the grant creates.
    push->PromptForPermission(nullptr);
    queue_.Drain();
    // Starting from "unset" tells a callback that never ran from one that ran with empty strings.
    std::string answer = "unset";
    std::string error = "unset";
    push->PostNotification(Options(push->SubscriptionId(), START + 14400), [&](const std::string& a, const std::string& e) {
        answer = a;
        error = e;
    });
    queue_.Drain();
    EXPECT_FALSE(answer.empty());
    EXPECT_EQ(error, "");
    EXPECT_EQ(push->PendingCount(), 1u);

    // One second short of the booked 14400. The later Advance(1) lands exactly on the due time,
    // which already counts as due.
    clock_.Advance(14399);
    push->Tick();
    EXPECT_TRUE(toasts_.ShownToasts().empty());

    // Quit and start again later: the booked notification comes from the data folder.
    push.reset();
    auto later = Make();
    EXPECT_EQ(later->PendingCount(), 1u);
    clock_.Advance(1);
    later->Tick();
    ASSERT_EQ(toasts_.ShownToasts().size(), 1u);
    EXPECT_EQ(toasts_.ShownToasts()[0].text, "Your bonus is ready. Click here to claim it.");
    EXPECT_EQ(later->PendingCount(), 0u);
    later->Tick();
    EXPECT_EQ(toasts_.ShownToasts().size(), 1u);  // shown once

    ASSERT_EQ(later->Delivered().size(), 1u);
    // Opening takes the id of a delivered notification. An unknown id returns false and reaches no
    // handler, so only one entry is in opened_ after the drain.
    EXPECT_TRUE(later->Open(later->Delivered()[0].id));
    EXPECT_FALSE(later->Open("unknown"));
    queue_.Drain();
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_[0].body, "Your bonus is ready. Click here to claim it.");
    // A further run on the same folder finds nothing booked, so the delivery was stored as well
    // and the toast cannot come back after a restart.
    EXPECT_EQ(Make()->PendingCount(), 0u);
}

TEST_F(LocalPushServiceTest, AnswersEmptyOrWithAnErrorForPostsItCannotBook) {
    auto push = Make();
    push->PromptForPermission(nullptr);
    queue_.Drain();
    struct Case {
        // Tells the two kinds of refusal apart. A post for someone else's id gets an empty answer
        // and no error; broken JSON, missing contents and a date that does not parse each get an
        // error text.
        std::string options;
        bool expectError;
    };
    const Case cases[] = {
        {Options("someone-else", START + 10), false},
        {"{not json", true},
        {R"({"include_player_ids":[")" + push->SubscriptionId() + R"("]})", true},
        {json{{"contents", {{"en", "x"}}}, {"include_player_ids", {push->SubscriptionId()}}, {"send_after", "tomorrow"}}.dump(), true},
    };
    for (const auto& c : cases) {
        // Made anew for each case, so that an answer left from the case before cannot hide a
        // callback that never came.
        std::optional<std::pair<std::string, std::string>> result;
        push->PostNotification(c.options, [&](const std::string& a, const std::string& e) { result.emplace(a, e); });
        queue_.Drain();
        ASSERT_TRUE(result.has_value()) << c.options;
        EXPECT_EQ(result->first, "") << c.options;
        EXPECT_EQ(!result->second.empty(), c.expectError) << c.options;
    }
    EXPECT_EQ(push->PendingCount(), 0u);
}

}  // namespace
}  // namespace tp

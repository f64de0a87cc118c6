/*
 * Covers three desktop services: the stored device id, the URL opener and the permission service.
 * The id must survive in the data folder between instances, and permissions are answered through
 * the queue. The opener starts an outside program for an address, so its tests write small shell
 * scripts to stand in for that program and then wait for their effect.
 */
#include "ServiceTestFolder.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/services/DesktopPermissionService.h"
#include "platform/services/DesktopUrlOpenerService.h"
#include "platform/services/StoredDeviceIdService.h"
#include "platform/storage/DataFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sys/stat.h>
#include <thread>

namespace tp {
namespace {

TEST(StoredDeviceIdServiceTest, MakesOneRandomIdPerInstallation) {
    test::ServiceTestFolder first;
    test::ServiceTestFolder second;
    DataFolder folder(first.Path());
    // Each temporary service acts as a new run. The instances share nothing but the folder, so
    // equal ids must have come from the stored file.
    const std::string id = StoredDeviceIdService(folder).DeviceUniqueIdentifier();
    EXPECT_TRUE(StoredDeviceIdService::IsValidIdentifier(id)) << id;
    EXPECT_EQ(StoredDeviceIdService(folder).DeviceUniqueIdentifier(), id);  // a later run reads it back
    DataFolder otherFolder(second.Path());
    EXPECT_NE(StoredDeviceIdService(otherFolder).DeviceUniqueIdentifier(), id);

    // A damaged file is replaced by a fresh id that then stays.
    ASSERT_TRUE(folder.WriteAll(StoredDeviceIdService::FILE_NAME, "../not-an-id"));
    const std::string replaced = StoredDeviceIdService(folder).DeviceUniqueIdentifier();
    EXPECT_TRUE(StoredDeviceIdService::IsValidIdentifier(replaced));
    EXPECT_NE(replaced, id);
    EXPECT_EQ(StoredDeviceIdService(folder).DeviceUniqueIdentifier(), replaced);
}

TEST(UrlOpenerServiceTest, OpensOnlyWebAndMailAddresses) {
    struct Case {
        const char* url;
        bool openable;
    };
    // The scheme is matched without regard to case and must be the very first thing in the text.
    // Web addresses need a host, mail addresses need something after the colon, and blanks or line
    // breaks are refused.
    const Case cases[] = {
        {"https://example.org/privacy", true},
        {"HTTP://example.org", true},
        {"mailto:help@example.org?subject=Game%20ID%20%3A%2012&body=", true},
        {"market://details?id=com.whatsapp", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https:///nohost", false},
        {"https://a.org/x y", false},
        {"https://a.org/\nx", false},
        {"-https://a.org", false},
        {"mailto:", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(UrlOpenerService::IsOpenable(c.url), c.openable) << c.url;
}

TEST(DesktopUrlOpenerServiceTest, PassesTheAddressAsOneArgumentWithoutAShell) {
    test::ServiceTestFolder scratch;
    const auto script = scratch.Path() / "opener.sh";
    const auto output = scratch.Path() / "args.txt";
    const auto marker = scratch.Path() / "injected";
    // The script writes its argument count and first argument to a .tmp file and then renames it.
    // A rename within one folder happens in one step, so the waiting loop below cannot find a
    // half-written file.
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"" << output.string() << ".tmp\"\nmv \""
                          << output.string() << ".tmp\" \"" << output.string() << "\"\n";
    ::chmod(script.c_str(), 0700);

    DesktopUrlOpenerService opener(script.string());
    // Full of characters that a shell would act on: a semicolon, a command substitution and
    // backticks. If a shell ever read this text, the touch would create the marker file; ${IFS}
    // takes the place of a blank, which IsOpenable refuses.
    const std::string url = "https://example.org/?a=1;touch%20x&b=$(touch${IFS}" + marker.string() + ")`id`";
    EXPECT_FALSE(opener.OpenURL("file:///etc/passwd"));
    ASSERT_TRUE(opener.OpenURL(url));
    EXPECT_EQ(opener.Opened(), std::vector<std::string>{url});

    // The program runs in its own process, so its output may come after OpenURL has returned. The
    // limit keeps a script that never runs from hanging the test.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!std::filesystem::exists(output) && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::ifstream in(output);
    std::string count;
    std::string argument;
    std::getline(in, count);
    std::getline(in, argument);
    // One argument, equal to the whole address, means that nothing was split or expanded on the
    // way.
    EXPECT_EQ(count, "1");
    EXPECT_EQ(argument, url);
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST(DesktopUrlOpenerServiceTest, AMissingOrFailingOpenerHandsTheAddressToTheFallback) {
    test::ServiceTestFolder scratch;
    struct Case {
        const char* name;
        const char* script;  // empty: no such program
        bool fallback;
    };
    for (const Case& c : {Case{"missing", "", true}, Case{"failing", "exit 3", true}, Case{"working", "exit 0", false}}) {
        const auto program = scratch.Path() / c.name;
        // For the missing case no file is written, so the path names a program that does not
        // exist.
        if (*c.script != '\0') {
            std::ofstream(program) << "#!/bin/sh\n" << c.script << "\n";
            ::chmod(program.c_str(), 0700);
        }
        DesktopUrlOpenerService opener(program.string());
        std::vector<std::string> fallen;
        opener.SetFallback([&](const std::string& url) { fallen.push_back(url); });
        // True even for the missing and failing programs: the failure is noticed afterwards, and
        // the address then goes to the fallback.
        EXPECT_TRUE(opener.OpenURL("mailto:help@example.org")) << c.name;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // Tick has to be called repeatedly for the fallback to be reached. In the working case
        // fallen stays empty, so the loop runs for its full five seconds to show that no late
        // fallback comes.
        while (fallen.empty() && std::chrono::steady_clock::now() < limit) {
            opener.Tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_EQ(fallen, c.fallback ? std::vector<std::string>{"mailto:help@example.org"} : std::vector<std::string>{})
            << c.name;
    }
}

TEST(DesktopPermissionServiceTest, GrantsEverythingLaterOnTheQueue) {
    MainThreadQueue queue;
    DesktopPermissionService permissions(queue);
    EXPECT_TRUE(permissions.IsGranted("android.permission.READ_PHONE_STATE"));
    std::optional<bool> answer;
    permissions.Request("android.permission.READ_PHONE_STATE", [&](bool granted) { answer = granted; });
    // The permission already counts as granted, yet the answer still waits for the queue, so
    // callers can rely on it not arriving inside Request.
    EXPECT_FALSE(answer.has_value());
    queue.Drain();
    EXPECT_EQ(answer, true);
}

}  // namespace
}  // namespace tp

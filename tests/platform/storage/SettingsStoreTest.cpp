/*
 * Checks SettingsStore as a typed key-value store: what a read gives for absent keys and other
 * types, whether values return unchanged, and whether they outlive the store object. Tests of
 * values alone open ":memory:", while those that reopen go through OpenFile and a database in the
 * fixture's temporary folder. Most reads pass a default that differs from the expected value, so a
 * lost value cannot pass for a stored one.
 */
#include "platform/storage/SettingsStore.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <sys/wait.h>
#include <unistd.h>

namespace tp {
namespace {

class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "tp-settings-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        path_ = (folder_ / "settings.db").string();
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // Opens the same path_ each time, so a second call after closing finds the earlier data. A
    // fatal ASSERT cannot be used in a function that returns a value; callers therefore check for
    // null themselves before going on.
    std::unique_ptr<SettingsStore> OpenFile() {
        std::string error;
        auto store = SettingsStore::Open(path_, &error);
        EXPECT_NE(store, nullptr) << error;
        return store;
    }

    std::filesystem::path folder_;
    std::string path_;
};

TEST_F(SettingsStoreTest, ReadsOfAbsentKeysAndOfOtherTypesGiveTheDefault) {
    auto store = SettingsStore::Open(":memory:");
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetInt("Language"), 0);
    EXPECT_EQ(store->GetInt("Language", 7), 7);
    EXPECT_EQ(store->GetString("PreviousBootAmount", "0"), "0");
    // The reads above passed defaults; handing one out must not store it under the key.
    EXPECT_FALSE(store->HasKey("Language"));

    ASSERT_TRUE(store->SetInt("Language", 1));
    ASSERT_TRUE(store->SetFloat("Facebook", 1.0f));
    ASSERT_TRUE(store->SetString("gid", "12345"));
    EXPECT_EQ(store->GetInt("Language", 9), 1);
    // The stored integer 1 is not converted to 1.0: a read of another type acts as if the key were
    // absent.
    EXPECT_EQ(store->GetFloat("Language", 2.5f), 2.5f);
    EXPECT_EQ(store->GetString("Language", "d"), "d");
    EXPECT_EQ(store->GetFloat("Facebook"), 1.0f);
    EXPECT_EQ(store->GetInt("Facebook", 4), 4);
    EXPECT_EQ(store->GetString("gid"), "12345");
    EXPECT_EQ(store->GetInt("gid", 4), 4);  // a numeric text is still a string
    EXPECT_TRUE(store->HasKey("gid"));

    // Setting with another type replaces the key's type.
    ASSERT_TRUE(store->SetString("Language", "hi"));
    EXPECT_EQ(store->GetInt("Language", 9), 9);
    EXPECT_EQ(store->GetString("Language"), "hi");
}

TEST_F(SettingsStoreTest, KeepsValuesExactly) {
    auto store = SettingsStore::Open(":memory:");
    ASSERT_NE(store, nullptr);
    // The bytes a3 and ff here are not valid UTF-8, so the store has to keep strings as raw bytes,
    // without checking or converting text.
    const std::string legacyHindi = "lagAa\xa3$ \x01\xff";
    // The length 3 keeps the zero byte and the b after it; a store that took values as C strings
    // would return only "a".
    const std::string withZero("a\0b", 3);
    // The quote would end a string literal if the key were pasted into an SQL statement; it has to
    // be kept as plain data.
    const std::string hostileKey = "k'); DROP TABLE settings; --";
    struct Case {
        std::string key;
        std::string value;
    };
    const Case strings[] = {
        {"empty", ""}, {"legacy", legacyHindi}, {"zero", withZero}, {"devanagari", "नमस्ते"}, {hostileKey, "v"},
        {"", "empty key"}, {"https://host/brisk-images/a.png", "https://host/brisk-images/a.png"},
    };
    // All are written before the first read, so each value must also survive the writes to the
    // other keys, the empty key among them.
    for (const auto& c : strings) ASSERT_TRUE(store->SetString(c.key, c.value)) << c.key;
    for (const auto& c : strings) {
        EXPECT_TRUE(store->HasKey(c.key)) << c.key;
        EXPECT_EQ(store->GetString(c.key, "default"), c.value) << c.key;
    }
    for (std::int32_t value : {0, -1, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()}) {
        ASSERT_TRUE(store->SetInt("int", value));
        EXPECT_EQ(store->GetInt("int", 42), value);
    }
    // Compared with EXPECT_EQ and no tolerance: the stored form must give back the very same
    // float, from the smallest denormal to the maximum.
    for (float value : {0.1f, -3.75f, 14400.0f, std::numeric_limits<float>::max(), std::numeric_limits<float>::denorm_min()}) {
        ASSERT_TRUE(store->SetFloat("float", value));
        EXPECT_EQ(store->GetFloat("float", 42.0f), value);
    }
}

TEST_F(SettingsStoreTest, DeletesOneKeyOrAll) {
    auto store = SettingsStore::Open(":memory:");
    ASSERT_NE(store, nullptr);
    store->SetInt("a", 1);
    store->SetInt("b", 2);
    store->SetString("c", "3");
    EXPECT_TRUE(store->DeleteKey("a"));
    // Deleting an absent key counts as success.
    EXPECT_TRUE(store->DeleteKey("missing"));
    EXPECT_FALSE(store->HasKey("a"));
    EXPECT_EQ(store->GetInt("b"), 2);
    EXPECT_TRUE(store->DeleteAll());
    EXPECT_FALSE(store->HasKey("b"));
    EXPECT_FALSE(store->HasKey("c"));
}

// Reads are kept in memory: every write through the store must show in the very next read of the key.
TEST_F(SettingsStoreTest, AReadIsNeverStaleAfterAWrite) {
    auto store = OpenFile();
    ASSERT_NE(store, nullptr);
    // The key is read before it exists, so an "absent" answer kept in memory has to give way to
    // the SetInt below.
    EXPECT_EQ(store->GetInt("Language", 0), 0);
    EXPECT_FALSE(store->HasKey("Language"));
    ASSERT_TRUE(store->SetInt("Language", 1));
    EXPECT_EQ(store->GetInt("Language", 0), 1);
    EXPECT_TRUE(store->HasKey("Language"));
    ASSERT_TRUE(store->SetInt("Language", 0));
    EXPECT_EQ(store->GetInt("Language", 1), 0);
    ASSERT_TRUE(store->SetString("Language", "hi"));
    EXPECT_EQ(store->GetInt("Language", 5), 5);
    EXPECT_EQ(store->GetString("Language"), "hi");
    ASSERT_TRUE(store->SetFloat("Language", 0.5f));
    EXPECT_EQ(store->GetString("Language", "d"), "d");
    EXPECT_EQ(store->GetFloat("Language"), 0.5f);
    ASSERT_TRUE(store->DeleteKey("Language"));
    EXPECT_FALSE(store->HasKey("Language"));
    EXPECT_EQ(store->GetFloat("Language", 2.0f), 2.0f);

    ASSERT_TRUE(store->SetInt("Sound", 0));
    EXPECT_EQ(store->GetInt("Sound", 1), 0);
    // DeleteAll must drop the values held in memory too, or the next read would still give 0
    // instead of the default 1.
    ASSERT_TRUE(store->DeleteAll());
    EXPECT_EQ(store->GetInt("Sound", 1), 1);
    EXPECT_FALSE(store->HasKey("Sound"));

    // What the file holds is what was read.
    ASSERT_TRUE(store->SetInt("Sound", 0));
    // Destroying the store discards what it held in memory, so the 0 read below can only come from
    // the file.
    store.reset();
    store = OpenFile();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetInt("Sound", 1), 0);
}

TEST_F(SettingsStoreTest, SurvivesReopening) {
    {
        auto store = OpenFile();
        ASSERT_NE(store, nullptr);
        store->SetInt("Sound", 0);
        store->SetString("profile_image_3", "https://a/b.png");
    }
    auto store = OpenFile();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetInt("Sound", 1), 0);
    EXPECT_EQ(store->GetString("profile_image_3"), "https://a/b.png");
}

// A process killed right after a Set, without closing the store, must not lose that write.
TEST_F(SettingsStoreTest, KeepsEveryWriteWhenKilledWithoutClosing) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit or SIGKILL, so it never runs the test framework's teardown,
    // which would delete the folder the parent still needs. SIGKILL cannot be caught: the store's
    // destructor does not run, and each Set must have reached the file by itself.
    if (child == 0) {
        auto store = SettingsStore::Open(path_);
        if (!store) ::_exit(3);
        for (int i = 0; i < 20; ++i) store->SetInt("key" + std::to_string(i), i);
        store->SetString("last", "written");
        ::raise(SIGKILL);
        ::_exit(4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Codes 3 (the store did not open) and 4 (the signal did not end the process) mean the child
    // was not killed as planned. The waitpid before this ensures it is gone before the file is
    // reopened.
    ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);
    auto store = OpenFile();
    ASSERT_NE(store, nullptr);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(store->GetInt("key" + std::to_string(i), -1), i);
    EXPECT_EQ(store->GetString("last"), "written");
}

TEST_F(SettingsStoreTest, ReportsAFileThatCannotBeOpened) {
    std::string error;
    // Open does not create the missing parent folder; it returns null and fills in the error text.
    EXPECT_EQ(SettingsStore::Open((folder_ / "missing" / "settings.db").string(), &error), nullptr);
    EXPECT_FALSE(error.empty());
    std::filesystem::create_directory(folder_ / "a-folder");
    EXPECT_EQ(SettingsStore::Open((folder_ / "a-folder").string(), &error), nullptr);
}

}  // namespace
}  // namespace tp

/*
 * Runs DataFolder against real files in a temporary directory made anew for each test. Names are
 * first checked as plain strings, then the same rules are checked through the calls that read,
 * write, append and remove. Refusals and failures are expected as false or an empty optional, not
 * as exceptions.
 */
#include "platform/storage/DataFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

namespace tp {
namespace {

// root_ lies inside base_, so a test can put files next to root_ that a DataFolder on root_ must
// not reach. TearDown removes both by deleting base_.
class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "tp-data-XXXXXX").string();
        // mkdtemp writes the final name over the X characters in place, so pattern must be
        // writable and is copied to base_ only after the call.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        base_ = pattern;
        root_ = base_ / "data";
        std::filesystem::create_directory(root_);
    }
    void TearDown() override { std::filesystem::remove_all(base_); }

    std::size_t EntriesIn(const std::filesystem::path& folder) const {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
    }

    std::filesystem::path base_;
    std::filesystem::path root_;
};

TEST_F(DataFolderTest, AcceptsOnlyNamesThatStayInside) {
    struct Case {
        std::string name;
        bool safe;
    };
    // Two dots are refused only as a whole path part: ..png and a..b pass, while a/.. fails
    // although it leads back to the root. The last name is built with length 3, because without a
    // length the string would end at the zero byte and test a plain "a".
    const Case cases[] = {
        {"profile_image_1.png", true}, {"url1.png", true}, {"bundles/gift.bin", true}, {"..png", true},
        {"a..b", true}, {"", false}, {".", false}, {"..", false}, {"../x", false}, {"a/../../x", false},
        {"a/..", false}, {"/etc/passwd", false}, {"a//b", false}, {"a/", false}, {"a/./b", false},
        {"..\\x", false}, {std::string("a\0b", 3), false},
    };
    for (const auto& c : cases) EXPECT_EQ(DataFolder::IsSafeName(c.name), c.safe) << c.name;
}

TEST_F(DataFolderTest, WritesReadsAndReplacesWholeFiles) {
    DataFolder folder(root_);
    std::string bytes;
    // 7 is odd, so i * 7 cut to a char runs through all 256 byte values, zero and line breaks
    // included.
    for (int i = 0; i < 3000; ++i) bytes.push_back(static_cast<char>(i * 7));
    EXPECT_FALSE(folder.Exists("pic.png"));
    EXPECT_FALSE(folder.ReadAll("pic.png").has_value());
    ASSERT_TRUE(folder.WriteAll("pic.png", bytes));
    EXPECT_TRUE(folder.Exists("pic.png"));
    EXPECT_EQ(folder.ReadAll("pic.png"), bytes);
    ASSERT_TRUE(folder.WriteAll("pic.png", "short"));
    EXPECT_EQ(folder.ReadAll("pic.png"), "short");
    ASSERT_TRUE(folder.WriteAll("empty", ""));
    EXPECT_EQ(folder.ReadAll("empty"), "");
    // Neither sub nor deeper exists yet, so WriteAll has to create them. They add one entry to
    // root_, which with pic.png and empty makes the three counted below.
    ASSERT_TRUE(folder.WriteAll("sub/deeper/file.json", "{}"));
    EXPECT_EQ(folder.ReadAll("sub/deeper/file.json"), "{}");
    // No temporary files are left behind.
    EXPECT_EQ(EntriesIn(root_), 3u);
    EXPECT_FALSE(folder.Exists("sub"));  // a folder is not a file
    ASSERT_TRUE(folder.Append("log.jsonl", "one\n"));
    ASSERT_TRUE(folder.Append("log.jsonl", "two\n"));
    EXPECT_EQ(folder.ReadAll("log.jsonl"), "one\ntwo\n");
    EXPECT_TRUE(folder.Remove("log.jsonl"));
    EXPECT_TRUE(folder.Remove("empty"));
    EXPECT_FALSE(folder.Exists("empty"));
}

TEST_F(DataFolderTest, RefusesUnsafeNamesForEveryOperation) {
    std::ofstream(base_ / "outside.txt") << "secret";
    DataFolder folder(root_);
    for (const char* name : {"../outside.txt", "/tmp/x", "a/../../outside.txt", ".."}) {
        EXPECT_FALSE(folder.Exists(name)) << name;
        EXPECT_FALSE(folder.ReadAll(name).has_value()) << name;
        EXPECT_FALSE(folder.WriteAll(name, "overwritten")) << name;
        EXPECT_FALSE(folder.Append(name, "appended")) << name;
        EXPECT_FALSE(folder.Remove(name)) << name;
    }
    std::ifstream in(base_ / "outside.txt");
    std::string content;
    in >> content;
    EXPECT_EQ(content, "secret");
}

TEST_F(DataFolderTest, ReadOnlyFolderReadsButNeverWrites) {
    std::ofstream(root_ / "Hindi.txt") << "text";
    const DataFolder shipped = DataFolder::ReadOnly(root_);
    // The copy is not const, so the refusals below come from the read-only state it took over.
    DataFolder copy = shipped;
    EXPECT_TRUE(copy.IsReadOnly());
    EXPECT_EQ(copy.ReadAll("Hindi.txt"), "text");
    EXPECT_FALSE(copy.WriteAll("Hindi.txt", "changed"));
    EXPECT_FALSE(copy.WriteAll("new.txt", "x"));
    EXPECT_FALSE(copy.Append("Hindi.txt", "x"));
    EXPECT_FALSE(copy.Remove("Hindi.txt"));
    EXPECT_EQ(copy.ReadAll("Hindi.txt"), "text");
}

TEST_F(DataFolderTest, ReportsWriteFailures) {
    std::ofstream(base_ / "plain-file") << "x";
    // The root is a regular file here, so nothing can be created beneath it.
    DataFolder folder(base_ / "plain-file");
    EXPECT_FALSE(folder.WriteAll("a.png", "bytes"));
    EXPECT_FALSE(folder.Exists("a.png"));
}

}  // namespace
}  // namespace tp

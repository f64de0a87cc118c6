/*
 * Builds a small folder tree on disk and checks which paths AssetFolder will read from it, which
 * content type each gets, and which files it lists as pictures. The fixture lays the same tree
 * before each test, with a text file outside the root and two links leading out to it, so that a
 * refused read is refused although its target exists.
 */
#include "server/api/AssetFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace tp::server {
namespace {

class AssetFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        base_ = std::filesystem::path(TP_BINARY_DIR) / "tmp" /
                ("asset-folder-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an earlier run left; otherwise creating the links again would throw because
        // they exist.
        std::filesystem::remove_all(base_);
        root_ = base_ / "brisk-images";
        std::filesystem::create_directories(root_ / "Android");
        Write(base_ / "secret.txt", "secret");
        Write(root_ / "1.png", "one");
        Write(root_ / "b.JPG", "bee");
        Write(root_ / "a.jpeg", "ay");
        Write(root_ / "readme.txt", "text");
        Write(root_ / "Android" / "gifts", "bundle");
        std::filesystem::create_symlink(base_ / "secret.txt", root_ / "escape.png");
        std::filesystem::create_directory_symlink(base_, root_ / "up");
    }
    // The temporary stream closes at the end of the statement, so the text is on file before a
    // test reads it.
    static void Write(const std::filesystem::path& path, const std::string& text) { std::ofstream(path) << text; }

    std::filesystem::path base_, root_;
};

TEST_F(AssetFolderTest, ServesPlainNamesInsideTheFolderOnly) {
    AssetFolder folder(root_);
    EXPECT_EQ(folder.Read("1.png")->bytes, "one");
    // The type follows the name, not the content: the file holds only the text "one".
    EXPECT_EQ(folder.Read("1.png")->contentType, "image/png");
    EXPECT_EQ(folder.Read("b.JPG")->contentType, "image/jpeg");
    EXPECT_EQ(folder.Read("/Android//gifts")->bytes, "bundle");
    EXPECT_EQ(folder.Read("Android/gifts")->contentType, "application/octet-stream");
    for (const char* path : {"../secret.txt", "..", ".", "", "/", "Android/../../secret.txt", "%2e%2e/secret.txt",
                             "escape.png", "up/secret.txt", "Android", "missing.png", "1.png\\..", "a b.png",
                             "1.png%00"})
        EXPECT_FALSE(folder.Read(path)) << path;
}

TEST_F(AssetFolderTest, ListsThePicturesAtTheTopByName) {
    auto images = AssetFolder(root_).Images();
    // Four of the root's entries count; readme.txt and the directories do not.
    ASSERT_EQ(images.size(), 4u);  // the link to a text file counts by its name; reading it is refused
    EXPECT_EQ(images[0].name, "1.png");
    EXPECT_EQ(images[0].key, "1");
    EXPECT_EQ(images[1].name, "a.jpeg");
    EXPECT_EQ(images[2].name, "b.JPG");
    EXPECT_EQ(images[3].name, "escape.png");
    // A folder that does not exist gives an empty list.
    EXPECT_TRUE(AssetFolder(base_ / "none").Images().empty());
}

}  // namespace
}  // namespace tp::server

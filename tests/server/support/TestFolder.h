#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace tp::server {

// An empty folder of the running test's own under the build's tmp folder.
inline std::filesystem::path FreshTestFolder(const std::string& prefix) {
    auto dir = std::filesystem::path(TP_BINARY_DIR) / "tmp" /
               (prefix + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace tp::server

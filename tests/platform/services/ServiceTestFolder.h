#pragma once

#include <filesystem>
#include <string>
#include <unistd.h>

namespace tp::test {

// A fresh folder under the system temp folder, removed with the object.
class ServiceTestFolder {
public:
    ServiceTestFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tp-services-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~ServiceTestFolder() {
        std::error_code error;
        if (!path_.empty()) std::filesystem::remove_all(path_, error);
    }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace tp::test

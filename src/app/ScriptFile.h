#pragma once

#include <fstream>
#include <string>
#include <vector>

namespace tp {

// Follows a text file as it grows (as "tail -f" does): each call hands out the lines completed since the last one,
// so a test can append steps while the client runs. A line without its final line break waits for it.
class ScriptFile {
public:
    explicit ScriptFile(const std::string& path) : in_(path, std::ios::binary) {}

    bool IsOpen() const { return in_.is_open(); }
    std::vector<std::string> NewLines();

private:
    std::ifstream in_;
    std::string partial_;
};

}  // namespace tp

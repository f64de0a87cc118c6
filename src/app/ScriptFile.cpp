#include "app/ScriptFile.h"

namespace tp {

std::vector<std::string> ScriptFile::NewLines() {
    std::vector<std::string> lines;
    if (!in_.is_open()) return lines;
    in_.clear();  // past the end last time; what was appended since is read now
    char buffer[4096];
    while (in_.read(buffer, sizeof buffer) || in_.gcount() > 0) {
        for (std::streamsize i = 0; i < in_.gcount(); ++i) {
            char c = buffer[i];
            if (c == '\n') {
                if (!partial_.empty() && partial_.back() == '\r') partial_.pop_back();
                lines.push_back(std::move(partial_));
                partial_.clear();
            } else {
                partial_ += c;
            }
        }
        if (in_.eof()) break;
    }
    return lines;
}

}  // namespace tp

#pragma once

#include <string_view>

namespace tp {

// Writes "KIND TEXT" as one line on standard output and flushes it, so a script that watches the client sees it at
// once. Line breaks inside the text are written as "\n".
void PrintStatusLine(std::string_view kind, std::string_view text);

}  // namespace tp

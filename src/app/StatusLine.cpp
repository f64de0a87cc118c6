/*
 * Joins kind and text into one string and writes it with a single call; carriage returns in the
 * text are dropped.
 */
#include "app/StatusLine.h"

#include <cstdio>
#include <string>

namespace tp {

void PrintStatusLine(std::string_view kind, std::string_view text) {
    std::string line(kind);
    line += ' ';
    for (char c : text) {
        if (c == '\n') {
            line += "\\n";
        } else if (c != '\r') {
            line += c;
        }
    }
    line += '\n';
    std::fputs(line.c_str(), stdout);
    std::fflush(stdout);
}

}  // namespace tp

#pragma once

#include <string_view>
#include <vector>

#include "platform/engine/Color.h"
#include "platform/ui/TextRun.h"

namespace tp {

// Splits rich text into runs. Understood tags: <size=N> (also N%, +N, -N) and </size>; <#RRGGBB>, <#RRGGBBAA>,
// <color=#RRGGBB[AA]> and </color>. Opening tags nest; a closing tag returns to the enclosing value and one
// without an opening tag is dropped. Anything else between angle brackets is ordinary text.
class RichTextParser {
public:
    static std::vector<TextRun> Parse(std::string_view text, float baseSize, Color baseColor);
    // The text without its tags.
    static std::string StripTags(std::string_view text);
    // Characters (code points) of UTF-8 text.
    static std::size_t CountCharacters(std::string_view utf8);
    // Cuts runs to their first `count` characters.
    static std::vector<TextRun> Truncate(std::vector<TextRun> runs, std::size_t count);
};

}  // namespace tp

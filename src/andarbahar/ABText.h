#pragma once

#include <string>
#include <string_view>

namespace tp {

class Text;

// The Andar Bahar screens' own messages in the player's language: the keyed text when the language's texts are
// loaded and hold the key, else the English form; the label takes the language's font.
class ABText {
public:
    static std::string Get(std::string_view key, std::string_view english);
    static void Set(Text* label, std::string_view key, std::string_view english, std::string_view suffix = {});
    // A text already in the player's language, in the language's font.
    static void Show(Text* label, const std::string& text);
};

}  // namespace tp

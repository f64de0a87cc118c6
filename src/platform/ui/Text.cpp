/*
 * Stores a label's string and produces its runs, going through RichTextParser where
 * SupportsRichText() is true.
 */
#include "platform/ui/Text.h"

#include "platform/ui/RichTextParser.h"

namespace tp {

void Text::SetText(std::string text) {
    // Setting an equal string does not fire onTextChanged.
    if (text == text_) return;
    text_ = std::move(text);
    onTextChanged.Invoke();
}

std::vector<TextRun> Text::Runs() const {
    std::vector<TextRun> runs;
    if (SupportsRichText()) {
        runs = RichTextParser::Parse(text_, fontSize, Color::White());
    } else if (!text_.empty()) {
        runs.push_back({text_, fontSize, Color::White()});
    }
    // Zero leaves no runs at all.
    if (maxVisibleCharacters >= 0) runs = RichTextParser::Truncate(std::move(runs), std::size_t(maxVisibleCharacters));
    return runs;
}

std::size_t Text::CharacterCount() const {
    std::string_view plain = text_;
    // maxVisibleCharacters is not applied, so a reveal can use this as its full length.
    if (SupportsRichText()) return RichTextParser::CountCharacters(RichTextParser::StripTags(text_));
    return RichTextParser::CountCharacters(plain);
}

}  // namespace tp

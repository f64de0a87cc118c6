#pragma once

#include <string>
#include <vector>

#include "platform/ui/Graphic.h"
#include "platform/ui/TextRun.h"
#include "platform/ui/UiEvent.h"

namespace tp {

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft,
                        LowerCenter, LowerRight };

// A plain text label in the node's rectangle. The font is a name the back end maps to a font file ("english",
// "hindi", …), switchable at any time.
class Text : public CloneableComponent<Text, Graphic> {
public:
    Text() { raycastTarget = false; }

    std::string font = "english";
    float fontSize = 28.0f;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool wrap = true;
    float lineSpacing = 1.0f;
    // Shrinks the text, down to minFontSize, until it fits its box (a balance that grows must not spill out).
    bool bestFit = false;
    float minFontSize = 10.0f;
    // Only the first characters are shown (a typewriter reveal); negative shows all.
    int maxVisibleCharacters = -1;

    const std::string& GetText() const { return text_; }
    void SetText(std::string text);

    virtual bool SupportsRichText() const { return false; }
    // The text as runs of one size and colour (one run for plain text), cut to maxVisibleCharacters.
    std::vector<TextRun> Runs() const;
    // Visible characters, tags not counted.
    std::size_t CharacterCount() const;

    // Fires after every change of the text.
    UiEvent<> onTextChanged;

    std::string_view TypeName() const override { return "Text"; }

private:
    std::string text_;
};

}  // namespace tp

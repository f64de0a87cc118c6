/*
 * Edits a single line of UTF-8 text and mirrors it into a label node and a placeholder node. Focus
 * is owned by the event system: activating or deactivating asks it for a change, and it answers
 * through SetFocusedState, which redraws and ends the edit. Typed text passes Accepts and the
 * character limit, while text set by code passes only the limit. Changes to the text or focus
 * finish in UpdateVisuals, before any listener is called.
 */
#include "platform/ui/InputField.h"

#include <cmath>

#include "platform/engine/Clock.h"
#include "platform/engine/CloneMap.h"
#include "platform/engine/Engine.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RichTextParser.h"
#include "platform/ui/Text.h"

namespace tp {
namespace {

// Decodes one code point and advances i; malformed bytes come out as U+FFFD.
char32_t NextCodePoint(const std::string& s, std::size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + extra >= s.size() + (extra == 0 ? 1 : 0)) {
        ++i;
        return 0xFFFD;
    }
    // The mask strips the length bits of the lead byte. For the bytes C3 A9, extra is 1 and C3 &
    // 1F is 3; then 3 << 6 | 29 gives E9, the letter é.
    char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        unsigned char cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xC0) != 0x80) {
            // Steps over the lead byte only, so decoding resumes at the byte that broke the
            // sequence.
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    i += extra + 1;
    return cp;
}

bool IsDigit(char32_t c) { return c >= '0' && c <= '9'; }
// Everything beyond ASCII counts as a letter, so names may hold accented or non-Latin characters;
// Alphanumeric narrows this back to ASCII.
bool IsLetter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80; }

}  // namespace

bool InputField::Accepts(char32_t c) const {
    // Control characters are refused for every content type, which keeps line breaks out of the
    // line.
    if (c < 0x20 || c == 0x7F) return false;
    switch (contentType) {
    case ContentType::IntegerNumber: return IsDigit(c) || (c == '-' && text_.empty());
    case ContentType::DecimalNumber:
        return IsDigit(c) || (c == '-' && text_.empty()) || (c == '.' && text_.find('.') == std::string::npos);
    case ContentType::Pin: return IsDigit(c);
    case ContentType::Alphanumeric: return IsDigit(c) || (IsLetter(c) && c < 0x80);
    case ContentType::Name: return IsLetter(c) || c == ' ' || c == '\'' || c == '-';
    case ContentType::EmailAddress: return c < 0x80 && c != ' ';
    default: return true;
    }
}

std::string InputField::Limit(std::string text) const {
    if (characterLimit <= 0) return text;
    std::vector<TextRun> runs = RichTextParser::Truncate({{std::move(text), 0, {}}}, std::size_t(characterLimit));
    return runs.empty() ? std::string() : runs.front().text;
}

void InputField::SetText(std::string text) {
    text = Limit(std::move(text));
    // Compared after the cut, so text that differs only beyond the limit raises no event.
    if (text == text_) return;
    text_ = std::move(text);
    UpdateVisuals();
    onValueChanged.Invoke(text_);
}

void InputField::SetTextWithoutNotify(std::string text) {
    text_ = Limit(std::move(text));
    UpdateVisuals();
}

void InputField::SetTextComponent(NodeHandle textNode) {
    textNode_ = textNode;
    UpdateVisuals();
}

void InputField::SetPlaceholder(NodeHandle placeholderNode) {
    placeholder_ = placeholderNode;
    UpdateVisuals();
}

void InputField::ActivateInputField() {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    GetEngine().System<EventSystem>().SetFocus(this);
}

void InputField::DeactivateInputField() {
    if (focused_ && GetNodePtr()) GetEngine().System<EventSystem>().SetFocus(nullptr);
}

void InputField::TypeText(const std::string& utf8) {
    if (!focused_) return;
    std::string next = text_;
    std::size_t count = RichTextParser::CountCharacters(next);
    for (std::size_t i = 0; i < utf8.size();) {
        std::size_t start = i;
        char32_t c = NextCodePoint(utf8, i);
        // At the limit the rest of the input is dropped; the characters taken so far are kept.
        if (characterLimit > 0 && count >= std::size_t(characterLimit)) break;
        // The swap lets rules that depend on earlier characters see this call's input too: typing
        // "1.5.2" into an empty DecimalNumber field refuses the second point and leaves "1.52".
        std::swap(next, text_);  // Accepts looks at the text typed so far
        bool ok = Accepts(c);
        std::swap(next, text_);
        if (!ok) continue;
        next.append(utf8, start, i - start);
        ++count;
    }
    // One call raises at most one change event, however many characters it added.
    if (next != text_) {
        text_ = std::move(next);
        UpdateVisuals();
        onValueChanged.Invoke(text_);
    }
}

void InputField::PressKey(Key key) {
    if (!focused_) return;
    if (key == Key::Backspace && !text_.empty()) {
        // Steps back over continuation bytes to remove a whole character: in "aé", three bytes
        // long, cut goes from 2 to 1 and "a" remains.
        std::size_t cut = text_.size() - 1;
        while (cut > 0 && (static_cast<unsigned char>(text_[cut]) & 0xC0) == 0x80) --cut;
        text_.resize(cut);
        UpdateVisuals();
        onValueChanged.Invoke(text_);
    } else if (key == Key::Return || key == Key::Tab) {
        DeactivateInputField();
    }
}

void InputField::SetFocusedState(bool focused) {
    // A repeated state is ignored, so onEndEdit fires once for each loss of focus.
    if (focused == focused_) return;
    focused_ = focused;
    caretShown_ = focused;
    UpdateVisuals();
    if (!focused) onEndEdit.Invoke(text_);
}

void InputField::OnPointerClick(const PointerEvent&) { ActivateInputField(); }

void InputField::OnCloned(const CloneMap& map) {
    Selectable::OnCloned(map);
    // The copied handle still points at the original's label; mapping it makes the clone write to
    // its own.
    if (Node* n = textNode_.Get()) textNode_ = map.Map(n)->Handle();
    if (Node* n = placeholder_.Get()) placeholder_ = map.Map(n)->Handle();
}

void InputField::LateUpdate() {
    Selectable::LateUpdate();
    // The caret shows in the first half of each second, and the label is rewritten only when that
    // flips.
    bool caret = focused_ && std::fmod(GetClock().RealtimeSinceStartup(), 1.0) < 0.5;
    if (caret != caretShown_) {
        caretShown_ = caret;
        UpdateVisuals();
    }
}

void InputField::OnDisable() {
    Selectable::OnDisable();
    // A disabled field must not go on receiving keys, so its edit ends here.
    DeactivateInputField();
}

void InputField::UpdateVisuals() {
    if (Node* n = textNode_.Get())
        if (auto* label = n->GetComponent<Text>()) {
            std::string shown = text_;
            if (contentType == ContentType::Password || contentType == ContentType::Pin)
                shown.assign(RichTextParser::CountCharacters(text_), '*');
            // The caret is added to the displayed copy only and never enters text_.
            if (focused_ && caretShown_) shown += "|";
            label->SetText(std::move(shown));
        }
    // Focus hides the placeholder even while the text is empty.
    if (Node* n = placeholder_.Get()) n->SetActive(text_.empty() && !focused_);
}

}  // namespace tp

#pragma once

#include <string>

#include "platform/engine/NodeHandle.h"
#include "platform/ui/Key.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

namespace tp {

// A one-line text entry. A click gives it the keyboard focus; typed characters that the content type accepts are
// appended up to the character limit (0: none); Backspace removes the last character; Return, a click elsewhere
// or losing the focus ends the edit (onEndEdit). The text node shows the text (masked for passwords) with a caret
// while focused; the placeholder node shows while the text is empty.
class InputField : public CloneableComponent<InputField, Selectable> {
public:
    enum class ContentType { Standard, IntegerNumber, DecimalNumber, Alphanumeric, Name, EmailAddress, Password, Pin };

    ContentType contentType = ContentType::Standard;
    int characterLimit = 0;
    UiEvent<const std::string&> onValueChanged;
    UiEvent<const std::string&> onEndEdit;

    const std::string& GetText() const { return text_; }
    // Set by code: cut to the limit, notifies onValueChanged when it changes (content type is not enforced).
    void SetText(std::string text);
    void SetTextWithoutNotify(std::string text);

    void SetTextComponent(NodeHandle textNode);
    void SetPlaceholder(NodeHandle placeholderNode);

    bool IsFocused() const { return focused_; }
    void ActivateInputField();
    void DeactivateInputField();

    // Keyboard input while focused (the router calls these).
    void TypeText(const std::string& utf8);
    void PressKey(Key key);

    void OnPointerClick(const PointerEvent&) override;
    void OnCloned(const CloneMap& map) override;

    std::string_view TypeName() const override { return "InputField"; }

protected:
    void Start() override { UpdateVisuals(); }
    void LateUpdate() override;
    void OnDisable() override;

private:
    friend class EventSystem;
    void SetFocusedState(bool focused);
    bool Accepts(char32_t c) const;
    std::string Limit(std::string text) const;
    void UpdateVisuals();

    std::string text_;
    bool focused_ = false;
    bool caretShown_ = false;
    NodeHandle textNode_, placeholder_;
};

}  // namespace tp

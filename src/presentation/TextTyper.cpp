/*
 * Reveals a label one character at a time in a coroutine that loops without end. A listener,
 * attached only while the component is enabled, sets a flag when the text changes, and the
 * coroutine answers it by counting the characters again.
 */
#include "presentation/TextTyper.h"

#include "platform/engine/Node.h"
#include "platform/engine/RoutineWait.h"
#include "platform/ui/RichText.h"

namespace tp {

void TextTyper::Awake() { m_TextComponent = GetNode().GetComponent<RichText>(); }

void TextTyper::OnEnable() {
    // A listener_ of 0 means not attached, which keeps a repeated enable from adding a second
    // listener.
    if (m_TextComponent != nullptr && listener_ == 0)
        listener_ = m_TextComponent->onTextChanged.AddListener([this] { hasTextChanged = true; });
}

void TextTyper::OnDisable() {
    if (m_TextComponent != nullptr && listener_ != 0) m_TextComponent->onTextChanged.RemoveListener(listener_);
    listener_ = 0;
}

void TextTyper::Start() {
    if (m_TextComponent != nullptr) StartCoroutine(RevealCharacters());
}

Routine TextTyper::RevealCharacters() {
    // The label belongs to this component's node, so it lives as long as this routine.
    RichText& label = *m_TextComponent;
    int total = static_cast<int>(label.CharacterCount());
    int visible = 0;
    while (true) {
        if (hasTextChanged) {
            hasTextChanged = false;
            total = static_cast<int>(label.CharacterCount());
        }
        // With 3 characters, visible is shown as 0, 1, 2 and 3; at 4 the whole text is held, then
        // the reveal restarts from none.
        if (total < visible) {
            co_await WaitForSeconds(HOLD_TIME);
            visible = 0;
        }
        co_await WaitForSeconds(CHARACTER_TIME);
        label.maxVisibleCharacters = visible;
        ++visible;
        co_await NextFrame();
    }
}

}  // namespace tp

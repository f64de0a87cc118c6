/*
 * Finds labels by node name and adds a LocalizedText with the given key to each; numbered labels
 * take the same path, one name at a time.
 */
#include "scenes/KeyedLabels.h"

#include "core/URL.h"
#include "platform/engine/Node.h"
#include "platform/ui/Text.h"
#include "startup/LocalizedText.h"


namespace tp {

void KeyedLabels::Attach(Node& root, std::initializer_list<Entry> labels) {
    for (const auto& [name, key] : labels) {
        Node* node = root.Find(name);
        Text* text = node != nullptr ? node->GetComponent<Text>() : nullptr;
        // A missing label is logged and skipped, so the rest still get their keys.
        if (text == nullptr) {
            URL::LogError(std::string("No label ") + name + " for the text " + key);
            continue;
        }
        auto* keyed = node->AddComponent<LocalizedText>();
        keyed->key = key;
        // "english-bold" has 12 characters, so the comparison starts at 7; the size check keeps
        // that offset from wrapping below zero.
        keyed->bold = text->font.size() > 5 && text->font.compare(text->font.size() - 5, 5, "-bold") == 0;
    }
}

void KeyedLabels::AttachNumbered(Node& root, const std::string& prefix, int count, const std::string& suffix,
                                 const char* key) {
    for (int i = 0; i < count; ++i) {
        const std::string name = prefix + std::to_string(i) + suffix;
        Attach(root, {{name.c_str(), key}});
    }
}

}  // namespace tp

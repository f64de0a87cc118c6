/*
 * Keeps a label in step with a progress bar. Awake subscribes to the bar, and OnValueChange reads
 * the bar again rather than taking the passed value, so the first call and the later ones work
 * alike.
 */
#include "startup/LoadingSliderValueChange.h"

#include "platform/engine/ComponentHandle.h"
#include "platform/engine/Node.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Slider.h"

#include <cmath>
#include <string>

namespace tp {

// Cut, not rounded: 0.999 gives 99%, so 100% waits for the full bar.
std::string LoadingSliderValueChange::Percent(float value) {
    // In single precision, as the bar keeps it: 0.456 shows 45%.
    float scaled = value * 100.0f;
    return std::to_string(static_cast<long long>(std::trunc(scaled))) + "%";
}

void LoadingSliderValueChange::Awake() {
    if (Node* node = slider.Get()) {
        if (auto* bar = node->GetComponent<Slider>()) {
            bar->onValueChanged.AddListener([self = ComponentHandle<LoadingSliderValueChange>(this)](float) {
                if (auto* c = self.Get()) c->OnValueChange();
            });
        }
    }
    // The listener hears only later changes, so the starting value is written here.
    OnValueChange();
}

void LoadingSliderValueChange::OnValueChange() {
    Node* barNode = slider.Get();
    Node* labelNode = text.Get();
    Slider* bar = barNode ? barNode->GetComponent<Slider>() : nullptr;
    Text* label = labelNode ? labelNode->GetComponent<Text>() : nullptr;
    if (bar != nullptr && label != nullptr) {
        label->SetText(Percent(bar->Value()));
    }
}

}  // namespace tp

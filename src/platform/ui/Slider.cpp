/*
 * Keeps a value within a range and shows it through a fill node and a handle node. Value changes
 * from code, range edits and the pointer all end in Set, which clamps, stores, moves the visuals
 * and then notifies. Pointer input is first turned into a fraction of the slider's width.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/CloneMap.h"
#include "platform/engine/Engine.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"

namespace tp {

float Slider::Clamp(float v) const {
    // Sorting the ends lets min exceed max, since std::clamp needs them in order.
    float lo = std::min(min_, max_), hi = std::max(min_, max_);
    v = std::clamp(v, lo, hi);
    return whole_ ? std::round(v) : v;
}

// An empty range reads as 0 instead of dividing by zero.
float Slider::NormalizedValue() const { return max_ == min_ ? 0.0f : (value_ - min_) / (max_ - min_); }

void Slider::SetMinValue(float v) {
    min_ = v;
    Set(value_, true);
    UpdateVisuals();
}

void Slider::SetMaxValue(float v) {
    max_ = v;
    Set(value_, true);
    UpdateVisuals();
}

void Slider::SetWholeNumbers(bool whole) {
    whole_ = whole;
    Set(value_, true);
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

void Slider::Set(float v, bool notify) {
    float clamped = Clamp(v);
    // Compared after clamping and rounding, so a drag that stays within one whole step does not
    // notify.
    bool changed = clamped != value_;
    value_ = clamped;
    UpdateVisuals();
    if (changed && notify) onValueChanged.Invoke(value_);
}

void Slider::SetFillRect(NodeHandle fill) {
    fill_ = fill;
    UpdateVisuals();
}

void Slider::SetHandleRect(NodeHandle handle) {
    handle_ = handle;
    UpdateVisuals();
}

void Slider::UpdateVisuals() {
    float t = std::clamp(NormalizedValue(), 0.0f, 1.0f);
    if (Node* n = fill_.Get())
        if (auto* rt = n->GetComponent<RectTransform>()) {
            // With no size delta the fill covers exactly its anchors: at t = 0.3, the left 30% of
            // its parent.
            rt->SetAnchors({0, 0}, {t, 1});
            rt->SetSizeDelta({0, 0});
            rt->SetPivot({0.5f, 0.5f});
            rt->SetAnchoredPosition({0, 0});
        }
    if (Node* n = handle_.Get())
        if (auto* rt = n->GetComponent<RectTransform>()) {
            // Both x anchors sit at t, so the handle keeps its own width.
            rt->SetAnchors({t, 0}, {t, 1});
            rt->SetAnchoredPosition({0, 0});
        }
}

void Slider::FollowPointer(const PointerEvent& e) {
    if (!IsInteractable()) return;
    auto local = GetEngine().System<EventSystem>().ScreenToLocal(GetNode(), e.screenPosition);
    if (!local) return;
    RectTransform::Rect r = RectTransform::RectOf(GetNode());
    if (r.size.x <= 0) return;
    // Local x is relative to the pivot: on a 200 wide slider with a centred pivot, 50 gives (50 +
    // 100) / 200 = 0.75.
    SetNormalizedValue(std::clamp((local->x - r.min.x) / r.size.x, 0.0f, 1.0f));
}

void Slider::OnPointerDown(const PointerEvent& e) {
    Selectable::OnPointerDown(e);
    FollowPointer(e);
}

void Slider::OnDrag(const PointerEvent& e) { FollowPointer(e); }

void Slider::OnCloned(const CloneMap& map) {
    Selectable::OnCloned(map);
    if (Node* n = fill_.Get()) fill_ = map.Map(n)->Handle();
    if (Node* n = handle_.Get()) handle_ = map.Map(n)->Handle();
}

}  // namespace tp

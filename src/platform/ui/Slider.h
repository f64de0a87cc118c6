#pragma once

#include "platform/engine/NodeHandle.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

namespace tp {

// A value between min and max, set by code or by pressing and dragging along the slider (left to right). The
// fill node is stretched from the left edge to the value and the handle node sits at the value.
class Slider : public CloneableComponent<Slider, Selectable> {
public:
    UiEvent<float> onValueChanged;

    float MinValue() const { return min_; }
    float MaxValue() const { return max_; }
    bool WholeNumbers() const { return whole_; }
    float Value() const { return value_; }
    float NormalizedValue() const;

    // Changing the range or rounding re-clamps the value (and notifies if that changes it).
    void SetMinValue(float v);
    void SetMaxValue(float v);
    void SetWholeNumbers(bool whole);
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    void SetNormalizedValue(float t) { SetValue(min_ + (max_ - min_) * t); }

    void SetFillRect(NodeHandle fill);
    void SetHandleRect(NodeHandle handle);

    void OnPointerDown(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;
    void OnCloned(const CloneMap& map) override;

    std::string_view TypeName() const override { return "Slider"; }

private:
    void Set(float v, bool notify);
    float Clamp(float v) const;
    void UpdateVisuals();
    void FollowPointer(const PointerEvent& e);

    float min_ = 0.0f, max_ = 1.0f, value_ = 0.0f;
    bool whole_ = false;
    NodeHandle fill_, handle_;
};

}  // namespace tp

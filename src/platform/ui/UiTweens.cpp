/*
 * Binds widget properties to the generic float and colour tweens through getter and setter
 * lambdas. Each lambda holds its own copy of a WidgetRef, because the local one is gone once the
 * function returns. When the widget cannot be found, getters give a default value and setters do
 * nothing.
 */
#include "platform/ui/UiTweens.h"

#include "platform/tween/Tweening.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"

namespace tp {
namespace {

// Finds the widget again through its node on every use; `index` tells apart several widgets of a type.
template <class T>
struct WidgetRef {
    NodeHandle node;
    std::size_t index;

    // Records the widget's place among the node's components of type T, which Get uses to pick the
    // same one again.
    explicit WidgetRef(T& widget) : node(widget.GetNode().Handle()), index(0) {
        auto all = widget.GetNode().template GetComponents<T>();
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i] == &widget) index = i;
    }
    T* Get() const {
        Node* n = node.Get();
        if (!n) return nullptr;
        auto all = n->GetComponents<T>();
        // The component list may have shrunk since the reference was made, hence the bounds check.
        return index < all.size() ? all[index] : nullptr;
    }
};

}  // namespace

// Writes the whole colour, alpha included, so it competes with a FadeTo running on the same
// graphic.
Tween& ColorTo(Graphic& graphic, Color to, double duration) {
    WidgetRef<Graphic> ref(graphic);
    return TweenColor(
        graphic.GetNode(), [ref] { return ref.Get() ? ref.Get()->color : Color(); },
        [ref](Color c) {
            if (Graphic* g = ref.Get()) g->color = c;
        },
        to, duration);
}

// Changes only the alpha channel; red, green and blue stay free for other code to set meanwhile.
Tween& FadeTo(Graphic& graphic, float alpha, double duration) {
    WidgetRef<Graphic> ref(graphic);
    return TweenFloat(
        graphic.GetNode(), [ref] { return ref.Get() ? ref.Get()->color.a : 0.0f; },
        [ref](float a) {
            if (Graphic* g = ref.Get()) g->color.a = a;
        },
        alpha, duration);
}

Tween& FillTo(Image& image, float amount, double duration) {
    WidgetRef<Image> ref(image);
    return TweenFloat(
        image.GetNode(), [ref] { return ref.Get() ? ref.Get()->FillAmount() : 0.0f; },
        [ref](float f) {
            if (Image* i = ref.Get()) i->SetFillAmount(f);
        },
        amount, duration);
}

Tween& FadeTo(CanvasGroup& group, float alpha, double duration) {
    WidgetRef<CanvasGroup> ref(group);
    return TweenFloat(
        group.GetNode(), [ref] { return ref.Get() ? ref.Get()->alpha : 0.0f; },
        [ref](float a) {
            if (CanvasGroup* g = ref.Get()) g->alpha = a;
        },
        alpha, duration);
}

}  // namespace tp

#pragma once

#include "platform/engine/Color.h"

namespace tp {

class CanvasGroup;
class Graphic;
class Image;
class Tween;

// Tweens of widget properties, on the tween layer's generic float and colour tweens. Each is tied to the widget's
// node and reads the widget afresh on every step, so it ends quietly when the node or the widget goes away.
Tween& ColorTo(Graphic& graphic, Color to, double duration);
Tween& FadeTo(Graphic& graphic, float alpha, double duration);
Tween& FillTo(Image& image, float amount, double duration);
Tween& FadeTo(CanvasGroup& group, float alpha, double duration);

}  // namespace tp

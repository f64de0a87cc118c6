#pragma once

#include <utility>
#include <vector>

#include "Raster.h"

// Signed distance functions (negative inside) for the shapes the art is made of.
namespace tp::art::shapes {

using Distance = Raster::Distance;

Distance Circle(float cx, float cy, float r);
Distance RoundRect(float x, float y, float w, float h, float radius);
Distance Polygon(std::vector<std::pair<float, float>> points);
Distance Capsule(float x0, float y0, float x1, float y1, float halfWidth);
Distance Ring(float cx, float cy, float r, float halfWidth);
Distance Union(Distance a, Distance b);
Distance Subtract(Distance a, Distance b);
Distance Intersect(Distance a, Distance b);

// Suit symbols centred on (cx, cy) with the given height.
Distance Heart(float cx, float cy, float size);
Distance Diamond(float cx, float cy, float size);
Distance Spade(float cx, float cy, float size);
Distance Club(float cx, float cy, float size);
Distance Suit(const char* suit, float cx, float cy, float size);
Distance Star(float cx, float cy, float outer, float inner, int points);

}  // namespace tp::art::shapes

/*
 * Keeps a float canvas with premultiplied alpha and moves colours on and off it. Fill samples a
 * distance function at pixel centres, turns the distance into coverage and hands it to BlendPixel,
 * which premultiplies the straight colour and lays it over the canvas. Blit uses the same formula
 * on pixels that are premultiplied already. ToRgba8 reads back through At, which divides the alpha
 * out again, because PNG stores straight alpha.
 */
#include "Raster.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>

namespace tp::art {

Rgba Hex(unsigned rgb, float alpha) {
    return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, alpha};
}

Rgba Mix(Rgba a, Rgba b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Raster::Raster(int width, int height) : width_(width), height_(height), px_(std::size_t(width) * height * 4, 0.0f) {}

void Raster::BlendPixel(int x, int y, Rgba c, float coverage) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    float a = std::clamp(c.a * coverage, 0.0f, 1.0f);
    if (a <= 0.0f) return;
    float* p = &px_[(std::size_t(y) * width_ + x) * 4];
    // Source over destination: white at alpha 0.5 on opaque black gives 0.5 in the colour channels
    // and 0.5 + 1 * 0.5 = 1 in alpha.
    p[0] = c.r * a + p[0] * (1 - a);
    p[1] = c.g * a + p[1] * (1 - a);
    p[2] = c.b * a + p[2] * (1 - a);
    p[3] = a + p[3] * (1 - a);
}

void Raster::Fill(const Distance& shape, const Paint& paint) {
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            float fx = x + 0.5f, fy = y + 0.5f;
            // Distances are in pixels: -0.5 or less covers the pixel fully, 0 covers half of it,
            // and 0.5 or more leaves it alone.
            float coverage = std::clamp(0.5f - shape(fx, fy), 0.0f, 1.0f);
            if (coverage > 0.0f) BlendPixel(x, y, paint(fx, fy), coverage);
        }
    }
}

void Raster::Fill(const Distance& shape, Rgba colour) {
    Fill(shape, [colour](float, float) { return colour; });
}

void Raster::Blit(const Raster& src, int ox, int oy, bool halfTurn) {
    for (int y = 0; y < src.height_; ++y) {
        for (int x = 0; x < src.width_; ++x) {
            // A half turn reads the source backwards on both axes: in a 40 by 72 source, (0, 0)
            // takes its pixel from (39, 71).
            int sx = halfTurn ? src.width_ - 1 - x : x;
            int sy = halfTurn ? src.height_ - 1 - y : y;
            const float* s = &src.px_[(std::size_t(sy) * src.width_ + sx) * 4];
            int dx = ox + x, dy = oy + y;
            if (s[3] <= 0.0f || dx < 0 || dy < 0 || dx >= width_ || dy >= height_) continue;
            float* p = &px_[(std::size_t(dy) * width_ + dx) * 4];
            for (int i = 0; i < 4; ++i) p[i] = s[i] + p[i] * (1 - s[3]);
        }
    }
}

Rgba Raster::At(int x, int y) const {
    const float* p = &px_[(std::size_t(y) * width_ + x) * 4];
    // An empty pixel has no colour to recover, and dividing by its zero alpha would give NaN.
    if (p[3] <= 0.0f) return {0, 0, 0, 0};
    return {p[0] / p[3], p[1] / p[3], p[2] / p[3], p[3]};
}

std::vector<unsigned char> Raster::ToRgba8() const {
    std::vector<unsigned char> out(px_.size());
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            Rgba c = At(x, y);
            unsigned char* o = &out[(std::size_t(y) * width_ + x) * 4];
            o[0] = static_cast<unsigned char>(std::lround(std::clamp(c.r, 0.0f, 1.0f) * 255));
            o[1] = static_cast<unsigned char>(std::lround(std::clamp(c.g, 0.0f, 1.0f) * 255));
            o[2] = static_cast<unsigned char>(std::lround(std::clamp(c.b, 0.0f, 1.0f) * 255));
            o[3] = static_cast<unsigned char>(std::lround(std::clamp(c.a, 0.0f, 1.0f) * 255));
        }
    }
    return out;
}

bool Raster::SavePng(const std::string& path) const {
    std::vector<unsigned char> bytes = ToRgba8();
    // The surface borrows the memory of `bytes`, so the vector has to outlive it.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(bytes.data(), width_, height_, 32, width_ * 4,
                                                              SDL_PIXELFORMAT_RGBA32);
    if (!surface) return false;
    bool ok = IMG_SavePNG(surface, path.c_str()) == 0;
    SDL_FreeSurface(surface);
    return ok;
}

}  // namespace tp::art

#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tp::art {

struct Rgba {
    float r = 0, g = 0, b = 0, a = 1;
};

Rgba Hex(unsigned rgb, float alpha = 1.0f);
Rgba Mix(Rgba a, Rgba b, float t);

// A premultiplied float RGBA canvas. Shapes are given as signed distance functions (negative inside) so their
// edges get one pixel of analytic anti-aliasing without supersampling.
class Raster {
public:
    using Distance = std::function<float(float x, float y)>;
    using Paint = std::function<Rgba(float x, float y)>;

    Raster(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }

    void Fill(const Distance& shape, const Paint& paint);
    void Fill(const Distance& shape, Rgba colour);
    // Composites `src` (already premultiplied) with its top-left corner at (x, y), optionally turned half round.
    void Blit(const Raster& src, int x, int y, bool halfTurn = false);
    void BlendPixel(int x, int y, Rgba straight, float coverage);

    Rgba At(int x, int y) const;  // straight alpha
    std::vector<unsigned char> ToRgba8() const;
    bool SavePng(const std::string& path) const;

private:
    int width_, height_;
    std::vector<float> px_;  // premultiplied r, g, b, a
};

}  // namespace tp::art

/*
 * Builds the stock pictures from shapes, text and card faces, and hands them out as named recipes.
 * AllStockPictures pairs each name with a function that takes the font and returns a finished
 * Raster, so nothing is drawn until a caller runs a recipe. The drawing functions share no state
 * besides the Glyphs passed in. Each fills its canvas from back to front, so the order of the
 * calls decides what covers what.
 */
#include "StockPictures.h"

#include <cmath>
#include <string>
#include <vector>

#include "Shapes.h"

namespace tp::art {
namespace {

using namespace shapes;

// Both the number of profile recipes and the divisor of the colour wheel: changing it recolours
// nearly every picture.
constexpr int AVATARS = 23;

// A colour of the wheel at the given turn (0..1), fairly bright.
Rgba Wheel(float turn, float light) {
    // At light 1 a channel runs from about 64 to 229, within the eight bits it has before the
    // shifts below. Turn 0 gives red 229 and green and blue 105 each, a soft red.
    auto channel = [&](float offset) {
        float v = 0.5f + 0.5f * std::cos(6.2831853f * (turn + offset));
        return static_cast<unsigned>(std::lround(255.0f * (0.25f + 0.65f * v * light)));
    };
    return Hex(channel(0.0f) << 16 | channel(1 / 3.0f) << 8 | channel(2 / 3.0f));
}

// Profile picture n: a coloured disc, a figure in a lighter shade and a number badge, so every one differs.
Raster ProfilePicture(const Glyphs& g, int n) {
    Raster r(128, 128);
    // Runs from 1/23 to 1. Turn 1 is the same colour as turn 0, which no picture uses, so no hue
    // comes twice.
    const float turn = static_cast<float>(n) / AVATARS;
    r.Fill(Circle(64, 64, 63), [=](float, float y) { return Mix(Wheel(turn, 1.0f), Wheel(turn, 0.55f), y / 128); });
    // Head sizes repeat every 3 pictures and body sizes every 4, so figure 13 has the shape of
    // figure 1 and differs by colour and number.
    Distance head = Circle(64, 50, 21 + static_cast<float>(n % 3) * 2);
    // The body is centred on the bottom edge; the intersection trims it to the disc.
    Distance body = Intersect(Circle(64, 128, 44 + static_cast<float>(n % 4) * 2), Circle(64, 64, 63));
    r.Fill(Union(head, body), Mix(Wheel(turn + 0.5f, 1.0f), Hex(0xFFFFFF), 0.55f));
    r.Fill(Circle(102, 102, 20), Hex(0x1B2340));
    if (auto label = g.Render(std::to_string(n), 20, Hex(0xF2C14E))) {
        r.Blit(*label, 102 - label->Width() / 2, 102 - label->Height() / 2);
    }
    return r;
}

// Puts the middle of the text at (cx, cy). Text that cannot be rendered is left out and the
// picture still comes out.
void Centered(Raster& r, const Glyphs& g, const std::string& text, int size, Rgba colour, float cx, float cy) {
    if (auto t = g.Render(text, size, colour)) r.Blit(*t, int(cx - t->Width() / 2.0f), int(cy - t->Height() / 2.0f));
}

Raster Promotion(const Glyphs& g) {
    const int w = 820, h = 440;
    Raster r(w, h);
    // The sum runs from 0 to 2, so halving it gives a diagonal blend from top left to bottom
    // right.
    r.Fill(RoundRect(0, 0, w, h, 26), [=](float x, float y) {
        return Mix(Hex(0x7A1FA2), Hex(0x1A237E), (x / w + y / h) / 2);
    });
    // Chips stand 96 apart but are 108 wide, so each later one, shadow first, overlaps its left
    // neighbour.
    for (int i = 0; i < 3; ++i) {
        const float x = 110.0f + 96.0f * static_cast<float>(i);
        r.Fill(Circle(x, 250, 58), Hex(0x000000, 0.25f));
        r.Fill(Circle(x, 240, 54), Hex(i == 1 ? 0xF2C14E : 0xD32F2F));
        r.Fill(Ring(x, 240, 38, 5), Hex(0xFFFFFF, 0.85f));
    }
    Centered(r, g, "Double Chips", 52, Hex(0xF2C14E), 590, 170);
    Centered(r, g, "on every deal today", 28, Hex(0xFFFFFF), 590, 235);
    r.Fill(RoundRect(460, 300, 260, 70, 35), Hex(0x2E7D32));
    Centered(r, g, "Buy now", 32, Hex(0xFFFFFF), 590, 335);
    return r;
}

Raster LoginPicture(const Glyphs& g) {
    const int w = 480, h = 270;
    Raster r(w, h);
    r.Fill(RoundRect(0, 0, w, h, 22), [=](float, float y) { return Mix(Hex(0x0D47A1), Hex(0x120A2A), y / h); });
    // Red and black alternate here, because the loop colours odd positions red.
    const char* suits[] = {"spade", "heart", "club", "diamond"};
    for (int i = 0; i < 4; ++i) {
        r.Fill(Suit(suits[i], 90.0f + 100.0f * static_cast<float>(i), 110, 70), Hex(i % 2 == 1 ? 0xE53935 : 0xFAFAFA));
    }
    Centered(r, g, "Welcome to the table", 30, Hex(0xF2C14E), w / 2.0f, 210);
    return r;
}

struct Card {
    const char* suit;
    int rank;  // 0 ace … 12 king
};

// A winning hand: its three cards side by side on a dark green plate.
Raster Hand(const Glyphs& g, const std::vector<Card>& cards) {
    const int w = 460, h = 240;
    Raster r(w, h);
    r.Fill(RoundRect(0, 0, w, h, 22), [=](float, float y) { return Mix(Hex(0x1B5E20), Hex(0x0B2E12), y / h); });
    int x = 30;
    for (const Card& c : cards) {
        r.Blit(CardFacePicture(g, c.suit, c.rank), x, 8);
        x += 120;
    }
    return r;
}

}  // namespace

std::vector<SpriteRecipe> AllStockPictures() {
    std::vector<SpriteRecipe> out;
    for (int n = 1; n <= AVATARS; ++n) {
        // Captures n by value, since the recipe runs after the loop has ended.
        out.push_back({"profile_image_" + std::to_string(n), [n](const Glyphs& g) { return ProfilePicture(g, n); }});
    }
    out.push_back({"promotion", Promotion});
    out.push_back({"login_picture", LoginPicture});
    // The winning hands, best first: trail, pure sequence, sequence, colour, pair.
    const std::vector<std::vector<Card>> hands{{{"heart", 0}, {"spade", 0}, {"diamond", 0}},
                                               {{"heart", 11}, {"heart", 12}, {"heart", 0}},
                                               {{"club", 3}, {"diamond", 4}, {"spade", 5}},
                                               {{"spade", 1}, {"spade", 6}, {"spade", 10}},
                                               {{"diamond", 12}, {"club", 12}, {"heart", 4}}};
    for (std::size_t i = 0; i < hands.size(); ++i) {
        // The recipe keeps its own copy of the hand, as the local list is gone by the time it is
        // drawn.
        out.push_back({"hand_" + std::to_string(i + 1), [hand = hands[i]](const Glyphs& g) { return Hand(g, hand); }});
    }
    return out;
}

}  // namespace tp::art

/*
 * Paints the game's pictures in code and lists them by name. AllSprites returns recipes, each
 * pairing a name with a function that takes the Glyphs and gives a finished Raster, so nothing is
 * painted until a recipe is called. Pictures are layered from back to front, so the order of the
 * Fill and Blit calls decides what covers what. Icons are plain white shapes that pass through
 * Icon and Solid. Text goes through CenteredText, which leaves the picture without its caption
 * when Render fails.
 */
#include "Sprites.h"

#include <cmath>
#include <string>
#include <utility>

#include "Shapes.h"

namespace tp::art {
namespace {

using namespace shapes;

// These names do double duty: Suit picks the shape by them, and AllSprites puts them at the front
// of the card names.
constexpr const char* SUITS[] = {"heart", "spade", "club", "diamond"};
// Runs parallel to RANK_LABELS. CardFace relies on the positions: 0 is the ace, 1 to 9 are the
// number cards with one pip more than their index, and 10 to 12 are the court cards.
constexpr const char* RANKS[] = {"ace", "two", "three", "four", "five", "six", "seven",
                                 "eight", "nine", "ten", "jack", "queen", "king"};
constexpr const char* RANK_LABELS[] = {"A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"};

constexpr int CARD_W = 160, CARD_H = 224;
const Rgba CARD_RED = Hex(0xD32F2F);
const Rgba CARD_BLACK = Hex(0x1A1A1A);
const Rgba GOLD = Hex(0xF2C14E);

// The first letter is enough to tell the four names in SUITS apart by colour.
bool IsRed(const char* suit) { return suit[0] == 'h' || suit[0] == 'd'; }

// A suit turned half round about its own centre, as the lower pips of a card are printed.
Distance TurnedSuit(const char* suit, float cx, float cy, float size) {
    Distance upright = Suit(suit, cx, cy, size);
    // A half turn takes (x, y) to (2 * cx - x, 2 * cy - y), so looking up the upright shape there
    // turns it. A rotation keeps distances, so the edges stay equally smooth.
    return [=](float x, float y) { return upright(2 * cx - x, 2 * cy - y); };
}

void CenteredText(Raster& r, const Glyphs& g, const std::string& text, int size, Rgba colour, float cx, float cy) {
    // Centres the rendered bitmap, not the visible ink, so blank space that the font leaves around
    // the letters counts too. The position is cut to whole pixels: a bitmap 19 wide centred on 20
    // starts at int(10.5) = 10.
    if (auto t = g.Render(text, size, colour)) r.Blit(*t, int(cx - t->Width() / 2.0f), int(cy - t->Height() / 2.0f));
}

Raster CardBase() {
    Raster r(CARD_W, CARD_H);
    // The lighter card drawn next is 2 pixels smaller on each side, which leaves this grey as a
    // border. Its radius is smaller by the same 2, so the border keeps its width round the
    // corners.
    r.Fill(RoundRect(0, 0, CARD_W, CARD_H, 14), Hex(0x9E9E9E));
    r.Fill(RoundRect(2, 2, CARD_W - 4, CARD_H - 4, 12),
           [](float, float y) { return Mix(Hex(0xFFFFFF), Hex(0xF3EFE6), y / CARD_H); });
    return r;
}

// Pip positions (fractions of the pip area) of the number cards, from the classic layouts.
std::vector<std::pair<float, float>> PipLayout(int count) {
    // Both axes run from 0 to 1 over the pip area. The vertical fraction also decides the way up,
    // since CardFace turns the pips below 0.5 over.
    const float L = 0.0f, M = 0.5f, R = 1.0f;
    switch (count) {
    case 2: return {{M, 0}, {M, 1}};
    case 3: return {{M, 0}, {M, 0.5f}, {M, 1}};
    case 4: return {{L, 0}, {R, 0}, {L, 1}, {R, 1}};
    case 5: return {{L, 0}, {R, 0}, {M, 0.5f}, {L, 1}, {R, 1}};
    case 6: return {{L, 0}, {R, 0}, {L, 0.5f}, {R, 0.5f}, {L, 1}, {R, 1}};
    case 7: return {{L, 0}, {R, 0}, {M, 0.25f}, {L, 0.5f}, {R, 0.5f}, {L, 1}, {R, 1}};
    case 8: return {{L, 0}, {R, 0}, {M, 0.25f}, {L, 0.5f}, {R, 0.5f}, {M, 0.75f}, {L, 1}, {R, 1}};
    case 9:
        return {{L, 0}, {R, 0}, {L, 1 / 3.0f}, {R, 1 / 3.0f}, {M, 0.5f}, {L, 2 / 3.0f}, {R, 2 / 3.0f}, {L, 1}, {R, 1}};
    // Number cards ask for 2 to 10 pips, so this is the ten.
    default:
        return {{L, 0},          {R, 0},          {M, 1 / 6.0f}, {L, 1 / 3.0f}, {R, 1 / 3.0f},
                {L, 2 / 3.0f},   {R, 2 / 3.0f},   {M, 5 / 6.0f}, {L, 1},        {R, 1}};
    }
}

Raster CardFace(const Glyphs& g, const char* suit, int rankIndex) {
    Raster r = CardBase();
    Rgba ink = IsRed(suit) ? CARD_RED : CARD_BLACK;
    // Corner index: rank over a small suit, repeated turned half round in the opposite corner.
    Raster corner(40, 72);
    // Index 9 is the ten, the one label with two characters, so it gets a smaller size to fit the
    // narrow corner.
    CenteredText(corner, g, RANK_LABELS[rankIndex], rankIndex == 9 ? 26 : 32, ink, 20, 18);
    corner.Fill(Suit(suit, 20, 52, 22), ink);
    r.Blit(corner, 4, 6);
    // Mirrors the first corner's margins: 160 - 44 + 40 = 156 leaves 4 pixels on the right, and
    // 224 - 78 + 72 = 218 leaves 6 at the bottom.
    r.Blit(corner, CARD_W - 44, CARD_H - 78, true);

    if (rankIndex == 0) {
        r.Fill(Suit(suit, CARD_W / 2.0f, CARD_H / 2.0f, 86), ink);
    } else if (rankIndex >= 10) {
        // Court cards: a framed panel with the figure's headgear, the suit under it and the letter below.
        Rgba frame = IsRed(suit) ? Hex(0xF6D6D6) : Hex(0xDCE3EE);
        // The panel inside is inset by 3 pixels, so this gold shows as a 3-pixel frame. The
        // margins of 38 and 42 are the same on opposite sides, which keeps the frame centred on
        // the card.
        r.Fill(RoundRect(38, 42, 84, 140, 10), GOLD);
        r.Fill(RoundRect(41, 45, 78, 134, 8), frame);
        const float cx = CARD_W / 2.0f;
        if (rankIndex == 12) {  // the king's crown: five points on a band
            r.Fill(Polygon({{cx - 22, 64}, {cx - 22, 50}, {cx - 11, 58}, {cx, 47}, {cx + 11, 58}, {cx + 22, 50},
                            {cx + 22, 64}}),
                   Hex(0xC98A1E));
        } else if (rankIndex == 11) {  // the queen's tiara: a low arch with round tips
            // y - 63 is negative above the line y = 63, so the intersection keeps only the top of
            // the circle. The same trick with other half planes cuts the shoulders and mouths
            // further down.
            r.Fill(Intersect(Circle(cx, 72, 22), [](float, float y) { return y - 63; }), Hex(0xC98A1E));
            for (float dx : {-14.0f, 0.0f, 14.0f}) r.Fill(Circle(cx + dx, dx == 0 ? 50 : 54, 3.5f), ink);
        } else {  // the jack's cap with its feather
            // The dome is cut at y = 63 while the brim starts at 60, so the brim hides the cut.
            r.Fill(Intersect(Circle(cx, 66, 14), [](float, float y) { return y - 63; }), ink);
            r.Fill(RoundRect(cx - 22, 60, 44, 5, 2), ink);
            r.Fill(Capsule(cx + 8, 54, cx + 22, 46, 3), Hex(0xC98A1E));
        }
        r.Fill(Suit(suit, cx, 86, 28), ink);
        CenteredText(r, g, RANK_LABELS[rankIndex], 56, ink, cx, 138);
    } else {
        // Pip centres lie between these limits, which are symmetrical about the card's centre (80,
        // 112). A fraction of 1/3 down gives y = 44 + 136 / 3, about 89.3.
        const float x0 = 58, x1 = 102, y0 = 44, y1 = 180, size = 28;
        for (auto [fx, fy] : PipLayout(rankIndex + 1)) {
            float cx = x0 + (x1 - x0) * fx, cy = y0 + (y1 - y0) * fy;
            // Pips exactly on the middle line stay upright.
            r.Fill(fy > 0.5f ? TurnedSuit(suit, cx, cy, size) : Suit(suit, cx, cy, size), ink);
        }
    }
    return r;
}

Raster CardBack() {
    Raster r(CARD_W, CARD_H);
    r.Fill(RoundRect(0, 0, CARD_W, CARD_H, 14), Hex(0xFFFFFF));
    r.Fill(RoundRect(8, 8, CARD_W - 16, CARD_H - 16, 8), Hex(0x8E1B1B));
    Distance inner = RoundRect(14, 14, CARD_W - 28, CARD_H - 28, 6);
    Distance lattice = [](float x, float y) {
        // u and v run across two sets of diagonals that repeat every 20, with a line where either
        // equals 10. Adding 400 keeps x - y positive over the whole card, as y stays below 224;
        // otherwise fabs would mirror the pattern about the diagonal x = y.
        float u = std::fmod(std::fabs(x + y), 20.0f), v = std::fmod(std::fabs(x - y + 400), 20.0f);
        // x + y changes by about 1.41 per pixel across a line, so the 1.2 makes lines roughly 1.7
        // pixels wide.
        return std::min(std::fabs(u - 10), std::fabs(v - 10)) - 1.2f;
    };
    // Only the part of the lattice within the inner rectangle is drawn, which leaves a plain red
    // margin round it.
    r.Fill(Intersect(inner, lattice), Hex(0xC44545));
    r.Fill(Ring(CARD_W / 2.0f, CARD_H / 2.0f, 30, 3), GOLD);
    r.Fill(Star(CARD_W / 2.0f, CARD_H / 2.0f, 22, 9, 5), GOLD);
    return r;
}

Raster Chip(Rgba base) {
    const float s = 96, c = s / 2;
    Raster r{int(s), int(s)};
    // The shadow sits 2 pixels low. Its lowest point, 50 + 46 = 96, just meets the bottom of the
    // canvas, so a larger offset or radius would be cut off.
    r.Fill(Circle(c, c + 2, c - 2), Hex(0x000000, 0.35f));
    r.Fill(Circle(c, c, c - 3), base);
    for (int i = 0; i < 6; ++i) {
        float a = float(M_PI) * i / 3;
        float x = c + std::cos(a) * (c - 10), y = c + std::sin(a) * (c - 10);
        // Each mark lies along the radius. Its centre is 38 pixels out, and with the rounded ends
        // it reaches from 38 - 6 - 5 = 27 to 38 + 5 + 5 = 48, across the chip's edge at 45.
        r.Fill(Capsule(x - std::cos(a) * 6, y - std::sin(a) * 6, x + std::cos(a) * 5, y + std::sin(a) * 5, 5),
               Hex(0xFFFFFF, 0.95f));
    }
    r.Fill(Circle(c, c, 28), Mix(base, Hex(0xFFFFFF), 0.25f));
    // The ring spans radii 26 to 30 and so covers the edge of the lighter disc under it.
    r.Fill(Ring(c, c, 28, 2), Hex(0xFFFFFF, 0.9f));
    r.Fill(Star(c, c, 16, 7, 5), Hex(0xFFFFFF, 0.9f));
    return r;
}

Raster Coin() {
    const float s = 96, c = s / 2;
    Raster r{int(s), int(s)};
    r.Fill(Circle(c, c, c - 2), Hex(0xB7791F));
    r.Fill(Circle(c, c - 1, c - 6), [c](float x, float y) {
        // The gradient starts 10 pixels left of the centre and 12 above it, as if lit from there,
        // and darkens with distance; Mix holds values above 1 at the darker colour.
        float d = std::hypot(x - c + 10, y - c + 12) / c;
        return Mix(Hex(0xFFF1A8), Hex(0xE0A526), d);
    });
    r.Fill(Ring(c, c, c - 16, 2), Hex(0xB7791F));
    r.Fill(Star(c, c, 20, 9, 5), Hex(0xC98A1E));
    return r;
}

Raster Felt() {
    const int w = 1280, h = 720;
    Raster r(w, h);
    // A constant distance of -1 counts as inside everywhere, so this paints the whole canvas.
    // Dividing by w and h makes the gradient an ellipse: at the corners d is about 0.71, and 0.71
    // * 1.6 is past 1, so they get the full dark colour.
    r.Fill([](float, float) { return -1.0f; }, [=](float x, float y) {
        float d = std::hypot((x - w / 2.0f) / w, (y - h / 2.0f) / h);
        return Mix(Hex(0x4A1420), Hex(0x1C0509), d * 1.6f);
    });
    // A radius of half the height turns the short sides into half circles. The felt is inset by 28
    // pixels on each side, and that difference is the visible width of the wood.
    Distance rim = RoundRect(90, 80, w - 180, h - 160, (h - 160) / 2.0f);
    Distance felt = RoundRect(118, 108, w - 236, h - 216, (h - 216) / 2.0f);
    // This is the rim's shape moved 10 pixels down. It has to come before the rim, which then
    // covers all but its lower edge.
    r.Fill(RoundRect(90, 90, w - 180, h - 160, (h - 160) / 2.0f), Hex(0x000000, 0.45f));
    r.Fill(rim, [=](float, float y) { return Mix(Hex(0x8B5A2B), Hex(0x4E2E12), y / h); });
    r.Fill(felt, [=](float x, float y) {
        float d = std::hypot((x - w / 2.0f) / (w * 0.6f), (y - h / 2.0f) / (h * 0.6f));
        return Mix(Hex(0x2E9E5B), Hex(0x0F5130), d);
    });
    // Taking away the same shape inset by 3 pixels leaves a thin line that follows the table's
    // outline.
    r.Fill(Subtract(RoundRect(160, 150, w - 320, h - 300, (h - 300) / 2.0f),
                    RoundRect(163, 153, w - 326, h - 306, (h - 306) / 2.0f)),
           Hex(0xFFFFFF, 0.18f));
    return r;
}

Raster Background() {
    const int w = 1280, h = 720;
    Raster r(w, h);
    r.Fill([](float, float) { return -1.0f; }, [=](float x, float y) {
        // The bright spot lies at 35 percent of the height, above the middle.
        float d = std::hypot((x - w / 2.0f) / w, (y - h * 0.35f) / h);
        return Mix(Hex(0x5B1A7A), Hex(0x170827), d * 1.5f);
    });
    return r;
}

Raster Button(unsigned top, unsigned bottom, unsigned edge) {
    const int w = 240, h = 84;
    Raster r(w, h);
    // The button itself is 4 pixels shorter than the canvas, and this shadow, moved down by those
    // 4, shows below it.
    r.Fill(RoundRect(0, 4, w, h - 4, 22), Hex(0x000000, 0.35f));
    r.Fill(RoundRect(0, 0, w, h - 4, 22), Hex(edge));
    r.Fill(RoundRect(3, 3, w - 6, h - 10, 19), [=](float, float y) { return Mix(Hex(top), Hex(bottom), y / h); });
    // A faint white strip over the upper part gives the shine; it has to follow the gradient to be
    // seen.
    r.Fill(RoundRect(10, 6, w - 20, 26, 13), Hex(0xFFFFFF, 0.22f));
    return r;
}

Raster Panel(unsigned fill, float alpha, unsigned border) {
    Raster r(128, 128);
    // The border colour also lies under the fill, so a fill with alpha below 1 lets a little of it
    // through, while the panel itself stays opaque.
    r.Fill(RoundRect(0, 0, 128, 128, 28), Hex(border));
    r.Fill(RoundRect(4, 4, 120, 120, 24), Hex(fill, alpha));
    return r;
}

Raster Solid(int w, int h, Distance shape) {
    Raster r(w, h);
    r.Fill(shape, Hex(0xFFFFFF));
    return r;
}

// Icon shapes use fixed coordinates on this 96 by 96 canvas, with their centre at about (48, 48).
Raster Icon(Distance shape) { return Solid(96, 96, std::move(shape)); }

Distance Gear() {
    std::vector<std::pair<float, float>> pts;
    for (int i = 0; i < 8; ++i) {
        for (int k = 0; k < 4; ++k) {
            // Each tooth takes 45 degrees and four corners, 11.25 degrees apart. For the first
            // tooth they lie at -5.625, 5.625, 16.875 and 28.125 degrees; the middle two are on
            // the outer radius and form the tip.
            float a = float(M_PI) * 2 * (i + k * 0.25f - 0.125f) / 8;
            float r = (k == 1 || k == 2) ? 42 : 32;
            pts.emplace_back(48 + r * std::cos(a), 48 + r * std::sin(a));
        }
    }
    return Subtract(Polygon(pts), Circle(48, 48, 13));
}

Distance SpeakerBody() { return Polygon({{14, 36}, {30, 36}, {50, 18}, {50, 78}, {30, 60}, {14, 60}}); }

Distance Speaker() {
    Distance body = SpeakerBody();
    Distance right = [](float x, float) { return 56 - x; };
    Distance waves = Union(Ring(46, 48, 18, 3.5f), Ring(46, 48, 32, 3.5f));
    // Both rings are centred on (46, 48). They are kept only right of x = 56 and inside a wedge
    // that widens from that centre: at x = 70 it reaches 24 * 1.1 = 26.4 pixels up and down.
    return Union(body, Intersect(waves, Intersect(right, [](float x, float y) {
                                        return std::fabs(y - 48) - (x - 46) * 1.1f;
                                    })));
}

// The speaker with a cross where its waves were.
Distance SpeakerMuted() {
    return Union(SpeakerBody(), Union(Capsule(60, 36, 84, 60, 4.5f), Capsule(84, 36, 60, 60, 4.5f)));
}

// A phone outline with a zigzag buzz on each side.
Distance Phone() { return Subtract(RoundRect(32, 12, 32, 72, 7), RoundRect(37, 20, 22, 52, 2)); }

// Four strokes run from y = 30 to y = 70, swinging between x and x + dx. The sign of dx picks the
// side they swing to, so Vibrating can mirror the two buzzes about x = 48. Neighbouring strokes
// share an end point, which rounds the corners.
Distance Buzz(float x, float dx) {
    Distance zig = Capsule(x, 30, x + dx, 40, 3);
    zig = Union(zig, Capsule(x + dx, 40, x, 50, 3));
    zig = Union(zig, Capsule(x, 50, x + dx, 60, 3));
    return Union(zig, Capsule(x + dx, 60, x, 70, 3));
}

Distance Vibrating() { return Union(Phone(), Union(Buzz(22, -8), Buzz(74, 8))); }

// The phone struck through, with a gap either side of the stroke so it reads at small sizes.
Distance VibrationOff() {
    Distance stroke = Capsule(16, 16, 80, 80, 4.5f);
    // The cut follows the same line as the stroke with twice its half width, so 9 - 4.5 = 4.5
    // pixels stay empty on each side.
    return Union(Subtract(Phone(), Capsule(16, 16, 80, 80, 9)), stroke);
}

Distance User() {
    Distance head = Circle(48, 32, 18);
    // The top of a large circle makes the shoulders, cut flat at y = 86.
    Distance body = Intersect(Circle(48, 96, 40), [](float, float y) { return y - 86; });
    return Union(head, body);
}

Distance Chat() {
    // The tail begins at y = 64, inside the box that ends at 70, so no seam shows between them.
    return Union(RoundRect(8, 14, 80, 56, 16), Polygon({{24, 64}, {44, 64}, {20, 86}}));
}

Distance Gift() {
    Distance box = Union(RoundRect(14, 40, 68, 46, 4), RoundRect(8, 28, 80, 16, 4));
    Distance ribbon = Union(RoundRect(42, 28, 12, 58, 0), Union(Ring(36, 22, 8, 3), Ring(60, 22, 8, 3)));
    return Union(Subtract(box, RoundRect(42, 24, 12, 64, 0)), Subtract(ribbon, RoundRect(0, 44, 96, 0, 0)));
}

Distance Info() {
    return Union(Ring(48, 48, 38, 5), Union(Circle(48, 28, 6), RoundRect(43, 40, 10, 32, 4)));
}

Raster Avatar() {
    Raster r(128, 128);
    r.Fill(Circle(64, 64, 62), Hex(0x8A93A6));
    Distance head = Circle(64, 48, 22);
    // Intersecting with the backdrop's own circle keeps the shoulders from spilling over its edge.
    Distance body = Intersect(Circle(64, 128, 46), Circle(64, 64, 62));
    r.Fill(Union(head, body), Hex(0xE8ECF2));
    return r;
}

Raster Glow() {
    Raster r(128, 128);
    r.Fill(Circle(64, 64, 64), [](float x, float y) {
        float d = std::hypot(x - 64, y - 64) / 64;
        // Alpha falls with the square of the distance: 1 in the centre, 0.25 halfway and 0 at the
        // rim. The max matters for edge pixels centred just outside the rim, where squaring a
        // negative number would give a positive alpha.
        return Rgba{1, 1, 1, std::pow(std::max(0.0f, 1 - d), 2.0f)};
    });
    return r;
}

Raster Badge(const Glyphs& g, unsigned fill, const char* letter) {
    Raster r(64, 64);
    r.Fill(Circle(32, 32, 31), Hex(0xFFFFFF));
    r.Fill(Circle(32, 32, 27), Hex(fill));
    // A null letter leaves a plain disc, as the "badge" sprite uses it.
    if (letter) CenteredText(r, g, letter, 34, Hex(0x202020), 32, 32);
    return r;
}

// An empty seat's invitation: a friend's silhouette with a plus over a ribbon that carries the caption, one picture
// per language since the caption is part of the picture.
Raster Invite(const Glyphs& g, const std::string& caption) {
    Raster r(160, 160);
    r.Fill(Circle(80, 64, 58), Hex(0x000000, 0.35f));
    r.Fill(Ring(80, 64, 58, 4), Hex(0xF2C14E));
    Distance head = Circle(72, 46, 17);
    // The cut at y = 96 lies above the ribbon's top at 112, so the figure ends before the ribbon
    // begins.
    Distance body = Intersect(Circle(72, 112, 40), [](float, float y) { return y - 96; });
    r.Fill(Union(head, body), Hex(0xFFFFFF, 0.85f));
    r.Fill(Circle(112, 34, 16), Hex(0x2E9E4F));
    r.Fill(Union(RoundRect(104, 31, 16, 6, 2), RoundRect(109, 26, 6, 16, 2)), Hex(0xFFFFFF));
    // Drawn after the ring, whose lowest part reaches y = 126, so the ribbon covers it.
    r.Fill(RoundRect(6, 112, 148, 42, 14), Hex(0xD4A440));
    // (80, 133) is the middle of the ribbon. The caption is not scaled to fit, so a longer one has
    // to stay within the ribbon's 148 pixels at this size.
    CenteredText(r, g, caption, 24, Hex(0x2A1A05), 80, 133);
    return r;
}

// The table's own pieces.

// A full ring, drawn white so the seat timer tints it and fills it radially.
Raster TimerRing() {
    Raster r(128, 128);
    // The band covers radii 51 to 63, which leaves one pixel free for the smooth edge on a canvas
    // with a half width of 64.
    r.Fill(Ring(64, 64, 57, 6), Hex(0xFFFFFF));
    return r;
}

// The name and chips plate under a seat's picture.
Raster Plate() {
    Raster r(160, 64);
    r.Fill(RoundRect(0, 0, 160, 64, 18), Hex(0xD4A440));
    // The fill is slightly transparent, so 5 percent of the gold below mixes into it.
    r.Fill(RoundRect(2, 2, 156, 60, 16), [](float, float y) { return Mix(Hex(0x2A2F45, 0.95f), Hex(0x0E1120, 0.95f), y / 64); });
    return r;
}

// A speech bubble with its tail at the bottom left.
Raster Bubble() {
    Raster r(160, 96);
    // This first outline is the shadow; the white bubble is drawn over it, shifted up and to the
    // left.
    Distance body = Union(RoundRect(2, 2, 156, 74, 20), Polygon({{22, 70}, {50, 70}, {18, 94}}));
    r.Fill(body, Hex(0x000000, 0.3f));
    r.Fill(Union(RoundRect(0, 0, 156, 72, 20), Polygon({{20, 66}, {48, 66}, {16, 90}})), Hex(0xFFFFFF));
    return r;
}

// The winner's ribbon: a gold band with folded ends.
Raster Ribbon() {
    Raster r(240, 72);
    // The point at (14, 42) cuts the notch of the folded end, and the next polygon mirrors it
    // about x = 120. The band drawn afterwards spans x = 24 to 216 and hides the inner edges at 40
    // and 200.
    r.Fill(Polygon({{0, 18}, {40, 18}, {40, 66}, {0, 66}, {14, 42}}), Hex(0xA8741A));
    r.Fill(Polygon({{240, 18}, {200, 18}, {200, 66}, {240, 66}, {226, 42}}), Hex(0xA8741A));
    r.Fill(RoundRect(24, 6, 192, 52, 8), [](float, float y) { return Mix(Hex(0xFFE38A), Hex(0xD89B1C), y / 60); });
    r.Fill(Subtract(RoundRect(30, 11, 180, 42, 6), RoundRect(32, 13, 176, 38, 5)), Hex(0xFFFFFF, 0.6f));
    return r;
}

// Two arrows chasing each other: switch table.
Distance SwitchArrows() {
    Distance top = Union(Capsule(20, 34, 70, 34, 6), Polygon({{62, 18}, {84, 34}, {62, 50}}));
    // The same arrow turned half round about (48, 48): the tip at (84, 34) becomes (12, 62). Move
    // one and the other has to follow.
    Distance bottom = Union(Capsule(26, 62, 76, 62, 6), Polygon({{34, 46}, {12, 62}, {34, 78}}));
    return Union(top, bottom);
}

// A shopping cart: the store.
Distance Cart() {
    Distance basket = Polygon({{20, 26}, {84, 26}, {74, 58}, {30, 58}});
    Distance handle = Capsule(8, 16, 22, 20, 4);
    return Union(Union(basket, handle), Union(Circle(36, 74, 7), Circle(68, 74, 7)));
}

// A screen with a play mark: the live dealer.
Distance Live() {
    // The inner rectangle is inset by 6 pixels on each side, which leaves a frame with room for
    // the play mark.
    Distance screen = Subtract(RoundRect(10, 18, 76, 54, 8), RoundRect(16, 24, 64, 42, 4));
    return Union(Union(screen, Polygon({{40, 32}, {60, 45}, {40, 58}})), Capsule(34, 82, 62, 82, 4));
}

// Three joined dots: share.
Distance Share() {
    Distance dots = Union(Circle(26, 48, 11), Union(Circle(70, 24, 11), Circle(70, 72, 11)));
    // The links run to the centres of the dots, so their round ends disappear inside them.
    return Union(dots, Union(Capsule(26, 48, 70, 24, 4), Capsule(26, 48, 70, 72, 4)));
}

// The emoticons of the local items: a round face with its eyes and mouth.
Raster Emoticon(int mood) {
    Raster r(128, 128);
    r.Fill(Circle(64, 66, 58), Hex(0x000000, 0.25f));
    r.Fill(Circle(64, 62, 58), [](float x, float y) {
        return Mix(Hex(0xFFE066), Hex(0xF5A623), std::hypot(x - 50, y - 44) / 90);
    });
    const Rgba ink = Hex(0x5A3A10);
    if (mood == 3) {  // wink
        r.Fill(Circle(44, 50, 8), ink);
        r.Fill(Capsule(74, 50, 92, 50, 4), ink);
    } else {
        // The other moods share these eyes; the wink only swaps the right one for a short line.
        r.Fill(Circle(44, 50, 8), ink);
        r.Fill(Circle(84, 50, 8), ink);
    }
    if (mood == 1) {  // laugh: open mouth
        // 74 - y is negative below y = 74, so the lower half of the disc stays as the open mouth.
        r.Fill(Intersect(Circle(64, 74, 28), [](float, float y) { return 74 - y; }), ink);
    } else if (mood == 2) {  // sad
        r.Fill(Subtract(Circle(64, 104, 26), Circle(64, 108, 22)), ink);
    } else {
        // Shifting the smaller circle up makes a crescent that is 8 pixels thick at the bottom,
        // from y = 90 to 98, and thins out upwards. The cut at y = 76 keeps the lower part as a
        // smile, which the wink uses too.
        r.Fill(Intersect(Subtract(Circle(64, 64, 34), Circle(64, 60, 30)), [](float, float y) { return 76 - y; }), ink);
    }
    return r;
}

// The thrown gifts: a rose, a drink, a cake and a crown.
Raster GiftPicture(int kind) {
    Raster r(128, 128);
    switch (kind) {
    case 0:
        // The stem comes first so that the flower covers its upper end.
        r.Fill(Capsule(64, 70, 64, 122, 4), Hex(0x2E7D32));
        r.Fill(Polygon({{64, 96}, {88, 84}, {76, 104}}), Hex(0x43A047));
        r.Fill(Heart(64, 50, 70), Hex(0xD81B60));
        r.Fill(Heart(64, 44, 36), Hex(0xF06292));
        break;
    case 1:
        r.Fill(Polygon({{28, 20}, {100, 20}, {68, 70}, {60, 70}}), Hex(0xFFFFFF, 0.85f));
        // The drink is a smaller copy of the glass's outline, so the glass stays visible round it.
        r.Fill(Polygon({{36, 28}, {92, 28}, {66, 64}, {62, 64}}), Hex(0xE53935));
        r.Fill(Capsule(64, 70, 64, 108, 4), Hex(0xFFFFFF, 0.9f));
        r.Fill(Capsule(42, 112, 86, 112, 5), Hex(0xFFFFFF, 0.9f));
        r.Fill(Circle(88, 22, 8), Hex(0x7CB342));
        break;
    case 2:
        r.Fill(RoundRect(18, 70, 92, 44, 8), Hex(0x8D5524));
        // The icing starts 8 pixels above the cake and overlaps its top, so no gap shows between
        // them.
        r.Fill(RoundRect(18, 62, 92, 18, 8), Hex(0xFCE4EC));
        r.Fill(RoundRect(30, 36, 68, 30, 6), Hex(0xF8BBD0));
        r.Fill(RoundRect(60, 14, 8, 24, 3), Hex(0x42A5F5));
        r.Fill(Circle(64, 10, 5), Hex(0xFFCA28));
        break;
    // AllSprites passes kinds 0 to 3, so this is the crown.
    default:
        r.Fill(Polygon({{16, 96}, {16, 40}, {40, 66}, {64, 28}, {88, 66}, {112, 40}, {112, 96}}), Hex(0xF2C14E));
        r.Fill(RoundRect(16, 92, 96, 16, 4), Hex(0xC98A1E));
        r.Fill(Circle(64, 80, 8), Hex(0xE53935));
        r.Fill(Circle(36, 84, 5), Hex(0x1E88E5));
        r.Fill(Circle(92, 84, 5), Hex(0x1E88E5));
        break;
    }
    return r;
}

}  // namespace

// Makes the card drawing reachable from outside the unnamed namespace. The rank counts from 0 for
// the ace to 12 for the king, so it is one less than the number of pips on a number card.
Raster CardFacePicture(const Glyphs& g, const char* suit, int rankIndex) { return CardFace(g, suit, rankIndex); }

std::vector<SpriteRecipe> AllSprites() {
    std::vector<SpriteRecipe> out;
    for (const char* suit : SUITS) {
        for (int rank = 0; rank < 13; ++rank) {
            // The lambda keeps only the pointer to the suit's name, which stays valid because it
            // points to a string literal. The names come out like "heart-ace".
            out.push_back({std::string(suit) + "-" + RANKS[rank],
                           [suit, rank](const Glyphs& g) { return CardFace(g, suit, rank); }});
        }
    }
    // Wraps a drawing without text so that it fits the recipe's signature, ignoring the Glyphs. It
    // refers to the local `out` and is therefore for use in this function only.
    auto add = [&out](std::string name, std::function<Raster()> draw) {
        out.push_back({std::move(name), [draw = std::move(draw)](const Glyphs&) { return draw(); }});
    };
    add("card-back", CardBack);
    add("chip", [] { return Chip(Hex(0xC62828)); });
    add("chip-blue", [] { return Chip(Hex(0x1565C0)); });
    add("chip-green", [] { return Chip(Hex(0x2E7D32)); });
    add("chip-black", [] { return Chip(Hex(0x263238)); });
    add("coin", Coin);
    add("table-felt", Felt);
    add("background", Background);
    add("button-green", [] { return Button(0x6BD35B, 0x23892B, 0x145A19); });
    add("button-red", [] { return Button(0xF0625A, 0xB71C1C, 0x6E0F0F); });
    add("button-blue", [] { return Button(0x5AA8F0, 0x1E5FB7, 0x0F356E); });
    add("button-yellow", [] { return Button(0xFFE082, 0xF0A800, 0x8A5A00); });
    add("button-gray", [] { return Button(0xB0B7C3, 0x69707D, 0x3A3F47); });
    add("panel", [] { return Panel(0x1B2340, 0.96f, 0xD4A440); });
    add("panel-light", [] { return Panel(0xFAF6EE, 1.0f, 0xB8A27A); });
    // The constant distance fills the whole square, corners included.
    add("white", [] { return Solid(8, 8, [](float, float) { return -1.0f; }); });
    add("circle", [] { return Solid(64, 64, Circle(32, 32, 31)); });
    add("rounded", [] { return Solid(64, 64, RoundRect(0, 0, 64, 64, 16)); });
    add("glow", Glow);
    add("avatar", Avatar);
    add("toggle-box", [] {
        Raster r(64, 64);
        r.Fill(RoundRect(2, 2, 60, 60, 12), Hex(0xFFFFFF));
        r.Fill(RoundRect(6, 6, 52, 52, 9), Hex(0x2A3350));
        return r;
    });
    // Both strokes end at (28, 46), where their round ends merge into a smooth corner.
    add("checkmark", [] { return Solid(64, 64, Union(Capsule(16, 34, 28, 46, 5), Capsule(28, 46, 49, 18, 5))); });
    add("slider-track", [] { return Solid(256, 24, RoundRect(0, 0, 256, 24, 12)); });
    add("slider-handle", [] {
        Raster r(48, 48);
        r.Fill(Circle(24, 26, 22), Hex(0x000000, 0.35f));
        r.Fill(Circle(24, 24, 21), Hex(0xFFFFFF));
        r.Fill(Circle(24, 24, 9), Hex(0xF2C14E));
        return r;
    });
    add("input-field", [] {
        Raster r(128, 64);
        r.Fill(RoundRect(0, 0, 128, 64, 14), Hex(0x9AA3B5));
        r.Fill(RoundRect(3, 3, 122, 58, 11), Hex(0xFFFFFF));
        return r;
    });
    add("icon-settings", [] { return Icon(Gear()); });
    add("icon-close", [] { return Icon(Union(Capsule(24, 24, 72, 72, 8), Capsule(72, 24, 24, 72, 8))); });
    add("icon-back", [] {
        return Icon(Union(Capsule(22, 48, 76, 48, 7), Union(Capsule(22, 48, 46, 24, 7), Capsule(22, 48, 46, 72, 7))));
    });
    // The same picture is listed under this name and the next, so a change to Speaker shows in
    // both.
    add("icon-sound", [] { return Icon(Speaker()); });
    add("icon-sound-on", [] { return Icon(Speaker()); });
    add("icon-sound-off", [] { return Icon(SpeakerMuted()); });
    add("icon-vibration-on", [] { return Icon(Vibrating()); });
    add("icon-vibration-off", [] { return Icon(VibrationOff()); });
    // The centre sits 2 pixels low because a five-pointed star reaches 44 up from it but only
    // about 36 down.
    add("icon-star", [] { return Icon(Star(48, 50, 44, 18, 5)); });
    add("icon-check", [] { return Icon(Union(Capsule(20, 52, 40, 72, 8), Capsule(40, 72, 78, 26, 8))); });
    add("icon-user", [] { return Icon(User()); });
    add("icon-chat", [] { return Icon(Chat()); });
    add("icon-gift", [] { return Icon(Gift()); });
    add("icon-info", [] { return Icon(Info()); });
    add("timer-ring", TimerRing);
    add("plate", Plate);
    add("bubble", Bubble);
    add("ribbon", Ribbon);
    add("icon-switch", [] { return Icon(SwitchArrows()); });
    add("icon-store", [] { return Icon(Cart()); });
    add("icon-live", [] { return Icon(Live()); });
    add("icon-share", [] { return Icon(Share()); });
    for (int i = 0; i < 4; ++i) {
        add("emoji-" + std::to_string(i), [i] { return Emoticon(i); });
        add("gift-" + std::to_string(i), [i] { return GiftPicture(i); });
    }
    // The connection's signal: four bars, the lit ones coloured by how good the line is.
    const unsigned signalColours[] = {0x66BB6A, 0xC0CA33, 0xFFA726, 0xE53935};
    for (int level = 0; level < 4; ++level) {
        // The number of lit bars and the colour are copied into the lambda, since the loop
        // variable and the array are gone by the time the picture is drawn.
        add("signal-" + std::to_string(4 - level), [lit = 4 - level, colour = signalColours[level]] {
            Raster r(96, 96);
            for (int bar = 0; bar < 4; ++bar) {
                const float height = 20.0f * static_cast<float>(bar + 1);
                // The bars are 20, 40, 60 and 80 pixels high. Each top is 88 minus the height, so
                // they share a base line at y = 88.
                r.Fill(RoundRect(8.0f + 22.0f * static_cast<float>(bar), 88 - height, 16, height, 4),
                       bar < lit ? Hex(colour) : Hex(0x5A6275, 0.8f));
            }
            return r;
        });
    }
    // Badge and Invite take the Glyphs, so these recipes are added directly instead of through
    // `add`.
    out.push_back({"badge", [](const Glyphs& g) { return Badge(g, 0xE53935, nullptr); }});
    out.push_back({"dealer", [](const Glyphs& g) { return Badge(g, 0xF2C14E, "D"); }});
    out.push_back({"invite", [](const Glyphs& g) { return Invite(g, "INVITE"); }});
    // In UTF-8 this caption holds the byte pairs that Glyphs::Render looks for, so it is drawn
    // with the Devanagari font when one was given.
    out.push_back({"invite-hi", [](const Glyphs& g) { return Invite(g, "बुलाएँ"); }});
    return out;
}

}  // namespace tp::art

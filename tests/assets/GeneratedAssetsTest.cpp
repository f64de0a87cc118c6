/*
 * Checks the images and sounds that the build writes into its asset folder, reading the real files
 * instead of going through the game's own loaders. Images are loaded into one fixed pixel layout,
 * so tests can probe single pixels for transparency and colour or compare two icons point by
 * point. Sounds are checked through their raw header bytes and file size. The assets must have
 * been generated before these tests run.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

const std::filesystem::path ASSETS = TP_BINARY_DIR "/assets";

// Owns one decoded image and frees it on destruction. The pointer stays null when the file can't
// be loaded, so check it before calling At, which does no checks of its own.
struct Surface {
    explicit Surface(const std::filesystem::path& file) {
        if (SDL_Surface* loaded = IMG_Load(file.string().c_str())) {
            // RGBA32 puts the bytes in memory as red, green, blue, alpha on either byte order,
            // which is why index 3 is alpha throughout.
            s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(loaded);
        }
    }
    ~Surface() {
        if (s) SDL_FreeSurface(s);
    }
    // Rows are pitch bytes apart, which may exceed width times four. With a pitch of 640, At(24,
    // 58) lies at 58 * 640 + 24 * 4 = 37216. Coordinates must be inside the image.
    const Uint8* At(int x, int y) const { return static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4; }
    SDL_Surface* s = nullptr;
};

TEST(GeneratedAssets, EveryCardFaceExistsWithTheServerNames) {
    for (const char* suit : {"heart", "spade", "club", "diamond"}) {
        for (const char* rank : {"ace", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten", "jack",
                                 "queen", "king"}) {
            std::string name = std::string(suit) + "-" + rank;
            Surface card(ASSETS / "sprites" / (name + ".png"));
            ASSERT_NE(card.s, nullptr) << name;
            EXPECT_EQ(card.s->w, 160) << name;
            EXPECT_EQ(card.s->h, 224) << name;
            EXPECT_EQ(card.At(0, 0)[3], 0) << name << ": rounded corners are transparent";
            // The first letter is enough to tell the suits apart: h and d are red, s and c are
            // black.
            bool red = suit[0] == 'h' || suit[0] == 'd';
            // The corner index's small suit below the rank is in the suit's ink.
            const Uint8* ink = card.At(24, 58);
            if (red) EXPECT_GT(ink[0], 150) << name;
            else EXPECT_LT(ink[0] + ink[1] + ink[2], 150) << name;
        }
    }
    // The loop has already asserted that this file loads, and a failed assertion would have ended
    // the test, so no null check is needed here.
    Surface ace(ASSETS / "sprites" / "heart-ace.png");
    // (80, 112) is the exact centre of a 160 by 224 card. Strong red with weak green there means
    // suit ink, since white paper would be high in both.
    const Uint8* middle = ace.At(80, 112);
    EXPECT_GT(middle[0], 180);
    EXPECT_LT(middle[1], 80);
}

TEST(GeneratedAssets, WidgetArtAndIconsExist) {
    for (const char* name : {"card-back", "chip", "chip-blue", "chip-green", "chip-black", "coin", "table-felt",
                             "background", "button-green", "button-red", "button-blue", "button-yellow", "panel",
                             "panel-light", "toggle-box", "checkmark", "slider-track", "slider-handle", "input-field",
                             "icon-settings", "icon-close", "icon-back", "icon-sound", "icon-star", "avatar",
                             "dealer", "badge"}) {
        Surface s(ASSETS / "sprites" / (std::string(name) + ".png"));
        EXPECT_NE(s.s, nullptr) << name;
    }
}

// Each settings switch has two icons that a player tells apart: same size, visibly different shapes.
TEST(GeneratedAssets, SwitchIconsDifferBetweenOnAndOff) {
    for (const char* base : {"icon-sound", "icon-vibration"}) {
        Surface on(ASSETS / "sprites" / (std::string(base) + "-on.png"));
        Surface off(ASSETS / "sprites" / (std::string(base) + "-off.png"));
        ASSERT_NE(on.s, nullptr) << base;
        ASSERT_NE(off.s, nullptr) << base;
        // Equal sizes are asserted, not just expected, because the loop uses the first icon's
        // bounds to read both.
        ASSERT_EQ(on.s->w, off.s->w);
        ASSERT_EQ(on.s->h, off.s->h);
        int differing = 0, opaque = 0;
        for (int y = 0; y < on.s->h; ++y) {
            for (int x = 0; x < on.s->w; ++x) {
                int a = on.At(x, y)[3], b = off.At(x, y)[3];
                // Only alpha is compared, so a mere change of colour doesn't count. Alphas of 255
                // and 0 differ enough; 200 and 100 do not.
                if (std::abs(a - b) > 128) ++differing;
                if (a > 128) ++opaque;
            }
        }
        // More than a tenth of the pixels must be opaque, and below, more than a fiftieth must
        // differ. For a 64 by 64 icon that means at least 410 and 82 of 4096.
        EXPECT_GT(opaque, on.s->w * on.s->h / 10) << base << ": the on icon is drawn";
        EXPECT_GT(differing, on.s->w * on.s->h / 50) << base << ": on and off look alike";
    }
}

TEST(GeneratedAssets, EveryGameSoundIsAMonoPcmWave) {
    for (const char* name : {"click", "close-popup", "bonus-idle", "bonus-open", "bonus-impact", "slot-roll",
                             "slot-stop", "slot-winner", "slot-loose", "slot-winner-chips", "new-player-joined",
                             "card-distribution", "local-player-turn", "other-player-turn", "timer-tick-tok", "pack",
                             "side-show-request", "side-show-accept", "side-show-decline", "side-show-winner",
                             "force-side-show", "force-side-show-hit", "player-winner", "player-winner-other"}) {
        std::ifstream in(ASSETS / "sounds" / (std::string(name) + ".wav"), std::ios::binary);
        ASSERT_TRUE(in) << name;
        char header[44] = {};
        in.read(header, sizeof header);
        // A file shorter than the 44-byte header is caught here, before any field is read from it.
        ASSERT_EQ(in.gcount(), 44) << name;
        EXPECT_EQ(std::string(header, 4), "RIFF") << name;
        EXPECT_EQ(std::string(header + 8, 8), "WAVEfmt ") << name;
        std::uint16_t channels = 0;
        std::uint32_t rate = 0, bytes = 0;
        // In this header layout the channel count is at byte 22, the sample rate at 24 and the
        // length of the sample data at 40. The fields are little-endian and copied as they stand,
        // so the host must be little-endian too.
        std::memcpy(&channels, header + 22, 2);
        std::memcpy(&rate, header + 24, 4);
        std::memcpy(&bytes, header + 40, 4);
        EXPECT_EQ(channels, 1) << name;
        EXPECT_EQ(rate, 44100u) << name;
        // 10 ms at 44100 samples a second is 441 samples of two bytes each, 882 bytes.
        EXPECT_GT(bytes, 441u * 2) << name << ": at least 10 ms of sound";
        // The samples must fill the rest of the file exactly, with no extra chunk after them and
        // nothing cut off.
        EXPECT_EQ(std::filesystem::file_size(ASSETS / "sounds" / (std::string(name) + ".wav")), 44 + bytes) << name;
    }
}

}  // namespace

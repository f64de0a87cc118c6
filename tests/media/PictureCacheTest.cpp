/*
 * Pins down which keys may become file names, which bytes count as a picture and where a stored
 * picture's source address is kept. The key, signature and decoder tests call static functions on
 * generated bytes and need no fixture. The fixture tests give the cache a temporary folder and an
 * in-memory settings store, then inspect both directly to see what the cache really wrote. The
 * last test covers how addresses are joined.
 */
#include "media/PictureCache.h"
#include "media/PictureDecoder.h"

#include "MediaFixture.h"

#include <gtest/gtest.h>

namespace tp {
namespace {

using test::MakeJpeg;
using test::MakePng;

TEST(PictureCacheKeys, OnlyPlainNamesBecomeFileNames) {
    struct Case {
        std::string key;
        bool safe;
    };
    // One dot inside a name is fine, but two in a row, a lone dot and either slash are refused.
    // The key with a zero byte needs its explicit length: built from the literal alone it would
    // end at the zero and become the acceptable "a".
    const Case cases[] = {
        {"profile_image_3", true}, {"table-bg", true},  {"a.b", true},       {"", false},
        {"..", false},             {"../settings", false}, {"a/b", false},    {"a\\b", false},
        {"x..y", false},           {"/etc/passwd", false}, {std::string("a\0b", 3), false}, {".", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PictureCache::IsSafeKey(c.key), c.safe) << c.key;
        // Both functions must agree: a refused key yields no file name at all.
        EXPECT_EQ(PictureCache::FileName(c.key).has_value(), c.safe) << c.key;
    }
    EXPECT_EQ(PictureCache::FileName("lobby"), "lobby.png");
}

TEST(PictureCacheKeys, SignatureAcceptsPngAndAnyJpeg) {
    EXPECT_TRUE(PictureCache::HasPictureSignature(MakePng(2, 2)));
    EXPECT_TRUE(PictureCache::HasPictureSignature(MakeJpeg(2, 2)));
    EXPECT_TRUE(PictureCache::HasPictureSignature(MakeJpeg(2, 2, true)));  // FF D8 FF E1: EXIF
    // Five of the eight signature bytes are not enough.
    EXPECT_FALSE(PictureCache::HasPictureSignature(std::string("\x89PNG\r", 5)));
    EXPECT_FALSE(PictureCache::HasPictureSignature("GIF89a......"));
}

TEST(PictureCacheKeys, DecoderReadsSizesAndRefusesOtherBytes) {
    // 300 is 0x012C and needs two bytes, so a wrong byte order would show: swapped, they read
    // 11265.
    auto png = PictureDecoder::Decode(MakePng(300, 120));
    ASSERT_TRUE(png.has_value());
    EXPECT_EQ(png->format, PictureDecoder::Picture::Format::Png);
    EXPECT_EQ(png->width, 300u);
    EXPECT_EQ(png->height, 120u);
    // The EXIF segment stands before the frame header, so the decoder has to step over it to find
    // the size.
    auto jpeg = PictureDecoder::Decode(MakeJpeg(640, 480, true));
    ASSERT_TRUE(jpeg.has_value());
    EXPECT_EQ(jpeg->width, 640u);
    EXPECT_EQ(jpeg->height, 480u);
    EXPECT_FALSE(PictureDecoder::Decode("missing").has_value());
    // Twenty bytes end right after the width (8 signature, 4 length, 4 type, 4 width), so the
    // height is missing.
    EXPECT_FALSE(PictureDecoder::Decode(MakePng(300, 120).substr(0, 20)).has_value());
    // This cut falls after the frame header's length field, before the picture size.
    EXPECT_FALSE(PictureDecoder::Decode(MakeJpeg(640, 480).substr(0, 24)).has_value());
    // A complete header with a zero width is refused as well.
    EXPECT_FALSE(PictureDecoder::Decode(MakePng(0, 10)).has_value());
}

class PictureCacheTest : public test::MediaFixture {};

TEST_F(PictureCacheTest, StoresBytesAndTheirAddressAndRefusesUnsafeKeys) {
    PictureCache cache(folder.get(), settings.get());
    const std::string bytes = MakePng(4, 4);
    ASSERT_TRUE(cache.Store("chip", "https://host/brisk-images/chip.png", bytes));
    EXPECT_TRUE(cache.Has("chip"));
    EXPECT_EQ(cache.Read("chip"), bytes);
    EXPECT_EQ(cache.SourceOf("chip"), "https://host/brisk-images/chip.png");
    EXPECT_TRUE(std::filesystem::exists(root / "data" / "chip.png"));

    EXPECT_FALSE(cache.Store("../escape", "https://host/x", bytes));
    // From the data folder, "../escape" would lead to this path one level up, so this is where a
    // stray file would appear.
    EXPECT_FALSE(std::filesystem::exists(root / "escape.png"));
    EXPECT_FALSE(settings->HasKey("../escape"));
    EXPECT_FALSE(cache.Has(".."));
}

TEST_F(PictureCacheTest, SourceRecordsKeepApartFromTheSettingsAndTheOldFormIsMovedOnce) {
    PictureCache cache(folder.get(), settings.get());
    // The setting and the picture share one name, so a record stored under the bare key would
    // overwrite the "1".
    settings->SetString("Language", "1");
    ASSERT_TRUE(cache.Store("Language", "https://host/brisk-images/Language.png", MakePng(2, 2)));
    EXPECT_EQ(settings->GetString("Language"), "1") << "a picture key never overwrites a setting";
    EXPECT_EQ(cache.SourceOf("Language"), "https://host/brisk-images/Language.png");

    settings->SetString("chip", "https://host/old/chip.png");  // written by an older version
    EXPECT_TRUE(cache.HasSource("chip"));
    EXPECT_EQ(cache.SourceOf("chip"), "https://host/old/chip.png");
    // The bare key is gone after the lookup, so the old record was moved and not just copied.
    EXPECT_FALSE(settings->HasKey("chip"));
    settings->SetString("Sound", "0");
    // "0" is no address, so the lookup neither accepts nor removes it.
    EXPECT_FALSE(cache.HasSource("Sound")) << "a setting is not taken for an old record";
    EXPECT_EQ(settings->GetString("Sound"), "0");
}

TEST(JoinAddressTest, AddsOneSeparatorAtMost) {
    EXPECT_EQ(JoinAddress("https://h/brisk-images/", "a.png"), "https://h/brisk-images/a.png");
    EXPECT_EQ(JoinAddress("https://h/brisk-images", "a.png"), "https://h/brisk-images/a.png");
    // Only the joint is adjusted; a double slash already inside the base stays.
    EXPECT_EQ(JoinAddress("https://h/brisk-images//Android/", "gift1"), "https://h/brisk-images//Android/gift1");
}

}  // namespace
}  // namespace tp

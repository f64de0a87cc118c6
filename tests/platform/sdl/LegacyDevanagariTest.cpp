#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string_view>

#include "platform/sdl/LegacyDevanagari.h"

namespace tp {
namespace {

struct Case {
    const char* legacy;
    const char* unicode;
};

// The game's own Hindi texts and what they read as.
const Case GAME_TEXTS[] = {
    {"h$a idya gya -", "हटा दिया गया ।"},
    {"ApnI bajI ims krne pr Aapkae $ebl se h$aya gya hW -", "अपनी बाजी मिस करने पर आपको टेबल से हटाया गया है ।"},
    {"bons", "बोनस"},
    {"cal", "चाल"},
    {"ne$vkR se kneK$ hae rha heW -", "नेटवर्क से कनेक्ट हो रहा है ।"},
    {"%el s'sa/no kI ja'c", "खेल संसाधनो की जांच"},
    {" @eek kI sei$'g ", " डेक की सेटिंग "},
    {"ka@R imlana", "कार्ड मिलाना"},
    {"i%lai@yo' kI sei$'g ", "खिलाडियों की सेटिंग "},
    {"sb ho gya - %el ka Aan'd le' -", "सब हो गया । खेल का आनंद लें ।"},
    {"saerI ne$vkR meeeeN$eneNs me hW - plIj pUn kaeiXaXa kree - ",
     "सोरी नेटवर्क मेन्टेनेन्स मे है । पलीज पून कोशिश करे । "},
    {"gugl kneK$ kre -", "गुगल कनेक्ट करे ।"},
    {"lagAa£$", "लागआउट"},
    {"Bla''šN@", "ब्लांइन्ड"},
    {"xae", "शो"},
    {"saš@ xae", "साइड शो"},
    {"Agla gem jLdI xuä hoga -", "अगला गेम जल्दी शुरू होगा ।"},
    {"ANy i%la@I ke Aane tk p{it+aa kre'", "अन्य खिलाडी के आने तक प्रतिक्षा करें"},
    {"Agla gem xuä haene tk pit=a kre -", "अगला गेम शुरू होने तक पतिक्षा करे ।"},
    {"mufils", "मुफलिस"},
    {"^ae$a jaekr", "छोटा जोकर"},
    {"b@a jaekr", "बडा जोकर"},
};

TEST(LegacyDevanagari, GameTextsReadAsHindi) {
    for (const Case& c : GAME_TEXTS) EXPECT_EQ(LegacyDevanagari::ToUnicode(c.legacy), c.unicode) << c.legacy;
}

// The placement rules of the encoding beyond the texts above.
const Case RULES[] = {
    {"ip{", "प्रि"},         // ि after the whole cluster, subscript r included
    {"iKt", "क्ति"},         // … and after half forms
    {"ikR", "र्कि"},         // reph before the cluster, after the moved ि
    {"Kt'R", "र्क्तं"},      // reph before half forms too
    {"Aae AaW", "ओ औ"},     // independent vowels built on आ
    {"kaW heW", "कौ है"},
    {"Xa", "श"},             // half form + ा stem = the full consonant
    {"2024", "२०२४"},
    {"i", "ि"},              // nothing to attach to
    {"R", "र्"},
    {"K", "क्"},
};

TEST(LegacyDevanagari, ReordersSignsIntoUnicodeOrder) {
    for (const Case& c : RULES) EXPECT_EQ(LegacyDevanagari::ToUnicode(c.legacy), c.unicode) << c.legacy;
}

TEST(LegacyDevanagari, HighBytesRawOrAsUtf8AndUnknownPassThrough) {
    // The encoding's bytes 0xA3 (£), 0x9A (š) and 0xE4 (ä), raw as the old files held them.
    EXPECT_EQ(LegacyDevanagari::ToUnicode("\xA3\x9A\xE4"), "उइरू");
    const Case passThrough[] = {
        {"", ""},
        {"Q?!", "Q?!"},
        {"नमस्ते", "नमस्ते"},  // already Unicode
        {"é", "é"},
        {"k\xFF", "क\xFF"},
    };
    for (const Case& c : passThrough) EXPECT_EQ(LegacyDevanagari::ToUnicode(c.legacy), c.unicode) << c.legacy;
}

// Every text of the shipped Hindi file turns into Devanagari: only spaces, danda and Devanagari remain.
TEST(LegacyDevanagari, ShippedHindiFileIsAllDevanagari) {
    std::ifstream in(TP_SOURCE_DIR "/assets/data/localisedText_hi.json");
    ASSERT_TRUE(in);
    std::stringstream text;
    text << in.rdbuf();
    auto json = nlohmann::json::parse(text.str());
    ASSERT_FALSE(json["items"].empty());
    for (const auto& item : json["items"]) {
        std::string value = item["value"], out = LegacyDevanagari::ToUnicode(value);
        for (std::size_t i = 0; i < out.size();) {
            auto b = static_cast<unsigned char>(out[i]);
            // Spaces and the punctuation Hindi shares with English (the encoding leaves them as they are).
            if (std::string_view(" ?!.,:;()").find(static_cast<char>(b)) != std::string_view::npos) {
                ++i;
                continue;
            }
            // U+0900..U+097F is E0 A4 xx / E0 A5 xx in UTF-8.
            ASSERT_TRUE(i + 2 < out.size() && b == 0xE0 &&
                        (static_cast<unsigned char>(out[i + 1]) == 0xA4 || static_cast<unsigned char>(out[i + 1]) == 0xA5))
                << value << " -> " << out;
            i += 3;
        }
    }
}

}  // namespace
}  // namespace tp

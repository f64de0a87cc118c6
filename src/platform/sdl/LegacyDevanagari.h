#pragma once

#include <string>
#include <string_view>

namespace tp {

// The game's Hindi texts are typed in a legacy 8-bit Devanagari font encoding: ASCII letters and signs whose
// glyphs, in the old Hindi fonts, are Devanagari letters, half forms and vowel signs (k = क, K = क्, a = ा, i = ि
// typed before its consonant, R = reph typed after its cluster, ' = anusvara, - = danda). No Debian font carries
// that encoding, so the renderer turns the text into Unicode (logical order) for a Unicode Devanagari font.
// Input may hold the encoding's bytes above 0x7F raw or as UTF-8 of their Latin-1/Windows-1252 characters
// (£, š, ä). Anything the encoding does not define passes through unchanged.
class LegacyDevanagari {
public:
    // UTF-8 Devanagari.
    static std::string ToUnicode(std::string_view legacy);
};

}  // namespace tp

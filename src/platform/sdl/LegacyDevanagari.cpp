#include "platform/sdl/LegacyDevanagari.h"

#include <array>
#include <cstdint>
#include <vector>

namespace tp {
namespace {

constexpr std::string_view HALANT = "\u094D";
constexpr std::string_view REPH = "\u0930\u094D";

enum class Kind { Full, Half, Matra, PreI, Reph, Rakar, Sign, Vowel, Other };

struct Token {
    Kind kind;
    std::string text;  // Unicode; for Half the consonant without its halant; for Other the original bytes
};

struct Glyph {
    std::string_view legacy;  // one or more encoding bytes
    Kind kind;
    std::string_view unicode;
    Kind kind2 = Kind::Other;  // a second token for the glyphs that draw a consonant with its vowel sign
    std::string_view unicode2 = {};
};

// Longer sequences first: they are matched before their prefixes.
constexpr std::array GLYPHS{
    Glyph{"AaW", Kind::Vowel, "\u0914"},  // औ: आ with the ै sign on top
    Glyph{"Aae", Kind::Vowel, "\u0913"},  // ओ
    Glyph{"Aa", Kind::Vowel, "\u0906"},   // आ
    Glyph{"ae", Kind::Matra, "\u094B"},   // ो: the ा stem with the े sign
    Glyph{"aW", Kind::Matra, "\u094C"},   // ौ
    Glyph{"eW", Kind::Matra, "\u0948"},   // ै: the े sign with its second stroke
    Glyph{"A", Kind::Vowel, "\u0905"},
    Glyph{"\x9A", Kind::Vowel, "\u0907"},  // š = इ
    Glyph{"\xA3", Kind::Vowel, "\u0909"},  // £ = उ
    Glyph{"a", Kind::Matra, "\u093E"},
    Glyph{"i", Kind::PreI, "\u093F"},
    Glyph{"I", Kind::Matra, "\u0940"},
    Glyph{"u", Kind::Matra, "\u0941"},
    Glyph{"U", Kind::Matra, "\u0942"},
    Glyph{"e", Kind::Matra, "\u0947"},
    Glyph{"W", Kind::Matra, "\u0948"},
    Glyph{"o", Kind::Matra, "\u094B"},
    Glyph{"'", Kind::Sign, "\u0902"},  // anusvara
    Glyph{"R", Kind::Reph, "\u0930"},
    Glyph{"{", Kind::Rakar, "\u094D\u0930"},  // the subscript r of प्र
    Glyph{"\xE4", Kind::Full, "\u0930", Kind::Matra, "\u0942"},  // ä = रू
    Glyph{"-", Kind::Other, "\u0964"},  // danda
    // Consonants; the capital letter is the half form of the small one.
    Glyph{"b", Kind::Full, "\u092C"}, Glyph{"B", Kind::Half, "\u092C"},
    Glyph{"c", Kind::Full, "\u091A"}, Glyph{"C", Kind::Half, "\u091A"},
    Glyph{"d", Kind::Full, "\u0926"}, Glyph{"D", Kind::Half, "\u0926"},
    Glyph{"f", Kind::Full, "\u092B"}, Glyph{"F", Kind::Half, "\u092B"},
    Glyph{"g", Kind::Full, "\u0917"}, Glyph{"G", Kind::Half, "\u0917"},
    Glyph{"h", Kind::Full, "\u0939"}, Glyph{"H", Kind::Half, "\u0939"},
    Glyph{"j", Kind::Full, "\u091C"}, Glyph{"J", Kind::Half, "\u091C"},
    Glyph{"k", Kind::Full, "\u0915"}, Glyph{"K", Kind::Half, "\u0915"},
    Glyph{"l", Kind::Full, "\u0932"}, Glyph{"L", Kind::Half, "\u0932"},
    Glyph{"m", Kind::Full, "\u092E"}, Glyph{"M", Kind::Half, "\u092E"},
    Glyph{"n", Kind::Full, "\u0928"}, Glyph{"N", Kind::Half, "\u0928"},
    Glyph{"p", Kind::Full, "\u092A"}, Glyph{"P", Kind::Half, "\u092A"},
    Glyph{"r", Kind::Full, "\u0930"},
    Glyph{"s", Kind::Full, "\u0938"}, Glyph{"S", Kind::Half, "\u0938"},
    Glyph{"t", Kind::Full, "\u0924"}, Glyph{"T", Kind::Half, "\u0924"},
    Glyph{"v", Kind::Full, "\u0935"}, Glyph{"V", Kind::Half, "\u0935"},
    Glyph{"x", Kind::Full, "\u0936"}, Glyph{"X", Kind::Half, "\u0936"},
    Glyph{"y", Kind::Full, "\u092F"}, Glyph{"Y", Kind::Half, "\u092F"},
    Glyph{"%", Kind::Full, "\u0916"},
    Glyph{"^", Kind::Full, "\u091B"},
    Glyph{"$", Kind::Full, "\u091F"},
    Glyph{"@", Kind::Full, "\u0921"},
    Glyph{"/", Kind::Full, "\u0927"},
    Glyph{"=", Kind::Full, "\u0915\u094D\u0937"}, Glyph{"+", Kind::Half, "\u0915\u094D\u0937"},
    Glyph{"0", Kind::Other, "\u0966"}, Glyph{"1", Kind::Other, "\u0967"}, Glyph{"2", Kind::Other, "\u0968"},
    Glyph{"3", Kind::Other, "\u0969"}, Glyph{"4", Kind::Other, "\u096A"}, Glyph{"5", Kind::Other, "\u096B"},
    Glyph{"6", Kind::Other, "\u096C"}, Glyph{"7", Kind::Other, "\u096D"}, Glyph{"8", Kind::Other, "\u096E"},
    Glyph{"9", Kind::Other, "\u096F"},
};

// The characters of Windows-1252 at 0x80..0x9F, by byte.
constexpr std::array<char16_t, 32> CP1252_HIGH{
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
};

// One character of the input: its encoding byte (-1 when it has none) and its original bytes.
struct Unit {
    int byte;
    std::string_view original;
};

int ByteOfCodePoint(std::uint32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return int(cp);
    for (int i = 0; i < 32; ++i)
        if (CP1252_HIGH[i] != 0 && CP1252_HIGH[i] == cp) return 0x80 + i;
    return -1;
}

std::vector<Unit> Units(std::string_view s) {
    std::vector<Unit> units;
    std::size_t i = 0;
    while (i < s.size()) {
        auto b = static_cast<unsigned char>(s[i]);
        std::size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        bool valid = len > 0 && i + len <= s.size();
        std::uint32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        for (std::size_t k = 1; valid && k < len; ++k) {
            auto c = static_cast<unsigned char>(s[i + k]);
            valid = (c >> 6) == 0x2;
            cp = (cp << 6) | (c & 0x3F);
        }
        if (!valid) {
            // A raw byte of the 8-bit encoding.
            units.push_back({int(b), s.substr(i, 1)});
            ++i;
            continue;
        }
        units.push_back({ByteOfCodePoint(cp), s.substr(i, len)});
        i += len;
    }
    return units;
}

const Glyph* Match(const std::vector<Unit>& units, std::size_t at) {
    for (const Glyph& g : GLYPHS) {
        if (at + g.legacy.size() > units.size()) continue;
        bool same = true;
        for (std::size_t k = 0; same && k < g.legacy.size(); ++k)
            same = units[at + k].byte == static_cast<unsigned char>(g.legacy[k]);
        if (same) return &g;
    }
    return nullptr;
}

std::vector<Token> Tokens(const std::vector<Unit>& units) {
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < units.size()) {
        // A doubled vowel sign or anusvara is a typing slip of the old fonts: drawn once.
        if (i > 0 && (units[i].byte == 'e' || units[i].byte == '\'') && units[i].byte == units[i - 1].byte) {
            ++i;
            continue;
        }
        const Glyph* g = Match(units, i);
        if (!g) {
            tokens.push_back({Kind::Other, std::string(units[i].original)});
            ++i;
            continue;
        }
        i += g->legacy.size();
        Kind kind = g->kind;
        // A half form followed by the ा stem draws the full consonant.
        if (kind == Kind::Half && i < units.size() && units[i].byte == 'a') {
            kind = Kind::Full;
            ++i;
        }
        tokens.push_back({kind, std::string(g->unicode)});
        if (!g->unicode2.empty()) tokens.push_back({g->kind2, std::string(g->unicode2)});
    }
    return tokens;
}

// The ि sign is typed before its consonant cluster; Unicode puts it after (half forms, the consonant, a
// subscript r).
void MovePreposedI(std::vector<Token>& tokens) {
    for (std::size_t k = 0; k < tokens.size(); ++k) {
        if (tokens[k].kind != Kind::PreI) continue;
        std::size_t j = k + 1;
        while (j < tokens.size() && tokens[j].kind == Kind::Half) ++j;
        Token sign{Kind::Matra, tokens[k].text};
        if (j >= tokens.size() || tokens[j].kind != Kind::Full) {
            tokens[k] = sign;
            continue;
        }
        ++j;
        while (j < tokens.size() && tokens[j].kind == Kind::Rakar) ++j;
        tokens.insert(tokens.begin() + std::ptrdiff_t(j), sign);
        tokens.erase(tokens.begin() + std::ptrdiff_t(k));
        k = j - 1;
    }
}

// The reph is typed after its syllable; Unicode puts र् before the syllable's consonant cluster.
void MoveReph(std::vector<Token>& tokens) {
    for (std::size_t k = 0; k < tokens.size(); ++k) {
        if (tokens[k].kind != Kind::Reph) continue;
        std::size_t j = k;
        while (j > 0 && (tokens[j - 1].kind == Kind::Matra || tokens[j - 1].kind == Kind::Sign)) --j;
        while (j > 0 && tokens[j - 1].kind == Kind::Rakar) --j;
        Token reph{Kind::Other, std::string(REPH)};
        if (j == 0 || tokens[j - 1].kind != Kind::Full) {
            tokens[k] = reph;
            continue;
        }
        --j;
        while (j > 0 && tokens[j - 1].kind == Kind::Half) --j;
        tokens.erase(tokens.begin() + std::ptrdiff_t(k));
        tokens.insert(tokens.begin() + std::ptrdiff_t(j), reph);
    }
}

}  // namespace

std::string LegacyDevanagari::ToUnicode(std::string_view legacy) {
    std::vector<Token> tokens = Tokens(Units(legacy));
    MovePreposedI(tokens);
    MoveReph(tokens);
    std::string out;
    out.reserve(legacy.size() * 3);
    for (const Token& t : tokens) {
        out += t.text;
        if (t.kind == Kind::Half) out += HALANT;
    }
    return out;
}

}  // namespace tp

/*
 * Turns tagged text into runs of one size and colour, in a single pass over the bytes. Parse keeps
 * a stack of sizes and a stack of colours whose tops are the current style, and gathers plain
 * bytes in a pending string that is flushed before either stack changes. The base values at the
 * bottom are not popped, so a current style always exists. Truncate and CountCharacters work on
 * UTF-8 lead bytes, so a multi-byte character counts once and is not split.
 */
#include "platform/ui/RichTextParser.h"

#include <charconv>
#include <optional>

namespace tp {
namespace {

std::optional<int> HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return std::nullopt;
}

// Alpha stays 255 when six digits are given: FF8000 becomes 255, 128, 0, 255. Other lengths or a
// non-hex digit give nullopt, which makes Parse keep the tag as text.
std::optional<Color> ParseHexColor(std::string_view hex) {
    if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
    int bytes[4] = {0, 0, 0, 255};
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        auto hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
        if (!hi || !lo) return std::nullopt;
        bytes[i / 2] = *hi * 16 + *lo;
    }
    return Color::FromBytes(bytes[0], bytes[1], bytes[2], bytes[3]);
}

std::optional<float> ParseNumber(std::string_view s) {
    float value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // Trailing characters count as failure, so "12px" is refused rather than read as 12.
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

// Relative forms build on the enclosing size, not the base size: inside size 20, "150%" gives 30,
// "+4" gives 24 and "-4" gives 16.
std::optional<float> ParseSize(std::string_view v, float current) {
    if (v.empty()) return std::nullopt;
    if (v.back() == '%') {
        auto n = ParseNumber(v.substr(0, v.size() - 1));
        return n ? std::optional<float>(current * *n / 100.0f) : std::nullopt;
    }
    if (v.front() == '+' || v.front() == '-') {
        // The sign is cut off first because from_chars does not accept a leading plus.
        auto n = ParseNumber(v.substr(1));
        if (!n) return std::nullopt;
        return current + (v.front() == '+' ? *n : -*n);
    }
    auto n = ParseNumber(v);
    return n && *n >= 0 ? n : std::nullopt;
}

bool IsContinuationByte(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

std::vector<TextRun> RichTextParser::Parse(std::string_view text, float baseSize, Color baseColor) {
    std::vector<TextRun> runs;
    std::vector<float> sizes{baseSize};
    std::vector<Color> colors{baseColor};
    std::string pending;
    // Must run before a stack changes, since pending text belongs to the style in force when it
    // was read. Joining equal neighbours keeps "a<size=20></size>b" as one run.
    auto flush = [&] {
        if (pending.empty()) return;
        if (!runs.empty() && runs.back().size == sizes.back() && runs.back().color == colors.back()) {
            runs.back().text += pending;
        } else {
            runs.push_back({pending, sizes.back(), colors.back()});
        }
        pending.clear();
    };

    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '<') {
            pending += text[i++];
            continue;
        }
        std::size_t close = text.find('>', i + 1);
        // Without a closing bracket no further tag is possible, so the rest is literal.
        if (close == std::string_view::npos) {
            pending += text.substr(i);
            break;
        }
        std::string_view tag = text.substr(i + 1, close - i - 1);
        bool handled = true;
        if (tag == "/size") {
            flush();
            if (sizes.size() > 1) sizes.pop_back();
        } else if (tag == "/color") {
            flush();
            if (colors.size() > 1) colors.pop_back();
        } else if (tag.starts_with("size=")) {
            if (auto s = ParseSize(tag.substr(5), sizes.back())) {
                flush();
                sizes.push_back(*s);
            } else {
                handled = false;
            }
        } else if (tag.starts_with("#") || tag.starts_with("color=#")) {
            if (auto c = ParseHexColor(tag.substr(tag.find('#') + 1))) {
                flush();
                colors.push_back(*c);
            } else {
                handled = false;
            }
        } else {
            handled = false;
        }
        if (handled) {
            i = close + 1;
        } else {
            // Just the bracket is emitted and scanning resumes right after it, so a real tag
            // inside the refused stretch is still found: in "<b<size=20>" the size tag takes
            // effect.
            pending += '<';
            ++i;
        }
    }
    flush();
    return runs;
}

std::string RichTextParser::StripTags(std::string_view text) {
    std::string out;
    // Size and colour are placeholders; which tags are recognised does not depend on them.
    for (const auto& run : Parse(text, 1.0f, Color::White())) out += run.text;
    return out;
}

std::size_t RichTextParser::CountCharacters(std::string_view utf8) {
    std::size_t n = 0;
    for (unsigned char c : utf8)
        if (!IsContinuationByte(c)) ++n;
    return n;
}

std::vector<TextRun> RichTextParser::Truncate(std::vector<TextRun> runs, std::size_t count) {
    std::vector<TextRun> out;
    for (auto& run : runs) {
        if (count == 0) break;
        std::size_t chars = 0, cut = 0;
        while (cut < run.text.size()) {
            if (!IsContinuationByte(static_cast<unsigned char>(run.text[cut]))) {
                // Stopping at the next lead byte, not at the last counted one, keeps the
                // continuation bytes of the last character.
                if (chars == count) break;
                ++chars;
            }
            ++cut;
        }
        run.text.resize(cut);
        // The remainder carries over to the next run; at zero the later runs are dropped.
        count -= chars;
        out.push_back(std::move(run));
    }
    return out;
}

}  // namespace tp

/*
 * Feeds marked-up strings to the parser and compares the complete list of runs, each a piece of
 * text with its size and colour. Size and colour start from the values passed to Parse, and tags
 * change them for the text that follows. Text that is not a valid tag stays in the output as it
 * is. The last tests cover the helpers that strip, count and cut by code point instead of by byte.
 */
#include "platform/ui/RichTextParser.h"

#include <gtest/gtest.h>

namespace tp {
namespace {

const Color W = Color::White();
const Color RED = Color::FromBytes(255, 0, 0);
// The fourth byte is alpha; 128 is hexadecimal 80, as written in the colour rgba case.
const Color HALF_GREEN = Color::FromBytes(0, 255, 0, 128);

struct Case {
    const char* name;
    const char* input;
    std::vector<TextRun> runs;
};

class RichTextParse : public ::testing::TestWithParam<Case> {};

TEST_P(RichTextParse, SplitsIntoRuns) {
    const Case& c = GetParam();
    EXPECT_EQ(RichTextParser::Parse(c.input, 20.0f, W), c.runs) << c.name;
}

// In the nested case size and colour close independently: after the size ends, b is back at 20 but
// still red. Relative sizes build on the base of 20: +5 gives 25, and 50% gives 10. Neighbouring
// runs with the same style are joined, so setting size 20 where it is already 20 leaves one run.
INSTANTIATE_TEST_SUITE_P(
    Cases, RichTextParse,
    ::testing::Values(
        Case{"plain", "Hello", {{"Hello", 20, W}}},
        Case{"empty", "", {}},
        Case{"size", "a<size=40>b</size>c", {{"a", 20, W}, {"b", 40, W}, {"c", 20, W}}},
        Case{"colour rgb", "<#FF0000>red</color> x", {{"red", 20, RED}, {" x", 20, W}}},
        Case{"colour rgba", "<#00FF0080>g", {{"g", 20, HALF_GREEN}}},
        Case{"color= form", "<color=#ff0000>r</color>", {{"r", 20, RED}}},
        Case{"nested", "<size=30><#FF0000>a</size>b</color>c", {{"a", 30, RED}, {"b", 20, RED}, {"c", 20, W}}},
        Case{"relative sizes", "<size=+5>a</size><size=50%>b", {{"a", 25, W}, {"b", 10, W}}},
        Case{"stray closing tags dropped", "</color>a</size>", {{"a", 20, W}}},
        Case{"unknown tag kept", "<b>x</b>", {{"<b>x</b>", 20, W}}},
        Case{"bad colour kept", "<#GG0000>x", {{"<#GG0000>x", 20, W}}},
        Case{"bad size kept", "<size=big>x", {{"<size=big>x", 20, W}}},
        Case{"unclosed bracket", "a < b", {{"a < b", 20, W}}},
        Case{"adjacent equal runs merge", "a<size=20>b</size>c", {{"abc", 20, W}}}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so "color= form"
        // becomes "color__form".
        std::string n = info.param.name;
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST(RichText, StripsTagsAndCountsCodePoints) {
    EXPECT_EQ(RichTextParser::StripTags("<size=40>Bl</size><#FF0000>ind</color>"), "Blind");
    // The rupee sign takes three bytes in UTF-8, so this string has five bytes but three
    // characters.
    EXPECT_EQ(RichTextParser::CountCharacters("₹10"), 3u);
}

TEST(RichText, TruncateKeepsWholeCodePointsAcrossRuns) {
    auto runs = RichTextParser::Parse("ab<#FF0000>₹cd", 20, W);
    // The first run uses two of the three characters, which leaves one for the second: the rupee
    // sign survives whole and "cd" is dropped.
    auto cut = RichTextParser::Truncate(runs, 3);
    ASSERT_EQ(cut.size(), 2u);
    EXPECT_EQ(cut[0].text, "ab");
    EXPECT_EQ(cut[1].text, "₹");
    EXPECT_TRUE(RichTextParser::Truncate(runs, 0).empty());
}

}  // namespace
}  // namespace tp

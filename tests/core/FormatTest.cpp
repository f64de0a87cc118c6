/*
 * Checks the text that amounts, timers and JSON fields are turned into, mostly with tables of
 * input and expected output. NumberFormat covers Indian units (K, L, Cr), CommanUtility covers
 * millions, billions, timers and tolerant field reading, and NumberPattern covers the digit
 * patterns and grouping. The loops print the input on failure, so a broken row can be found
 * without a debugger. A culture set on the NumberFormat fixture lasts for one test only.
 */
#include "core/CommanUtility.h"
#include "core/NumberFormat.h"
#include "core/NumberPattern.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace tp {
namespace {

struct AmountCase {
    std::int64_t amount;
    const char* text;
};

class NumberFormatTest : public ::testing::Test {
protected:
    NumberFormat format;
};

// Digits after the third are cut, not rounded: 99'999 gives 99'900, where rounding would give
// 100'000. Values of up to three digits, zero and -5 come back unchanged.
TEST_F(NumberFormatTest, MaxThreeSignificantDigits) {
    const std::pair<std::int64_t, std::int64_t> cases[] = {
        {1'234'567, 1'230'000},
        {999, 999},
        {1'000, 1'000},
        {99'999, 99'900},
        {5, 5},
        {0, 0},
        {-5, -5},
        {12, 12},
        {1'005, 1'000},
        {5'678'901'234'567, 5'670'000'000'000},
        // Just below a power of ten a floating logarithm rounds up to the next digit count; three digits stay.
        {999'999'999'999'999, 999'000'000'000'000},
        {std::numeric_limits<std::int64_t>::max(), 9'220'000'000'000'000'000},
    };
    for (auto [in, out] : cases) {
        EXPECT_EQ(NumberFormat::MaxThreeSignificantDigits(in), out) << in;
    }
}

// The amount is first cut to three significant digits and then scaled. That is why 99'999 reads
// "99.9K" and not "100.0K", and 5'678'901'234'567 reads "5.67L Cr" and not "5.68L Cr".
TEST_F(NumberFormatTest, ShortForm) {
    // L stands for 100'000, Cr for 10'000'000 and "L Cr" for their product, 10^12. Decimals shrink
    // as the count of units grows: 12'300'000 is "1.23Cr", 123'000'000 is "12.3Cr" and
    // 12'300'000'000 is "1,230Cr". Negative amounts read "0".
    const AmountCase cases[] = {
        {1'230'000'000'000, "1.23L Cr"},
        {12'300'000'000, "1,230Cr"},
        {123'000'000, "12.3Cr"},
        {1'230'000'000, "123.0Cr"},
        {12'300'000, "1.23Cr"},
        {1'230'000, "12.3L"},
        {123'000, "1.23L"},
        {12'300, "12.3K"},
        {1'500, "1.5K"},
        {999, "999"},
        {0, "0"},
        {-5, "0"},
        {1'000, "1.0K"},
        {99'999, "99.9K"},
        {10'000'000, "1.00Cr"},
        {1'000'000'000'000, "1.00L Cr"},
        {5'678'901'234'567, "5.67L Cr"},
        {1, "1"},
        {1'250, "1.3K"},  // 1.25 rounds away from zero
        {1'150, "1.2K"},  // 1.15 is a half in decimal although the binary quotient lies just below it
        {99'999'999'999, "9,990Cr"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format.FormatNumber(c.amount), c.text) << c.amount;
    }
}

// The table form writes every digit below 1'000'000'000 and switches to Cr from there on. It
// rounds without cutting first, so 99'999'999'999 is "10,000Cr" here but "9,990Cr" in the short
// form, and 100.5 crore becomes "101Cr".
TEST_F(NumberFormatTest, TableForm) {
    const AmountCase cases[] = {
        {1'234'567'890, "123Cr"},
        {1'234, "1,234"},
        {12'345, "12,345"},
        {123'456, "1,23,456"},
        {1'234'567, "12,34,567"},
        {12'345'678, "1,23,45,678"},
        {123'456'789, "12,34,56,789"},
        {1, "1"},
        {12, "12"},
        {123, "123"},
        {0, "0"},
        {-7, "0"},
        {999'999'999, "99,99,99,999"},
        {1'000'000'000, "100Cr"},
        {1'005'000'000, "101Cr"},
        {1'234'567'890'123, "1.23L Cr"},
        {99'999'999'999, "10,000Cr"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format.FormatNumberOnTable(c.amount), c.text) << c.amount;
    }
    // The last three digits form one group and the rest go in pairs. The largest 64-bit value
    // shows that no digit is lost on the way.
    const AmountCase commas[] = {
        {0, "0"}, {999, "999"}, {1'000, "1,000"}, {99'999, "99,999"}, {100'000, "1,00,000"},
        {10'000'000, "1,00,00,000"}, {9'223'372'036'854'775'807, "92,23,37,20,36,85,47,75,807"},
    };
    for (const auto& c : commas) {
        EXPECT_EQ(NumberFormat::IndianCommas(c.amount), c.text) << c.amount;
    }
}

// This form changes to Cr earlier than the table form, at 10'000'000, and shows one decimal there:
// 12'345'678 gives "1.2Cr". The unit style follows the amount before rounding, so 9'999'999'999
// still gets a decimal and no separator, "1000.0Cr".
TEST_F(NumberFormatTest, TableInfoForm) {
    const AmountCase cases[] = {
        {12'345'678, "1.2Cr"},
        {9'999'999, "99,99,999"},
        {10'000'000, "1.0Cr"},
        {99'999'999'999, "10,000Cr"},
        {0, "0"},
        {-1, "0"},
        {123'456, "1,23,456"},
        {1'000'000'000'000, "1.00L Cr"},
        {9'999'999'999, "1000.0Cr"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format.FormatNumberOnTableInfo(c.amount), c.text) << c.amount;
    }
}

// The device culture supplies the decimal point, the group separator and the group sizes; the Indian commas of
// the full form stay commas.
TEST_F(NumberFormatTest, DeviceCultureSeparators) {
    // The members are decimal point, group separator and group sizes, in that order. Swapping the
    // two signs makes a mix-up visible: "10.000Cr" is ten thousand, "12,3K" twelve point three.
    format.SetCulture({",", ".", {3}});
    EXPECT_EQ(format.FormatNumberOnTableInfo(99'999'999'999), "10.000Cr");
    EXPECT_EQ(format.FormatNumber(12'300), "12,3K");
    EXPECT_EQ(format.FormatNumberOnTable(1'234'567), "12,34,567");
    format.SetCulture({".", ",", {3, 2}});
    // 123'456'789'000 is 12'345.6789 crore, rounded to a whole number and then grouped.
    EXPECT_EQ(format.FormatNumberOnTable(123'456'789'000), "12,346Cr");
    format.SetCulture({".", ",", {3, 2}});
    EXPECT_EQ(format.FormatNumberOnTable(1'234'567'890'000 - 1), "1.23L Cr");
    // Here 123.456789 is rounded to two decimals; cutting would give 123.45.
    EXPECT_EQ(format.FormatNumberOnTable(123'456'789'012'345), "123.46L Cr");
}

// Decimals that end in zero are dropped ("15B", "1M"), and from ten units up one decimal is kept
// instead of two. Below a million the number is written whole with separators. Negative values
// keep their sign, unlike in NumberFormat, but -0.4 rounds to a plain "0".
TEST(CommanUtilityTest, ShortFormWithMillionsAndBillions) {
    const std::pair<double, const char*> cases[] = {
        {2'500'000, "2.5M"},
        {15'000'000'000, "15B"},
        {1'000'000, "1M"},
        {1'234'567, "1.23M"},
        {123'456'789, "123.5M"},
        {1'234'567'890, "1.23B"},
        {12'340'000'000, "12.3B"},
        {999'999, "999,999"},
        {0, "0"},
        {-1'234, "-1,234"},
        {12.5, "13"},
        {-0.4, "0"},
        {2'345'000, "2.35M"},
    };
    for (auto [v, text] : cases) {
        EXPECT_EQ(CommanUtility::FormatNumber(v), text) << v;
    }
}

// Minutes are not carried into hours: 3600 seconds read "60 : 00" and 6000 read "100 : 00", so the
// minute part can grow past two digits.
TEST(CommanUtilityTest, TimerFormat) {
    const std::pair<float, const char*> cases[] = {
        {75.4f, "01 : 15"}, {3600.0f, "60 : 00"}, {59.5f, "00 : 60"}, {0.0f, "00 : 00"},
        {0.5f, "00 : 00"},  // halves go to the even neighbour
        {1.5f, "00 : 02"},  {2.5f, "00 : 02"},    {61.0f, "01 : 01"}, {6000.0f, "100 : 00"},
    };
    for (auto [t, text] : cases) {
        EXPECT_EQ(CommanUtility::TimerFormat(t), text) << t;
    }
}

// A missing key and an unusable value are different cases. The default is returned only for the
// missing key; text that can't be read as a number gives 0.
TEST(CommanUtilityTest, TolerantFieldReaders) {
    auto obj = nlohmann::json::parse(
        R"({"text":"abc","num":42,"numText":" -17 ","big":"3000000000","dbl":"2.5e3","bad":"1.5x",
            "flag":true,"arr":[1,2],"quoted":"\"q\"","obj":{"a":1}})");
    EXPECT_EQ(CommanUtility::checkSTRINGParseAndGetValue(obj, "text", "d"), "abc");
    EXPECT_EQ(CommanUtility::checkSTRINGParseAndGetValue(obj, "num", "d"), "42");
    EXPECT_EQ(CommanUtility::checkSTRINGParseAndGetValue(obj, "flag", "d"), "true");
    EXPECT_EQ(CommanUtility::checkSTRINGParseAndGetValue(obj, "obj", "d"), R"({"a":1})");
    // The expected text matches the serialised value with quotes trimmed from both ends, while the
    // backslashes of the escapes stay.
    EXPECT_EQ(CommanUtility::checkSTRINGParseAndGetValue(obj, "quoted", "d"), R"(\"q\)");
    EXPECT_EQ(CommanUtility::checkSTRINGParseAndGetValue(obj, "missing", "d"), "d");

    EXPECT_EQ(CommanUtility::checkINTParseAndGetValue(obj, "text", 9), 0);
    EXPECT_EQ(CommanUtility::checkINTParseAndGetValue(obj, "missing", 9), 9);
    EXPECT_EQ(CommanUtility::checkINTParseAndGetValue(obj, "num", 9), 42);
    EXPECT_EQ(CommanUtility::checkINTParseAndGetValue(obj, "numText", 9), -17);
    EXPECT_EQ(CommanUtility::checkINTParseAndGetValue(obj, "big", 9), 0);  // beyond 32 bits

    EXPECT_DOUBLE_EQ(CommanUtility::checkDOUBLEParseAndGetValue(obj, "dbl", 1.0), 2500.0);
    EXPECT_DOUBLE_EQ(CommanUtility::checkDOUBLEParseAndGetValue(obj, "numText", 1.0), -17.0);
    // The whole text has to be a number, so "1.5x" gives 0 and not the 1.5 it starts with.
    EXPECT_DOUBLE_EQ(CommanUtility::checkDOUBLEParseAndGetValue(obj, "bad", 1.0), 0.0);
    EXPECT_DOUBLE_EQ(CommanUtility::checkDOUBLEParseAndGetValue(obj, "missing", 1.5), 1.5);

    EXPECT_EQ(CommanUtility::checkJSONArr_ParseAndGetValue(obj, "arr"), nlohmann::json::array({1, 2}));
    // This reader takes no default; a missing list comes back as an empty array, which callers can
    // loop over.
    EXPECT_EQ(CommanUtility::checkJSONArr_ParseAndGetValue(obj, "missing"), nlohmann::json::array());
    // Not an object at all: every reader gives its default.
    EXPECT_EQ(CommanUtility::checkINTParseAndGetValue(nlohmann::json::array(), "num", 5), 5);
}

// In a pattern, 0 forces a digit and # shows one only if it is needed, so zero gives an empty text
// under "#,#" but "0" under "#,0". The sign is not counted in the width: -5 under "00" is "-05".
// Letters such as K are copied as they stand.
TEST(NumberPatternTest, PatternRules) {
    struct Case {
        double value;
        const char* pattern;
        const char* text;
    };
    // Halves are judged on the decimal digits. The double nearest to 1.005 lies slightly below it,
    // yet "1.01" is expected. 1e20 doesn't fit into 64 bits, so formatting can't go through an
    // integer.
    const Case cases[] = {
        {0.0, "#,#", ""},
        {0.0, "#,0", "0"},
        {1234567.0, "#,#", "1,234,567"},
        {5.0, "00", "05"},
        {123.0, "00", "123"},
        {-5.0, "00", "-05"},
        {2.0, "0.#", "2"},
        {2.05, "0.#", "2.1"},
        {0.004, "0.##", "0"},
        {9.995, "0.00", "10.00"},
        {0.5, "#,#", "1"},
        {1.005, "0.00", "1.01"},
        {7.0, "0.0K", "7.0K"},
        {1e20, "#,#", "100,000,000,000,000,000,000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NumberPattern::Format(c.value, c.pattern), c.text) << c.value << " " << c.pattern;
    }
    // A group size of 0 ends the grouping, which leaves 1234 in one piece. With no sizes at all no
    // separator is written.
    EXPECT_EQ(NumberPattern::Group("1234567", {3, 0}, " "), "1234 567");
    EXPECT_EQ(NumberPattern::Group("1234567", {}, ","), "1234567");
}

}  // namespace
}  // namespace tp

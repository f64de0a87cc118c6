#include "platform/crypto/Base64.h"

#include <gtest/gtest.h>

namespace tp {
namespace {

struct Vector {
    const char* plain;
    const char* encoded;
};

// RFC 4648 section 10.
constexpr Vector RFC_VECTORS[] = {
    {"", ""},          {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
};

TEST(Base64Test, MatchesRfc4648Vectors) {
    for (const auto& vector : RFC_VECTORS) {
        EXPECT_EQ(Base64::Encode(vector.plain), vector.encoded) << vector.plain;
        EXPECT_EQ(Base64::Decode(vector.encoded), std::optional<std::string>(vector.plain)) << vector.encoded;
    }
}

TEST(Base64Test, UsesPlusAndSlashAndRoundTripsEveryByte) {
    EXPECT_EQ(Base64::Encode(std::string("\xfb\xff\xbf", 3)), "+/+/");
    std::string all;
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
    for (std::size_t length = 0; length <= all.size(); length += 37) {
        const std::string bytes = all.substr(0, length);
        const std::string encoded = Base64::Encode(bytes);
        EXPECT_EQ(encoded.find_first_of("\r\n "), std::string::npos);
        EXPECT_EQ(Base64::Decode(encoded), bytes) << length;
    }
}

TEST(Base64Test, RejectsNonCanonicalText) {
    const char* bad[] = {
        "Zg=",       // length not a multiple of four
        "Zg===",     // too much padding
        "Z===",      // three padding characters
        "====",      // padding only
        "Zm9v\n",    // line break
        "Zm 9v",     // space
        " Zm9v",     // leading space
        "Zm9v!A==",  // outside the alphabet
        "Zm-_",      // URL-safe alphabet is not standard
        "=Zg=",      // padding at the front
        "Zm=v",      // padding in the middle
        "Zg==Zg==",  // padding before the end
        "Zh==",      // leftover bits not zero
        "Zm9=",      // leftover bits not zero
    };
    for (const char* text : bad) EXPECT_FALSE(Base64::Decode(text).has_value()) << '"' << text << '"';
    EXPECT_FALSE(Base64::Decode(std::string("Zm9\0", 4)).has_value());
}

}  // namespace
}  // namespace tp

#pragma once

#include <cstdint>
#include <cstring>

namespace tp {

// Passes over the bytes inside a JSON string that need no attention, eight at a time: it stops at the first
// word holding a quote, a backslash or a control character (or, with stopAtNonAscii, a byte of 0x80 and up),
// so the caller's byte loop finds that byte within the next eight.
class JsonTextScan {
public:
    static const char* SkipPlain(const char* p, const char* end, bool stopAtNonAscii) {
        constexpr std::uint64_t ONES = 0x0101010101010101ull;
        constexpr std::uint64_t HIGH = 0x8080808080808080ull;
        const std::uint64_t highMask = stopAtNonAscii ? HIGH : 0;
        while (end - p >= 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, p, 8);
            const std::uint64_t quote = word ^ (ONES * '"');
            const std::uint64_t backslash = word ^ (ONES * '\\');
            const std::uint64_t stop = ((quote - ONES) & ~quote) | ((backslash - ONES) & ~backslash) |
                                       ((word - ONES * 0x20) & ~word);
            if (((stop & HIGH) | (word & highMask)) != 0) break;
            p += 8;
        }
        return p;
    }
};

}  // namespace tp

/*
 * Recognises PNG and JPEG data by its leading structure and reads the size from the headers.
 * Decode tries PNG first and JPEG second; their first bytes differ, so no input can match both.
 * Both readers check lengths before they call BigEndian, which has no bounds check of its own.
 */
#include "media/PictureDecoder.h"

namespace tp {

namespace {

std::uint32_t BigEndian(std::string_view bytes, std::size_t at, std::size_t count) {
    std::uint32_t value = 0;
    // The bytes 01 2C give 1 * 256 + 44 = 300. The cast stops a signed char of 0x80 or more from
    // filling the upper bits with ones.
    for (std::size_t i = 0; i < count; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

std::optional<PictureDecoder::Picture> DecodePng(std::string_view bytes) {
    // Signature, then the first chunk must be IHDR: length 13, type, width, height.
    constexpr std::string_view SIGNATURE("\x89PNG\r\n\x1a\n", 8);
    // 33 is the signature (8) plus the whole IHDR chunk: length 4, type 4, data 13 and checksum 4.
    // It covers the fixed offsets read below.
    if (bytes.size() < 33 || bytes.substr(0, 8) != SIGNATURE) return std::nullopt;
    if (BigEndian(bytes, 8, 4) != 13 || bytes.substr(12, 4) != "IHDR") return std::nullopt;
    const std::uint32_t width = BigEndian(bytes, 16, 4);
    const std::uint32_t height = BigEndian(bytes, 20, 4);
    if (width == 0 || height == 0) return std::nullopt;
    return PictureDecoder::Picture{PictureDecoder::Picture::Format::Png, width, height};
}

std::optional<PictureDecoder::Picture> DecodeJpeg(std::string_view bytes) {
    if (bytes.size() < 4 || static_cast<unsigned char>(bytes[0]) != 0xFF || static_cast<unsigned char>(bytes[1]) != 0xD8)
        return std::nullopt;
    std::size_t at = 2;
    // Walk the marker segments to the first start-of-frame, which holds the size.
    while (at + 4 <= bytes.size()) {
        if (static_cast<unsigned char>(bytes[at]) != 0xFF) return std::nullopt;
        const unsigned marker = static_cast<unsigned char>(bytes[at + 1]);
        // Extra 0xFF bytes may pad the space before a marker, so step on by one until the marker
        // code follows.
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // end of image or scan data before any frame
        const std::uint32_t length = BigEndian(bytes, at + 2, 2);
        // The length counts its own two bytes but not the marker's two.
        if (length < 2 || at + 2 + length > bytes.size()) return std::nullopt;
        // C0 to CF are frame headers, except C4 (Huffman tables), C8 (reserved) and CC (arithmetic
        // coding conditioning).
        const bool isFrame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (isFrame) {
            // Length 2, precision 1, height 2 and width 2 make 7, so the reads below stay inside
            // the segment.
            if (length < 7) return std::nullopt;
            const std::uint32_t height = BigEndian(bytes, at + 5, 2);
            const std::uint32_t width = BigEndian(bytes, at + 7, 2);
            if (width == 0 || height == 0) return std::nullopt;
            return PictureDecoder::Picture{PictureDecoder::Picture::Format::Jpeg, width, height};
        }
        // A segment at 2 with length 16 puts the next marker at 20.
        at += 2 + length;
    }
    return std::nullopt;
}

}  // namespace

std::optional<PictureDecoder::Picture> PictureDecoder::Decode(std::string_view bytes) {
    if (auto png = DecodePng(bytes)) return png;
    return DecodeJpeg(bytes);
}

}  // namespace tp

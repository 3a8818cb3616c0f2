// UTF-8 encoding for the writer's one-character write.
#include "frame/writer.hpp"

namespace frame {

// Turns a code point into one to four UTF-8 bytes, which the sink's one-character write passes on
// as a single text fragment.
std::size_t encode_utf8(char32_t c, char* out) noexcept {
    // Surrogates and values past 0x10FFFF have no UTF-8 form; their replacement, 0xFFFD, takes the
    // three-byte branch below.
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
        c = 0xFFFD;
    }
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        // 0x20AC gives 0xE2, 0x82, 0xAC.
        out[0] = static_cast<char>(0xE0 | (c >> 12));
        out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (c >> 18));
    out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (c & 0x3F));
    return 4;
}

bool Sink::write_char(char32_t c) {
    // Four bytes is the longest encoding.
    char bytes[4];
    return write_text(std::string_view(bytes, encode_utf8(c, bytes)));
}

}  // namespace frame

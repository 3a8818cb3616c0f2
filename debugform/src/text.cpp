// The debug form of text: a scan that passes over long stretches of characters needing no
// escape without writing, then writes each stretch as one text. Printable ASCII is checked
// eight bytes at a time; other characters are decoded from UTF-8 and looked up in the Unicode
// tables, remembering the span of code points around the last answer so that text of one
// script rarely searches at all.
#include "debugform/text.hpp"

#include <bit>
#include <cstdint>
#include <cstring>

#include "debugform/unicode.hpp"
#include "unicode_tables.hpp"

namespace debugform {

namespace {

enum class Quote { text, character };

constexpr char32_t replacement_character = 0xFFFD;

// The escape of `c` when it has its own, else 0.
char named_escape(char32_t c, Quote quote) {
    switch (c) {
        case 0x00:
            return '0';
        case '\t':
            return 't';
        case '\n':
            return 'n';
        case '\r':
            return 'r';
        case '\\':
            return '\\';
        case '"':
            return quote == Quote::text ? '"' : 0;
        case '\'':
            return quote == Quote::character ? '\'' : 0;
        default:
            return 0;
    }
}

bool write_numeric_escape(frame::Formatter& out, char32_t c) {
    if (!out.write_char('\\') || !out.write_char('u') || !out.write_char('{')) {
        return false;
    }
    int shift = 28;
    while (shift > 0 && (c >> shift) == 0) {
        shift -= 4;
    }
    for (; shift >= 0; shift -= 4) {
        const auto digit = static_cast<char>((c >> shift) & 0xF);
        if (!out.write_char(static_cast<char32_t>(digit < 10 ? '0' + digit : 'a' + digit - 10))) {
            return false;
        }
    }
    return out.write_char('}');
}

// Writes the escape of `c`, which needs one.
bool write_escape(frame::Formatter& out, char32_t c, Quote quote) {
    if (const char named = named_escape(c, quote); named != 0) {
        return out.write_char('\\') && out.write_char(static_cast<char32_t>(named));
    }
    return write_numeric_escape(out, c);
}

bool needs_escape(char32_t c, Quote quote) {
    return named_escape(c, quote) != 0 || is_grapheme_extend(c) || !is_printable(c);
}

// One step of UTF-8 decoding: the character and its byte count, or, for bytes that are not
// UTF-8, `valid` false and the length of the maximal ill-formed subpart (at least 1).
struct Decoded {
    char32_t c;
    std::size_t length;
    bool valid;
};

Decoded decode(const unsigned char* p, const unsigned char* end) {
    const unsigned char lead = *p;
    std::size_t length = 0;
    unsigned char second_low = 0x80;
    unsigned char second_high = 0xBF;
    char32_t c = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0Fu;
        if (lead == 0xE0) {
            second_low = 0xA0;  // shorter forms are overlong
        } else if (lead == 0xED) {
            second_high = 0x9F;  // U+D800 to U+DFFF are surrogates
        }
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07u;
        if (lead == 0xF0) {
            second_low = 0x90;  // overlong
        } else if (lead == 0xF4) {
            second_high = 0x8F;  // past U+10FFFF
        }
    } else {
        return {0, 1, false};
    }
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char low = i == 1 ? second_low : 0x80;
        const unsigned char high = i == 1 ? second_high : 0xBF;
        if (p + i == end || p[i] < low || p[i] > high) {
            return {0, i, false};
        }
        c = (c << 6) | (p[i] & 0x3Fu);
    }
    return {c, length, true};
}

// Bytes that start an escape among ASCII, or start a multi-byte sequence: everything but
// U+0020 to U+007E apart from '"' and '\'. Each byte of the result has its high bit set
// exactly where `word` holds such a byte.
constexpr std::uint64_t ones = 0x0101010101010101u;
constexpr std::uint64_t highs = 0x8080808080808080u;

std::uint64_t special_bytes(std::uint64_t word) {
    const std::uint64_t low7 = word & ~highs;
    const std::uint64_t below_space = ~(low7 + 0x60 * ones) & ~word & highs;
    const std::uint64_t delete_or_high = ((low7 + ones) | word) & highs;
    const std::uint64_t quote = word ^ (0x22 * ones);
    const std::uint64_t backslash = word ^ (0x5C * ones);
    const std::uint64_t is_quote = ~(((quote & ~highs) + ~highs) | quote) & highs;
    const std::uint64_t is_backslash = ~(((backslash & ~highs) + ~highs) | backslash) & highs;
    return below_space | delete_or_high | is_quote | is_backslash;
}

bool plain_ascii(unsigned char b) {
    return b >= 0x20 && b < 0x7F && b != '"' && b != '\\';
}

// The first byte from `p` on that is not plain printable ASCII, or `end`.
const unsigned char* skip_plain_ascii(const unsigned char* p, const unsigned char* end) {
    static_assert(std::endian::native == std::endian::little ||
                  std::endian::native == std::endian::big);
    while (end - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        if (const std::uint64_t special = special_bytes(word); special != 0) {
            const int bit = std::endian::native == std::endian::little ? std::countr_zero(special)
                                                                       : std::countl_zero(special);
            return p + bit / 8;
        }
        p += 8;
    }
    while (p != end && plain_ascii(*p)) {
        ++p;
    }
    return p;
}

}  // namespace

bool write_debug(frame::Formatter& out, std::string_view text) {
    if (!out.write_char('"')) {
        return false;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* const end = p + text.size();
    const unsigned char* run = p;
    // Code points known to need no escape: those from `clean_first` to `clean_last`.
    char32_t clean_first = 1;
    char32_t clean_last = 0;
    auto flush = [&](const unsigned char* upto) {
        const bool ok =
            upto == run || out.write_text(std::string_view(reinterpret_cast<const char*>(run),
                                                           static_cast<std::size_t>(upto - run)));
        return ok;
    };
    while (true) {
        p = skip_plain_ascii(p, end);
        if (p == end) {
            break;
        }
        if (*p < 0x80) {
            if (!flush(p) || !write_escape(out, *p, Quote::text)) {
                return false;
            }
            run = ++p;
            continue;
        }
        const Decoded d = decode(p, end);
        if (!d.valid) {
            if (!flush(p) || !out.write_char(replacement_character)) {
                return false;
            }
            run = p += d.length;
            continue;
        }
        if (d.c < clean_first || d.c > clean_last) {
            const detail::Lookup extend = detail::look_up(detail::grapheme_extend_table, d.c);
            const detail::Lookup hidden = detail::look_up(detail::not_printable_table, d.c);
            if (extend.member || hidden.member) {
                if (!flush(p) || !write_escape(out, d.c, Quote::text)) {
                    return false;
                }
                run = p += d.length;
                continue;
            }
            clean_first = extend.first > hidden.first ? extend.first : hidden.first;
            clean_last = extend.last < hidden.last ? extend.last : hidden.last;
        }
        p += d.length;
    }
    return flush(end) && out.write_char('"');
}

bool write_debug(frame::Formatter& out, char32_t c) {
    if (!out.write_char('\'')) {
        return false;
    }
    const bool ok = needs_escape(c, Quote::character) ? write_escape(out, c, Quote::character)
                                                      : out.write_char(c);
    return ok && out.write_char('\'');
}

}  // namespace debugform

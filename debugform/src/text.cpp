// The debug form of text: a scan that passes over long stretches of characters needing no
// escape without writing, then writes each stretch as one text. Printable ASCII is checked 16
// or 64 bytes at a time; other characters go through a loop made for their sequence length,
// which keeps going while the text stays in characters of that length, as text in one script
// does, and asks one bitmap per character whether it needs an escape.
#include "debugform/text.hpp"

#include <bit>
#include <cstdint>
#include <cstring>

#include "unicode_tables.hpp"

namespace debugform {

namespace {

enum class Quote { text, character };

constexpr char32_t replacement_character = 0xFFFD;

// The escape of `c` when it has its own (two characters), else null.
const char* named_escape(char32_t c, Quote quote) {
    switch (c) {
        case 0x00:
            return "\\0";
        case '\t':
            return "\\t";
        case '\n':
            return "\\n";
        case '\r':
            return "\\r";
        case '\\':
            return "\\\\";
        case '"':
            return quote == Quote::text ? "\\\"" : nullptr;
        case '\'':
            return quote == Quote::character ? "\\'" : nullptr;
        default:
            return nullptr;
    }
}

// Escapes are ASCII; each of their characters goes out as a text of its one byte, a view of
// the constants here rather than of a byte stored for the purpose.
bool write_one(frame::Formatter& out, const char* c) {
    return out.write_text(std::string_view(c, 1));
}

bool write_numeric_escape(frame::Formatter& out, char32_t c) {
    static constexpr char opening[] = "\\u{";
    static constexpr char digits[] = "0123456789abcdef";
    if (!write_one(out, &opening[0]) || !write_one(out, &opening[1]) ||
        !write_one(out, &opening[2])) {
        return false;
    }
    // From the highest digit that is not zero, or the last one.
    for (int shift = static_cast<int>(std::bit_width(c | 1u) - 1) / 4 * 4; shift >= 0; shift -= 4) {
        if (!write_one(out, &digits[(c >> shift) & 0xF])) {
            return false;
        }
    }
    return write_one(out, "}");
}

// Writes the escape of `c`, which needs one.
bool write_escape(frame::Formatter& out, char32_t c, Quote quote) {
    if (const char* const named = named_escape(c, quote); named != nullptr) {
        return write_one(out, &named[0]) && write_one(out, &named[1]);
    }
    return write_numeric_escape(out, c);
}

// U+0000 to U+007E are told apart by two comparisons; only the rest consult the tables.
bool needs_numeric_escape(char32_t c) {
    return c < 0x7F ? c < 0x20 : detail::table_needs_escape(c);
}

bool needs_escape(char32_t c, Quote quote) {
    return named_escape(c, quote) != nullptr || needs_numeric_escape(c);
}

// One step of UTF-8 decoding: the character and its byte count, or, for bytes that are not
// UTF-8, `valid` false and the length of the maximal ill-formed subpart (at least 1).
struct Decoded {
    char32_t c;
    std::size_t length;
    bool valid;
};

// Decodes whatever stands at `p`, however close to `end`; the loops below take the common
// cases faster.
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

// The four bytes at `p` as a little-endian word, whatever the machine's byte order.
std::uint32_t load_le32(const unsigned char* p) {
    std::uint32_t word = 0;
    std::memcpy(&word, p, sizeof word);
    if constexpr (std::endian::native == std::endian::big) {
        word = __builtin_bswap32(word);
    }
    return word;
}

// Whether the needs-escape bitmap word has bit `i` (taken modulo 64) set.
bool bit(std::uint64_t word, std::uint32_t i) {
    return ((word >> (i & 63)) & 1) != 0;
}

// Whether the four bytes of `w`, the first in its low byte, begin a well-formed sequence of
// `Length` bytes for a character that needs no escape. The form is checked with a mask and
// a comparison; the character's block of 128 code points, its half of the block and its bit
// come straight from the payload bits, without the code point put together. Overlong forms
// fall in blocks below the form's least character; surrogates and values past U+10FFFF need an
// escape by the table.
template <std::size_t Length>
bool clean_sequence(std::uint32_t w) {
    using detail::needs_escape_word;
    if constexpr (Length == 3) {
        // 1110abcd 10efghij 10klmnop: block abcdefghi, half j, bit klmnop.
        const std::uint32_t block = (w & 0x0F) << 5 | (w >> 9 & 0x1F);
        return ((w & 0xC0C0F0) == 0x8080E0) & (block >= 0x800 >> 7) &
               !bit(needs_escape_word(block, w >> 8 & 1), w >> 16);
    } else {
        static_assert(Length == 4);
        // 11110abc 10defghi 10jklmno 10pqrstu: block abcdefghijklmn, half o, bit pqrstu. The
        // bitmap ends before U+10FFFF; past its end, everything needs an escape.
        const std::uint32_t block = (w & 0x07) << 11 | (w >> 3 & 0x7E0) | (w >> 17 & 0x1F);
        const bool beyond = block >= detail::unicode_data::needs_escape_block_count;
        return ((w & 0xC0C0C0F8) == 0x808080F0) & (block >= 0x10000 >> 7) & !beyond &
               !bit(needs_escape_word(beyond ? 0 : block, w >> 16 & 1), w >> 24);
    }
}

// The first place from `p` on that does not start a character of `Length` bytes needing no
// escape. Text in one script is mostly characters of one length, so the loop decodes just
// that form and asks the table, all checks folded into the loop's one test. The last three
// bytes of the text are left to the general decoder.
template <std::size_t Length>
const unsigned char* skip_clean(const unsigned char* p, const unsigned char* end) {
    if (end - p < 4) {
        return p;
    }
    const unsigned char* const stop = end - 3;
    while (p < stop && clean_sequence<Length>(load_le32(p))) {
        p += Length;
    }
    return p;
}

// Characters of two bytes are the alphabets of Europe and the Middle East, each within a few
// blocks of 128 code points. Some of those blocks hold no character that needs an escape
// (Latin Extended-A and -B, and the one with the whole Russian alphabet); once a character from
// such a block has been seen, the next ones from it need only the check of their form.
template <>
const unsigned char* skip_clean<2>(const unsigned char* p, const unsigned char* end) {
    if (end - p < 4) {
        return p;
    }
    const unsigned char* const stop = end - 3;
    std::uint32_t clean_block = 0;  // U+0000 to U+007F, which no two-byte form reaches: none yet
    while (p < stop) {
        // 110abcde 10fghijk: block abcd, half e, bit fghijk; below C2 the form is overlong.
        const std::uint32_t w = load_le32(p);
        if (((w & 0xC0E0) != 0x80C0) | ((w & 0x1E) == 0)) {
            break;
        }
        const std::uint32_t block = w >> 1 & 0x0F;
        if (block != clean_block) {
            if (bit(detail::needs_escape_word(block, w & 1), w >> 8)) {
                break;
            }
            if (detail::block_needs_no_escape(block)) {
                clean_block = block;
            }
        }
        p += 2;
    }
    return p;
}

// Bytes that need a closer look: everything outside U+0020 to U+007E, and '"' and '\\'. A
// byte from 0x80 up starts (or continues) a character of more than one byte.
bool plain_ascii(unsigned char b) {
    return static_cast<unsigned char>(b - 0x20) < 0x5F && b != '"' && b != '\\';
}

// Sixteen bytes at once, in the vector registers every x86-64 and AArch64 processor has.
using Bytes16 = unsigned char __attribute__((vector_size(16)));

// Each byte of the result is nonzero where the 16 bytes at `p` hold one that is not plain.
Bytes16 special_bytes(const unsigned char* p) {
    Bytes16 bytes;
    std::memcpy(&bytes, p, sizeof bytes);
    return (static_cast<Bytes16>(bytes - 0x20) >= 0x5F) | (bytes == '"') | (bytes == '\\');
}

// Whether any lane of `v` is nonzero.
bool any(Bytes16 v) {
    std::uint64_t words[2];
    std::memcpy(words, &v, sizeof words);
    return (words[0] | words[1]) != 0;
}

// Bit i set where byte i of the 16 at `p` is not plain.
[[gnu::always_inline]] inline std::uint32_t special_mask(const unsigned char* p) {
    const Bytes16 special = special_bytes(p);
#if defined(__SSE2__)
    // One instruction gathers the top bit of every lane.
    using Chars16 = char __attribute__((vector_size(16)));
    return static_cast<std::uint32_t>(__builtin_ia32_pmovmskb128(std::bit_cast<Chars16>(special)));
#else
    // Each half's lanes, 0 or 0xFF, are gathered into one byte by a multiplication that moves
    // bit 8i to bit 56 + i.
    std::uint64_t words[2];
    std::memcpy(words, &special, sizeof words);
    std::uint32_t mask = 0;
    for (int half = 0; half < 2; ++half) {
        std::uint64_t word = words[half];
        if constexpr (std::endian::native == std::endian::big) {
            word = __builtin_bswap64(word);
        }
        const auto bits =
            static_cast<std::uint32_t>(((word & 0x0101010101010101u) * 0x0102040810204080u) >> 56);
        mask |= bits << (8 * half);
    }
    return mask;
#endif
}

// The first byte from `p` on that is not plain printable ASCII, or `end`. A run that ends
// within 16 bytes, as between the words of most scripts, costs one step; long ones go 64
// bytes a step; the last few bytes are read as the 16 that end the text, when it has them.
const unsigned char* skip_plain_ascii(const unsigned char* p, const unsigned char* begin,
                                      const unsigned char* end) {
    if (end - p >= 16) {
        if (const std::uint32_t mask = special_mask(p); mask != 0) {
            return p + std::countr_zero(mask);
        }
        p += 16;
        while (end - p >= 64 && !any(special_bytes(p) | special_bytes(p + 16) |
                                     special_bytes(p + 32) | special_bytes(p + 48))) {
            p += 64;
        }
        while (end - p >= 16) {
            if (const std::uint32_t mask = special_mask(p); mask != 0) {
                return p + std::countr_zero(mask);
            }
            p += 16;
        }
    }
    const auto left = static_cast<unsigned>(end - p);
    if (left == 0) {
        return end;
    }
    if (end - begin >= 16) {
        // The lanes before `p` are dropped; a bit past the last lane stops the count at `end`.
        const std::uint32_t mask = special_mask(end - 16) >> (16 - left);
        return p + std::countr_zero(mask | 1u << left);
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
    const auto* const begin = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* const end = begin + text.size();
    const unsigned char* p = begin;
    const unsigned char* run = p;
    auto flush = [&](const unsigned char* upto) {
        const bool ok =
            upto == run || out.write_text(std::string_view(reinterpret_cast<const char*>(run),
                                                           static_cast<std::size_t>(upto - run)));
        return ok;
    };
    while (p != end) {
        const unsigned char lead = *p;
        if (lead < 0x80) {
            if (plain_ascii(lead)) {
                p = skip_plain_ascii(p + 1, begin, end);
                continue;
            }
            if (!flush(p) || !write_escape(out, lead, Quote::text)) {
                return false;
            }
            run = ++p;
            continue;
        }
        const unsigned char* const clean_end = lead < 0xE0   ? skip_clean<2>(p, end)
                                               : lead < 0xF0 ? skip_clean<3>(p, end)
                                                             : skip_clean<4>(p, end);
        if (clean_end != p) {
            p = clean_end;
            continue;
        }
        // A character that needs an escape, one in the last three bytes, or bytes that are
        // not UTF-8.
        const Decoded d = decode(p, end);
        if (d.valid && !needs_numeric_escape(d.c)) {
            p += d.length;
            continue;
        }
        // Bytes that are not UTF-8 show as the escape of U+FFFD, never as the character itself,
        // so that they stay apart from a text that really holds it.
        if (!flush(p) || !(d.valid ? write_escape(out, d.c, Quote::text)
                                   : write_numeric_escape(out, replacement_character))) {
            return false;
        }
        run = p += d.length;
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

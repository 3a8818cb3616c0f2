// The debug form of text: a scan that passes over long stretches of characters needing no
// escape without writing, then writes each stretch as one text. Printable ASCII is checked 16
// or 64 bytes at a time; other characters are decoded from UTF-8 and looked up in the Unicode
// tables, remembering the spans of code points around recent answers so that text in a few
// scripts rarely searches at all.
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

// Escapes are ASCII; each of their characters goes out as a text of its one byte.
bool write_ascii(frame::Formatter& out, char c) {
    return out.write_text(std::string_view(&c, 1));
}

bool write_numeric_escape(frame::Formatter& out, char32_t c) {
    if (!write_ascii(out, '\\') || !write_ascii(out, 'u') || !write_ascii(out, '{')) {
        return false;
    }
    int shift = 28;
    while (shift > 0 && (c >> shift) == 0) {
        shift -= 4;
    }
    for (; shift >= 0; shift -= 4) {
        const auto digit = static_cast<char>((c >> shift) & 0xF);
        if (!write_ascii(out, static_cast<char>(digit < 10 ? '0' + digit : 'a' + digit - 10))) {
            return false;
        }
    }
    return write_ascii(out, '}');
}

// Writes the escape of `c`, which needs one.
bool write_escape(frame::Formatter& out, char32_t c, Quote quote) {
    if (const char named = named_escape(c, quote); named != 0) {
        return write_ascii(out, '\\') && write_ascii(out, named);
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

// The lanes of `v` as two words; either is nonzero when a lane of its half is.
struct Halves {
    std::uint64_t low;
    std::uint64_t high;
};
Halves halves(Bytes16 v) {
    Halves h;
    std::memcpy(&h, &v, sizeof h);
    return h;
}

// The first byte from `p` on that is not plain printable ASCII, or `end`. Long stretches go
// 64 bytes a step.
const unsigned char* skip_plain_ascii(const unsigned char* p, const unsigned char* end) {
    static_assert(std::endian::native == std::endian::little ||
                  std::endian::native == std::endian::big);
    while (end - p >= 64) {
        const Halves any = halves(special_bytes(p) | special_bytes(p + 16) | special_bytes(p + 32) |
                                  special_bytes(p + 48));
        if ((any.low | any.high) != 0) {
            break;
        }
        p += 64;
    }
    while (end - p >= 16) {
        const Halves special = halves(special_bytes(p));
        if ((special.low | special.high) != 0) {
            const std::uint64_t first = special.low != 0 ? special.low : special.high;
            const int bit = std::endian::native == std::endian::little ? std::countr_zero(first)
                                                                       : std::countl_zero(first);
            return p + (special.low != 0 ? 0 : 8) + bit / 8;
        }
        p += 16;
    }
    while (p != end && plain_ascii(*p)) {
        ++p;
    }
    return p;
}

// The last few spans of code points that the tables said need no escape, all compared at
// once: text in a handful of scripts finds nearly every character here instead of searching.
class CleanSpans {
  public:
    [[nodiscard]] bool contains(char32_t c) const {
        const auto hit =
            ((first_[0] <= c) & (c <= last_[0])) | ((first_[1] <= c) & (c <= last_[1]));
        std::uint64_t lanes[2];
        std::memcpy(lanes, &hit, sizeof lanes);
        return (lanes[0] | lanes[1]) != 0;
    }
    // Replaces the oldest span.
    void add(char32_t first, char32_t last) {
        first_[next_ / 4][next_ % 4] = first;
        last_[next_ / 4][next_ % 4] = last;
        next_ = (next_ + 1) % 8;
    }

  private:
    using Words4 = std::uint32_t __attribute__((vector_size(16)));
    // Empty spans hold U+0000 alone, which is ASCII and never asked about here.
    Words4 first_[2] = {};
    Words4 last_[2] = {};
    unsigned next_ = 0;
};

}  // namespace

bool write_debug(frame::Formatter& out, std::string_view text) {
    if (!out.write_char('"')) {
        return false;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* const end = p + text.size();
    const unsigned char* run = p;
    CleanSpans clean;
    auto flush = [&](const unsigned char* upto) {
        const bool ok =
            upto == run || out.write_text(std::string_view(reinterpret_cast<const char*>(run),
                                                           static_cast<std::size_t>(upto - run)));
        return ok;
    };
    while (p != end) {
        if (*p < 0x80) {
            if (plain_ascii(*p)) {
                p = skip_plain_ascii(p + 1, end);
                continue;
            }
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
        if (!clean.contains(d.c)) {
            const detail::Lookup extend = detail::look_up(detail::grapheme_extend_table, d.c);
            const detail::Lookup hidden = detail::look_up(detail::not_printable_table, d.c);
            if (extend.member || hidden.member) {
                if (!flush(p) || !write_escape(out, d.c, Quote::text)) {
                    return false;
                }
                run = p += d.length;
                continue;
            }
            clean.add(extend.first > hidden.first ? extend.first : hidden.first,
                      extend.last < hidden.last ? extend.last : hidden.last);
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

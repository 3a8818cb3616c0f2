// Tests of the debug form of text and characters: the escapes, where runs and escapes are cut
// into writes, bytes that are not UTF-8, and every code point against the escape rule.
#include "debugform/text.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "debugform/unicode.hpp"
#include "recording_sink.hpp"

namespace {

using debugform::testing::RecordingSink;

std::string utf8(char32_t c) {
    char bytes[4];
    return std::string(bytes, frame::encode_utf8(c, bytes));
}

std::string debug_of(std::string_view text) {
    return debugform::testing::written(
        [text](frame::Formatter& out) { return debugform::write_debug(out, text); }, false);
}

std::string debug_of(char32_t c) {
    return debugform::testing::written(
        [c](frame::Formatter& out) { return debugform::write_debug(out, c); }, false);
}

struct TextCase {
    std::string text;
    std::string shown;  // between the double quotes
};

TEST(TextDebugForm, Escapes) {
    const TextCase cases[] = {
        {"", ""},
        {"plain text", "plain text"},
        {"\"", "\\\""},
        {"\\", "\\\\"},
        {"\t", "\\t"},
        {"\r", "\\r"},
        {"\n", "\\n"},
        {std::string(1, '\0'), "\\0"},
        {"'", "'"},
        {" ", " "},
        {"\x01\x1f", "\\u{1}\\u{1f}"},
        {utf8(0x7F), "\\u{7f}"},            // DELETE
        {utf8(0x85), "\\u{85}"},            // NEXT LINE, a control
        {utf8(0xA0), "\\u{a0}"},            // NO-BREAK SPACE, Zs
        {utf8(0xAD), "\\u{ad}"},            // SOFT HYPHEN, Cf
        {utf8(0x200B), "\\u{200b}"},        // ZERO WIDTH SPACE, Cf
        {utf8(0x200C), "\\u{200c}"},        // ZERO WIDTH NON-JOINER, Grapheme_Extend
        {utf8(0x200D), "\\u{200d}"},        // ZERO WIDTH JOINER, Cf
        {utf8(0x2028), "\\u{2028}"},        // LINE SEPARATOR, Zl
        {utf8(0x2029), "\\u{2029}"},        // PARAGRAPH SEPARATOR, Zp
        {utf8(0x3000), "\\u{3000}"},        // IDEOGRAPHIC SPACE, Zs
        {utf8(0xFE0F), "\\u{fe0f}"},        // VARIATION SELECTOR-16, Grapheme_Extend
        {utf8(0xFEFF), "\\u{feff}"},        // ZERO WIDTH NO-BREAK SPACE, Cf
        {utf8(0xE000), "\\u{e000}"},        // first private use character, Co
        {utf8(0x10FFFF), "\\u{10ffff}"},    // last code point, Cn
        {utf8(0x00E9), utf8(0x00E9)},       // LATIN SMALL LETTER E WITH ACUTE
        {utf8(0x3042), utf8(0x3042)},       // HIRAGANA LETTER A
        {utf8(0x1F600), utf8(0x1F600)},     // GRINNING FACE
        {"e" + utf8(0x0301), "e\\u{301}"},  // COMBINING ACUTE ACCENT after its base letter
        {utf8(0xFF9E), "\\u{ff9e}"},  // HALFWIDTH KATAKANA VOICED SOUND MARK, Other_Grapheme_Extend
        {utf8(0x2B739), utf8(0x2B739)},  // last of CJK Extension C in Unicode 15.0.0
        {utf8(0x2B73A), "\\u{2b73a}"},   // unassigned in 15.0.0
        {utf8(0x3134A), utf8(0x3134A)},  // last of CJK Extension G
        {utf8(0x3134B) + utf8(0x3134F), "\\u{3134b}\\u{3134f}"},  // unassigned in 15.0.0
        {utf8(0x323AF), utf8(0x323AF)},  // last of CJK Extension H, new in 15.0.0
        {utf8(0x323B0), "\\u{323b0}"},   // unassigned in 15.0.0
        {"a\tb\\c" + utf8(0xE9) + "\"d", "a\\tb\\\\c" + utf8(0xE9) + "\\\"d"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(debug_of(c.text), "\"" + c.shown + "\"");
    }
}

TEST(TextDebugForm, OwnedTextAndViewsPrintAlike) {
    const std::string owned = "a\nb";
    const auto show = [](auto text) {
        return debugform::testing::written(
            [&text](frame::Formatter& out) { return debugform::write_debug(out, text); }, true);
    };
    EXPECT_EQ(show(owned), "\"a\\nb\"");
    EXPECT_EQ(show(std::string_view(owned)), "\"a\\nb\"");
    EXPECT_EQ(show("a\nb"), "\"a\\nb\"");
}

// A run of characters that need no escape is one write; an escape goes out one character at a
// time.
TEST(TextDebugForm, RunsAreOneWriteAndEscapesOneCharacterEach) {
    RecordingSink sink;
    frame::Formatter out(sink, frame::FormatOptions{});
    const std::string text = "ab" + utf8(0x3042) + "\n" + utf8(0x301) + "cd";
    EXPECT_TRUE(debugform::write_debug(out, text));
    const std::vector<std::string> writes = {
        "\"", "ab" + utf8(0x3042), "\\", "n", "\\", "u", "{", "3", "0", "1", "}", "cd", "\""};
    EXPECT_EQ(sink.writes, writes);
}

// A sink that fails at its k-th write ends the text there: the writes before it stay, none
// follows, and the routine reports failure, wherever the failing write falls (the opening
// quote, a run, any character of a named or numeric escape, the closing quote).
TEST(TextDebugForm, FailingWriteStopsTheText) {
    const std::string text = "ab\t" + utf8(0x301) + "\xFF" + utf8(0x10FFFF) + "cd";
    RecordingSink whole;
    frame::Formatter whole_out(whole, frame::FormatOptions{});
    ASSERT_TRUE(debugform::write_debug(whole_out, text));
    ASSERT_EQ(whole.text, "\"ab\\t\\u{301}\\u{fffd}\\u{10ffff}cd\"");
    for (std::size_t k = 1; k <= whole.attempts; ++k) {
        SCOPED_TRACE("failing write " + std::to_string(k));
        RecordingSink sink(k);
        frame::Formatter out(sink, frame::FormatOptions{});
        EXPECT_FALSE(debugform::write_debug(out, text));
        EXPECT_EQ(sink.attempts, k);
        EXPECT_EQ(sink.writes, std::vector<std::string>(
                                   whole.writes.begin(),
                                   whole.writes.begin() + static_cast<std::ptrdiff_t>(k - 1)));
    }
}

struct CharacterCase {
    char32_t c;
    std::string shown;
};

TEST(CharacterDebugForm, Form) {
    const CharacterCase cases[] = {
        {U'a', "'a'"},
        {U'\'', "'\\''"},
        {U'"', "'\"'"},
        {U'\n', "'\\n'"},
        {U'\\', "'\\\\'"},
        {U'\0', "'\\0'"},
        {U' ', "' '"},
        {0x301, "'\\u{301}'"},  // COMBINING ACUTE ACCENT
        {0x3042, "'" + utf8(0x3042) + "'"},
    };
    for (const CharacterCase& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(debug_of(c.c), c.shown);
    }
    // Values that are no characters show as numbers, never as raw bytes.
    EXPECT_EQ(debug_of(char32_t{0xD800}), "'\\u{d800}'");
    EXPECT_EQ(debug_of(char32_t{0x110000}), "'\\u{110000}'");
    EXPECT_EQ(debug_of(char32_t{0xFFFFFFFF}), "'\\u{ffffffff}'");
}

// Each maximal ill-formed subpart shows as one escaped U+FFFD, and nothing past the end is
// read (the address sanitizer build catches a read past the string's bytes). A real U+FFFD is
// printable and shows as itself, so bad bytes never look like it.
TEST(TextDebugForm, BytesThatAreNotUtf8) {
    const std::string r = "\\u{fffd}";
    const TextCase cases[] = {
        {"\x80", r},          // continuation byte without a lead
        {"\xFF", r},          // never in UTF-8
        {"a\xC3", "a" + r},   // cut short at the end
        {"\xE3\x81", r},      // three-byte sequence cut short
        {"\xF0\x9F\x98", r},  // four-byte sequence cut short
        {"\xE3\x81"
         "a",
         r + "a"},                    // cut short before ASCII
        {"\xC0\xAF", r + r},          // overlong '/': C0 can never start a sequence
        {"\xE0\x80\xAF", r + r + r},  // overlong, E0 then a byte below A0
        {"\xF0\x80\x80\xAF", r + r + r + r},
        {"\xED\xA0\x80", r + r + r},          // U+D800 encoded
        {"\xED\xBF\xBF", r + r + r},          // U+DFFF encoded
        {"\xF4\x90\x80\x80", r + r + r + r},  // U+110000
        {"\xF5\x80\x80\x80", r + r + r + r},  // lead byte past U+10FFFF
        {"\xE3\x81\xE3\x81\x82", r + utf8(0x3042)},
        {"\xC3\xA9\x80\xC3\xA9", utf8(0xE9) + r + utf8(0xE9)},
        {"\xE2\x80\x8B\xC3", "\\u{200b}" + r},
        {"\xEF\xBF\xBD", utf8(0xFFFD)},  // U+FFFD itself
        {"\xEF\xBF\xBD\xFF\xEF\xBF", utf8(0xFFFD) + r + r},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        // A copy of exactly the text's bytes, so a read past the end is a read out of bounds.
        const std::vector<char> bytes(c.text.begin(), c.text.end());
        EXPECT_EQ(debug_of(std::string_view(bytes.data(), bytes.size())), "\"" + c.shown + "\"");
    }
}

// The escape rule itself, for one code point of a text.
std::string expected_in_text(char32_t c) {
    switch (c) {
        case 0:
            return "\\0";
        case '\t':
            return "\\t";
        case '\n':
            return "\\n";
        case '\r':
            return "\\r";
        case '"':
            return "\\\"";
        case '\\':
            return "\\\\";
        default:
            break;
    }
    if (debugform::is_grapheme_extend(c) || !debugform::is_printable(c)) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "\\u{%x}", static_cast<unsigned>(c));
        return hex;
    }
    return utf8(c);
}

// The ASCII scan looks at 16 and 64 bytes at once, and reads the last few bytes of a text as
// the 16 that end it: every byte value at every place of texts shorter than one step, of a
// step or two and a few, and long enough for the wide steps must still be noticed.
TEST(TextDebugForm, EveryByteAtEveryPlace) {
    for (const std::size_t length : {1u, 3u, 15u, 16u, 17u, 30u, 33u, 81u, 140u}) {
        for (unsigned b = 0; b < 0x100; ++b) {
            const auto byte = static_cast<unsigned char>(b);
            // Alone, no byte from 0x80 up is a character.
            const std::string shown = byte >= 0x80 ? "\\u{fffd}" : expected_in_text(byte);
            for (std::size_t place = 0; place < length; ++place) {
                std::string text(length, 'x');
                text[place] = static_cast<char>(byte);
                const std::string expected = "\"" + std::string(place, 'x') + shown +
                                             std::string(length - 1 - place, 'x') + "\"";
                // Exactly the text's bytes, so that a read past either end is out of bounds.
                const std::vector<char> exact(text.begin(), text.end());
                ASSERT_EQ(debug_of(std::string_view(exact.data(), exact.size())), expected)
                    << "byte " << b << " at " << place << " of " << length;
            }
        }
    }
}

// The well-formed byte sequences of UTF-8, row by row: a lead byte range and the range its
// second byte must fall in; every later byte is 80 to BF.
struct Row {
    unsigned char lead_low, lead_high, second_low, second_high;
    std::size_t length;
};
constexpr Row well_formed[] = {
    {0xC2, 0xDF, 0x80, 0xBF, 2}, {0xE0, 0xE0, 0xA0, 0xBF, 3}, {0xE1, 0xEC, 0x80, 0xBF, 3},
    {0xED, 0xED, 0x80, 0x9F, 3}, {0xEE, 0xEF, 0x80, 0xBF, 3}, {0xF0, 0xF0, 0x90, 0xBF, 4},
    {0xF1, 0xF3, 0x80, 0xBF, 4}, {0xF4, 0xF4, 0x80, 0x8F, 4},
};

// What the text form of arbitrary bytes should be, worked out from the rows above: a
// well-formed sequence is its character; otherwise the longest start of one that the bytes
// hold (at least one byte) is one escaped U+FFFD.
std::string expected_for_bytes(const std::string& bytes) {
    std::string shown = "\"";
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
        if (at(i) < 0x80) {
            shown += expected_in_text(at(i));
            ++i;
            continue;
        }
        std::size_t matched = 1;
        bool whole = false;
        for (const Row& row : well_formed) {
            if (at(i) < row.lead_low || at(i) > row.lead_high) {
                continue;
            }
            while (matched < row.length && i + matched < bytes.size()) {
                const unsigned char low = matched == 1 ? row.second_low : 0x80;
                const unsigned char high = matched == 1 ? row.second_high : 0xBF;
                if (at(i + matched) < low || at(i + matched) > high) {
                    break;
                }
                ++matched;
            }
            whole = matched == row.length;
        }
        if (whole) {
            char32_t c = at(i) & (matched == 2 ? 0x1F : matched == 3 ? 0x0F : 0x07);
            for (std::size_t k = 1; k < matched; ++k) {
                c = c << 6 | (at(i + k) & 0x3F);
            }
            shown += expected_in_text(c);
        } else {
            shown += "\\u{fffd}";
        }
        i += matched;
    }
    return shown + "\"";
}

// Every lead byte with every second byte, and third and fourth bytes from the edges of their
// ranges where the first ones could still start a character; each sequence, well-formed or not,
// shows as the rows above say: alone, before one byte of ASCII, before enough bytes that the
// scan's loops read it whole, and there after a character of the length its lead byte starts,
// so that the loop for that length meets it in its stride.
TEST(TextDebugForm, EveryShortByteSequence) {
    const unsigned char edges[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90,
                                   0x9F, 0xA0, 0xBF, 0xC0, 0xE1, 0xFF};
    std::size_t wrong = 0;
    const auto check = [&](const std::string& bytes) {
        const auto lead = static_cast<unsigned char>(bytes[0]);
        const std::string before = utf8(lead < 0xE0 ? 0xE9 : lead < 0xF0 ? 0x3042 : 0x1F600);
        for (const std::string& text :
             {bytes, bytes + "z", bytes + "zzz", before + bytes + "zzz"}) {
            const std::vector<char> exact(text.begin(), text.end());
            if (debug_of(std::string_view(exact.data(), exact.size())) !=
                    expected_for_bytes(text) &&
                ++wrong <= 10) {
                ADD_FAILURE() << testing::PrintToString(text);
            }
        }
    };
    const auto continues = [](unsigned char b) { return b >= 0x80 && b <= 0xBF; };
    for (unsigned lead = 0x80; lead < 0x100; ++lead) {
        const auto l = static_cast<char>(lead);
        check(std::string(1, l));
        for (unsigned second = 0; second < 0x100; ++second) {
            const auto s = static_cast<char>(second);
            check({l, s});
            if (lead < 0xE0 || !continues(static_cast<unsigned char>(second))) {
                continue;
            }
            for (const unsigned char third : edges) {
                const auto t = static_cast<char>(third);
                check({l, s, t});
                if (lead < 0xF0 || !continues(third)) {
                    continue;
                }
                for (const unsigned char fourth : edges) {
                    check({l, s, t, static_cast<char>(fourth)});
                }
            }
        }
    }
    EXPECT_EQ(wrong, 0u);
}

// Every scalar value, all in one text, in order and shuffled: the scan's shortcuts (the ASCII
// words, the remembered span of code points needing no escape) must agree with the rule.
TEST(TextDebugForm, EveryCodePointFollowsTheRule) {
    std::vector<char32_t> code_points;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (c < 0xD800 || c > 0xDFFF) {
            code_points.push_back(c);
        }
    }
    std::mt19937 random(20230913);
    std::vector<char32_t> shuffled = code_points;
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    for (const auto* order : {&code_points, &shuffled}) {
        std::string text;
        std::string expected = "\"";
        for (const char32_t c : *order) {
            text += utf8(c);
            expected += expected_in_text(c);
        }
        expected += "\"";
        const std::string shown = debug_of(text);
        const auto [at, unused] =
            std::mismatch(shown.begin(), shown.end(), expected.begin(), expected.end());
        const auto offset = static_cast<std::size_t>(at - shown.begin());
        EXPECT_TRUE(shown == expected)
            << "first difference at byte " << offset << ": "
            << testing::PrintToString(shown.substr(offset, 40)) << " instead of "
            << testing::PrintToString(expected.substr(offset, 40));
    }
}

}  // namespace

// Tests of the Unicode 15.0.0 classifications: every code point against an answer worked out
// here from the Unicode Character Database files (parsed afresh, by code that shares nothing
// with the table generator), spot checks at the edges of assigned blocks, and the combined
// needs-escape answer that the text scan uses.
#include "debugform/unicode.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "unicode_tables.hpp"

namespace {

constexpr char32_t code_space = 0x110000;

std::vector<std::string> lines_of(const std::string& name) {
    const std::string path = std::string(DEBUGFORM_UCD_DIR) + "/" + name;
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr) {
        ADD_FAILURE() << "cannot open " << path << " (Debian package unicode-data)";
        return {};
    }
    std::vector<std::string> lines;
    char buffer[1024];
    while (std::fgets(buffer, sizeof buffer, file) != nullptr) {
        lines.emplace_back(buffer, std::strcspn(buffer, "\r\n"));
    }
    std::fclose(file);
    return lines;
}

char32_t hex(const char* text, char** end) {
    return static_cast<char32_t>(std::strtoul(text, end, 16));
}

struct Ucd {
    std::vector<std::string> category = std::vector<std::string>(code_space, "Cn");
    std::vector<bool> grapheme_extend = std::vector<bool>(code_space);
    std::vector<bool> other_grapheme_extend = std::vector<bool>(code_space);
};

// Sets `flag` for every code point that `file` lists with `property`, as "X ; P" or
// "X..Y ; P".
void read_property(const std::string& file, const char* property, std::vector<bool>& flag) {
    for (const std::string& line : lines_of(file)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        char* rest = nullptr;
        const char32_t first = hex(line.c_str(), &rest);
        const char32_t last = std::strncmp(rest, "..", 2) == 0 ? hex(rest + 2, &rest) : first;
        while (*rest == ' ' || *rest == ';') {
            ++rest;
        }
        const std::size_t length = std::strlen(property);
        if (std::strncmp(rest, property, length) == 0 &&
            (rest[length] == ' ' || rest[length] == '#' || rest[length] == '\0')) {
            for (char32_t c = first; c <= last; ++c) {
                flag[c] = true;
            }
        }
    }
}

const Ucd& ucd() {
    static const Ucd data = [] {
        Ucd d;
        char32_t range_start = 0;
        for (const std::string& line : lines_of("UnicodeData.txt")) {
            const std::size_t semi1 = line.find(';');
            const std::size_t semi2 = line.find(';', semi1 + 1);
            const std::size_t semi3 = line.find(';', semi2 + 1);
            const char32_t c = hex(line.c_str(), nullptr);
            const std::string name = line.substr(semi1 + 1, semi2 - semi1 - 1);
            const std::string category = line.substr(semi2 + 1, semi3 - semi2 - 1);
            if (name.find(", First>") != std::string::npos) {
                range_start = c;
            } else if (name.find(", Last>") != std::string::npos) {
                for (char32_t r = range_start; r < c; ++r) {
                    d.category[r] = category;
                }
            }
            d.category[c] = category;
        }
        read_property("DerivedCoreProperties.txt", "Grapheme_Extend", d.grapheme_extend);
        read_property("PropList.txt", "Other_Grapheme_Extend", d.other_grapheme_extend);
        return d;
    }();
    return data;
}

bool printable_by_ucd(char32_t c) {
    const std::string& cat = ucd().category[c];
    if (cat == "Zs") {
        return c == 0x20;
    }
    return cat != "Cc" && cat != "Cf" && cat != "Cs" && cat != "Co" && cat != "Cn" && cat != "Zl" &&
           cat != "Zp";
}

TEST(UnicodeTables, DataFilesAreVersion15) {
    const std::vector<std::string> derived = lines_of("DerivedCoreProperties.txt");
    ASSERT_FALSE(derived.empty());
    EXPECT_EQ(derived[0], "# DerivedCoreProperties-15.0.0.txt");
    const std::vector<std::string> props = lines_of("PropList.txt");
    ASSERT_FALSE(props.empty());
    EXPECT_EQ(props[0], "# PropList-15.0.0.txt");
}

// Grapheme_Extend is Mn, Me and Other_Grapheme_Extend; the derived file must say so too, or
// the files do not belong together.
TEST(UnicodeTables, GraphemeExtendIsItsDefinition) {
    std::size_t mismatches = 0;
    for (char32_t c = 0; c < code_space; ++c) {
        const std::string& cat = ucd().category[c];
        const bool defined = cat == "Mn" || cat == "Me" || ucd().other_grapheme_extend[c];
        mismatches += defined != ucd().grapheme_extend[c];
    }
    EXPECT_EQ(mismatches, 0u);
}

TEST(UnicodeTables, EveryCodePointAsTheDatabaseSays) {
    std::size_t shown = 0;
    for (char32_t c = 0; c < code_space; ++c) {
        const bool printable = printable_by_ucd(c);
        const bool extend = ucd().grapheme_extend[c];
        if (debugform::is_printable(c) != printable || debugform::is_grapheme_extend(c) != extend) {
            ADD_FAILURE() << std::hex << "U+" << static_cast<unsigned>(c) << ": printable "
                          << printable << ", Grapheme_Extend " << extend;
            if (++shown == 20) {
                return;
            }
        }
    }
}

TEST(UnicodeTables, NoCharacterPastTheCodeSpace) {
    for (const char32_t c : {char32_t{0x110000}, char32_t{0x7FFFFFFF}, char32_t{0xFFFFFFFF}}) {
        EXPECT_FALSE(debugform::is_printable(c));
        EXPECT_FALSE(debugform::is_grapheme_extend(c));
    }
}

TEST(UnicodeTables, EdgesOfBlocks) {
    struct Edge {
        char32_t c;
        bool printable;
        bool extend;
    };
    const Edge edges[] = {
        {0x001F, false, false},  // INFORMATION SEPARATOR ONE
        {0x0020, true, false},   // SPACE
        {0x007E, true, false},   // TILDE
        {0x007F, false, false},  // DELETE
        {0x009F, false, false},  // APPLICATION PROGRAM COMMAND
        {0x00A0, false, false},  // NO-BREAK SPACE
        {0x00A1, true, false},   // INVERTED EXCLAMATION MARK
        {0x00AD, false, false},  // SOFT HYPHEN
        {0x02FF, true, false},   // MODIFIER LETTER LOW LEFT ARROW
        {0x0300, true, true},    // COMBINING GRAVE ACCENT
        {0x036F, true, true},    // COMBINING LATIN SMALL LETTER X
        {0x0370, true, false},   // GREEK CAPITAL LETTER HETA
        {0x0378, false, false},  // unassigned
        {0x200B, false, false},  // ZERO WIDTH SPACE
        {0x200C, false, true},   // ZERO WIDTH NON-JOINER, Cf
        {0x200D, false, false},  // ZERO WIDTH JOINER
        {0xD800, false, false},  // first surrogate
        {0xDFFF, false, false},  // last surrogate
        {0xE000, false, false},  // first private use character
        {0xF8FF, false, false},  // last private use character of the BMP
        {0xF900, true, false},   // CJK COMPATIBILITY IDEOGRAPH-F900
        {0xFE00, true, true},    // VARIATION SELECTOR-1
        {0xFE0F, true, true},    // VARIATION SELECTOR-16
        {0xFF9E, true, true},    // HALFWIDTH KATAKANA VOICED SOUND MARK
        {0xFF9F, true, true},    // HALFWIDTH KATAKANA SEMI-VOICED SOUND MARK
        {0xFFFD, true, false},   // REPLACEMENT CHARACTER
        {0xFFFF, false, false},  // noncharacter
        {0x10000, true, false},  // LINEAR B SYLLABLE B008 A
        {0x1F600, true, false},  // GRINNING FACE
        {0x2B739, true, false},  // last of CJK Extension C in 15.0.0
        {0x2B73A, false, false},  {0x3134A, true, false},  // last of CJK Extension G
        {0x3134B, false, false},  {0x3134F, false, false},
        {0x31350, true, false},  // first of CJK Extension H, new in 15.0.0
        {0x323AF, true, false},  // last of CJK Extension H
        {0x323B0, false, false},  {0xE0001, false, false},  // LANGUAGE TAG, Cf
        {0xE0020, false, true},                             // TAG SPACE, Cf with Grapheme_Extend
        {0xE0100, true, true},                              // VARIATION SELECTOR-17
        {0xF0000, false, false},                            // plane 15 private use
        {0x10FFFF, false, false},
    };
    for (const Edge& e : edges) {
        SCOPED_TRACE(testing::Message() << std::hex << "U+" << static_cast<unsigned>(e.c));
        EXPECT_EQ(debugform::is_printable(e.c), e.printable);
        EXPECT_EQ(debugform::is_grapheme_extend(e.c), e.extend);
    }
}

// The one question the text scan asks of the tables, for every code point and past the end
// of the code space.
TEST(UnicodeTables, NeedsEscapeIsNotPrintableOrGraphemeExtend) {
    std::size_t shown = 0;
    for (char32_t c = 0; c < code_space; ++c) {
        const bool expected = !printable_by_ucd(c) || ucd().grapheme_extend[c];
        if (debugform::detail::table_needs_escape(c) != expected) {
            ADD_FAILURE() << std::hex << "U+" << static_cast<unsigned>(c) << ": needs escape "
                          << expected;
            if (++shown == 20) {
                return;
            }
        }
    }
    for (const char32_t c : {char32_t{0x110000}, char32_t{0x7FFFFFFF}, char32_t{0xFFFFFFFF}}) {
        EXPECT_TRUE(debugform::detail::table_needs_escape(c));
    }
}

}  // namespace

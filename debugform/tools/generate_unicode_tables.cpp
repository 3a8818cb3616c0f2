// Writes debugform/src/unicode_data.hpp from the Unicode Character Database files of Debian's
// unicode-data package, so that the text escapes answer "printable?" and "Grapheme_Extend?"
// exactly as Unicode 15.0.0 does. Run by hand when the tables must change:
//
//   generate_unicode_tables /usr/share/unicode debugform/src/unicode_data.hpp
//
// It refuses files of any other Unicode version.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t code_space = 0x110000;
constexpr const char* version = "15.0.0";

[[noreturn]] void die(const std::string& message) {
    std::cerr << "generate_unicode_tables: " << message << '\n';
    std::exit(1);
}

std::ifstream open(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        die("cannot read " + path);
    }
    return in;
}

std::uint32_t parse_hex(const std::string& text, const std::string& where) {
    std::size_t used = 0;
    unsigned long value = 0;
    try {
        value = std::stoul(text, &used, 16);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used == 0 || used != text.size() || value >= code_space) {
        die("bad code point '" + text + "' in " + where);
    }
    return static_cast<std::uint32_t>(value);
}

std::string trim(const std::string& text) {
    const auto begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) {
        return {};
    }
    const auto end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}

// The folder's ReadMe names the version of every file in it; DerivedCoreProperties.txt also
// names its own in its first line.
void check_version(const std::string& dir) {
    std::ifstream readme = open(dir + "/ReadMe.txt");
    const std::string wanted = "for Version " + std::string(version) + " of the Unicode Standard";
    bool found = false;
    for (std::string line; std::getline(readme, line);) {
        if (line.find(wanted) != std::string::npos) {
            found = true;
        }
    }
    if (!found) {
        die(dir + "/ReadMe.txt does not say \"" + wanted + "\"");
    }
    std::ifstream derived = open(dir + "/DerivedCoreProperties.txt");
    std::string first;
    std::getline(derived, first);
    if (first != "# DerivedCoreProperties-" + std::string(version) + ".txt") {
        die("DerivedCoreProperties.txt is not version " + std::string(version) + ": " + first);
    }
}

// General category of every code point; those UnicodeData.txt does not list are Cn, and a
// "<..., First>" line with its "<..., Last>" line covers the whole range between.
std::vector<std::string> read_categories(const std::string& dir) {
    const std::string path = dir + "/UnicodeData.txt";
    std::ifstream in = open(path);
    std::vector<std::string> category(code_space, "Cn");
    std::int64_t open_first = -1;
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) {
            continue;
        }
        std::vector<std::string> fields;
        std::stringstream split(line);
        for (std::string field; std::getline(split, field, ';');) {
            fields.push_back(field);
        }
        if (fields.size() < 3) {
            die("short line in " + path + ": " + line);
        }
        const std::uint32_t cp = parse_hex(fields[0], path);
        const std::string& name = fields[1];
        const std::string& cat = fields[2];
        if (name.size() > 8 && name.ends_with(", First>")) {
            open_first = cp;
            continue;
        }
        std::uint32_t first = cp;
        if (name.size() > 7 && name.ends_with(", Last>")) {
            if (open_first < 0) {
                die("range end without start in " + path + ": " + line);
            }
            first = static_cast<std::uint32_t>(open_first);
            open_first = -1;
        } else if (open_first >= 0) {
            die("range start without end in " + path);
        }
        for (std::uint32_t c = first; c <= cp; ++c) {
            category[c] = cat;
        }
    }
    return category;
}

std::vector<bool> read_grapheme_extend(const std::string& dir) {
    const std::string path = dir + "/DerivedCoreProperties.txt";
    std::ifstream in = open(path);
    std::vector<bool> has(code_space, false);
    for (std::string line; std::getline(in, line);) {
        line = line.substr(0, line.find('#'));
        const auto semi = line.find(';');
        if (semi == std::string::npos || trim(line.substr(semi + 1)) != "Grapheme_Extend") {
            continue;
        }
        const std::string span = trim(line.substr(0, semi));
        const auto dots = span.find("..");
        const std::uint32_t first = parse_hex(span.substr(0, dots), path);
        const std::uint32_t last =
            dots == std::string::npos ? first : parse_hex(span.substr(dots + 2), path);
        for (std::uint32_t c = first; c <= last; ++c) {
            has[c] = true;
        }
    }
    return has;
}

// Code points are grouped in blocks of 128; each block's 128 answers are two 64-bit words of
// bits, bit i of word w standing for the block's code point 64 * w + i.
constexpr unsigned block_shift = 7;
constexpr std::uint32_t block_size = 1u << block_shift;
constexpr std::size_t block_words = block_size / 64;

using Block = std::array<std::uint64_t, block_words>;

// A property of every code point below `limit` as a two-stage table: one byte per block of
// code points naming its bitmap among the distinct ones.
struct Bitmap {
    std::uint32_t limit = 0;
    std::vector<std::uint8_t> index;
    std::vector<Block> blocks;
};

Bitmap make_bitmap(const std::vector<bool>& member, std::uint32_t limit) {
    Bitmap table;
    table.limit = limit;
    for (std::uint32_t first = 0; first < limit; first += block_size) {
        Block block{};
        for (std::uint32_t i = 0; i < block_size; ++i) {
            if (member[first + i]) {
                block[i / 64] |= std::uint64_t{1} << (i % 64);
            }
        }
        std::size_t at = 0;
        while (at < table.blocks.size() && table.blocks[at] != block) {
            ++at;
        }
        if (at == table.blocks.size()) {
            if (at == 256) {
                die("more than 256 distinct blocks: the index would not fit in a byte");
            }
            table.blocks.push_back(block);
        }
        table.index.push_back(static_cast<std::uint8_t>(at));
    }
    return table;
}

struct Range {
    std::uint32_t first;
    std::uint32_t last;
};

// The members from `from` on, as inclusive ranges.
std::vector<Range> ranges_of(const std::vector<bool>& member, std::uint32_t from) {
    std::vector<Range> ranges;
    for (std::uint32_t c = from; c < code_space; ++c) {
        if (!member[c]) {
            continue;
        }
        if (!ranges.empty() && ranges.back().last + 1 == c) {
            ranges.back().last = c;
        } else {
            ranges.push_back({c, c});
        }
    }
    return ranges;
}

std::string hex(std::uint64_t value, int digits) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "0x%0*llX", digits,
                  static_cast<unsigned long long>(value));
    return buffer;
}

void write_bitmap(std::ostream& out, const std::string& name, const Bitmap& table) {
    out << "inline constexpr std::uint8_t " << name << "_index[" << table.index.size() << "] = {";
    for (std::size_t i = 0; i < table.index.size(); ++i) {
        out << (i % 16 == 0 ? "\n    " : " ") << static_cast<unsigned>(table.index[i]) << ',';
    }
    out << "\n};\n";
    // The first block that uses each bitmap, so a reader can find where it comes from.
    std::vector<std::uint32_t> first_user(table.blocks.size(), 0);
    for (std::size_t i = table.index.size(); i-- > 0;) {
        first_user[table.index[i]] = static_cast<std::uint32_t>(i) << block_shift;
    }
    out << "inline constexpr std::uint64_t " << name << "_blocks[" << table.blocks.size() << "]["
        << block_words << "] = {\n";
    for (std::size_t b = 0; b < table.blocks.size(); ++b) {
        out << "    {";
        for (std::size_t i = 0; i < block_words; ++i) {
            out << (i == 0 ? "" : ", ") << hex(table.blocks[b][i], 16);
        }
        out << "},  // " << b << ": U+" << hex(first_user[b], 4).substr(2) << "\n";
    }
    out << "};\n\n";
}

void write_ranges(std::ostream& out, const std::string& name, const std::vector<Range>& ranges) {
    if (ranges.empty()) {
        die(name + " is empty");
    }
    out << "inline constexpr char32_t " << name << "[" << ranges.size() << "][2] = {\n";
    for (const Range& r : ranges) {
        out << "    {" << hex(r.first, 4) << ", " << hex(r.last, 4) << "},\n";
    }
    out << "};\n\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        die("usage: generate_unicode_tables UCD_FOLDER OUTPUT_FILE");
    }
    const std::string dir = argv[1];
    check_version(dir);
    const std::vector<std::string> category = read_categories(dir);
    const std::vector<bool> extend = read_grapheme_extend(dir);
    std::vector<bool> not_printable(code_space);
    std::vector<bool> needs_escape(code_space);
    std::vector<bool> extend_not_printable(code_space);
    std::uint32_t clean_end = 0;  // one past the last code point that needs no escape
    for (std::uint32_t c = 0; c < code_space; ++c) {
        const std::string& cat = category[c];
        not_printable[c] = cat == "Cc" || cat == "Cf" || cat == "Cs" || cat == "Co" ||
                           cat == "Cn" || cat == "Zl" || cat == "Zp" || (cat == "Zs" && c != 0x20);
        needs_escape[c] = not_printable[c] || extend[c];
        extend_not_printable[c] = not_printable[c] && extend[c];
        if (!needs_escape[c]) {
            clean_end = c + 1;
        }
    }
    // Past the last block holding a character that needs no escape, every code point needs
    // one; past the supplementary multilingual plane, Grapheme_Extend has a few ranges only.
    const std::uint32_t escape_limit = (clean_end + block_size - 1) & ~(block_size - 1);
    constexpr std::uint32_t extend_limit = 0x20000;
    const Bitmap escape_table = make_bitmap(needs_escape, escape_limit);
    const Bitmap extend_table = make_bitmap(extend, extend_limit);

    std::ostringstream out;
    out << "// Generated from UCD " << version
        << " by debugform/tools/generate_unicode_tables.cpp; do not edit.\n"
           "// Which code points need a numeric escape in a debug form (those that are not "
           "printable:\n"
           "// general category Cc, Cf, Cs, Co, Cn, Zl, Zp, and Zs but U+0020; and those with\n"
           "// Grapheme_Extend), and which have Grapheme_Extend, as bitmaps of "
        << block_size
        << " code points each that\n"
           "// the blocks with the same one share: code point c is bit c % 64 of word c / 64 % 2 "
           "of the\n"
           "// block that entry c / "
        << block_size
        << " of the index names.\n"
           "#pragma once\n\n"
           "#include <cstdint>\n\n"
           "namespace debugform::detail::unicode_data {\n\n"
           "inline constexpr unsigned block_shift = "
        << block_shift
        << ";\n\n"
           "// clang-format off\n"
           "// Every code point from "
        << hex(escape_limit, 4) << " on needs an escape.\n";
    write_bitmap(out, "needs_escape", escape_table);
    out << "// Grapheme_Extend below " << hex(extend_limit, 4) << ".\n";
    write_bitmap(out, "grapheme_extend", extend_table);
    out << "// From " << hex(extend_limit, 4) << " on, Grapheme_Extend is these ranges only.\n";
    write_ranges(out, "grapheme_extend_beyond", ranges_of(extend, extend_limit));
    out << "// The code points with Grapheme_Extend that are not printable either.\n";
    write_ranges(out, "grapheme_extend_not_printable", ranges_of(extend_not_printable, 0));
    out << "// clang-format on\n\n"
           "}  // namespace debugform::detail::unicode_data\n";

    std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
    file << out.str();
    if (!file.flush()) {
        die(std::string("cannot write ") + argv[2]);
    }
    std::cerr << "needs escape: " << escape_table.blocks.size() << " distinct blocks below "
              << hex(escape_limit, 4) << "; Grapheme_Extend: " << extend_table.blocks.size()
              << " below " << hex(extend_limit, 4) << '\n';
    return 0;
}

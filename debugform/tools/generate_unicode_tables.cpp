// Writes debugform/src/unicode_tables.cpp from the Unicode Character Database files of Debian's
// unicode-data package, so that the text escapes answer "printable?" and "Grapheme_Extend?"
// exactly as Unicode 15.0.0 does. Run by hand when the tables must change:
//
//   generate_unicode_tables /usr/share/unicode debugform/src/unicode_tables.cpp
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

struct Table {
    std::vector<std::array<std::uint32_t, 2>> ranges;  // offsets within the plane
    std::array<std::size_t, 18> plane_start{};
};

Table make_table(const std::vector<bool>& member) {
    Table table;
    for (std::uint32_t plane = 0; plane < 17; ++plane) {
        table.plane_start[plane] = table.ranges.size();
        for (std::uint32_t low = 0; low <= 0xFFFF; ++low) {
            if (!member[plane << 16 | low]) {
                continue;
            }
            if (!table.ranges.empty() && table.plane_start[plane] < table.ranges.size() &&
                table.ranges.back()[1] + 1 == low) {
                table.ranges.back()[1] = low;
            } else {
                table.ranges.push_back({low, low});
            }
        }
    }
    table.plane_start[17] = table.ranges.size();
    return table;
}

void write_table(std::ostream& out, const std::string& name, const Table& table) {
    char buffer[32];
    out << "constexpr Range16 " << name << "_ranges[] = {\n";
    for (std::uint32_t plane = 0; plane < 17; ++plane) {
        const std::size_t begin = table.plane_start[plane];
        const std::size_t end = table.plane_start[plane + 1];
        std::snprintf(buffer, sizeof buffer, "%X", plane);
        out << "    // plane " << buffer << ": " << end - begin << " ranges\n";
        std::size_t column = 0;
        for (std::size_t i = begin; i < end; ++i) {
            std::snprintf(buffer, sizeof buffer, "{0x%04X, 0x%04X},", table.ranges[i][0],
                          table.ranges[i][1]);
            out << (column == 0 ? "    " : " ") << buffer;
            if (++column == 5) {
                out << '\n';
                column = 0;
            }
        }
        if (column != 0) {
            out << '\n';
        }
    }
    out << "};\n";
    out << "constexpr std::uint16_t " << name << "_plane_start[plane_count + 1] = {\n";
    for (std::size_t p = 0; p < 18; ++p) {
        out << (p % 9 == 0 ? "    " : " ") << table.plane_start[p] << ','
            << (p % 9 == 8 ? "\n" : "");
    }
    out << "};\n";
    out << "static_assert(ranges_are_sorted_and_disjoint(" << name << "_ranges, " << name
        << "_plane_start));\n\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        die("usage: generate_unicode_tables UCD_FOLDER OUTPUT_FILE");
    }
    const std::string dir = argv[1];
    check_version(dir);
    const std::vector<std::string> category = read_categories(dir);
    std::vector<bool> not_printable(code_space);
    for (std::uint32_t c = 0; c < code_space; ++c) {
        const std::string& cat = category[c];
        not_printable[c] = cat == "Cc" || cat == "Cf" || cat == "Cs" || cat == "Co" ||
                           cat == "Cn" || cat == "Zl" || cat == "Zp" || (cat == "Zs" && c != 0x20);
    }
    const Table printable = make_table(not_printable);
    const Table extend = make_table(read_grapheme_extend(dir));

    std::ostringstream out;
    out << "// Generated from UCD " << version
        << " by debugform/tools/generate_unicode_tables.cpp; do not edit.\n"
           "// The code points that are not printable (general category Cc, Cf, Cs, Co, Cn, Zl,\n"
           "// Zp, and Zs but U+0020) and those with Grapheme_Extend, as ranges within each "
           "plane.\n"
           "#include \"unicode_tables.hpp\"\n\n"
           "namespace debugform::detail {\n\n"
           "namespace {\n\n"
           "// clang-format off\n";
    write_table(out, "not_printable", printable);
    write_table(out, "grapheme_extend", extend);
    out << "// clang-format on\n\n"
           "}  // namespace\n\n"
           "const RangeTable not_printable_table = {\n"
           "    not_printable_ranges, not_printable_plane_start,\n"
           "    sizeof not_printable_ranges + sizeof not_printable_plane_start};\n"
           "const RangeTable grapheme_extend_table = {\n"
           "    grapheme_extend_ranges, grapheme_extend_plane_start,\n"
           "    sizeof grapheme_extend_ranges + sizeof grapheme_extend_plane_start};\n\n"
           "}  // namespace debugform::detail\n";

    std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
    file << out.str();
    if (!file.flush()) {
        die(std::string("cannot write ") + argv[2]);
    }
    std::cerr << "not printable: " << printable.ranges.size()
              << " ranges; Grapheme_Extend: " << extend.ranges.size() << " ranges\n";
    return 0;
}

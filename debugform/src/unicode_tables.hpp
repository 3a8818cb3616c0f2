// The shape of the two Unicode property tables that the text escapes consult, shared by the
// generated data in unicode_tables.cpp and the lookups in unicode.cpp. A table lists the code
// points that have the property as sorted, disjoint, inclusive ranges, cut at plane boundaries
// so that each bound fits in 16 bits; that keeps both tables together a few kilobytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace debugform::detail {

inline constexpr std::size_t plane_count = 17;

/// Code points `first` to `last` (both included) of one plane, as offsets within the plane.
struct Range16 {
    std::uint16_t first;
    std::uint16_t last;
};

/// The ranges of plane p are `ranges[plane_start[p]]` up to, not including,
/// `ranges[plane_start[p + 1]]`.
struct RangeTable {
    const Range16* ranges;
    const std::uint16_t* plane_start;
    std::size_t bytes;  // storage of both arrays
};

/// True when every plane's ranges are ordered, each range is non-empty, and no two ranges
/// touch or overlap (touching ones would have been merged).
template <std::size_t N>
constexpr bool ranges_are_sorted_and_disjoint(const Range16 (&ranges)[N],
                                              const std::uint16_t (&plane_start)[plane_count + 1]) {
    if (plane_start[0] != 0 || plane_start[plane_count] != N) {
        return false;
    }
    for (std::size_t p = 0; p < plane_count; ++p) {
        if (plane_start[p] > plane_start[p + 1]) {
            return false;
        }
        for (std::size_t i = plane_start[p]; i < plane_start[p + 1]; ++i) {
            if (ranges[i].first > ranges[i].last) {
                return false;
            }
            if (i > plane_start[p] && ranges[i - 1].last + 1 >= ranges[i].first) {
                return false;
            }
        }
    }
    return true;
}

/// Code points that are not printable: general category Cc, Cf, Cs, Co, Cn, Zl, Zp, and Zs
/// except U+0020.
extern const RangeTable not_printable_table;
/// Code points with the Grapheme_Extend property.
extern const RangeTable grapheme_extend_table;

}  // namespace debugform::detail

namespace debugform::detail {

/// The answer of one table for one code point, and the code points around it that share the
/// answer: every code point from `first` to `last` has `member` as its answer too. Scanning
/// text of one script keeps hitting the same span and can skip the search.
struct Lookup {
    bool member;
    char32_t first;
    char32_t last;
};

/// Looks `c` (at most U+10FFFF) up in `table`.
Lookup look_up(const RangeTable& table, char32_t c) noexcept;

}  // namespace debugform::detail

// Searches of the generated Unicode tables. Each plane has its own short run of ranges, so a
// lookup is one index into the plane table and a binary search over at most a few hundred
// 16-bit pairs.
#include "debugform/unicode.hpp"

#include <cstdint>

#include "unicode_tables.hpp"

namespace debugform {

namespace detail {

Lookup look_up(const RangeTable& table, char32_t c) noexcept {
    const char32_t plane = c >> 16;
    const auto low = static_cast<std::uint16_t>(c & 0xFFFF);
    const Range16* begin = table.ranges + table.plane_start[plane];
    const Range16* end = table.ranges + table.plane_start[plane + 1];
    // The first range that does not end before `low`, by a binary search whose steps are
    // conditional moves rather than branches that the processor would guess wrong half the time.
    const Range16* at = begin;
    if (begin != end) {
        for (auto count = static_cast<std::size_t>(end - begin); count > 1;) {
            const std::size_t half = count / 2;
            at = at[half - 1].last < low ? at + half : at;
            count -= half;
        }
        at += at->last < low ? 1 : 0;
    }
    const char32_t base = plane << 16;
    if (at != end && at->first <= low) {
        return {true, base | at->first, base | at->last};
    }
    const char32_t gap_first = at == begin ? base : (base | (at - 1)->last) + 1;
    const char32_t gap_last = at == end ? base | 0xFFFF : (base | at->first) - 1;
    return {false, gap_first, gap_last};
}

bool table_says_printable(char32_t c) noexcept {
    return c <= 0x10FFFF && !look_up(not_printable_table, c).member;
}

}  // namespace detail

bool is_grapheme_extend(char32_t c) noexcept {
    return c <= 0x10FFFF && detail::look_up(detail::grapheme_extend_table, c).member;
}

std::size_t unicode_table_bytes() noexcept {
    return detail::not_printable_table.bytes + detail::grapheme_extend_table.bytes;
}

}  // namespace debugform

// Lookups in the generated Unicode tables (unicode_data.hpp), shared by the classifications in
// unicode.cpp and the text scan in text.cpp. The scan asks one question per character, "does it
// need a numeric escape?", and gets it from one two-stage bitmap: an index byte per block of 128
// code points, then one bit of that block's bitmap. Printable and Grapheme_Extend are answered
// exactly from the same data, plus a Grapheme_Extend bitmap and two short lists of ranges.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "unicode_data.hpp"

namespace debugform::detail {

namespace unicode_data {

/// Whether `c`, below `std::size(index)` blocks, is set in the two-stage bitmap.
template <std::size_t IndexSize, std::size_t BlockCount>
constexpr bool bitmap_has(const std::uint8_t (&index)[IndexSize],
                          const std::uint64_t (&blocks)[BlockCount][2], char32_t c) noexcept {
    const std::uint64_t word = blocks[index[c >> block_shift]][(c >> 6) & 1];
    return ((word >> (c & 63)) & 1) != 0;
}

/// True when every index entry names a block that exists.
template <std::size_t IndexSize>
constexpr bool index_in_range(const std::uint8_t (&index)[IndexSize], std::size_t block_count) {
    for (const std::uint8_t entry : index) {
        if (entry >= block_count) {
            return false;
        }
    }
    return true;
}

/// True when the ranges are ordered, non-empty and apart, so a scan may stop at the first range
/// that ends at or after the code point.
template <std::size_t N>
constexpr bool ranges_are_sorted_and_disjoint(const char32_t (&ranges)[N][2]) {
    for (std::size_t i = 0; i < N; ++i) {
        if (ranges[i][0] > ranges[i][1] || (i > 0 && ranges[i - 1][1] + 1 >= ranges[i][0])) {
            return false;
        }
    }
    return true;
}

/// Whether `c` lies in one of the sorted `ranges`.
template <std::size_t N>
constexpr bool in_ranges(const char32_t (&ranges)[N][2], char32_t c) noexcept {
    for (const auto& range : ranges) {
        if (c <= range[1]) {
            return c >= range[0];
        }
    }
    return false;
}

/// Blocks of code points that the needs-escape bitmap covers; from there on all need one.
inline constexpr std::uint32_t needs_escape_block_count = std::size(needs_escape_index);
inline constexpr char32_t needs_escape_limit = needs_escape_block_count << block_shift;
/// From here on, Grapheme_Extend is in `grapheme_extend_beyond`.
inline constexpr char32_t grapheme_extend_limit = std::size(grapheme_extend_index) << block_shift;

// A block is two 64-bit words.
static_assert(block_shift == 7);
static_assert(index_in_range(needs_escape_index, std::size(needs_escape_blocks)));
static_assert(index_in_range(grapheme_extend_index, std::size(grapheme_extend_blocks)));
static_assert(ranges_are_sorted_and_disjoint(grapheme_extend_beyond));
static_assert(ranges_are_sorted_and_disjoint(grapheme_extend_not_printable));
static_assert(grapheme_extend_beyond[0][0] >= grapheme_extend_limit);

}  // namespace unicode_data

/// Whether `c` (any value, past U+10FFFF too) is not printable or has Grapheme_Extend. Past the
/// last block with a character that needs no escape, all do.
constexpr bool table_needs_escape(char32_t c) noexcept {
    using namespace unicode_data;
    // Chosen, not branched on, so that a loop asking about arbitrary bytes predicts well.
    const bool beyond = c >= needs_escape_limit;
    return beyond | bitmap_has(needs_escape_index, needs_escape_blocks, beyond ? 0 : c);
}

/// The 64 bits of the needs-escape bitmap for code points 64 * (2 * block + half) and the 63
/// after it, `block` being below `unicode_data::needs_escape_block_count`: a decoder that has a
/// character's block and low bits apart asks this without putting the code point together.
constexpr std::uint64_t needs_escape_word(std::uint32_t block, std::uint32_t half) noexcept {
    using namespace unicode_data;
    return needs_escape_blocks[needs_escape_index[block]][half];
}

/// Whether no code point of `block` (below `unicode_data::needs_escape_block_count`) needs an
/// escape.
constexpr bool block_needs_no_escape(std::uint32_t block) noexcept {
    return (needs_escape_word(block, 0) | needs_escape_word(block, 1)) == 0;
}

constexpr bool table_grapheme_extend(char32_t c) noexcept {
    using namespace unicode_data;
    return c < grapheme_extend_limit ? bitmap_has(grapheme_extend_index, grapheme_extend_blocks, c)
                                     : in_ranges(grapheme_extend_beyond, c);
}

/// A character that needs no escape is printable; one that needs an escape without having
/// Grapheme_Extend is not; of those with Grapheme_Extend, a short list is not printable.
constexpr bool table_printable(char32_t c) noexcept {
    return !table_needs_escape(c) ||
           (table_grapheme_extend(c) &&
            !unicode_data::in_ranges(unicode_data::grapheme_extend_not_printable, c));
}

/// Storage of all the tables together, in bytes.
inline constexpr std::size_t table_bytes =
    sizeof unicode_data::needs_escape_index + sizeof unicode_data::needs_escape_blocks +
    sizeof unicode_data::grapheme_extend_index + sizeof unicode_data::grapheme_extend_blocks +
    sizeof unicode_data::grapheme_extend_beyond +
    sizeof unicode_data::grapheme_extend_not_printable;
// The budget the tables were shaped for: small enough to stay in the first-level data cache
// beside the text being scanned.
static_assert(table_bytes <= 8 * 1024);

}  // namespace debugform::detail

// The two Unicode 15.0.0 classifications that decide which characters of a text are escaped in
// its debug form: printable, and Grapheme_Extend. Both are answered from compact tables fixed
// when the library is built (generated from the Unicode Character Database, see
// debugform/tools/), so nothing is computed or allocated at run time.
#pragma once

#include <cstddef>

namespace debugform {

namespace detail {
bool table_says_printable(char32_t c) noexcept;
}  // namespace detail

/// False for general categories Cc, Cf, Cs, Co, Cn, Zl, Zp, and for Zs other than U+0020
/// SPACE; true for every other character. A value past U+10FFFF is no character and is not
/// printable.
inline bool is_printable(char32_t c) noexcept {
    if (c < 0x7F) {
        return c >= 0x20;
    }
    return detail::table_says_printable(c);
}

/// True for the characters with the Unicode property Grapheme_Extend (general categories Mn
/// and Me, and Other_Grapheme_Extend), such as U+0301 COMBINING ACUTE ACCENT.
bool is_grapheme_extend(char32_t c) noexcept;

/// Storage of all the classification tables together, in bytes.
std::size_t unicode_table_bytes() noexcept;

}  // namespace debugform

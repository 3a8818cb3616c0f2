// The public classifications, answered from the generated tables (see unicode_tables.hpp), so
// nothing is computed or allocated at run time.
#include "debugform/unicode.hpp"

#include "unicode_tables.hpp"

namespace debugform {

namespace detail {

bool table_says_printable(char32_t c) noexcept {
    return table_printable(c);
}

}  // namespace detail

bool is_grapheme_extend(char32_t c) noexcept {
    return detail::table_grapheme_extend(c);
}

std::size_t unicode_table_bytes() noexcept {
    return detail::table_bytes;
}

}  // namespace debugform

// The display form: how the values the programs print look when no debug form is asked for.
// Integers in decimal with a leading '-' when negative, text unchanged, booleans as true/false.
// Only these types have one. Anything else (a char, a char32_t, a size_t, a pointer, nullptr, a
// u8"" literal) does not compile, instead of converting quietly to a number or to bool.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "frame/writer.hpp"

namespace frame {

bool write_display(Formatter& out, std::int8_t value);  // -128 prints as "-128", never a char
bool write_display(Formatter& out, std::uint8_t value);
bool write_display(Formatter& out, std::int32_t value);
bool write_display(Formatter& out, std::uint32_t value);
bool write_display(Formatter& out, bool value);
bool write_display(Formatter& out, std::string_view text);
inline bool write_display(Formatter& out, const std::string& text) {
    return write_display(out, std::string_view(text));
}

/// A string literal: its characters up to the terminating zero, and never past its array.
template <std::size_t N>
bool write_display(Formatter& out, const char (&text)[N]) {
    const std::string_view whole(text, N);
    return write_display(out, whole.substr(0, whole.find('\0')));
}

namespace detail {
template <class T>
inline constexpr bool no_display_form = false;
}  // namespace detail

/// Every other type. Being an exact match for any argument, this beats the conversions that
/// would otherwise turn a character into a number or a pointer into a boolean; a type with a
/// form of its own (a debug-form wrapper, say) declares a more specialised overload.
template <class T>
bool write_display(Formatter&, const T&) {
    static_assert(detail::no_display_form<T>,
                  "this type has no display form: only std::int8_t, std::uint8_t, std::int32_t, "
                  "std::uint32_t, bool and text (std::string, std::string_view, a string "
                  "literal) are shown");
    return false;
}

/// Decimal digits of `value` written backwards from `end`; gives the first digit's address.
char* format_decimal(std::int64_t value, char* end) noexcept;
/// The same for unsigned values, the largest 64-bit one included.
char* format_unsigned(std::uint64_t value, char* end) noexcept;

}  // namespace frame

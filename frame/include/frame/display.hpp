// The display form: how the values the programs print look when no debug form is asked for.
// Integers in decimal with a leading '-' when negative, text unchanged, booleans as true/false.
// Only these types have one; anything else (a char, a size_t, a pointer) does not compile.
#pragma once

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
inline bool write_display(Formatter& out, const char* text) {
    return write_display(out, std::string_view(text));
}
bool write_display(Formatter& out, char) = delete;

/// Decimal digits of `value` written backwards from `end`; gives the first digit's address.
char* format_decimal(std::int64_t value, char* end) noexcept;

}  // namespace frame

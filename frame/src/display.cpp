// The display form of integers, booleans and text.
#include "frame/display.hpp"

namespace frame {

// Digits are stored backwards from `end`, lowest first: 407 puts down '7', '0', '4'. The text runs
// from the returned pointer to `end`, with no zero byte.
char* format_unsigned(std::uint64_t value, char* end) noexcept {
    char* p = end;
    // The test comes last so that 0 still gives one digit.
    do {
        *--p = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    return p;
}

// The caller must leave 20 bytes before `end`: the most negative value takes 19 digits and a sign.
char* format_decimal(std::int64_t value, char* end) noexcept {
    // Work on the magnitude as unsigned so the most negative value needs no special case.
    char* p = format_unsigned(
        value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value), end);
    if (value < 0) {
        *--p = '-';
    }
    return p;
}

namespace {
bool write_integer(Formatter& out, std::int64_t value) {
    char digits[24];
    char* end = digits + sizeof digits;
    char* begin = format_decimal(value, end);
    return out.write_text(std::string_view(begin, static_cast<std::size_t>(end - begin)));
}
}  // namespace

// Widening makes the value print as a number: 65 gives "65", not "A".
bool write_display(Formatter& out, std::int8_t value) {
    return write_integer(out, value);
}
bool write_display(Formatter& out, std::uint8_t value) {
    return write_integer(out, value);
}
bool write_display(Formatter& out, std::int32_t value) {
    return write_integer(out, value);
}
// Every 32-bit unsigned value fits in the signed 64-bit parameter, so 4294967295 stays positive.
bool write_display(Formatter& out, std::uint32_t value) {
    return write_integer(out, value);
}
bool write_display(Formatter& out, bool value) {
    return out.write_text(value ? "true" : "false");
}
bool write_display(Formatter& out, std::string_view text) {
    return out.write_text(text);
}

}  // namespace frame

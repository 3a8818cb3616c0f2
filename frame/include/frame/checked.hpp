// Overflow-tested arithmetic. Each operation is one check of the processor's overflow flag at
// its call site, inlined even in unoptimised builds, so that a failure's stack trace begins in
// the caller's own frame; only a failing check leaves the inline path. A failure names the
// caller's position:
//   frame::multiply_i32(width, height)  // fails with "attempt to multiply with overflow"
#pragma once

#include <cstdint>
#include <source_location>

namespace frame {

namespace detail {
[[noreturn]] [[gnu::cold]] [[gnu::noinline]] void raise_add_overflow(std::source_location where);
[[noreturn]] [[gnu::cold]] [[gnu::noinline]] void raise_multiply_overflow(
    std::source_location where);
}  // namespace detail

[[gnu::always_inline]] inline std::int8_t add_i8(
    std::int8_t a, std::int8_t b, std::source_location where = std::source_location::current()) {
    std::int8_t sum;
    if (__builtin_add_overflow(a, b, &sum)) [[unlikely]] {
        detail::raise_add_overflow(where);
    }
    return sum;
}

[[gnu::always_inline]] inline std::int32_t add_i32(
    std::int32_t a, std::int32_t b, std::source_location where = std::source_location::current()) {
    std::int32_t sum;
    if (__builtin_add_overflow(a, b, &sum)) [[unlikely]] {
        detail::raise_add_overflow(where);
    }
    return sum;
}

[[gnu::always_inline]] inline std::int32_t increment_i32(
    std::int32_t a, std::source_location where = std::source_location::current()) {
    return add_i32(a, 1, where);
}

[[gnu::always_inline]] inline std::int32_t multiply_i32(
    std::int32_t a, std::int32_t b, std::source_location where = std::source_location::current()) {
    std::int32_t product;
    if (__builtin_mul_overflow(a, b, &product)) [[unlikely]] {
        detail::raise_multiply_overflow(where);
    }
    return product;
}

}  // namespace frame

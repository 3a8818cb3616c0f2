// Expectations on optional values: take the value out, or fail at the caller's position.
//   int v = frame::unwrap(maybe);                      // "expected a value, found none"
//   auto s = frame::expect(piece, "Couldn't find it");  // fails with exactly that message
#pragma once

#include <optional>
#include <source_location>
#include <string_view>

#include "frame/failure.hpp"

namespace frame {

// Both are always inlined, so that a failure's stack trace begins in the caller's own frame.

/// The message of a failed `unwrap`.
inline constexpr std::string_view empty_optional_message = "expected a value, found none";

template <class T>
[[gnu::always_inline]] inline T unwrap(
    const std::optional<T>& value, std::source_location where = std::source_location::current()) {
    if (!value.has_value()) [[unlikely]] {
        raise_failure(empty_optional_message, where);
    }
    return *value;
}

template <class T>
[[gnu::always_inline]] inline T expect(
    const std::optional<T>& value, std::string_view message,
    std::source_location where = std::source_location::current()) {
    if (!value.has_value()) [[unlikely]] {
        raise_failure(message, where);
    }
    return *value;
}

}  // namespace frame

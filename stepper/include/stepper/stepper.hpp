// The sequence program's operations: writing every element of an integer array, writing an
// overflow-tested sum, and a callable behind one call interface that the program builds and
// releases without ever calling. Each is a routine of its own so that tests can run it on
// values other than the program's.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace stepper {

/// A callable that takes nothing and returns nothing, called the same way whatever it wraps.
/// A callable that captures nothing is held inside the wrapper itself: building one obtains
/// no memory and releasing one frees none.
using Callable = std::function<void()>;

/// Writes the console line "hi".
void print_hi();

/// Writes "Got: {}\n" for each element, first to last, taking each by read-only reference.
///   print_elements({1, -2})  // "Got: 1\n" then "Got: -2\n"
/// The array is neither changed nor consumed; an empty array writes nothing.
void print_elements(const std::vector<std::int32_t>& numbers);

/// Writes "x + y = {}\n" with the overflow-tested sum of `x` and `y`. An overflow fails with
/// "attempt to add with overflow" at the addition's own position, before anything is written.
void print_sum(std::int32_t x, std::int32_t y);

/// The callable whose body is `print_hi`, behind the uniform call interface. Building it
/// neither calls it nor allocates.
Callable make_hi_callable();

}  // namespace stepper

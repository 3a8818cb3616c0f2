// The sequence program's operations. An overflow names the line here where the addition is
// written, as every program's overflow-tested operations do.
#include "stepper/stepper.hpp"

#include "frame/checked.hpp"
#include "frame/console.hpp"

namespace stepper {

void print_hi() {
    frame::print("hi\n");
}

void print_elements(const std::vector<std::int32_t>& numbers) {
    for (const std::int32_t& element : numbers) {
        frame::print("Got: {}\n", element);
    }
}

void print_sum(std::int32_t x, std::int32_t y) {
    frame::print("x + y = {}\n", frame::add_i32(x, y));
}

Callable make_hi_callable() {
    // A lambda rather than the function pointer: it captures nothing, so the wrapper holds an
    // empty object and has nothing to store or allocate.
    return Callable([] { print_hi(); });
}

}  // namespace stepper

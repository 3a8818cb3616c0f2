// The sequence program's operations. The sum takes its caller's position so that an overflow
// names the line in the program that asked for the addition, not a line in this file.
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

void print_sum(std::int32_t x, std::int32_t y, std::source_location where) {
    frame::print("x + y = {}\n", frame::add_i32(x, y, where));
}

Callable make_hi_callable() {
    // A lambda rather than the function pointer: it captures nothing, so the wrapper holds an
    // empty object and has nothing to store or allocate.
    return Callable([] { print_hi(); });
}

}  // namespace stepper

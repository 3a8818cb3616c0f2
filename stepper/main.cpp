// The sequence program: walks a three-element array by reference, writes an overflow-tested
// sum, then builds a callable and releases it unused. The array is the only value that holds
// memory, and it is released last, after the callable.
#include <cstdint>
#include <vector>

#include "frame/console.hpp"
#include "frame/run.hpp"
#include "stepper/stepper.hpp"

namespace stepper {

void main() {
    const std::int32_t x = 5;
    const std::int32_t y = 5;
    frame::print("Hello, world!\n");

    // A list of three values obtains storage for exactly three elements, once.
    const std::vector<std::int32_t> numbers{1, 2, 3};
    print_elements(numbers);
    print_sum(x, y);

    {
        // Built and released here, before `numbers`, and never called: "hi" is not written.
        [[maybe_unused]] const Callable hi = make_hi_callable();
    }
}

}  // namespace stepper

int main() {
    frame::run_program(stepper::main);
}

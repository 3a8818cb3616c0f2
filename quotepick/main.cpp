// The excerpt program: picks one of two texts in two ways, then cuts a sentence at its first
// '.'. Every text is owned here and every choice is a view into one of them, so the order in
// which the texts are released decides which views may still be shown.
#include <cstdint>
#include <string_view>

#include "frame/console.hpp"
#include "frame/run.hpp"
#include "frame/text.hpp"
#include "quotepick/quotepick.hpp"

namespace quotepick {

void main() {
    frame::print("Hello, world!\n");

    const std::int32_t five = 5;
    const std::int32_t& r = five;
    frame::print("r: {}\n", r);

    const frame::Text first("Hello, world! 1");
    const frame::Text second("Hello!");
    std::string_view result = longer_text(first, second);
    frame::print("result: {}\n", result);

    const frame::Text third("Hello, world! 2");
    {
        const frame::Text inner("Hello, Everyone!");
        // Not longer_text: it would choose `inner`, and `result` is shown again after `inner`
        // is gone. first_text's result views `third` alone, which outlives this scope.
        result = first_text(third, inner);
        frame::print("result in a new lifetime: {}\n", result);
    }
    frame::print("result back outside lifetime: {}\n", result);

    // Each sentence views a copy of its own; both copies live to the end of main.
    const frame::Text first_copy("Call me Orvanel, Some Years ago...");
    [[maybe_unused]] const Sentence first_excerpt = first_sentence(first_copy);
    const frame::Text second_copy("Call me Orvanel, Some Years ago...");
    [[maybe_unused]] const Sentence second_excerpt = first_sentence(second_copy);
}

}  // namespace quotepick

int main() {
    frame::run_program(quotepick::main);
}

// The variant program: prints an address record and two text-carrying address kinds, adds to
// optional 8-bit integers, values a dime, and increments an optional 32-bit integer twice.
// The three values that own text are locals, so they are released in reverse order of
// creation when the routine ends: the second V6 kind, the first, then the address record.
#include <cstdint>
#include <optional>

#include "debugform/arguments.hpp"
#include "frame/checked.hpp"
#include "frame/console.hpp"
#include "frame/expect.hpp"
#include "frame/run.hpp"
#include "frame/text.hpp"
#include "tagbox/tagbox.hpp"

namespace tagbox {

void main() {
    frame::print("Hello, world!\n");

    const IpAddr home(IpAddrKind::V4{}, frame::Text("ip address v4"));
    frame::print("struct V4 ->{}\n", debugform::pretty(home));

    const IpAddrKind loopback = IpAddrKind::V6{frame::Text("ip address v6 address")};
    frame::print("enum V6 ->{}\n", debugform::debug(loopback));

    const IpAddrKind made = make_v6(frame::Text("ip address new v6 address"));
    frame::print("enum V6 ->{}\n", debugform::debug(made));

    const OptionalI8 y = std::int8_t{5};
    const OptionalI8 z = std::nullopt;
    const std::int8_t sum = frame::add_i8(y.value_or(0), 3);
    const std::int8_t none_sum = frame::add_i8(z.value_or(10), 3);
    frame::print("y -> {}, z -> {}, sum ->{}, \n    none_sum -> {}\n", debugform::debug(y),
                 debugform::debug(z), debugform::debug(sum), debugform::debug(none_sum));

    // The dime's line is written inside coin_cents, so it comes before the worth's line.
    const Coin coin = Coin::Dime{HomeState::NewYork};
    const std::uint8_t cents = coin_cents(coin);
    frame::print("{}\n", cents);

    const OptionalI32 x = 5;
    const std::int32_t x_value = frame::unwrap(x);
    const OptionalI32 x_plus_one = add_one(x);
    const std::int32_t x_plus_one_value = frame::unwrap(x_plus_one);
    frame::print("x -> {}, x+1 -> {}\n", x_value, x_plus_one_value);

    // A fresh call, not the result shown above.
    if (add_one(x) == 6) {
        frame::print("Matched with 6\n");
    }
}

}  // namespace tagbox

int main() {
    frame::run_program(tagbox::main);
}

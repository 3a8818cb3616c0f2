// The variant program's operations and debug routines. Each one matches on the variant with
// std::visit over one handler per alternative, so adding an alternative without handling it
// does not compile.
#include "tagbox/tagbox.hpp"

#include "debugform/arguments.hpp"
#include "debugform/forms.hpp"
#include "frame/checked.hpp"
#include "frame/console.hpp"

namespace tagbox {

namespace {

/// One callable made of several lambdas, one for each alternative of a variant.
template <class... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};
template <class... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

}  // namespace

IpAddrKind make_v6(frame::Text text) noexcept {
    return IpAddrKind::V6{std::move(text)};
}

std::uint8_t coin_cents(Coin coin) {
    return std::visit(Overloaded{
                          [](Coin::Penny) -> std::uint8_t { return 1; },
                          [](Coin::Nickel) -> std::uint8_t { return 5; },
                          [](Coin::Dime dime) -> std::uint8_t {
                              frame::print("Dime from {}\n", debugform::debug(dime.state));
                              return 10;
                          },
                      },
                      coin.variant());
}

OptionalI32 add_one(OptionalI32 x) {
    if (!x.has_value()) {
        return 0;
    }
    return frame::increment_i32(*x);
}

bool write_debug(frame::Formatter& out, const IpAddrKind& kind) {
    return std::visit(
        Overloaded{
            [&](const IpAddrKind::V4&) { return debugform::write_unit_variant(out, "V4"); },
            [&](const IpAddrKind::V6& v6) { return debugform::write_variant(out, "V6", v6.text); },
            [&](const IpAddrKind::V8& v8) {
                const auto& [a, b, c, d] = v8.octets;
                return debugform::write_variant(out, "V8", a, b, c, d);
            },
        },
        kind.variant());
}

bool write_debug(frame::Formatter& out, const IpAddr& addr) {
    return debugform::write_record(out, "IpAddr", "kind", addr.kind, "address", addr.address);
}

bool write_debug(frame::Formatter& out, HomeState state) {
    switch (state) {
        case HomeState::NewYork:
            return debugform::write_unit_variant(out, "NewYork");
        case HomeState::California:
            return debugform::write_unit_variant(out, "California");
        case HomeState::Alaska:
            return debugform::write_unit_variant(out, "Alaska");
    }
    // A HomeState holds one of the three states; only a cast from a stray number could differ.
    __builtin_unreachable();
}

}  // namespace tagbox

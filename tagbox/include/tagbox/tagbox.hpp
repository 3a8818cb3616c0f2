// The variant program's types: an address kind that may carry text or four octets, an address
// record that owns its kind, a state, a coin whose worth is found by matching on its variant,
// and the optional integers the program adds to. Each variant type is a std::variant of small
// alternative structs behind a named type, so that the debug routine and the matching code are
// found by the type's own name and every alternative is spelt `IpAddrKind::V6`, `Coin::Dime`.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <variant>

#include "frame/text.hpp"
#include "frame/writer.hpp"

namespace tagbox {

/// The kind of an address: `V4` carries nothing, `V6` owns its text, `V8` holds four octets.
/// Move-only: a kind is built, printed and handed on whole, never duplicated, so a copy of a
/// `V6`'s text could only be a mistake.
///   V4    V6("ip address v6 address")    V8(127, 0, 0, 1)
class IpAddrKind {
  public:
    struct V4 {};
    struct V6 {
        frame::Text text;
    };
    struct V8 {
        std::array<std::uint8_t, 4> octets;
    };
    using Variant = std::variant<V4, V6, V8>;

    // Each alternative converts, as a variant's constructor would: `IpAddrKind k = V4{};`.
    IpAddrKind(V4 v4) noexcept : variant_(v4) {}
    IpAddrKind(V6 v6) noexcept : variant_(std::move(v6)) {}
    IpAddrKind(V8 v8) noexcept : variant_(v8) {}

    IpAddrKind(const IpAddrKind&) = delete;
    IpAddrKind& operator=(const IpAddrKind&) = delete;
    IpAddrKind(IpAddrKind&&) noexcept = default;
    IpAddrKind& operator=(IpAddrKind&&) noexcept = default;
    ~IpAddrKind() = default;

    [[nodiscard]] const Variant& variant() const noexcept { return variant_; }

  private:
    Variant variant_;
};

/// An address: its kind and its text, both owned. Move-only, as its kind is.
///   IpAddr { kind: V4, address: "ip address v4" }
/// Releasing it releases the kind (a `V6`'s text) before the address.
struct IpAddr {
    IpAddr(IpAddrKind address_kind, frame::Text address_text) noexcept
        : address(std::move(address_text)), kind(std::move(address_kind)) {}

    // Declared against the order of the record's fields on purpose: members are destroyed in
    // reverse order of declaration, and the kind must go before the address.
    frame::Text address;
    IpAddrKind kind;
};

enum class HomeState : std::uint8_t { NewYork, California, Alaska };

/// A coin. Only a `Dime` carries something, the state it comes from. A plain value, passed by
/// value.
class Coin {
  public:
    struct Penny {};
    struct Nickel {};
    struct Dime {
        HomeState state;
    };
    using Variant = std::variant<Penny, Nickel, Dime>;

    Coin(Penny penny) noexcept : variant_(penny) {}
    Coin(Nickel nickel) noexcept : variant_(nickel) {}
    Coin(Dime dime) noexcept : variant_(dime) {}

    [[nodiscard]] const Variant& variant() const noexcept { return variant_; }

  private:
    Variant variant_;
};

/// The optional integers of the program. It uses three operations on them, all of the standard
/// or the frame: `frame::unwrap(x)` takes the value out (an empty one is a failed
/// expectation), `x.value_or(d)` gives the value or the default `d`, and `x == v` tests that
/// `x` is present and holds `v`. Their debug forms are "None" and `Some(5)`.
using OptionalI8 = std::optional<std::int8_t>;
using OptionalI32 = std::optional<std::int32_t>;

/// A `V6` that takes over `text` as it is: the text is neither copied nor changed.
[[nodiscard]] IpAddrKind make_v6(frame::Text text) noexcept;

/// The worth in cents: 1, 5 or 10. A `Dime` first writes the console line naming its state,
/// "Dime from NewYork\n"; the other coins write nothing.
std::uint8_t coin_cents(Coin coin);

/// The value plus one, or 0 when there is none: empty gives Some(0), Some(5) gives Some(6).
/// Some(2147483647) fails with "attempt to add with overflow" at the addition in this
/// library's source.
[[nodiscard]] OptionalI32 add_one(OptionalI32 x);

/// The debug routines: one each, serving both forms; the writer's pretty flag chooses.
bool write_debug(frame::Formatter& out, const IpAddrKind& kind);
bool write_debug(frame::Formatter& out, const IpAddr& addr);
/// The state's name alone, in both forms: "NewYork", "California", "Alaska".
bool write_debug(frame::Formatter& out, HomeState state);

}  // namespace tagbox

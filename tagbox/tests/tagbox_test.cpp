// The variant program's types and operations on values beyond the program's own: every
// alternative of every variant type in both debug forms, kinds nested in a pretty address
// record, every coin's worth with the line a dime writes, and add_one up to its overflow.
#include "tagbox/tagbox.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "debugform/arguments.hpp"
#include "frame/console.hpp"
#include "frame/testing/capture.hpp"

namespace {

using frame::testing::capture_failure;
using frame::testing::CapturedFd;
using tagbox::Coin;
using tagbox::HomeState;
using tagbox::IpAddr;
using tagbox::IpAddrKind;
using tagbox::OptionalI32;

// Goes through the same "{}" placeholder and debug wrapper that the program's print calls use, so
// a case covers the whole formatting path and not write_debug alone. The value is taken by const
// reference because address kinds and records cannot be copied.
template <class T>
frame::Text plain(const T& value) {
    return frame::format("{}", debugform::debug(value));
}

template <class T>
frame::Text pretty(const T& value) {
    return frame::format("{}", debugform::pretty(value));
}

// Holding a move-only kind makes the case itself move-only, so cases are built in place in their
// array and walked by reference.
struct KindCase {
    IpAddrKind kind;
    std::string plain;
    std::string pretty;
};

TEST(IpAddrKindDebug, EveryVariantInBothForms) {
    // In the tab case the input holds a real tab and a real newline, while both expected strings
    // hold a backslash followed by a letter. The raw literal writes that as \t and the ordinary
    // literal as \\t.
    const KindCase cases[] = {
        {IpAddrKind::V4{}, "V4", "V4"},
        {IpAddrKind::V6{"ip address v6 address"}, R"(V6("ip address v6 address"))",
         "V6(\n    \"ip address v6 address\",\n)"},
        {IpAddrKind::V6{""}, R"(V6(""))", "V6(\n    \"\",\n)"},
        // Quoted text escapes its own quote and the escape character, in both forms.
        {IpAddrKind::V6{R"(say "hi" \ bye)"}, R"(V6("say \"hi\" \\ bye"))",
         "V6(\n    \"say \\\"hi\\\" \\\\ bye\",\n)"},
        {IpAddrKind::V6{"tab\there\n"}, R"(V6("tab\there\n"))", "V6(\n    \"tab\\there\\n\",\n)"},
        {IpAddrKind::V8{{255, 255, 255, 255}}, "V8(255, 255, 255, 255)",
         "V8(\n    255,\n    255,\n    255,\n    255,\n)"},
        {IpAddrKind::V8{{0, 0, 0, 0}}, "V8(0, 0, 0, 0)", "V8(\n    0,\n    0,\n    0,\n    0,\n)"},
        // Payload order is kept.
        {IpAddrKind::V8{{127, 0, 0, 1}}, "V8(127, 0, 0, 1)",
         "V8(\n    127,\n    0,\n    0,\n    1,\n)"},
    };
    for (const KindCase& c : cases) {
        EXPECT_EQ(plain(c.kind), c.plain);
        EXPECT_EQ(pretty(c.kind), c.pretty);
    }
}

struct AddrCase {
    IpAddr addr;
    std::string plain;
    std::string pretty;
};

// Each level of nesting adds four spaces: a V6 inside the record puts its text at eight and its
// closing bracket at four. The kind is expected first although the struct declares the address
// first, since the printed order comes from the arguments to write_record.
TEST(IpAddrDebug, KindNestsInsideTheRecord) {
    const AddrCase cases[] = {
        {IpAddr(IpAddrKind::V4{}, "ip address v4"),
         R"(IpAddr { kind: V4, address: "ip address v4" })",
         "IpAddr {\n"
         "    kind: V4,\n"
         "    address: \"ip address v4\",\n"
         "}"},
        {IpAddr(IpAddrKind::V6{"::1"}, "loopback"),
         R"(IpAddr { kind: V6("::1"), address: "loopback" })",
         "IpAddr {\n"
         "    kind: V6(\n"
         "        \"::1\",\n"
         "    ),\n"
         "    address: \"loopback\",\n"
         "}"},
        {IpAddr(IpAddrKind::V8{{10, 0, 0, 255}}, ""),
         R"(IpAddr { kind: V8(10, 0, 0, 255), address: "" })",
         "IpAddr {\n"
         "    kind: V8(\n"
         "        10,\n"
         "        0,\n"
         "        0,\n"
         "        255,\n"
         "    ),\n"
         "    address: \"\",\n"
         "}"},
    };
    for (const AddrCase& c : cases) {
        EXPECT_EQ(plain(c.addr), c.plain);
        EXPECT_EQ(pretty(c.addr), c.pretty);
    }
}

// The outermost bracket ends the value: what the line writes next follows it directly.
TEST(IpAddrDebug, PrettyFormInsideAConsoleLine) {
    const IpAddr home(IpAddrKind::V4{}, "ip address v4");
    CapturedFd out(1);
    frame::print("struct V4 ->{}\n", debugform::pretty(home));
    EXPECT_EQ(out.text(),
              "struct V4 ->IpAddr {\n    kind: V4,\n    address: \"ip address v4\",\n}\n");
}

// A state has no payload to break over lines, so one expected name serves both forms.
TEST(HomeStateDebug, NameAloneInBothForms) {
    const std::pair<HomeState, std::string> cases[] = {
        {HomeState::NewYork, "NewYork"},
        {HomeState::California, "California"},
        {HomeState::Alaska, "Alaska"},
    };
    for (const auto& [state, name] : cases) {
        EXPECT_EQ(plain(state), name);
        EXPECT_EQ(pretty(state), name);
    }
}

// Escaping belongs to the debug form only: the last text is five characters long, and its quote
// and backslash must be stored as they are.
TEST(MakeV6, HoldsTheTextUnchanged) {
    for (const std::string_view text : {"ip address new v6 address", "", "a\"b\\c"}) {
        const IpAddrKind kind = tagbox::make_v6(frame::Text(text));
        const auto* v6 = std::get_if<IpAddrKind::V6>(&kind.variant());
        // get_if gives null for another alternative, and the assertion leaves the test before the
        // pointer is used.
        ASSERT_NE(v6, nullptr) << text;
        EXPECT_EQ(v6->text, text);
    }
}

// Ownership is handed on whole, never shared or duplicated.
static_assert(!std::is_copy_constructible_v<IpAddrKind>);
// IpAddr deletes no copy operation itself; this holds through its kind member.
static_assert(!std::is_copy_constructible_v<IpAddr>);
// Relies on the implicit move constructor: declaring a destructor in IpAddr would suppress it and
// break this line.
static_assert(std::is_nothrow_move_constructible_v<IpAddr>);
// Holds only while every coin alternative is trivially copyable; one that owned text would fail
// here.
static_assert(std::is_trivially_copyable_v<Coin>);

struct CoinCase {
    Coin coin;
    std::uint8_t cents;
    std::string line;
};

TEST(CoinCents, EveryCoinAndEveryState) {
    const CoinCase cases[] = {
        {Coin::Penny{}, 1, ""},
        {Coin::Nickel{}, 5, ""},
        {Coin::Dime{HomeState::NewYork}, 10, "Dime from NewYork\n"},
        {Coin::Dime{HomeState::California}, 10, "Dime from California\n"},
        {Coin::Dime{HomeState::Alaska}, 10, "Dime from Alaska\n"},
    };
    for (const CoinCase& c : cases) {
        // A new capture for each coin keeps one dime's line out of the next case's text.
        CapturedFd out(1);
        EXPECT_EQ(tagbox::coin_cents(c.coin), c.cents);
        EXPECT_EQ(out.text(), c.line);
    }
}

// The program relies on this order: the dime's line is out before its caller prints the worth.
TEST(CoinCents, DimeLineComesBeforeTheCallersLine) {
    CapturedFd out(1);
    // The worth is an argument, so coin_cents runs to its end, writing its own line, before print
    // starts.
    frame::print("{}\n", tagbox::coin_cents(Coin::Dime{HomeState::NewYork}));
    EXPECT_EQ(out.text(), "Dime from NewYork\n10\n");
}

constexpr std::int32_t i32_max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t i32_min = std::numeric_limits<std::int32_t>::min();

// Empty and -1 both give Some(0). Comparing whole optionals also tells Some(0) from an empty
// result.
TEST(AddOne, EmptyGivesZeroAndAValueGivesItsSuccessor) {
    const std::pair<OptionalI32, OptionalI32> cases[] = {
        {std::nullopt, 0}, {5, 6}, {-1, 0}, {0, 1}, {i32_max - 1, i32_max}, {i32_min, i32_min + 1},
    };
    for (const auto& [x, expected] : cases) {
        const OptionalI32 before = x;
        EXPECT_EQ(tagbox::add_one(x), expected);
        EXPECT_EQ(x, before) << "the caller's optional changed";
    }
}

TEST(AddOne, LargestValueFailsAtTheAdditionAndReturnsNothing) {
    CapturedFd out(1);
    // The outer optional records whether add_one returned at all, which an empty inner one could
    // not show.
    std::optional<OptionalI32> result;
    const auto failure = capture_failure([&] { result = tagbox::add_one(i32_max); });
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->message, "attempt to add with overflow");
    EXPECT_EQ(failure->file, "tagbox/src/tagbox.cpp");
    // Only a nonzero line is required, so edits that move the addition within its source file
    // leave this test passing.
    EXPECT_GT(failure->line, 0u);
    EXPECT_FALSE(result.has_value());
    EXPECT_EQ(out.text(), "");
}

}  // namespace

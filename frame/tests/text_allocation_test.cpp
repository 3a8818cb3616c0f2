// Owned text and the owned-text builder, seen from the allocator: this test binary links the
// counting allocation functions, which log every request with its size and every release, and
// checks that each operation asks for exactly the bytes it should, and that everything asked
// for is given back once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "frame/console.hpp"
#include "frame/testing/allocation_counter.hpp"
#include "frame/text.hpp"

namespace {

using frame::Text;
using Sizes = std::vector<std::size_t>;

struct Seen {
    bool contents_match = false;
    std::vector<frame::testing::Request> requests;
    std::vector<frame::testing::Release> released;
};

/// Runs `make` with both logs on, compares the text it ends with, and releases that text
/// before the logs are read.
Seen watch(Text (*make)(), std::string_view contents) {
    Seen seen;
    std::optional<frame::testing::ReleaseLog> releases(std::in_place);
    std::optional<frame::testing::RequestLog> requests(std::in_place);
    {
        const Text text = make();
        seen.contents_match = text == contents && text.size() == contents.size();
    }
    seen.requests = requests->requests();
    requests.reset();
    seen.released = releases->releases();
    releases.reset();
    return seen;
}

// Keeps the order of the requests, so a comparison checks the sequence of growth and not just the
// total.
Sizes sizes_of(const Seen& seen) {
    Sizes sizes;
    for (const frame::testing::Request& request : seen.requests) {
        sizes.push_back(request.bytes);
    }
    return sizes;
}

/// Every block that was handed out came back exactly once, with the size it was asked for where
/// the release names one, and nothing else was released. A block given back may be handed out
/// again, so each address is counted on both sides, and its n-th request answers to its n-th
/// release.
::testing::AssertionResult each_released_once(const Seen& seen) {
    for (auto request = seen.requests.begin(); request != seen.requests.end(); ++request) {
        const auto same_block = [&](const auto& other) { return other.block == request->block; };
        const auto handed_out =
            std::count_if(seen.requests.begin(), seen.requests.end(), same_block);
        const auto given_back =
            std::count_if(seen.released.begin(), seen.released.end(), same_block);
        if (handed_out != given_back) {
            return ::testing::AssertionFailure()
                   << "the block of " << request->bytes << " bytes was released " << given_back
                   << " times for " << handed_out << " requests";
        }
        auto earlier = std::count_if(seen.requests.begin(), request, same_block);
        const auto release =
            std::find_if(seen.released.begin(), seen.released.end(),
                         [&](const auto& other) { return same_block(other) && earlier-- == 0; });
        if (release->bytes.has_value() && *release->bytes != request->bytes) {
            return ::testing::AssertionFailure()
                   << "the block of " << request->bytes << " bytes was released as "
                   << *release->bytes << " bytes";
        }
    }
    if (seen.released.size() != seen.requests.size()) {
        return ::testing::AssertionFailure()
               << seen.requests.size() << " requests, " << seen.released.size() << " releases";
    }
    return ::testing::AssertionSuccess();
}

// The operation is a plain function pointer, so the lambdas in the tables cannot capture and must
// build all they need themselves. The sizes must match exactly and in order; an empty list means
// no request at all.
struct Case {
    const char* what;
    Text (*make)();
    std::string_view contents;
    Sizes requests;
};

// The name in the trace tells which row failed, and the checks do not stop at a failure, so the
// remaining rows still run.
void expect_cases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Seen seen = watch(c.make, c.contents);
        EXPECT_TRUE(seen.contents_match);
        EXPECT_EQ(sizes_of(seen), c.requests);
        EXPECT_TRUE(each_released_once(seen));
    }
}

TEST(TextRequests, EachOperationAsksForExactlyItsBytes) {
    expect_cases({
        {"made empty", [] { return Text(); }, "", {}},
        {"from an empty literal", [] { return Text(""); }, "", {}},
        {"from an empty view", [] { return Text(std::string_view()); }, "", {}},
        {"from a literal", [] { return Text("Hello, world! 1"); }, "Hello, world! 1", {15}},
        {"from a view",
         [] { return Text(std::string_view("Call me Orvanel, Some Years ago...")); },
         "Call me Orvanel, Some Years ago...",
         {34}},
        {"from a view into the middle of a text",
         [] { return Text(std::string_view("Hello, world!").substr(7, 5)); },
         "world",
         {5}},
        {"bytes, not characters",
         [] { return Text("h\u00e9 \U0001f410"); },
         "h\u00e9 \U0001f410",
         {8}},
        {"a copy",
         [] {
             const Text original("Hello, Everyone!");
             Text copy = original;
             return copy;
         },
         "Hello, Everyone!",
         {16, 16}},
        {"a copy of a text with spare room asks for its length, not its room",
         [] {
             Text grown("abc");
             grown.append("de");  // room for 6
             Text copy(grown);
             return copy;
         },
         "abcde",
         {3, 6, 5}},
        {"a copy of empty text",
         [] {
             const Text empty;
             Text copy(empty);
             return copy;
         },
         "",
         {}},
        {"a move",
         [] {
             Text original("Hello!");
             Text moved(std::move(original));
             return moved;
         },
         "Hello!",
         {6}},
        {"a move assignment releases what the target held",
         [] {
             Text source("Hello!");
             Text target("Hello, world! 2");
             target = std::move(source);
             return target;
         },
         "Hello!",
         {6, 15}},
        {"a copy assignment makes an exact copy",
         [] {
             const Text source("Hello!");
             Text target("Hello, world! 2");
             target = source;
             return target;
         },
         "Hello!",
         {6, 15, 6}},
        {"appending to empty text",
         [] {
             Text text;
             text.append("Hello!");
             return text;
         },
         "Hello!",
         {6}},
        {"appending past the room doubles it",
         [] {
             Text text("abc");
             text.append("d");
             text.append("ef");  // fits the doubled room
             return text;
         },
         "abcdef",
         {3, 6}},
        {"appending more than double the room takes what is needed",
         [] {
             Text text("abc");
             text.append("defghijk");
             return text;
         },
         "abcdefghijk",
         {3, 11}},
        {"appending a text to itself past its room",
         [] {
             Text text("abcdef");
             text.append(text);
             return text;
         },
         "abcdefabcdef",
         {6, 12}},
        {"appending a view into itself past its room",
         [] {
             Text text("abcdef");
             text.append(text.view().substr(2));
             return text;
         },
         "abcdefcdef",
         {6, 12}},
        {"appending a text to itself within its room",
         [] {
             Text text;
             text.reserve(8);
             text.append("abc");
             text.append(text);
             text.append(text.view().substr(4));
             return text;
         },
         "abcabcbc",
         {8}},
        {"appending within reserved room",
         [] {
             Text text;
             text.reserve(40);
             text.append("(Read more from ");
             text.append("Author: Olaf Brenn");
             text.append("...)");
             return text;
         },
         "(Read more from Author: Olaf Brenn...)",
         {40}},
        {"appending nothing",
         [] {
             Text empty;
             empty.append("");
             Text text("abc");
             text.append("");
             return text;
         },
         "abc",
         {3}},
        {"reserving exactly the room",
         [] {
             Text empty;
             empty.reserve(empty.capacity());
             Text text("abc");
             text.append("d");  // room for 6
             text.reserve(text.capacity());
             return text;
         },
         "abcd",
         {3, 6}},
        {"reserving less than the room",
         [] {
             Text text("abc");
             text.reserve(2);
             text.reserve(0);
             return text;
         },
         "abc",
         {3}},
    });
}

TEST(TextRequests, MoveHandsOverTheStorageAndViewsDoNotCopy) {
    // The source is left with no bytes, no room and no storage: room kept without its storage
    // would let the next append write through a null pointer.
    struct Move {
        const char* what;
        Text (*move)(Text& source);
    };
    const Move moves[] = {
        {"construction", [](Text& source) { return Text(std::move(source)); }},
        {"assignment",
         [](Text& source) {
             Text target;
             target = std::move(source);
             return target;
         }},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(m.what);
        Text original("Hello, world! 2");
        const char* storage = original.data();
        const std::size_t before = frame::testing::allocation_count();

        const Text moved = m.move(original);
        const std::string_view view = moved;
        // Read before any check, since reporting a failed one allocates.
        const std::size_t after = frame::testing::allocation_count();

        EXPECT_EQ(moved.data(), storage);
        // NOLINTBEGIN: reading the moved-from text is the point
        EXPECT_EQ(original.size(), 0u);
        EXPECT_EQ(original.capacity(), 0u);
        EXPECT_EQ(original.data(), nullptr);
        // NOLINTEND
        EXPECT_EQ(view.data(), storage);
        EXPECT_EQ(view.size(), 15u);
        EXPECT_EQ(after, before);
    }
}

// The template's pieces decide the first request, read here from the allocator: twice their
// bytes, or none when the template opens with an argument and they are under 16 bytes. A rule
// that also counted the two bytes of each {} would ask for 20 for "Author: {}".
TEST(FormatRequests, ReservesByThePiecesThenGrows) {
    // After the first request the ordinary growth rule applies. "Author: {}" has 8 bytes of pieces
    // and reserves 16; a name of 10 bytes needs 18, so the room doubles to 32. "@{}" reserves 2,
    // and the 13 bytes needed exceed the doubled 4, so 13 is requested. A template without
    // arguments is not doubled: 8 bytes ask for 8.
    expect_cases({
        {"no argument: a copy of the piece",
         [] { return frame::format("Author: "); },
         "Author: ",
         {8}},
        {"no argument, empty piece", [] { return frame::format(""); }, "", {}},
        {"an article's summary",
         [] { return frame::format("(Read more from {}...)", "Author: Olaf Brenn"); },
         "(Read more from Author: Olaf Brenn...)",
         {40}},
        {"an article's author summary",
         [] { return frame::format("Author: {}", "Olaf Brenn"); },
         "Author: Olaf Brenn",
         {16, 32}},
        {"an empty author fits the reservation",
         [] { return frame::format("Author: {}", ""); },
         "Author: ",
         {16}},
        {"a post's summary opens with an argument: nothing reserved",
         [] {
             // The pieces have only 2 bytes and an argument comes first, so the first request is
             // the 12 bytes of that argument. The ": " needs 14 and doubles the room to 24; the
             // last argument brings the need to 61, beyond the doubled 48, so 61 is requested.
             return frame::format("{}: {}", "goat_digests",
                                  "of course, as you probably already know, people");
         },
         "goat_digests: of course, as you probably already know, people",
         {12, 24, 61}},
        {"a short first piece still reserves",
         [] { return frame::format("@{}", "goat_digests"); },
         "@goat_digests",
         {2, 13}},
        {"opens with an argument, 15 bytes of pieces",
         [] { return frame::format("{}, fifteen bytes", "x"); },
         "x, fifteen bytes",
         {1, 16}},
        {"opens with an argument, 16 bytes of pieces",
         [] { return frame::format("{} sixteen bytes!!", "x"); },
         "x sixteen bytes!!",
         {32}},
        {"an argument alone", [] { return frame::format("{}", "Hello!"); }, "Hello!", {6}},
        {"an empty argument alone", [] { return frame::format("{}", ""); }, "", {}},
        {"a number",
         [] { return frame::format("x + y = {}", std::int32_t{10}); },
         "x + y = 10",
         {16}},
    });
}

}  // namespace

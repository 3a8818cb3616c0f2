// The record program's operations on values other than the program's own: the area at the
// edges of the signed 32-bit range and where its overflow is reported, the mutating and
// constructing operations, the builder's argument order, and the three debug routines in both
// forms, nested, and over a sink that fails part way.
#include "roster/roster.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "debugform/arguments.hpp"
#include "frame/console.hpp"
#include "frame/testing/capture.hpp"
#include "frame/text.hpp"

namespace {

using frame::testing::capture_failure;
using roster::Point;
using roster::Rectangle;
using roster::User;

constexpr std::int32_t i32_max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t i32_min = std::numeric_limits<std::int32_t>::min();

template <class T>
frame::Text debug_text(const T& value) {
    return frame::format("{}", debugform::debug(value));
}

template <class T>
frame::Text pretty_text(const T& value) {
    return frame::format("{}", debugform::pretty(value));
}

TEST(Area, MultipliesTheSides) {
    struct Case {
        Rectangle rect;
        std::int32_t area;
    };
    const Case cases[] = {
        {{10, 20}, 200},
        {{0, 20}, 0},
        {{0, i32_min}, 0},
        {{0, i32_max}, 0},
        {{-3, 4}, -12},
        {{-65536, 32768}, i32_min},
        {{i32_min, 1}, i32_min},
        {{1, i32_max}, i32_max},
        {{-1, i32_max}, -i32_max},
        {{46340, 46340}, 2147395600},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(roster::area(c.rect), c.area) << c.rect.width << " x " << c.rect.height;
    }
}

TEST(Area, OverflowFailsAtTheMultiplicationInsideArea) {
    const Rectangle overflowing[] = {
        {65536, 32768}, {-1, i32_min}, {i32_min, -1}, {46341, 46341}, {i32_max, 2}, {i32_min, 2},
    };
    std::optional<unsigned> line_of_first;
    for (const Rectangle& rect : overflowing) {
        const auto failure = capture_failure([&] { (void)roster::area(rect); });
        ASSERT_TRUE(failure) << rect.width << " x " << rect.height << " did not fail";
        EXPECT_EQ(failure->message, "attempt to multiply with overflow");
        // The routine's own line, whoever calls it.
        EXPECT_EQ(failure->file, "roster/src/roster.cpp");
        EXPECT_NE(failure->line, 0u);
        if (line_of_first) {
            EXPECT_EQ(failure->line, *line_of_first);
        }
        line_of_first = failure->line;
    }
}

TEST(MakeSquare, GivesTheWidthTheHeight) {
    struct Case {
        Rectangle before;
        Rectangle after;
    };
    const Case cases[] = {
        {{10, 20}, {20, 20}},
        {{5, 5}, {5, 5}},
        {{7, -3}, {-3, -3}},
        {{i32_max, i32_min}, {i32_min, i32_min}},
    };
    for (const Case& c : cases) {
        Rectangle rect = c.before;
        roster::make_square(rect);
        EXPECT_EQ(rect.width, c.after.width);
        EXPECT_EQ(rect.height, c.after.height);
    }
}

TEST(FromSide, BuildsASquare) {
    for (const std::int32_t side : {10, -5, 0, i32_max, i32_min}) {
        const Rectangle rect = roster::from_side(side);
        EXPECT_EQ(rect.width, side);
        EXPECT_EQ(rect.height, side);
    }
}

TEST(MakeUser, TakesTheEmailFirstAndTheNameSecond) {
    const User user = roster::make_user("someone@example.com", "newUser");
    EXPECT_EQ(user.username, "newUser");
    EXPECT_EQ(user.email, "someone@example.com");
    EXPECT_EQ(user.sign_in_count, 0);
    EXPECT_FALSE(user.active);
}

TEST(MakeUser, MovesBothTextsInWithoutCopying) {
    // Every text that is not empty lives on the heap, so a move keeps the very same storage.
    frame::Text email("someone@example.com");
    frame::Text username("newUser");
    const char* email_storage = email.data();
    const char* username_storage = username.data();
    const User user = roster::make_user(std::move(email), std::move(username));
    EXPECT_EQ(user.email.data(), email_storage);
    EXPECT_EQ(user.username.data(), username_storage);
}

TEST(RecordDebugForms, RectangleAndPoint) {
    EXPECT_EQ(debug_text(Rectangle{10, 20}), "Rectangle { width: 10, height: 20 }");
    EXPECT_EQ(pretty_text(Rectangle{10, 20}),
              "Rectangle {\n"
              "    width: 10,\n"
              "    height: 20,\n"
              "}");
    EXPECT_EQ(debug_text(Point{0, 0, 0}), "Point(0, 0, 0)");
    EXPECT_EQ(debug_text(Point{1, -2, i32_min}), "Point(1, -2, -2147483648)");
    EXPECT_EQ(pretty_text(Point{1, -2, 3}),
              "Point(\n"
              "    1,\n"
              "    -2,\n"
              "    3,\n"
              ")");
}

TEST(RecordDebugForms, UserFieldsInDeclarationOrder) {
    const User user{"ann", "ann@example.com", 3, true};
    EXPECT_EQ(debug_text(user),
              "User { username: \"ann\", email: \"ann@example.com\", sign_in_count: 3, "
              "active: true }");
    EXPECT_EQ(pretty_text(user),
              "User {\n"
              "    username: \"ann\",\n"
              "    email: \"ann@example.com\",\n"
              "    sign_in_count: 3,\n"
              "    active: true,\n"
              "}");
}

TEST(RecordDebugForms, UserTextsAreEscapedAndCountsKeepTheirSign) {
    const User user{"say \"hi\"\nbye", "", -7, false};
    EXPECT_EQ(debug_text(user),
              R"(User { username: "say \"hi\"\nbye", email: "", sign_in_count: -7, )"
              R"(active: false })");
    // The escaped line feed keeps the field on one line: no indentation inside the text.
    EXPECT_EQ(pretty_text(user),
              "User {\n"
              "    username: \"say \\\"hi\\\"\\nbye\",\n"
              "    email: \"\",\n"
              "    sign_in_count: -7,\n"
              "    active: false,\n"
              "}");
}

TEST(RecordDebugForms, PrettyFlagReachesANestedRecord) {
    const std::optional<Rectangle> some_rect = Rectangle{1, 2};
    EXPECT_EQ(pretty_text(some_rect),
              "Some(\n"
              "    Rectangle {\n"
              "        width: 1,\n"
              "        height: 2,\n"
              "    },\n"
              ")");
    EXPECT_EQ(debug_text(some_rect), "Some(Rectangle { width: 1, height: 2 })");
}

/// Takes text until `budget` bytes have been written, then fails every write, including the
/// one that would cross the budget.
class FailingSink final : public frame::Sink {
  public:
    explicit FailingSink(std::size_t budget) : budget_(budget) {}
    bool write_text(std::string_view text) override {
        if (failed_ || text.size() > budget_ - written_.size()) {
            failed_ = true;
            return false;
        }
        written_.append(text);
        return true;
    }
    [[nodiscard]] const std::string& written() const { return written_; }

  private:
    std::size_t budget_;
    bool failed_ = false;
    std::string written_;
};

// For each place a write could fail, the routine reports it and what came out is a prefix of
// the whole form: nothing after the failing piece, in either form.
template <class T>
void expect_failure_stops_the_form(const T& value) {
    for (const bool pretty : {false, true}) {
        const frame::Text whole = pretty ? pretty_text(value) : debug_text(value);
        for (std::size_t budget = 0; budget < whole.size(); ++budget) {
            FailingSink sink(budget);
            frame::Formatter out(sink, frame::FormatOptions{.pretty = pretty});
            EXPECT_FALSE(roster::write_debug(out, value)) << "budget " << budget;
            EXPECT_TRUE(whole.view().starts_with(sink.written())) << sink.written();
            EXPECT_LE(sink.written().size(), budget);
        }
        FailingSink roomy(whole.size());
        frame::Formatter out(roomy, frame::FormatOptions{.pretty = pretty});
        EXPECT_TRUE(roster::write_debug(out, value));
        EXPECT_EQ(roomy.written(), whole);
    }
}

TEST(RecordDebugForms, AFailingSinkStopsEachRoutine) {
    expect_failure_stops_the_form(User{"user3", "user3@example.com", -1, true});
    expect_failure_stops_the_form(Rectangle{10, 20});
    expect_failure_stops_the_form(Point{0, -1, 2});
}

}  // namespace

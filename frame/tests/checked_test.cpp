// Overflow-tested arithmetic and expectations: results at the range boundaries, the exact
// failure messages, and positions that name the caller's line.
#include "frame/checked.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include "frame/expect.hpp"
#include "frame/testing/capture.hpp"

namespace {

using frame::testing::capture_failure;

// Checks the arithmetic and the optional helpers by running each operation and looking at either
// its value or the failure it raised. The narrow addition is tried on every pair, the 32-bit
// operations on a table of boundary cases. Failures go through capture_failure, which parses the
// diagnostic line, so these tests also cover the wording and the reported position.
constexpr std::string_view add_overflow = "attempt to add with overflow";
constexpr std::string_view multiply_overflow = "attempt to multiply with overflow";
constexpr std::int32_t i32_min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t i32_max = std::numeric_limits<std::int32_t>::max();

TEST(Checked, I8AdditionAgreesWithWideArithmeticForEveryPair) {
    // Without this a failure would end the process instead of arriving as an exception that the
    // loop can count.
    frame::testing::AsMainRoutine running;
    // Keeps the diagnostics of the many failing pairs out of the test's own output.
    frame::testing::CapturedFd quiet(2);
    for (int a = -128; a <= 127; ++a) {
        for (int b = -128; b <= 127; ++b) {
            // Computed in int, where no sum of two 8-bit values can overflow: 127 + 1 gives 128,
            // which does not fit and so must fail.
            const int exact = a + b;
            bool failed = false;
            std::int8_t sum = 0;
            try {
                sum = frame::add_i8(static_cast<std::int8_t>(a), static_cast<std::int8_t>(b));
            } catch (const frame::Failure&) {
                failed = true;
            }
            const bool fits = exact >= -128 && exact <= 127;
            ASSERT_EQ(failed, !fits) << a << " + " << b;
            if (fits) {
                ASSERT_EQ(sum, exact) << a << " + " << b;
            }
        }
    }
}

// One row of the boundary table. All operations share one signature, so the wrappers below adapt
// those that differ.
struct Case {
    const char* name;
    std::int32_t (*operation)(std::int32_t, std::int32_t);
    std::int32_t a;
    std::int32_t b;
    std::optional<std::int32_t> result;  // empty: the operation fails
    std::string_view message;
};

std::int32_t add(std::int32_t a, std::int32_t b) {
    return frame::add_i32(a, b);
}
std::int32_t multiply(std::int32_t a, std::int32_t b) {
    return frame::multiply_i32(a, b);
}
// The second operand is ignored and exists only to match the table's function pointer type.
std::int32_t increment(std::int32_t a, std::int32_t) {
    return frame::increment_i32(a);
}
// The operands are narrowed first, so rows using this must keep both within -128 to 127 to test
// the numbers they show.
std::int32_t add_small(std::int32_t a, std::int32_t b) {
    return frame::add_i8(static_cast<std::int8_t>(a), static_cast<std::int8_t>(b));
}

TEST(Checked, BoundaryCases) {
    // Rows sit on both sides of a limit: 124 + 3 is exactly 127 and fits, while 125 + 3 is 128 and
    // fails. Likewise -65536 * 32768 is exactly the 32-bit minimum, but the positive product is
    // one above the maximum.
    const Case cases[] = {
        {"i8 124 + 3", add_small, 124, 3, 127, {}},
        {"i8 125 + 3", add_small, 125, 3, std::nullopt, add_overflow},
        {"i8 -128 + -1", add_small, -128, -1, std::nullopt, add_overflow},
        {"i32 5 + 5", add, 5, 5, 10, {}},
        {"i32 max + 1", add, i32_max, 1, std::nullopt, add_overflow},
        {"i32 min + -1", add, i32_min, -1, std::nullopt, add_overflow},
        {"i32 min + max", add, i32_min, i32_max, -1, {}},
        {"increment -1", increment, -1, 0, 0, {}},
        {"increment max", increment, i32_max, 0, std::nullopt, add_overflow},
        {"-65536 * 32768", multiply, -65536, 32768, i32_min, {}},
        {"65536 * 32768", multiply, 65536, 32768, std::nullopt, multiply_overflow},
        {"min * -1", multiply, i32_min, -1, std::nullopt, multiply_overflow},
        {"-1 * min", multiply, -1, i32_min, std::nullopt, multiply_overflow},
        {"min * 1", multiply, i32_min, 1, i32_min, {}},
        {"10 * 20", multiply, 10, 20, 200, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::int32_t value = 0;
        // The assignment happens only if the operation returns, so a raised failure leaves value
        // untouched.
        const auto failure = capture_failure([&] { value = c.operation(c.a, c.b); });
        if (c.result.has_value()) {
            EXPECT_FALSE(failure.has_value());
            EXPECT_EQ(value, *c.result);
        } else {
            ASSERT_TRUE(failure.has_value());
            EXPECT_EQ(failure->message, c.message);
        }
    }
}

TEST(Checked, FailureNamesTheCallersPosition) {
    unsigned expected_line = 0;
    const auto failure = capture_failure([&] {
        // The call must stay on the very next line; anything put between the two makes the
        // expected line wrong.
        expected_line = __LINE__ + 1;
        frame::multiply_i32(i32_max, 2);
    });
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->file, "frame/tests/checked_test.cpp");
    EXPECT_EQ(failure->line, expected_line);
    // Column of the opening parenthesis: eight spaces of indentation and the 19 characters of the
    // qualified name come before it. Renaming or reindenting the call changes this number.
    EXPECT_EQ(failure->column, 28u);
}

TEST(Expect, PresentValuesComeOut) {
    EXPECT_EQ(frame::unwrap(std::optional<std::int32_t>(5)), 5);
    // The message matters only for an empty optional, so it plays no part here.
    EXPECT_EQ(frame::expect(std::optional<std::string_view>("x"), "unused"), "x");
}

TEST(Expect, EmptyOptionalFailsAtTheCallersPosition) {
    unsigned line = 0;
    const auto plain = capture_failure([&] {
        // Taken inside the lambda, directly above the call, for the same reason as in the position
        // test above.
        line = __LINE__ + 1;
        (void)frame::unwrap(std::optional<std::int8_t>());
    });
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(plain->message, frame::empty_optional_message);
    EXPECT_EQ(plain->file, "frame/tests/checked_test.cpp");
    EXPECT_EQ(plain->line, line);

    // Here the text comes from the caller and must appear letter for letter, so its spelling has
    // to match the expectation below.
    const auto own = capture_failure(
        [] { (void)frame::expect(std::optional<int>(), "Couldn't find the sentene"); });
    ASSERT_TRUE(own.has_value());
    EXPECT_EQ(own->message, "Couldn't find the sentene");
}

// The message holds the same quote, comma and space that end the message in the diagnostic, so a
// parser stopping at the first match would cut it after the word quoted.
TEST(Diagnostic, LineShapeWithQuotesInTheMessage) {
    const auto failure = capture_failure(
        [] { frame::raise_failure("it's 'quoted', isn't it", std::source_location::current()); });
    ASSERT_TRUE(failure.has_value());
    // The diagnostic is everything written to standard error, so only the part before the first
    // newline is compared.
    const std::string first_line = failure->diagnostic.substr(0, failure->diagnostic.find('\n'));
    EXPECT_EQ(first_line, "failure in thread 'main': 'it's 'quoted', isn't it', " + failure->file +
                              ":" + std::to_string(failure->line) + ":" +
                              std::to_string(failure->column));
    EXPECT_EQ(failure->file, "frame/tests/checked_test.cpp");
}

}  // namespace

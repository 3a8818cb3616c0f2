// The sequence program's operations on values other than the program's own: element lines in
// stored order for any array, the sum at the edges of the signed 32-bit range, and the overflow
// that stops the program after its element lines and before its sum line.
#include "stepper/stepper.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "frame/testing/capture.hpp"

namespace {

using frame::testing::capture_failure;
using frame::testing::CapturedFd;

constexpr std::int32_t i32_max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t i32_min = std::numeric_limits<std::int32_t>::min();

struct WalkCase {
    std::vector<std::int32_t> numbers;
    std::string lines;
};

TEST(PrintElements, WritesOneLinePerElementInStoredOrder) {
    const WalkCase cases[] = {
        {{1, 2, 3}, "Got: 1\nGot: 2\nGot: 3\n"},
        {{3, 1, 2}, "Got: 3\nGot: 1\nGot: 2\n"},
        {{3, 2, 1}, "Got: 3\nGot: 2\nGot: 1\n"},
        {{}, ""},
        {{-7}, "Got: -7\n"},
        {{2, 2}, "Got: 2\nGot: 2\n"},
        {{i32_min, 0, i32_max}, "Got: -2147483648\nGot: 0\nGot: 2147483647\n"},
    };
    for (const WalkCase& c : cases) {
        const std::vector<std::int32_t> before = c.numbers;
        CapturedFd out(1);
        stepper::print_elements(c.numbers);
        EXPECT_EQ(out.text(), c.lines);
        EXPECT_EQ(c.numbers, before) << "the walk changed the array";
    }
}

struct SumCase {
    std::int32_t x;
    std::int32_t y;
    std::string line;
};

TEST(PrintSum, WritesTheSumInDisplayForm) {
    const SumCase cases[] = {
        {5, 5, "x + y = 10\n"},
        {-7, 2, "x + y = -5\n"},
        {0, 0, "x + y = 0\n"},
        {i32_max - 1, 1, "x + y = 2147483647\n"},
        {i32_min + 1, -1, "x + y = -2147483648\n"},
        {i32_max, i32_min, "x + y = -1\n"},
    };
    for (const SumCase& c : cases) {
        CapturedFd out(1);
        stepper::print_sum(c.x, c.y);
        EXPECT_EQ(out.text(), c.line) << c.x << " + " << c.y;
    }
}

// The failure names the addition in the program's source, where the overflow-tested operation
// is written, not the line that asked for the sum.
TEST(PrintSum, OverflowFailsAtTheAdditionAndWritesNoSumLine) {
    struct Overflow {
        std::int32_t x;
        std::int32_t y;
    };
    std::optional<unsigned> addition_line;
    for (const Overflow c : {Overflow{i32_max, 1}, Overflow{1, i32_max}, Overflow{i32_min, -1}}) {
        CapturedFd out(1);
        const auto failure = capture_failure([&] { stepper::print_sum(c.x, c.y); });
        ASSERT_TRUE(failure.has_value()) << c.x << " + " << c.y;
        EXPECT_EQ(failure->message, "attempt to add with overflow");
        EXPECT_EQ(failure->file, "stepper/src/stepper.cpp");
        EXPECT_EQ(failure->line, addition_line.value_or(failure->line));
        addition_line = failure->line;
        EXPECT_EQ(out.text(), "");
    }
}

// The program's own order: the element lines are all out when the sum fails, and the sum line
// never follows them.
TEST(WalkThenSum, OverflowComesAfterEveryElementLine) {
    const std::vector<std::int32_t> numbers{1, 2, 3};
    CapturedFd out(1);
    const auto failure = capture_failure([&] {
        stepper::print_elements(numbers);
        stepper::print_sum(i32_max, 1);
    });
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->message, "attempt to add with overflow");
    EXPECT_EQ(out.text(), "Got: 1\nGot: 2\nGot: 3\n");
}

TEST(PrintHi, WritesItsOneLine) {
    CapturedFd out(1);
    stepper::print_hi();
    EXPECT_EQ(out.text(), "hi\n");
}

TEST(HiCallable, BuildingAndReleasingCallsNothing) {
    CapturedFd out(1);
    { const stepper::Callable hi = stepper::make_hi_callable(); }
    EXPECT_EQ(out.text(), "");
}

// What it would run if called: without this, a callable that does nothing would pass the test
// above.
TEST(HiCallable, ACallWouldRunPrintHi) {
    const stepper::Callable hi = stepper::make_hi_callable();
    ASSERT_TRUE(static_cast<bool>(hi));
    CapturedFd out(1);
    hi();
    EXPECT_EQ(out.text(), "hi\n");
}

}  // namespace

// Shows that the program's callable costs no memory: this test binary links the counting
// allocation functions, then builds and releases the callable as the program does.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>

#include "frame/testing/allocation_counter.hpp"
#include "frame/testing/capture.hpp"
#include "stepper/stepper.hpp"

namespace {

TEST(HiCallable, BuildingAndReleasingAllocatesAndWritesNothing) {
    frame::testing::CapturedFd out(1);
    const std::size_t before = frame::testing::allocation_count();
    { const stepper::Callable hi = stepper::make_hi_callable(); }
    const std::size_t during = frame::testing::allocation_count() - before;
    EXPECT_EQ(during, 0u);
    EXPECT_EQ(out.text(), "");
}

// The counter sees the wrapper's own allocations, so a zero above means something: a callable
// that captures more than the wrapper holds inside itself is put on the heap.
TEST(HiCallable, CounterSeesACallableThatNeedsStorage) {
    const std::array<char, 256> payload{};
    const std::size_t before = frame::testing::allocation_count();
    {
        const stepper::Callable big([payload] { static_cast<void>(payload); });
    }
    EXPECT_GT(frame::testing::allocation_count(), before);
}

}  // namespace

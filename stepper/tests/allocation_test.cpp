// Shows that the program's callable costs no memory: this test binary replaces the global
// allocation functions with counting ones, then builds and releases the callable as the program
// does.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdlib>
#include <new>

#include "frame/testing/capture.hpp"
#include "stepper/stepper.hpp"

namespace {
std::size_t allocations = 0;

void* counted(std::size_t bytes) {
    ++allocations;
    if (void* p = std::malloc(bytes == 0 ? 1 : bytes)) {
        return p;
    }
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t bytes) {
    return counted(bytes);
}
void* operator new[](std::size_t bytes) {
    return counted(bytes);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

TEST(HiCallable, BuildingAndReleasingAllocatesAndWritesNothing) {
    frame::testing::CapturedFd out(1);
    const std::size_t before = allocations;
    { const stepper::Callable hi = stepper::make_hi_callable(); }
    const std::size_t during = allocations - before;
    EXPECT_EQ(during, 0u);
    EXPECT_EQ(out.text(), "");
}

// The counter sees the wrapper's own allocations, so a zero above means something: a callable
// that captures more than the wrapper holds inside itself is put on the heap.
TEST(HiCallable, CounterSeesACallableThatNeedsStorage) {
    const std::array<char, 256> payload{};
    const std::size_t before = allocations;
    {
        const stepper::Callable big([payload] { static_cast<void>(payload); });
    }
    EXPECT_GT(allocations, before);
}

}  // namespace

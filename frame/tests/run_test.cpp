// run_program's exit statuses, memory exhaustion and the fatal conditions, each in a process of
// its own.
#include "frame/run.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <new>

#include "frame/checked.hpp"
#include "frame/console.hpp"
#include "frame/failure.hpp"

namespace {

void returns_normally() {}
void overflows() {
    frame::add_i32(std::numeric_limits<std::int32_t>::max(), 1);
}
void fails_where_it_cannot_be_carried_out() {
    [&]() noexcept { frame::raise_failure("trapped"); }();
}

TEST(RunProgramDeathTest, NormalReturnIsStatusZero) {
    EXPECT_EXIT(frame::run_program(returns_normally), testing::ExitedWithCode(0), "^$");
}

TEST(RunProgramDeathTest, FailureIsStatus101AfterItsDiagnostic) {
    EXPECT_EXIT(frame::run_program(overflows), testing::ExitedWithCode(101),
                "^failure in thread 'main': 'attempt to add with overflow', "
                "frame/tests/run_test.cpp:[0-9]+:[0-9]+\n");
}

TEST(RunProgramDeathTest, FailureThatCannotReachTheFrameIsFatal) {
    EXPECT_DEATH(frame::run_program(fails_where_it_cannot_be_carried_out),
                 "'trapped'.*\n(.*\n)*fatal: a failure could not be carried out");
}

TEST(MemoryExhaustionDeathTest, WritesTheLineAndAborts) {
    EXPECT_EXIT(frame::memory_exhausted(1024), testing::KilledBySignal(SIGABRT),
                "^memory allocation of 1024 bytes failed\n$");
}

TEST(MemoryExhaustionDeathTest, FailedOperatorNewReportsTheRequestedSize) {
    const std::size_t huge = std::numeric_limits<std::size_t>::max() / 2;
    EXPECT_EXIT(
        {
            void* p = ::operator new(huge);
            ::operator delete(p);
        },
        // No anchor at the start: a sanitizer runtime may warn about the request first.
        testing::KilledBySignal(SIGABRT),
        "memory allocation of 9223372036854775807 bytes failed\n$");
}

}  // namespace

// Test support: a test binary that links frame::allocation_counter has its global allocation
// functions replaced by counting ones, so a test can show that some code allocates nothing.
//
//   const std::size_t before = frame::testing::allocation_count();
//   write_the_value();
//   EXPECT_EQ(frame::testing::allocation_count(), before);
#pragma once

#include <cstddef>

namespace frame::testing {

/// How many times operator new (any form) has been called in this process.
std::size_t allocation_count() noexcept;

}  // namespace frame::testing

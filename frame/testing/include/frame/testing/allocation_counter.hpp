// Test support: a test binary that links frame::allocation_counter has its global allocation
// functions replaced by counting ones, so a test can show that some code allocates nothing, or
// in which order it releases its memory.
//
//   const std::size_t before = frame::testing::allocation_count();
//   write_the_value();
//   EXPECT_EQ(frame::testing::allocation_count(), before);
#pragma once

#include <cstddef>
#include <vector>

namespace frame::testing {

/// How many times operator new (any form) has been called in this process.
std::size_t allocation_count() noexcept;

/// While one exists, every block handed to operator delete is recorded, in order.
class ReleaseLog {
  public:
    ReleaseLog();
    ~ReleaseLog();
    ReleaseLog(const ReleaseLog&) = delete;
    ReleaseLog& operator=(const ReleaseLog&) = delete;

    [[nodiscard]] const std::vector<const void*>& released() const { return released_; }

  private:
    friend void record_release(const void* block) noexcept;
    std::vector<const void*> released_;
};

}  // namespace frame::testing

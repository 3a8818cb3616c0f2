// Test support: a test binary that links frame::allocation_counter has its global allocation
// functions replaced by counting ones, so a test can show that some code allocates nothing, how
// many bytes each of its requests asks for, or in which order it releases its memory.
//
//   const std::size_t before = frame::testing::allocation_count();
//   write_the_value();
//   EXPECT_EQ(frame::testing::allocation_count(), before);
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

namespace frame::testing {

/// How many times operator new (any form) has been called in this process.
std::size_t allocation_count() noexcept;

/// One call of operator delete: the block given back, and the size its caller passed with it
/// when it called a sized form, which must be the size the block was asked for.
struct Release {
    const void* block;
    std::optional<std::size_t> bytes;
};

/// While one exists, every block handed to operator delete is recorded, in order.
class ReleaseLog {
  public:
    ReleaseLog();
    ~ReleaseLog();
    ReleaseLog(const ReleaseLog&) = delete;
    ReleaseLog& operator=(const ReleaseLog&) = delete;

    /// The blocks alone, in order; making the copy is not recorded itself.
    [[nodiscard]] std::vector<const void*> released() const;
    /// Copies of what has been recorded so far, sizes included.
    [[nodiscard]] std::vector<Release> releases() const;

  private:
    friend void record_release(const void* block, std::optional<std::size_t> bytes) noexcept;
    std::vector<Release> releases_;
};

/// One call of operator new: the bytes asked for and the block handed out.
struct Request {
    std::size_t bytes;
    const void* block;
};

/// While one exists, every call of operator new is recorded, in order. Neither log records the
/// memory that its own or the other log's bookkeeping takes.
class RequestLog {
  public:
    RequestLog();
    ~RequestLog();
    RequestLog(const RequestLog&) = delete;
    RequestLog& operator=(const RequestLog&) = delete;

    /// Copies of what has been recorded so far; making the copy is not recorded itself.
    [[nodiscard]] std::vector<Request> requests() const;
    /// The requests' sizes alone, in order.
    [[nodiscard]] std::vector<std::size_t> sizes() const;

  private:
    friend void record_request(std::size_t bytes, void* block) noexcept;
    std::vector<Request> requests_;
};

}  // namespace frame::testing

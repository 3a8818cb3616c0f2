// Test support: capture what a piece of code writes to standard output or standard error, and
// the failure it raises. For unit tests only; never linked into a deliverable.
//
//   frame::testing::CapturedFd out(1);
//   print_hi();
//   EXPECT_EQ(out.text(), "hi\n");
//
//   auto failure = frame::testing::capture_failure([] { frame::add_i32(INT32_MAX, 1); });
//   EXPECT_EQ(failure.message, "attempt to add with overflow");
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace frame::testing {

/// Redirects a file descriptor into an in-memory file for its lifetime.
class CapturedFd {
  public:
    explicit CapturedFd(int fd);
    ~CapturedFd();
    CapturedFd(const CapturedFd&) = delete;
    CapturedFd& operator=(const CapturedFd&) = delete;

    /// Everything written to the descriptor so far.
    [[nodiscard]] std::string text() const;

  private:
    int fd_;
    int saved_;
    int memory_;
};

/// While one exists, the calling thread counts as running a main routine under run_program, and
/// is named main: a failure it raises is carried out as frame::Failure, which the test may catch.
/// Without one, a failure ends the process, as one raised before run_program starts does.
class AsMainRoutine {
  public:
    AsMainRoutine();
    ~AsMainRoutine();
    AsMainRoutine(const AsMainRoutine&) = delete;
    AsMainRoutine& operator=(const AsMainRoutine&) = delete;

  private:
    int saved_phase_;
};

/// A raised failure as its diagnostic line shows it.
struct CapturedFailure {
    std::string message;  // the text between the second pair of single quotes
    std::string file;
    unsigned line = 0;
    unsigned column = 0;
    std::string diagnostic;  // all of standard error while the code ran
};

/// Runs `code` as a main routine (see AsMainRoutine) and gives the failure it raised, or nothing
/// when it returned normally.
std::optional<CapturedFailure> capture_failure(const std::function<void()>& code);

}  // namespace frame::testing

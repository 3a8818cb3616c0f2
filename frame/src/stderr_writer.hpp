// Writing straight to standard error, for the failure diagnostic, the stack trace and the fatal
// lines. Never goes through the standard-output writer (which may be what failed) and never
// allocates. Once a write fails, everything else handed to the same writer is dropped, so one
// writer per message: a failure's whole report goes through one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace frame::detail {

class StderrWriter {
  public:
    StderrWriter() = default;
    StderrWriter(const StderrWriter&) = delete;
    StderrWriter& operator=(const StderrWriter&) = delete;
    ~StderrWriter() { flush(); }

    StderrWriter& operator<<(std::string_view text);
    StderrWriter& operator<<(std::uint64_t value);
    /// Hands what is gathered to standard error as one write.
    void flush();
    /// Whether a write has failed; nothing more reaches standard error through this writer.
    [[nodiscard]] bool failed() const { return failed_; }

  private:
    char buffer_[512];
    std::size_t used_ = 0;
    bool failed_ = false;
};

/// Writes `text` to standard error, retrying interrupted writes; gives false on an error. A
/// process started without standard error takes it all, silently.
bool write_stderr(std::string_view text) noexcept;

}  // namespace frame::detail

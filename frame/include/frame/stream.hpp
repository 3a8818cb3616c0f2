// The byte stream under the standard-output writer, and the errors it can end with. Kept as an
// interface so the buffering rules can be driven against a recording stream in tests.
#pragma once

#include <atomic>
#include <cstddef>
#include <string_view>

namespace frame {

/// What one write to a stream did: `taken` bytes were accepted, or the system reported
/// `error` (an errno value).
struct StreamResult {
    std::size_t taken = 0;
    int error = 0;
};

class Stream {
  public:
    /// One write of up to `size` bytes. EINTR is reported like any other error; the writer
    /// retries it.
    virtual StreamResult write(const char* data, std::size_t size) = 0;

  protected:
    Stream() = default;
    Stream(const Stream&) = default;
    Stream& operator=(const Stream&) = default;
    ~Stream() = default;
};

/// Why a write to standard output stopped.
class StreamError {
  public:
    enum class Kind { none, os, write_zero_direct, write_zero_buffered };

    StreamError() = default;
    static StreamError os(int code) { return StreamError(Kind::os, code); }
    static StreamError whole_buffer() { return StreamError(Kind::write_zero_direct, 0); }
    static StreamError buffered_data() { return StreamError(Kind::write_zero_buffered, 0); }

    [[nodiscard]] bool failed() const { return kind_ != Kind::none; }
    [[nodiscard]] Kind kind() const { return kind_; }
    [[nodiscard]] int code() const { return code_; }

    /// The error's text: "Broken pipe (os error 32)", "failed to write whole buffer" or
    /// "failed to write the buffered data". Always copied into `buffer` (cut to `size` bytes),
    /// so the caller may build on it there; the view points into it.
    std::string_view describe(char* buffer, std::size_t size) const;

  private:
    StreamError(Kind kind, int code) : kind_(kind), code_(code) {}
    Kind kind_ = Kind::none;
    int code_ = 0;
};

/// A file descriptor as a stream. When the process was started without the descriptor at all,
/// every write counts as taken in full. A descriptor that is open but refuses writes (opened
/// read-only, say) fails them like any other error. Safe to write from several threads at once
/// (standard error is).
class FdStream final : public Stream {
  public:
    explicit constexpr FdStream(int fd) : fd_(fd) {}
    StreamResult write(const char* data, std::size_t size) override;

  private:
    enum class Presence : unsigned char { unknown, open, missing };
    bool is_missing();

    int fd_;
    std::atomic<Presence> presence_{Presence::unknown};
};

}  // namespace frame

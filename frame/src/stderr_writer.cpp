// Unbuffered standard error for the frame's own messages.
#include "stderr_writer.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "frame/display.hpp"
#include "frame/stream.hpp"

namespace frame::detail {

namespace {

// Told missing by the same rule as standard output: only a descriptor that is not open at all.
// One that is open but refuses writes (opened read-only) fails them, and ends the message.
constinit FdStream stderr_stream(2);

}  // namespace

bool write_stderr(std::string_view text) noexcept {
    while (!text.empty()) {
        const StreamResult result = stderr_stream.write(text.data(), text.size());
        if (result.error == EINTR) {
            continue;
        }
        if (result.error != 0 || result.taken == 0) {
            return false;
        }
        text.remove_prefix(result.taken);
    }
    return true;
}

StderrWriter& StderrWriter::operator<<(std::string_view text) {
    while (!failed_ && !text.empty()) {
        if (used_ == sizeof buffer_) {
            flush();
            continue;
        }
        const std::size_t n = std::min(text.size(), sizeof buffer_ - used_);
        std::memcpy(buffer_ + used_, text.data(), n);
        used_ += n;
        text.remove_prefix(n);
    }
    return *this;
}

StderrWriter& StderrWriter::operator<<(std::uint64_t value) {
    // Sizes of failed requests reach the top of the range, so no detour through a signed type.
    char digits[20];
    char* end = digits + sizeof digits;
    char* begin = format_unsigned(value, end);
    return *this << std::string_view(begin, static_cast<std::size_t>(end - begin));
}

void StderrWriter::flush() {
    if (!failed_ && used_ != 0 && !write_stderr(std::string_view(buffer_, used_))) {
        failed_ = true;
    }
    used_ = 0;
}

}  // namespace frame::detail

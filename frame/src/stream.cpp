// File-descriptor streams and the text of stream errors.
#include "frame/stream.hpp"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <initializer_list>

#include "frame/display.hpp"

namespace frame {

StreamResult FdStream::write(const char* data, std::size_t size) {
    const ssize_t n = ::write(fd_, data, size);
    if (n >= 0) {
        return {static_cast<std::size_t>(n), 0};
    }
    const int error = errno;
    if (error == EBADF && is_missing()) {
        // The process was started without this stream: discard, as if written.
        return {size, 0};
    }
    return {0, error};
}

// EBADF alone does not tell a descriptor that was never opened from one opened read-only; the
// descriptor's flags do. Asked at the first EBADF, and the answer kept; two threads that ask at
// once get the same answer, so either may keep it.
bool FdStream::is_missing() {
    Presence presence = presence_.load(std::memory_order_relaxed);
    if (presence == Presence::unknown) {
        presence = ::fcntl(fd_, F_GETFD) < 0 && errno == EBADF ? Presence::missing : Presence::open;
        presence_.store(presence, std::memory_order_relaxed);
    }
    return presence == Presence::missing;
}

namespace {

// Copies the parts one after the other into `buffer`, as much of them as fits.
std::string_view join_into(char* buffer, std::size_t size,
                           std::initializer_list<std::string_view> parts) {
    std::size_t used = 0;
    for (std::string_view part : parts) {
        const std::size_t n = part.size() < size - used ? part.size() : size - used;
        std::memcpy(buffer + used, part.data(), n);
        used += n;
    }
    return {buffer, used};
}

}  // namespace

std::string_view StreamError::describe(char* buffer, std::size_t size) const {
    switch (kind_) {
        case Kind::none:
            return join_into(buffer, size, {});
        case Kind::write_zero_direct:
            return join_into(buffer, size, {"failed to write whole buffer"});
        case Kind::write_zero_buffered:
            return join_into(buffer, size, {"failed to write the buffered data"});
        case Kind::os:
            break;
    }
    // GNU strerror_r may return a static string instead of filling the buffer.
    char text[128];
    const char* description = strerror_r(code_, text, sizeof text);
    char digits[24];
    char* digits_end = digits + sizeof digits;
    char* digits_begin = format_decimal(code_, digits_end);
    return join_into(
        buffer, size,
        {description, " (os error ",
         std::string_view(digits_begin, static_cast<std::size_t>(digits_end - digits_begin)), ")"});
}

}  // namespace frame

// File-descriptor streams and the text of stream errors.
#include "frame/stream.hpp"

#include <unistd.h>
#include <cerrno>
#include <cstring>

#include "frame/display.hpp"

namespace frame {

StreamResult FdStream::write(const char* data, std::size_t size) {
    const ssize_t n = ::write(fd_, data, size);
    if (n >= 0) {
        return {static_cast<std::size_t>(n), 0};
    }
    if (errno == EBADF) {
        // The process was started without this stream: discard, as if written.
        return {size, 0};
    }
    return {0, errno};
}

std::string_view StreamError::describe(char* buffer, std::size_t size) const {
    switch (kind_) {
        case Kind::none:
            return {};
        case Kind::write_zero_direct:
            return "failed to write whole buffer";
        case Kind::write_zero_buffered:
            return "failed to write the buffered data";
        case Kind::os:
            break;
    }
    // GNU strerror_r may return a static string instead of filling the buffer.
    char text[128];
    const char* description = strerror_r(code_, text, sizeof text);
    char digits[24];
    char* digits_end = digits + sizeof digits;
    char* digits_begin = format_decimal(code_, digits_end);
    const std::string_view parts[] = {
        description, " (os error ",
        std::string_view(digits_begin, static_cast<std::size_t>(digits_end - digits_begin)), ")"};
    std::size_t used = 0;
    for (std::string_view part : parts) {
        const std::size_t n = part.size() < size - used ? part.size() : size - used;
        std::memcpy(buffer + used, part.data(), n);
        used += n;
    }
    return {buffer, used};
}

}  // namespace frame

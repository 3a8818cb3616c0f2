// The line-buffering rules. The order of writes here is observable (each stream write is a
// write(2) call), so the branches follow the rules one for one.
#include "frame/line_writer.hpp"

#include <cerrno>
#include <cstring>

namespace frame {

LineWriter::LineWriter(Stream& stream, bool buffered)
    : stream_(&stream), buffer_(buffered ? new char[capacity] : nullptr) {}

StreamError LineWriter::write(std::string_view fragment) {
    if (!buffer_) {
        return write_direct(fragment);
    }
    // memrchr scans a word at a time; rfind goes byte by byte.
    const void* last_newline = ::memrchr(fragment.data(), '\n', fragment.size());
    if (last_newline != nullptr) {
        const auto line_length =
            static_cast<std::size_t>(static_cast<const char*>(last_newline) - fragment.data()) + 1;
        const std::string_view line = fragment.substr(0, line_length);
        const std::string_view tail = fragment.substr(line_length);
        if (used_ == 0) {
            if (StreamError e = write_direct(line); e.failed()) {
                return e;
            }
        } else {
            if (StreamError e = buffered_add(line); e.failed()) {
                return e;
            }
            if (StreamError e = flush(); e.failed()) {
                return e;
            }
        }
        return buffered_add(tail);
    }
    // A line feed at the end of the buffer means an earlier write-out failed; retry it before
    // anything more is appended behind that line.
    if (used_ != 0 && buffer_[used_ - 1] == '\n') {
        if (StreamError e = flush(); e.failed()) {
            return e;
        }
    }
    return buffered_add(fragment);
}

StreamError LineWriter::buffered_add(std::string_view text) {
    const std::size_t free_space = capacity - used_;
    if (text.size() < free_space) {
        std::memcpy(buffer_.get() + used_, text.data(), text.size());
        used_ += text.size();
        return {};
    }
    if (text.size() > free_space) {
        if (StreamError e = flush(); e.failed()) {
            return e;
        }
    }
    if (text.size() >= capacity) {
        return write_direct(text);
    }
    std::memcpy(buffer_.get() + used_, text.data(), text.size());
    used_ += text.size();
    return {};
}

StreamError LineWriter::flush() {
    std::size_t written = 0;
    StreamError error;
    while (written < used_) {
        const StreamResult r = stream_->write(buffer_.get() + written, used_ - written);
        if (r.error == EINTR) {
            continue;
        }
        if (r.error != 0) {
            error = StreamError::os(r.error);
            break;
        }
        if (r.taken == 0) {
            error = StreamError::buffered_data();
            break;
        }
        written += r.taken;
    }
    if (written != 0) {
        std::memmove(buffer_.get(), buffer_.get() + written, used_ - written);
        used_ -= written;
    }
    return error;
}

StreamError LineWriter::write_direct(std::string_view text) {
    while (!text.empty()) {
        const StreamResult r = stream_->write(text.data(), text.size());
        if (r.error == EINTR) {
            continue;
        }
        if (r.error != 0) {
            return StreamError::os(r.error);
        }
        if (r.taken == 0) {
            return StreamError::whole_buffer();
        }
        text.remove_prefix(r.taken);
    }
    return {};
}

}  // namespace frame

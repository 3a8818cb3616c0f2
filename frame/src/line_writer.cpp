// The line-buffering rules. The order of writes here is observable (each stream write is a
// write(2) call), so the branches follow the rules one for one.
#include "frame/line_writer.hpp"

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace frame {

LineWriter::LineWriter(Stream& stream, bool buffered)
    : stream_(&stream), buffer_(buffered ? new char[capacity] : nullptr) {}

namespace {

// The bytes of `word` that are line feeds, as the top bit of each such byte. Exact for every
// byte, unlike the shorter has-zero-byte trick, so the highest bit names the last line feed.
std::uint64_t line_feed_bytes(std::uint64_t word) {
    constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7FULL;
    const std::uint64_t x = word ^ 0x0A0A0A0A0A0A0A0AULL;
    return ~(((x & low7) + low7) | x | low7);
}

// Copies `text` to `out` and gives the length of its part up to and including the last line
// feed, 0 when it has none. Most fragments are a few bytes (a piece, a number, a name), and for
// those one pass over the bytes, a word at a time, costs less than a search and a copy by
// library calls.
std::size_t copy_to_last_line_feed(char* out, std::string_view text) {
    const std::size_t n = text.size();
    const char* in = text.data();
    if (n > 32) {
        std::memcpy(out, in, n);
        const void* last = ::memrchr(in, '\n', n);
        return last == nullptr ? 0
                               : static_cast<std::size_t>(static_cast<const char*>(last) - in) + 1;
    }
    if (n < 8) {
        std::size_t line_length = 0;
        for (std::size_t i = 0; i < n; ++i) {
            out[i] = in[i];
            if (in[i] == '\n') {
                line_length = i + 1;
            }
        }
        return line_length;
    }
    // Whole words, then one more that ends with the text and may overlap the last of them.
    std::size_t line_length = 0;
    auto step = [&](std::size_t at) {
        std::uint64_t word;
        std::memcpy(&word, in + at, 8);
        std::memcpy(out + at, &word, 8);
        if (const std::uint64_t found = line_feed_bytes(word); found != 0) {
            static_assert(std::endian::native == std::endian::little);
            line_length = at + static_cast<std::size_t>(63 - std::countl_zero(found)) / 8 + 1;
        }
    };
    for (std::size_t at = 0; at + 8 <= n; at += 8) {
        step(at);
    }
    if (n % 8 != 0) {
        step(n - 8);
    }
    return line_length;
}

}  // namespace

StreamError LineWriter::write(std::string_view fragment) {
    if (!buffer_) {
        return write_direct(fragment);
    }
    // The common case: the fragment fits, and no failed write-out left a line waiting. The
    // fragment is copied in before its line feeds are known; `used_` only grows by what the
    // rules below would have added, so the copy beyond it is scratch.
    if (fragment.size() < capacity - used_ && (used_ == 0 || buffer_[used_ - 1] != '\n'))
        [[likely]] {
        const std::size_t line_length = copy_to_last_line_feed(buffer_.get() + used_, fragment);
        if (line_length == 0) {
            used_ += fragment.size();
            return {};
        }
        const std::string_view tail = fragment.substr(line_length);
        if (used_ == 0) {
            if (StreamError e = write_direct(fragment.substr(0, line_length)); e.failed()) {
                return e;
            }
        } else {
            used_ += line_length;
            if (StreamError e = flush(); e.failed()) {
                return e;
            }
        }
        std::memcpy(buffer_.get() + used_, tail.data(), tail.size());
        used_ += tail.size();
        return {};
    }
    return write_by_the_rules(fragment);
}

StreamError LineWriter::write_by_the_rules(std::string_view fragment) {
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
    if (written != 0 && written != used_) {
        std::memmove(buffer_.get(), buffer_.get() + written, used_ - written);
    }
    used_ -= written;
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

// The line-buffered writer behind standard output. Text up to a fragment's last line feed
// reaches the stream before the write returns; text after it waits in the buffer until a line
// feed follows or the writer is written out.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "frame/stream.hpp"

namespace frame {

class LineWriter {
  public:
    static constexpr std::size_t capacity = 1024;

    /// A writer over `stream`. A buffered writer obtains its 1024 bytes here; an unbuffered one
    /// hands every fragment to the stream at once.
    LineWriter(Stream& stream, bool buffered);

    /// Writes one fragment by the line-buffering rules.
    StreamError write(std::string_view fragment);
    /// Hands every buffered byte to the stream; on an error the unwritten bytes stay buffered.
    StreamError flush();

    [[nodiscard]] std::string_view buffered() const { return {buffer_.get(), used_}; }
    [[nodiscard]] bool is_buffered() const { return buffer_ != nullptr; }

  private:
    StreamError write_by_the_rules(std::string_view fragment);
    StreamError buffered_add(std::string_view text);
    StreamError write_direct(std::string_view text);

    Stream* stream_;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
};

}  // namespace frame

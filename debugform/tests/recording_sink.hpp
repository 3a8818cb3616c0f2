// A sink for the debugform tests that keeps every write apart, and can be told to fail at its
// k-th write, so a test sees both what a debug routine wrote and where it stopped.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "frame/writer.hpp"

namespace debugform::testing {

class RecordingSink final : public frame::Sink {
  public:
    /// `fail_at` is the 1-based number of the write that fails; 0 lets every write succeed.
    explicit RecordingSink(std::size_t fail_at = 0) : fail_at_(fail_at) {}

    bool write_text(std::string_view piece) override {
        ++attempts;
        if (attempts == fail_at_) {
            return false;
        }
        writes.emplace_back(piece);
        text.append(piece);
        return true;
    }

    bool write_char(char32_t c) override {
        char bytes[4];
        return write_text(std::string_view(bytes, frame::encode_utf8(c, bytes)));
    }

    /// Every write, failed ones included.
    std::size_t attempts = 0;
    /// The writes that succeeded, each as it came.
    std::vector<std::string> writes;
    std::string text;

  private:
    std::size_t fail_at_;
};

/// Keeps only the text, for writes too long to keep apart.
class TextSink final : public frame::Sink {
  public:
    bool write_text(std::string_view piece) override {
        text.append(piece);
        return true;
    }
    std::string text;
};

/// What `write` writes, in the debug form or the pretty debug form.
template <class Write>
std::string written(Write write, bool pretty) {
    TextSink sink;
    frame::Formatter out(sink, frame::FormatOptions{.pretty = pretty});
    write(out);
    return sink.text;
}

}  // namespace debugform::testing

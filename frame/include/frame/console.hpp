// Console lines and the owned-text builder: the only ways the programs produce text.
//
//   frame::print("Got: {}\n", value);            // one formatted write to standard output
//   frame::Text s = frame::format("{}: {}", a, b);  // the same template into new owned text
//
// A console line holds the standard-output lock for its whole write, so its fragments are never
// interleaved with another line's. When a write fails, the line stops at that fragment and the
// process fails with "failed printing to stdout: {error}".
#pragma once

#include <string_view>

#include "frame/line_writer.hpp"
#include "frame/stream.hpp"
#include "frame/template.hpp"
#include "frame/text.hpp"
#include "frame/writer.hpp"

namespace frame {

namespace detail {

/// The sink of one console line: hands each fragment to the standard-output writer and keeps
/// the first error.
class ConsoleSink final : public Sink {
  public:
    explicit ConsoleSink(LineWriter& writer) : writer_(&writer) {}
    bool write_text(std::string_view text) override;
    [[nodiscard]] const StreamError& error() const { return error_; }

  private:
    LineWriter* writer_;
    StreamError error_;
};

/// One console line in progress: holds the standard-output lock from construction to `finish`
/// (or destruction) and raises the print failure when a write failed.
class ConsoleLine {
  public:
    ConsoleLine();
    ~ConsoleLine();
    ConsoleLine(const ConsoleLine&) = delete;
    ConsoleLine& operator=(const ConsoleLine&) = delete;

    [[nodiscard]] Sink& sink() { return sink_; }
    /// Releases the lock; raises the print failure if a write failed.
    void finish();

  private:
    bool locked_;
    ConsoleSink sink_;
};

/// Appends to owned text; never fails.
class StringSink final : public Sink {
  public:
    explicit StringSink(Text& text) : text_(&text) {}
    bool write_text(std::string_view text) override {
        text_->append(text);
        return true;
    }

  private:
    Text* text_;
};

}  // namespace detail

/// Writes one console line to standard output. Always inlined, so that a failed line's stack
/// trace begins in the caller's own frame.
template <class... Args>
[[gnu::always_inline]] inline void print(TemplateFor<Args...> tmpl, const Args&... args) {
    detail::ConsoleLine line;
    Formatter out(line.sink(), FormatOptions{});
    write_template(out, tmpl, args...);
    line.finish();
}

/// Fills the template into new owned text. A template without arguments gives a copy of its one
/// piece. Otherwise the text asks for twice the pieces' bytes in one request before anything is
/// written ("Author: {}": 16), or for nothing when the template opens with an argument and its
/// pieces come to fewer than 16 bytes ("{}: {}"), and grows as appending needs after that.
template <class... Args>
[[nodiscard]] Text format(TemplateFor<Args...> tmpl, const Args&... args) {
    const auto& pieces = tmpl.pieces().piece;
    if constexpr (sizeof...(Args) == 0) {
        return Text(pieces[0]);
    } else {
        Text text;
        // Room for the pieces twice over, unless the template opens with an argument and its
        // pieces are short: then the argument alone decides and growth is cheap.
        const std::size_t total = tmpl.pieces_length();
        if (!(pieces[0].empty() && total < 16)) {
            text.reserve(2 * total);
        }
        detail::StringSink sink(text);
        Formatter out(sink, FormatOptions{});
        write_template(out, tmpl, args...);
        return text;
    }
}

}  // namespace frame

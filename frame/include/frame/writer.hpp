// The formatted-text writer: a sink that takes text and characters, and the options that choose
// a form. The display form here and the debug forms of debugform/ both write through it, so a
// value's form never needs to know whether it ends up on standard output or in owned text.
#pragma once

#include <string_view>

namespace frame {

/// Where formatted text goes. Each write reports whether it succeeded; after a failure the
/// caller stops writing the value it was working on.
class Sink {
  public:
    virtual bool write_text(std::string_view text) = 0;
    /// Writes the UTF-8 bytes of one character.
    virtual bool write_char(char32_t c);

  protected:
    Sink() = default;
    Sink(const Sink&) = default;
    Sink& operator=(const Sink&) = default;
    ~Sink() = default;
};

/// The options that travel with a writer into every nested value.
struct FormatOptions {
    bool pretty = false;
};

/// A sink together with its options. Cheap to copy; owns nothing.
class Formatter {
  public:
    Formatter(Sink& sink, FormatOptions options) : sink_(&sink), options_(options) {}

    bool write_text(std::string_view text) { return sink_->write_text(text); }
    bool write_char(char32_t c) { return sink_->write_char(c); }

    [[nodiscard]] bool pretty() const { return options_.pretty; }
    [[nodiscard]] FormatOptions options() const { return options_; }
    [[nodiscard]] Sink& sink() const { return *sink_; }

    /// A writer over another sink with the same options, pretty flag included.
    [[nodiscard]] Formatter nested(Sink& other) const { return Formatter(other, options_); }

  private:
    Sink* sink_;
    FormatOptions options_;
};

/// Encodes one character as UTF-8 into `out` (room for 4 bytes) and gives the byte count.
/// A surrogate or a value past U+10FFFF encodes as U+FFFD.
std::size_t encode_utf8(char32_t c, char* out) noexcept;

}  // namespace frame

// The excerpt program's operations: choosing one of two texts, and cutting a sentence at its
// first '.'. Nothing here owns text. Every view handed back points into text the caller owns,
// and each operation says whose text that is, because that decides how long the view may be
// used: never after its text has been released.
#pragma once

#include <optional>
#include <source_location>
#include <string_view>

namespace quotepick {

/// The longer of two texts, counted in UTF-8 bytes rather than characters; equal lengths give
/// `second`. The result may view either text, so both must stay alive while it is used.
///   longer_text("Hello, world! 1", "Hello!")  // "Hello, world! 1"
///   longer_text("éé", "abc")                  // "éé": 4 bytes against 3
std::string_view longer_text(std::string_view first, std::string_view second);

/// `first`, unchanged: the same start and length. `second` is never looked at, so the result
/// stays valid after `second`'s text is released, for as long as `first`'s text is alive.
std::string_view first_text(std::string_view first, std::string_view second);

/// The pieces of a text cut at every occurrence of one character, in order. Each piece views
/// the same text and holds no separator; a text without the separator is one piece, and an
/// empty text is one empty piece. The text must outlive the split and its pieces.
class Split {
  public:
    Split(std::string_view text, char separator) : rest_(text), separator_(separator) {}

    /// The next piece, or nothing once the last piece has been given. The first call always
    /// gives a piece.
    std::optional<std::string_view> next();

  private:
    std::string_view rest_;
    char separator_;
    bool finished_ = false;
};

/// The first '.'-delimited piece of a text owned elsewhere. It owns nothing and may be used only
/// while that text is alive.
struct Sentence {
    std::string_view text;
};

/// The message of the expectation on a text's first piece.
inline constexpr std::string_view missing_sentence_message = "Couldn't find the sentene";

/// The first '.'-delimited piece of `text`, as a `Sentence` viewing `text`:
///   first_sentence("Call me Orvanel, Some Years ago...").text  // "Call me Orvanel, Some Years
///   ago"
/// Taking the first piece is an expectation with the message "Couldn't find the sentene" at the
/// caller's position, although a split's first piece is always there.
Sentence first_sentence(std::string_view text,
                        std::source_location where = std::source_location::current());

}  // namespace quotepick

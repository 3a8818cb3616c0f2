// The excerpt program's operations on text views. None of them copies or keeps text: the views
// they give point into the caller's texts.
#include "quotepick/quotepick.hpp"

#include "frame/expect.hpp"

namespace quotepick {

std::string_view longer_text(std::string_view first, std::string_view second) {
    return first.size() > second.size() ? first : second;
}

std::string_view first_text(std::string_view first, std::string_view /*second*/) {
    return first;
}

std::optional<std::string_view> Split::next() {
    if (finished_) {
        return std::nullopt;
    }
    const std::size_t at = rest_.find(separator_);
    if (at == std::string_view::npos) {
        finished_ = true;
        return rest_;
    }
    const std::string_view piece = rest_.substr(0, at);
    rest_.remove_prefix(at + 1);
    return piece;
}

Sentence first_sentence(std::string_view text, std::source_location where) {
    return Sentence{frame::expect(Split(text, '.').next(), missing_sentence_message, where)};
}

}  // namespace quotepick

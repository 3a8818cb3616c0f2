// News items that describe themselves in one line: the interface `Summarizable`, its two kinds
// `Tweet` and `Article`, and the generic code written against the interface alone.
//
// The interface is a concept over two free operations found by argument-dependent lookup,
// `author_summary(item)` and `summarize(item)`. Every use of an item knows its kind when the
// program is compiled, so there is no virtual table: a kind implements the interface by
// declaring an `author_summary` for it in the kind's own namespace, and it gets the shared default
// `summarize` below unless it declares a `summarize` of its own, which overload resolution then
// prefers to the default template.
#pragma once

#include <concepts>

#include "frame/console.hpp"
#include "frame/text.hpp"

namespace newsdesk {

/// A kind whose items can name their author in one line; all of them can also be summarised
/// (through the shared default or the kind's own `summarize`). Both operations read the item
/// and give new text that belongs to the caller.
template <class T>
concept Summarizable = requires(const T& item) {
    { author_summary(item) } -> std::same_as<frame::Text>;
};

/// The shared default summary, built on the item's own author summary:
///   "(Read more from Author: Olaf Brenn...)"  for an article by Olaf Brenn
template <Summarizable T>
[[nodiscard]] frame::Text summarize(const T& item) {
    const frame::Text author = author_summary(item);
    return frame::format("(Read more from {}...)", author);
}

/// A short post.
struct Tweet {
    frame::Text handle;
    frame::Text body;
    bool first_flag = false;   // no summary reads it
    bool second_flag = false;  // no summary reads it
};

/// The post's own summary, in place of the shared default: the handle, ": " and the body.
///   "goat_digests: of course, as you probably already know, people"
[[nodiscard]] frame::Text summarize(const Tweet& post);

/// "@" and the handle, as an account is named where it is mentioned: "@goat_digests". No
/// summary of a post is built on it.
[[nodiscard]] frame::Text author_summary(const Tweet& post);

/// A news article. Only its author ever reaches a summary; the other fields are never printed.
struct Article {
    frame::Text title;
    frame::Text place;
    frame::Text author;
    frame::Text body;
};

/// "Author: " and the author: "Author: Olaf Brenn". An article has no summary of its own, so
/// its summary is the shared default around this text.
[[nodiscard]] frame::Text author_summary(const Article& article);

static_assert(Summarizable<Tweet>);
static_assert(Summarizable<Article>);

/// Writes one console line about two items of any kinds, each chosen on its own:
///   "Breaking news! {first's summary} and {second's summary}\n"
/// The first item's summary is built first, whatever the kinds.
template <Summarizable First, Summarizable Second>
void print_breaking_news(const First& first, const Second& second) {
    const frame::Text first_summary = summarize(first);
    const frame::Text second_summary = summarize(second);
    frame::print("Breaking news! {} and {}\n", first_summary, second_summary);
}

/// The post the program shows twice: once built by its main routine, once handed out by
/// `make_summarizable`. Its handle is made first, then its body; both flags are false.
[[nodiscard]] Tweet digest_post();

/// A post handed out as nothing more than an implementer of the interface: the declared result
/// names no kind, so callers keep to `summarize` and `author_summary`. It is always the digest
/// post, returned by value. The definition stays in the header because a caller needs it to
/// learn the kind the compiler deduces.
[[nodiscard]] inline Summarizable auto make_summarizable() {
    return digest_post();
}

}  // namespace newsdesk

// The operations each news kind supplies itself; the shared default and the generic printer
// are templates and live in the header.
#include "newsdesk/newsdesk.hpp"

#include "frame/console.hpp"
#include "frame/text.hpp"

namespace newsdesk {

frame::Text summarize(const Tweet& post) {
    return frame::format("{}: {}", post.handle, post.body);
}

frame::Text author_summary(const Tweet& post) {
    return frame::format("@{}", post.handle);
}

frame::Text author_summary(const Article& article) {
    return frame::format("Author: {}", article.author);
}

Tweet digest_post() {
    return Tweet{
        .handle = "goat_digests",
        .body = "of course, as you probably already know, people",
        .first_flag = false,
        .second_flag = false,
    };
}

}  // namespace newsdesk

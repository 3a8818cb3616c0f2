// The operations each news kind supplies itself; the shared default and the generic printer
// are templates and live in the header.
#include "newsdesk/newsdesk.hpp"

#include <string>

#include "frame/console.hpp"

namespace newsdesk {

std::string summarize(const Tweet& post) {
    return frame::format("{}: {}", post.handle, post.body);
}

std::string author_summary(const Tweet& post) {
    return frame::format("@{}", post.handle);
}

std::string author_summary(const Article& article) {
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

// The summary program: one post and two articles, each shown through its summary, alone and in
// pairs, then a post that comes back from a function as a bare implementer of the interface.
#include "frame/console.hpp"
#include "frame/run.hpp"
#include "newsdesk/newsdesk.hpp"

namespace newsdesk {

void main() {
    frame::print("Hello, world!\n");

    const Tweet post = digest_post();
    const Article first_article{
        .title = "The Sky is falling",
        .place = "New York",
        .author = "Olaf Brenn",
        .body = "The sky is not actually falling",
    };
    const Article second_article{
        .title = "The Ocean is rising",
        .place = "California",
        .author = "Kay Ilse",
        .body = "Its all basically fine",
    };

    frame::print("1 new tweet: {}\n", summarize(post));
    frame::print("1 new article: {}\n", summarize(first_article));

    print_breaking_news(first_article, post);
    print_breaking_news(first_article, second_article);

    // Only the interface is known of it here, not its kind.
    const Summarizable auto returned_post = make_summarizable();
    frame::print("Summarizable ->: {}\n", summarize(returned_post));
}

}  // namespace newsdesk

int main() {
    frame::run_program(newsdesk::main);
}

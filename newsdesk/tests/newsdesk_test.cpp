// The summaries of posts and articles over tables of field values, the printer's argument order
// and instances, and the post handed out behind the interface. A probe kind that logs each
// summary it is asked for shows the order in which the printer builds them.
#include "newsdesk/newsdesk.hpp"

#include <gtest/gtest.h>

#include <concepts>
#include <string>
#include <string_view>
#include <vector>

#include "frame/testing/capture.hpp"
#include "frame/text.hpp"

namespace {

using newsdesk::Article;
using newsdesk::Summarizable;
using newsdesk::Tweet;

// Fields are given by position: title, place, author, body. Only the author reaches a summary, so
// `olaf_summary` and the counts 18, 38 and 120 below all depend on the name "Olaf Brenn".
const Article olaf{"The Sky is falling", "New York", "Olaf Brenn",
                   "The sky is not actually falling"};
const Article kay{"The Ocean is rising", "California", "Kay Ilse", "Its all basically fine"};
// These values must match what `digest_post` returns: the last test compares the handed-out post
// with this one field by field.
const Tweet goat{"goat_digests", "of course, as you probably already know, people", false, false};

// The expected summaries are written out rather than built by calling `summarize`, so a change in
// either the wording or the sample fields shows up as a mismatch.
constexpr char goat_summary[] = "goat_digests: of course, as you probably already know, people";
constexpr char olaf_summary[] = "(Read more from Author: Olaf Brenn...)";
constexpr char kay_summary[] = "(Read more from Author: Kay Ilse...)";

// Nothing outside the news kinds implements the interface by accident.
static_assert(!Summarizable<int>);
static_assert(!Summarizable<std::string>);
// The handed-out post is a post, held by value, whatever its declared result says.
static_assert(std::same_as<decltype(newsdesk::make_summarizable()), Tweet>);

// `Article` has no `summarize` of its own, so the shared default wraps "(Read more from " and
// "...)" around whatever `author_summary` gives.
TEST(ArticleSummary, IsTheSharedDefaultAroundTheAuthorSummary) {
    struct Case {
        frame::Text author;
        std::string author_summary;
        std::string summary;
    };
    const Case cases[] = {
        {"Olaf Brenn", "Author: Olaf Brenn", olaf_summary},
        {"Kay Ilse", "Author: Kay Ilse", kay_summary},
        // The blank after the colon stays, with nothing after it.
        {"", "Author: ", "(Read more from Author: ...)"},
        {"Zo\u00eb \u0141uk\u0105sz \u5f20\u4f1f \U0001f410",
         "Author: Zo\u00eb \u0141uk\u0105sz "
         "\u5f20\u4f1f \U0001f410",
         "(Read more from Author: Zo\u00eb \u0141uk\u0105sz \u5f20\u4f1f \U0001f410...)"},
        // Braces and line feeds in a field are text, never template syntax.
        {"{} and\n{}", "Author: {} and\n{}", "(Read more from Author: {} and\n{}...)"},
    };
    for (const Case& c : cases) {
        const Article article{"title", "place", c.author, "body"};
        // Both calls are unqualified: argument-dependent lookup finds them through the type of
        // `article`, since the using-declarations above bring in types only.
        EXPECT_EQ(author_summary(article), c.author_summary) << c.author.view();
        EXPECT_EQ(summarize(article), c.summary) << c.author.view();
    }
}

TEST(ArticleSummary, WorkedResultsHaveTheirExactLengths) {
    // "Author: " is 8 bytes and "Olaf Brenn" is 10, which makes 18.
    EXPECT_EQ(author_summary(olaf).size(), 18U);
    // "(Read more from " is 16 bytes, the author summary 18 and "...)" 4, which makes 38.
    EXPECT_EQ(summarize(olaf).size(), 38U);
}

TEST(TweetSummary, IsTheHandleAColonAndTheBody) {
    struct Case {
        frame::Text handle;
        frame::Text body;
        std::string summary;
    };
    // The separator ": " is written even when either side is empty, so two empty fields still give
    // two characters. A colon inside the handle is not escaped: "a: b" with "c" reads "a: b: c".
    const Case cases[] = {
        {"goat_digests", "of course, as you probably already know, people", goat_summary},
        {"", "of course", ": of course"},
        {"goat_digests", "", "goat_digests: "},
        {"", "", ": "},
        {"ch\u00e8vre_\u5c71\u7f8a", "\U0001f410 \u00e9t\u00e9",
         "ch\u00e8vre_\u5c71\u7f8a: "
         "\U0001f410 \u00e9t\u00e9"},
        {"a: b", "c", "a: b: c"},
    };
    for (const Case& c : cases) {
        const Tweet post{c.handle, c.body, false, false};
        EXPECT_EQ(summarize(post), c.summary)
            << '"' << c.handle.view() << "\", \"" << c.body.view() << '"';
    }
    // 12 bytes of handle, 2 of separator and 47 of body make 61.
    EXPECT_EQ(summarize(goat).size(), 61U);
}

TEST(TweetSummary, IsNotBuiltOnTheAuthorSummary) {
    EXPECT_EQ(author_summary(goat), "@goat_digests");
    // Neither the handle nor the body of `goat` holds an "@", so one found here could come only
    // from `author_summary`. The temporary text lives to the end of the full expression, long
    // enough for the search over its view.
    EXPECT_EQ(summarize(goat).view().find("@"), std::string_view::npos);
    EXPECT_EQ(summarize(goat).view().find("Read more"), std::string_view::npos);
}

TEST(Summaries, IgnoreTheFieldsNoOperationReads) {
    // The author is the same in each row while the other fields vary. The last body imitates an
    // author summary, so a body leaking into the result would be noticed.
    const Article articles[] = {
        {"", "", "Olaf Brenn", ""},
        {"Other title", "Elsewhere", "Olaf Brenn", "Another story entirely"},
        {"\u00c9t\u00e9", "\u6771\u4eac", "Olaf Brenn", "Author: Kay Ilse"},
    };
    for (const Article& article : articles) {
        EXPECT_EQ(author_summary(article), author_summary(olaf)) << article.title.view();
        EXPECT_EQ(summarize(article), olaf_summary) << article.title.view();
    }
    // The two loops cover all four combinations of the flags.
    for (const bool first_flag : {false, true}) {
        for (const bool second_flag : {false, true}) {
            const Tweet post{goat.handle, goat.body, first_flag, second_flag};
            EXPECT_EQ(summarize(post), goat_summary) << first_flag << second_flag;
            EXPECT_EQ(author_summary(post), author_summary(goat)) << first_flag << second_flag;
        }
    }
}

TEST(PrintBreakingNews, WritesOneLineInArgumentOrderForEveryPairOfKinds) {
    struct Case {
        const char* pair;
        // A plain function pointer is enough because the lambdas capture nothing: the sample items
        // they use are at namespace scope.
        void (*print)();
        std::string line;
    };
    const Case cases[] = {
        {"article, post", [] { newsdesk::print_breaking_news(olaf, goat); },
         std::string("Breaking news! ") + olaf_summary + " and " + goat_summary + "\n"},
        {"post, article", [] { newsdesk::print_breaking_news(goat, olaf); },
         std::string("Breaking news! ") + goat_summary + " and " + olaf_summary + "\n"},
        {"article, article", [] { newsdesk::print_breaking_news(olaf, kay); },
         std::string("Breaking news! ") + olaf_summary + " and " + kay_summary + "\n"},
        {"post, post",
         [] {
             // Both fields are empty, so the second summary is just ": ", and the line ends in
             // "and : " before the line feed. The temporary post lives until the call returns.
             newsdesk::print_breaking_news(goat, Tweet{"", "", false, false});
         },
         std::string("Breaking news! ") + goat_summary + " and : \n"},
        {"same article twice", [] { newsdesk::print_breaking_news(olaf, olaf); },
         std::string("Breaking news! ") + olaf_summary + " and " + olaf_summary + "\n"},
        {"same post twice", [] { newsdesk::print_breaking_news(goat, goat); },
         std::string("Breaking news! ") + goat_summary + " and " + goat_summary + "\n"},
    };
    for (const Case& c : cases) {
        // Descriptor 1 is standard output. A fresh capture is made for each case before its
        // printer runs, so the text compared holds that case's line alone.
        const frame::testing::CapturedFd out(1);
        c.print();
        EXPECT_EQ(out.text(), c.line) << c.pair;
    }
}

TEST(PrintBreakingNews, LineOfTheProgramHasItsExactLength) {
    const frame::testing::CapturedFd out(1);
    newsdesk::print_breaking_news(olaf, goat);
    // "Breaking news! " is 15 bytes, the article 38, " and " 5, the post 61 and the line feed 1,
    // which makes 120.
    EXPECT_EQ(out.text().size(), 120U);
}

// A kind of its own with no `summarize`: it gets the shared default, and it logs every author
// summary it gives, so the log shows which item was asked first.
struct Probe {
    std::string name;
    // Not owned: the vector must outlive the probe. Probes that share one vector leave a single
    // sequence of names across items and calls.
    std::vector<std::string>* log;
};

// Declared in the same namespace as `Probe`, so the printer's templates can find it by
// argument-dependent lookup. The probe is const but the vector it points to is not, which is why
// the log can still grow.
frame::Text author_summary(const Probe& probe) {
    probe.log->push_back(probe.name);
    // The bare name, without "Author: ", so the default gives "(Read more from left...)".
    return frame::Text(probe.name);
}

TEST(PrintBreakingNews, AsksEachItemOnceInArgumentOrder) {
    std::vector<std::string> log;
    const Probe left{"left", &log};
    const Probe right{"right", &log};
    const frame::testing::CapturedFd out(1);

    newsdesk::print_breaking_news(left, right);
    newsdesk::print_breaking_news(right, left);
    newsdesk::print_breaking_news(left, left);

    // Three calls with two items each give six entries, read in pairs. Asking an item twice would
    // lengthen the log, and building the second summary first would swap a pair. The last pair
    // shows that one object passed in both positions is asked once for each.
    EXPECT_EQ(log, (std::vector<std::string>{"left", "right", "right", "left", "left", "left"}));
    EXPECT_EQ(out.text(),
              "Breaking news! (Read more from left...) and (Read more from right...)\n"
              "Breaking news! (Read more from right...) and (Read more from left...)\n"
              "Breaking news! (Read more from left...) and (Read more from left...)\n");
}

TEST(MakeSummarizable, GivesTheDigestPost) {
    // The concept only checks the deduced type and does not hide it: `post` is a `Tweet`, so its
    // fields can be read below.
    const Summarizable auto post = newsdesk::make_summarizable();
    EXPECT_EQ(summarize(post), goat_summary);
    EXPECT_EQ(post.handle, goat.handle);
    EXPECT_EQ(post.body, goat.body);
    EXPECT_FALSE(post.first_flag);
    EXPECT_FALSE(post.second_flag);

    const Tweet built = newsdesk::digest_post();
    EXPECT_EQ(summarize(built), summarize(post));
}

}  // namespace

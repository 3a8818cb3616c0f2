// Templates, the display form and the owned-text builder, and console lines as they reach a
// captured standard output.
#include "frame/console.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "frame/testing/capture.hpp"

namespace {

// Records each fragment; fails the write numbered `fail_at` (from 0) and every later one.
class RecordingSink final : public frame::Sink {
  public:
    explicit RecordingSink(int fail_at = -1) : fail_at_(fail_at) {}
    bool write_text(std::string_view text) override {
        if (fail_at_ >= 0 && static_cast<int>(fragments.size()) >= fail_at_) {
            ++refused;
            return false;
        }
        fragments.emplace_back(text);
        return true;
    }
    std::vector<std::string> fragments;
    int refused = 0;

  private:
    int fail_at_;
};

using Fragments = std::vector<std::string>;

TEST(Template, PiecesAndArgumentsInOrderWithoutEmptyPieces) {
    RecordingSink sink;
    frame::Formatter out(sink, {});
    const frame::TemplateFor<std::int32_t, std::string_view> tmpl = "{} and {}\n";
    EXPECT_TRUE(frame::write_template(out, tmpl, 1, std::string_view("two")));
    EXPECT_EQ(sink.fragments, (Fragments{"1", " and ", "two", "\n"}));
}

TEST(Template, FirstFailingFragmentStopsTheRest) {
    for (int fail_at = 0; fail_at < 5; ++fail_at) {
        SCOPED_TRACE(fail_at);
        RecordingSink sink(fail_at);
        frame::Formatter out(sink, {});
        const frame::TemplateFor<std::int32_t, bool> tmpl = "a {} b {}\n";
        EXPECT_FALSE(frame::write_template(out, tmpl, 7, true));
        EXPECT_EQ(sink.refused, 1);
        EXPECT_EQ(sink.fragments.size(), static_cast<std::size_t>(fail_at));
    }
}

TEST(Display, IntegersBooleansAndText) {
    struct Case {
        std::string expected;
        frame::Text actual;
    };
    const Case cases[] = {
        {"0", frame::format("{}", std::int32_t{0})},
        {"-128", frame::format("{}", std::int8_t{-128})},
        {"127", frame::format("{}", std::int8_t{127})},
        {"255", frame::format("{}", std::uint8_t{255})},
        {"-2147483648", frame::format("{}", std::numeric_limits<std::int32_t>::min())},
        {"2147483647", frame::format("{}", std::numeric_limits<std::int32_t>::max())},
        {"4294967295", frame::format("{}", std::numeric_limits<std::uint32_t>::max())},
        {"true false", frame::format("{} {}", true, false)},
        {"owned string view literal",
         frame::format("{} {} {} {}", frame::Text("owned"), std::string("string"),
                       std::string_view("view"), "literal")},
        {"\"quoted\"\\ unchanged", frame::format("{}", "\"quoted\"\\ unchanged")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.actual, c.expected);
    }
}

TEST(Format, TemplateWithoutArgumentsCopiesItsPiece) {
    EXPECT_EQ(frame::format("Author: "), "Author: ");
    EXPECT_EQ(frame::format(""), "");
    EXPECT_EQ(frame::format("(Read more from {}...)", std::string("Author: X")),
              "(Read more from Author: X...)");
}

TEST(ConsoleLine, EachLineIsOnStandardOutputWhenPrintReturns) {
    frame::testing::CapturedFd out(1);
    frame::print("Hello, world!\n");
    EXPECT_EQ(out.text(), "Hello, world!\n");
    frame::print("Got: {}\n", std::int32_t{-3});
    frame::print("{}\n    {}\n", std::string("two"), "lines");
    EXPECT_EQ(out.text(), "Hello, world!\nGot: -3\ntwo\n    lines\n");
}

}  // namespace

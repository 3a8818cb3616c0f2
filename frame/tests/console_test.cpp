// Templates, the display form and the owned-text builder, and console lines as they reach a
// captured standard output.
#include "frame/console.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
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

// Points a descriptor at a file for its lifetime.
class RedirectedFd {
  public:
    RedirectedFd(int fd, const char* path, int flags) : fd_(fd), saved_(::dup(fd)) {
        const int opened = ::open(path, flags | O_CLOEXEC);
        if (saved_ < 0 || opened < 0 || ::dup2(opened, fd) < 0) {
            throw std::runtime_error("cannot redirect a descriptor");
        }
        ::close(opened);
    }
    ~RedirectedFd() {
        ::dup2(saved_, fd_);
        ::close(saved_);
    }
    RedirectedFd(const RedirectedFd&) = delete;
    RedirectedFd& operator=(const RedirectedFd&) = delete;

  private:
    int fd_;
    int saved_;
};

// A form that goes on writing after a refused write, as a careless one might: its first write
// is a whole line, so it reaches the stream at once and fails there; its second would only wait
// in the buffer, and so could not fail.
struct KeepsWriting {};
bool write_display(frame::Formatter& out, KeepsWriting) {
    (void)out.write_text("refused at once\n");
    (void)out.write_text("would wait in the buffer");
    return true;
}

TEST(ConsoleLine, FailsWithItsFirstWriteError) {
    std::optional<frame::testing::CapturedFailure> failure;
    {
        const RedirectedFd full(1, "/dev/full", O_WRONLY);
        failure = frame::testing::capture_failure([] { frame::print("{}", KeepsWriting{}); });
    }
    ASSERT_TRUE(failure) << "the line's failed write was forgotten";
    EXPECT_EQ(failure->message, "failed printing to stdout: No space left on device (os error 28)");
    // Nothing after the refused write was handed on: the next line finds the buffer empty.
    frame::testing::CapturedFd out(1);
    frame::print("next\n");
    EXPECT_EQ(out.text(), "next\n");
}

// Every line is built from eight fragments; a line that took another thread's fragments, or
// lost some, shows up as a line that is not one of the two threads' own.
TEST(ConsoleLine, LinesOfTwoThreadsNeverInterleave) {
    constexpr std::int32_t lines = 2000;
    auto write_lines = [](std::string_view word) {
        for (std::int32_t i = 0; i < lines; ++i) {
            frame::print("{} {} {} {}\n", word, word, word, i);
        }
    };
    std::string text;
    {
        frame::testing::CapturedFd out(1);
        std::thread a(write_lines, "aaaa");
        std::thread b(write_lines, "bbbb");
        a.join();
        b.join();
        text = out.text();
    }
    std::vector<std::string> seen[2];
    std::size_t foreign = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        const std::string line = text.substr(at, end - at);
        at = end == std::string::npos ? text.size() : end + 1;
        if (line.starts_with("aaaa aaaa aaaa ")) {
            seen[0].push_back(line);
        } else if (line.starts_with("bbbb bbbb bbbb ")) {
            seen[1].push_back(line);
        } else {
            ++foreign;
        }
    }
    EXPECT_EQ(foreign, 0u);
    const char* words[] = {"aaaa", "bbbb"};
    for (int thread = 0; thread < 2; ++thread) {
        std::vector<std::string> expected;
        for (std::int32_t i = 0; i < lines; ++i) {
            expected.emplace_back(frame::format("{} {} {} {}", std::string_view(words[thread]),
                                                std::string_view(words[thread]),
                                                std::string_view(words[thread]), i));
        }
        EXPECT_EQ(seen[thread], expected) << words[thread];
    }
}

}  // namespace

// Owned text as the programs use it: comparison by bytes, its view, its display form in console
// lines and built text, and memory exhaustion while it is made, which must name the exact
// request. The exhaustion cases run in processes of their own, on the frame's allocation
// functions.
#include "frame/text.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "frame/console.hpp"
#include "frame/testing/capture.hpp"

namespace {

using frame::Text;

TEST(Text, ComparesByBytes) {
    const Text hello("Hello!");
    EXPECT_TRUE(hello == "Hello!");
    EXPECT_TRUE(hello == std::string_view("Hello!"));
    EXPECT_TRUE(hello == std::string("Hello!"));
    EXPECT_TRUE(hello == Text("Hello!"));
    EXPECT_TRUE("Hello!" == hello);
    EXPECT_FALSE(hello == "Hello");
    EXPECT_FALSE(hello == "Hello!!");
    EXPECT_FALSE(hello == "hello!");
    EXPECT_TRUE(hello != "");
    EXPECT_TRUE(Text() == "");
    EXPECT_TRUE(Text() == Text(""));
    // A zero byte is a byte like any other once the text is made from a view.
    const Text with_zero(std::string_view("a\0b", 3));
    EXPECT_EQ(with_zero.size(), 3u);
    EXPECT_FALSE(with_zero == "a");
    EXPECT_TRUE(with_zero == std::string_view("a\0b", 3));
}

TEST(Text, TakesAnArrayUpToItsZeroAndNeverPastIt) {
    // The array holds no zero; the bytes after it in the record are not its own.
    const struct {
        char bytes[3];
        char after[2];
    } record = {{'a', 'b', 'c'}, {'d', '\0'}};
    const Text made = record.bytes;
    EXPECT_EQ(made.view(), "abc");
    EXPECT_TRUE(Text(std::string_view("abc")) == record.bytes);
    Text appended("x");
    appended.append(record.bytes);
    EXPECT_EQ(appended.view(), "xabc");
    // A literal ends at its first zero, as its display form does.
    EXPECT_EQ(Text("a\0b").view(), "a");
    EXPECT_TRUE(made == "abc\0d");
}

TEST(Text, AppendKeepsWhatWasThere) {
    Text text;
    const std::string_view pieces[] = {"", "Hello", ", ", "", "world", "!", " ", "\u00e9\u00e9"};
    std::string expected;
    for (const std::string_view piece : pieces) {
        text.append(piece);
        expected.append(piece);
        EXPECT_EQ(text, expected);
        EXPECT_GE(text.capacity(), text.size());
    }
}

TEST(Text, DisplayFormIsTheBytesUnchanged) {
    const Text text("\"quoted\"\\ and\nline");
    EXPECT_EQ(frame::format("<{}>", text), "<\"quoted\"\\ and\nline>");
    EXPECT_EQ(frame::format("{}{}", Text(), Text("x")), "x");
    Text grown("ab");
    grown.append("c");  // room for 4
    EXPECT_EQ(frame::format("<{}>", grown), "<abc>");

    frame::testing::CapturedFd out(1);
    frame::print("result: {}\n", Text("Hello, world! 1"));
    EXPECT_EQ(out.text(), "result: Hello, world! 1\n");
}

// A view this long names a request no allocator can meet; the bytes behind it are never read,
// since the request comes first and fails. Its length is read at run time, so that the
// optimiser does not hold the copy that never happens against the three bytes really there.
volatile std::size_t huge_length = std::numeric_limits<std::size_t>::max() / 4;

std::string_view huge_view() {
    return {"abc", huge_length};
}

// Three bytes short of the largest size: with the three bytes held, one past it.
volatile std::size_t largest_length_but_two = std::numeric_limits<std::size_t>::max() - 2;

TEST(TextDeathTest, ExhaustionNamesTheExactRequest) {
    // No anchor at the start: a sanitizer runtime may warn about the request first.
    EXPECT_EXIT(Text{huge_view()}, testing::KilledBySignal(SIGABRT),
                "memory allocation of 4611686018427387903 bytes failed\n$");
    EXPECT_EXIT(Text().reserve(huge_length), testing::KilledBySignal(SIGABRT),
                "memory allocation of 4611686018427387903 bytes failed\n$");
    // Growing asks for the three bytes held and the bytes appended.
    EXPECT_EXIT(Text("abc").append(huge_view()), testing::KilledBySignal(SIGABRT),
                "memory allocation of 4611686018427387906 bytes failed\n$");
    // A sum past the largest size asks for the largest size, which no allocator can meet,
    // rather than for what the sum wraps round to.
    EXPECT_EXIT(Text("abc").append({"abc", largest_length_but_two}),
                testing::KilledBySignal(SIGABRT),
                "memory allocation of 18446744073709551615 bytes failed\n$");
}

}  // namespace

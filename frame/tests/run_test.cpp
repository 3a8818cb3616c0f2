// run_program's exit statuses, memory exhaustion, the fatal conditions and the per-process
// promises of the stack-trace part, each in a process of its own.
#include "frame/run.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <new>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "frame/checked.hpp"
#include "frame/console.hpp"
#include "frame/failure.hpp"
#include "frame/testing/capture.hpp"

namespace {

void returns_normally() {}
void overflows() {
    frame::add_i32(std::numeric_limits<std::int32_t>::max(), 1);
}
void fails_where_it_cannot_be_carried_out() {
    [&]() noexcept { frame::raise_failure("trapped"); }();
}

TEST(RunProgramDeathTest, NormalReturnIsStatusZero) {
    EXPECT_EXIT(frame::run_program(returns_normally), testing::ExitedWithCode(0), "^$");
}

TEST(RunProgramDeathTest, FailureIsStatus101AfterItsDiagnostic) {
    EXPECT_EXIT(frame::run_program(overflows), testing::ExitedWithCode(101),
                "^failure in thread 'main': 'attempt to add with overflow', "
                "frame/tests/run_test.cpp:[0-9]+:[0-9]+\n");
}

TEST(RunProgramDeathTest, FailureThatCannotReachTheFrameIsFatal) {
    EXPECT_DEATH(frame::run_program(fails_where_it_cannot_be_carried_out),
                 "'trapped'.*\n(.*\n)*fatal: a failure could not be carried out");
}

void raise_plainly() {
    frame::raise_failure("raised too early");
}

// SIGPIPE at its default would end the process by the signal, without a diagnostic.
void print_into_broken_pipe() {
    int ends[2];
    if (::pipe(ends) != 0 || ::close(ends[0]) != 0 || ::dup2(ends[1], 1) != 1) {
        std::abort();
    }
    frame::print("a line nobody reads\n");
}

void raise_on_a_started_thread() {
    std::thread([] { frame::raise_failure("raised too early"); }).join();
}

/// A failure before run_program starts, as from a static initialiser, and the first line of its
/// report (a regular expression).
struct EarlyFailure {
    const char* name;
    void (*fail)();
    const char* diagnostic;
};

// The thread that starts the process is main from the start; one it starts later is not.
const EarlyFailure early_failures[] = {
    {"raised", raise_plainly,
     "failure in thread 'main': 'raised too early', frame/tests/run_test.cpp:[0-9]+:[0-9]+"},
    {"console_line_into_broken_pipe", print_into_broken_pipe,
     "failure in thread 'main': 'failed printing to stdout: Broken pipe \\(os error 32\\)', "
     "frame/src/console.cpp:[0-9]+:[0-9]+"},
    {"raised_on_a_started_thread", raise_on_a_started_thread,
     "failure in thread '<unnamed>': 'raised too early', frame/tests/run_test.cpp:[0-9]+:[0-9]+"},
};

void PrintTo(const EarlyFailure& failure, std::ostream* os) {
    *os << failure.name;
}

class EarlyFailureDeathTest : public testing::TestWithParam<EarlyFailure> {};

TEST_P(EarlyFailureDeathTest, FailureBeforeRunProgramStartsIsFatal) {
    // A process started afresh, as the program's own is when its initialisers run: nothing in it
    // has named a thread or written to standard output yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // No run_program is there to take the failure back, and the C++ runtime's own last words
    // must not appear.
    EXPECT_EXIT(GetParam().fail(), testing::KilledBySignal(SIGABRT),
                "^" + std::string(GetParam().diagnostic) +
                    "\n(.*\n)*fatal: a failure could not be carried out to the program frame\n$");
}

INSTANTIATE_TEST_SUITE_P(Cases, EarlyFailureDeathTest, testing::ValuesIn(early_failures),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(MemoryExhaustionDeathTest, WritesTheLineAndAborts) {
    EXPECT_EXIT(frame::memory_exhausted(1024), testing::KilledBySignal(SIGABRT),
                "^memory allocation of 1024 bytes failed\n$");
}

TEST(MemoryExhaustionDeathTest, FailedOperatorNewReportsTheRequestedSize) {
    const std::size_t huge = std::numeric_limits<std::size_t>::max() / 2;
    EXPECT_EXIT(
        {
            void* p = ::operator new(huge);
            ::operator delete(p);
        },
        // No anchor at the start: a sanitizer runtime may warn about the request first.
        testing::KilledBySignal(SIGABRT),
        "memory allocation of 9223372036854775807 bytes failed\n$");
}

constexpr std::size_t size_max = std::numeric_limits<std::size_t>::max();

struct Request {
    const char* name;
    void* (*allocate)(std::size_t);
    std::size_t size;
};

// The size is data, not a constant at the call, so the compiler cannot reject the requests.
const Request impossible_requests[] = {
    {"plain", [](std::size_t n) { return ::operator new(n); }, size_max},
    {"array", [](std::size_t n) { return ::operator new[](n); }, size_max},
    {"nothrow", [](std::size_t n) { return ::operator new(n, std::nothrow); }, size_max},
    // Rounding these up to whole alignments wraps past zero.
    {"aligned", [](std::size_t n) { return ::operator new (n, std::align_val_t{64}); },
     size_max - 10},
    {"aligned_top", [](std::size_t n) { return ::operator new (n, std::align_val_t{64}); },
     size_max},
    {"aligned_array", [](std::size_t n) { return ::operator new[](n, std::align_val_t{64}); },
     size_max - 10},
    {"aligned_nothrow",
     [](std::size_t n) { return ::operator new (n, std::align_val_t{64}, std::nothrow); },
     size_max - 10},
    // This one rounds up without wrapping, to 2^63, which still cannot be met.
    {"aligned_rounded", [](std::size_t n) { return ::operator new (n, std::align_val_t{64}); },
     size_max / 2},
};

void PrintTo(const Request& request, std::ostream* os) {
    *os << request.name;
}

class ImpossibleRequestDeathTest : public testing::TestWithParam<Request> {};

TEST_P(ImpossibleRequestDeathTest, WritesTheSizeAskedForAndAborts) {
    const Request& request = GetParam();
    // The size in unsigned decimal, as the caller asked for it, not as rounded.
    const std::string line =
        "memory allocation of " + std::to_string(request.size) + " bytes failed\n$";
    EXPECT_EXIT(
        {
            void* p = request.allocate(request.size);
            ::operator delete(p);
        },
        testing::KilledBySignal(SIGABRT), line);
}

INSTANTIATE_TEST_SUITE_P(Forms, ImpossibleRequestDeathTest, testing::ValuesIn(impossible_requests),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// Keeps a death test's standard error for the test to take apart after the child has ended.
class KeepsText : public testing::MatcherInterface<const std::string&> {
  public:
    explicit KeepsText(std::string* text) : text_(text) {}
    bool MatchAndExplain(const std::string& text, testing::MatchResultListener*) const override {
        *text_ = text;
        return true;
    }
    void DescribeTo(std::ostream* os) const override { *os << "any text"; }

  private:
    std::string* text_;
};

testing::Matcher<const std::string&> kept_in(std::string* text) {
    return testing::MakeMatcher(new KeepsText(text));
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The routine names of a trace's entries ("   7: name"), in order.
std::vector<std::string> entry_names(const std::string& err) {
    std::vector<std::string> names;
    for (const std::string& line : lines_of(err)) {
        const std::size_t colon = line.find(": ");
        if (line.starts_with(" ") && colon != std::string::npos &&
            line.find_first_not_of(" 0123456789") == colon) {
            names.push_back(line.substr(colon + 2));
        }
    }
    return names;
}

constexpr int failure_depth = 150;

[[gnu::noipa]] void fail_at_the_bottom() {
    frame::raise_failure("deep down");
}

// One frame per level, each returning into the one outside it.
[[gnu::noipa]] void descend(int depth) {
    if (depth == 0) {
        fail_at_the_bottom();
    } else {
        descend(depth - 1);
    }
    asm volatile("");
}

void fails_deep_down() {
    descend(failure_depth);
}

// The stack-trace setting is read once per process: each run below is a process of its own that
// starts afresh, not a copy of this one, which may have read the setting already.
void run_with_trace_setting(const char* value) {
    setenv(frame::backtrace_setting, value, 1);
    frame::run_program(fails_deep_down);
}

// Routines of this file in the unnamed namespace go by their bare names in the debug information.
bool names(const std::string& entry, const std::string& routine) {
    return entry == routine || entry.find("::" + routine + "(") != std::string::npos ||
           entry.starts_with(routine + "(");
}

TEST(StackTraceDeathTest, ShortenedTraceShowsWhatThe101InnermostFramesHold) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::string full;
    std::string shortened;
    EXPECT_EXIT(run_with_trace_setting("full"), testing::ExitedWithCode(101), kept_in(&full));
    EXPECT_EXIT(run_with_trace_setting("1"), testing::ExitedWithCode(101), kept_in(&shortened));

    // The full trace tells how many of the innermost frames are the report's own.
    const std::vector<std::string> all = entry_names(full);
    const auto bottom = std::find_if(all.begin(), all.end(), [](const std::string& name) {
        return names(name, "fail_at_the_bottom");
    });
    ASSERT_NE(bottom, all.end()) << full;
    const auto levels = std::count_if(
        all.begin(), all.end(), [](const std::string& name) { return names(name, "descend"); });
    ASSERT_EQ(levels, failure_depth + 1) << full;
    const auto report_frames = bottom - all.begin();

    // The main routine lies beyond the 101 inspected frames, so the shortened trace holds the
    // failing routine and as many levels as the rest of them hold: one more or one fewer frame
    // inspected shows in the count.
    const std::vector<std::string> shown = entry_names(shortened);
    ASSERT_EQ(static_cast<long>(shown.size()), 101 - report_frames) << shortened;
    EXPECT_TRUE(names(shown.front(), "fail_at_the_bottom")) << shortened;
    EXPECT_TRUE(std::all_of(shown.begin() + 1, shown.end(), [](const std::string& name) {
        return names(name, "descend");
    })) << shortened;
    EXPECT_TRUE(lines_of(shortened).back().starts_with("note: ")) << shortened;
}

TEST(StackTraceDeathTest, NoteLineAtMostOncePerProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A process of its own, started afresh: nothing has written the note in it yet.
    EXPECT_EXIT(
        {
            unsetenv(frame::backtrace_setting);
            const auto first = frame::testing::capture_failure([] { frame::raise_failure("one"); });
            const auto second =
                frame::testing::capture_failure([] { frame::raise_failure("two"); });
            std::fprintf(stderr, "%s--\n%s--\n", first->diagnostic.c_str(),
                         second->diagnostic.c_str());
            std::exit(0);
        },
        testing::ExitedWithCode(0),
        "^failure in thread 'main': 'one', [^\n]*\nnote: [^\n]*\n--\n"
        "failure in thread 'main': 'two', [^\n]*\n--\n$");
}

}  // namespace

// Deliverables whose standard output misbehaves in ways a file or a pipe cannot show: a write
// that takes no byte, a write that fails once and then works, a descriptor that is open but
// refuses writes. And the clean-up's write-out seen from outside: what a failing run still
// leaves buffered must reach standard output after the diagnostic.
//
// The writes on descriptor 1 are answered by the write_fault launcher (tests/write_fault), one
// scripted answer per write call.
#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>

#include "harness/deliverables.hpp"
#include "harness/run.hpp"

namespace {

using harness::Deliverable;
using harness::exited;

constexpr std::string_view note_line =
    "note: set FRAME_BACKTRACE=1 to see a stack trace, or FRAME_BACKTRACE=full for every frame\n";

harness::Options without_trace() {
    harness::Options options;
    options.env = {{"FRAME_BACKTRACE", std::nullopt}};
    return options;
}

/// `{path}:{line}:{column}`.
bool is_position_in(std::string_view text, std::string_view path) {
    auto is_number = [](std::string_view digits) {
        return !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
    };
    if (!text.starts_with(path) || !text.substr(path.size()).starts_with(':')) {
        return false;
    }
    const std::string_view line_column = text.substr(path.size() + 1);
    const std::size_t colon = line_column.find(':');
    return colon != std::string_view::npos && is_number(line_column.substr(0, colon)) &&
           is_number(line_column.substr(colon + 1));
}

/// The diagnostic line of a failure with `message` raised in the source file `path`, followed
/// by the note line, and nothing else.
testing::AssertionResult is_report(std::string_view text, std::string_view message,
                                   std::string_view path) {
    const std::string opening = "failure in thread 'main': '" + std::string(message) + "', ";
    const std::size_t line_end = text.find('\n');
    if (!text.starts_with(opening) || line_end == std::string_view::npos ||
        !is_position_in(text.substr(opening.size(), line_end - opening.size()), path) ||
        text.substr(line_end + 1) != note_line) {
        return testing::AssertionFailure()
               << "not the report of '" << message << "' raised in " << path << ":\n"
               << text;
    }
    return testing::AssertionSuccess();
}

testing::AssertionResult is_print_failure_report(std::string_view text,
                                                 std::string_view stream_error) {
    return is_report(text, "failed printing to stdout: " + std::string(stream_error),
                     "frame/src/console.cpp");
}

const Deliverable& deliverable(std::string_view name) {
    const Deliverable* found = harness::find_deliverable(name);
    if (found == nullptr) {
        throw std::runtime_error(std::string(name) + " is not built or has no golden file");
    }
    return *found;
}

struct WriteFault {
    const char* name;
    const char* program;
    /// For the launcher: one answer per write call on descriptor 1, then every call passes.
    std::string answers;
    std::string_view stream_error;
    std::string_view out;  ///< all that reaches standard output
};

void PrintTo(const WriteFault& fault, std::ostream* os) {
    *os << fault.name;
}

// greeter's one line finds nothing buffered and goes straight to the stream. stepper's first
// "Got: {}\n" is built from three fragments in the buffer and goes out in one write-out, after
// the direct write of its greeting; the clean-up's write-out then tries that line once more.
const WriteFault write_faults[] = {
    {"direct_write_takes_no_byte", "greeter", "zero", "failed to write whole buffer", ""},
    {"write_out_takes_no_byte", "stepper", "pass,zero", "failed to write the buffered data",
     "Hello, world!\nGot: 1\n"},
    {"write_out_fails_once", "stepper", "pass," + std::to_string(EAGAIN),
     "Resource temporarily unavailable (os error 11)", "Hello, world!\nGot: 1\n"},
};

enum class Runner { direct, valgrind };

class StdoutWriteFault : public testing::TestWithParam<std::tuple<WriteFault, Runner>> {};

TEST_P(StdoutWriteFault, ReportsTheStreamErrorAndTheCleanUpRetries) {
    const auto& [fault, runner] = GetParam();
    harness::Options options = without_trace();
    options.args = {fault.answers};
    if (runner == Runner::valgrind) {
        if (std::string_view(VALGRIND_PATH).empty()) {
            GTEST_SKIP() << VALGRIND_ABSENT_REASON;
        }
        // Quiet unless it finds something, and then the status tells.
        options.args.insert(options.args.end(),
                            {VALGRIND_PATH, "-q", "--error-exitcode=99", "--leak-check=full"});
    }
    options.args.emplace_back(deliverable(fault.program).path);
    harness::Result r = harness::run(WRITE_FAULT_PATH, options);
    EXPECT_EQ(r.ending, exited(101)) << testing::PrintToString(r);
    EXPECT_TRUE(is_print_failure_report(r.err, fault.stream_error));
    EXPECT_EQ(r.out, fault.out);
}

INSTANTIATE_TEST_SUITE_P(Programs, StdoutWriteFault,
                         testing::Combine(testing::ValuesIn(write_faults),
                                          testing::Values(Runner::direct, Runner::valgrind)),
                         [](const auto& param_info) {
                             return std::string(std::get<0>(param_info.param).name) +
                                    (std::get<1>(param_info.param) == Runner::valgrind
                                         ? "_under_valgrind"
                                         : "");
                         });

// Descriptor 1 is open but read-only: lost output, so an ordinary stream error, unlike a
// process started without descriptor 1, whose output is discarded.
class ReadOnlyStdout : public testing::TestWithParam<Deliverable> {};

TEST_P(ReadOnlyStdout, FirstLineFailsWithBadFileDescriptor) {
    harness::Options options = without_trace();
    options.out = harness::Stdout::read_only;
    harness::Result r = harness::run(std::string(GetParam().path), options);
    EXPECT_EQ(r.ending, exited(101));
    EXPECT_TRUE(is_print_failure_report(r.err, "Bad file descriptor (os error 9)"));
}

INSTANTIATE_TEST_SUITE_P(Programs, ReadOnlyStdout,
                         testing::ValuesIn(harness::deliverables().begin(),
                                           harness::deliverables().end()),
                         [](const auto& param_info) {
                             return harness::test_name(param_info.param);
                         });

TEST(CleanUp, WritesOutTheUnfinishedLineAfterTheDiagnostic) {
    harness::Options options = without_trace();
    options.err = harness::Stderr::into_stdout;
    harness::Result r = harness::run(UNFINISHED_LINE_PATH, options);
    EXPECT_EQ(r.ending, exited(101));
    constexpr std::string_view unfinished = "no line feed yet";
    ASSERT_TRUE(r.out.ends_with(unfinished)) << testing::PrintToString(r);
    EXPECT_TRUE(is_report(std::string_view(r.out).substr(0, r.out.size() - unfinished.size()),
                          "failed after an unfinished line", "tests/probes/unfinished_line.cpp"));
}

// The frame is set up before the program's own static initialisers run: a line one of them
// writes to a closed pipe fails like any console line, and as nothing can carry the failure out
// yet, the frame's fatal end follows its report.
TEST(StartUp, LineFromAStaticInitialiserIntoABrokenPipeIsAFailedLine) {
    harness::Options options = without_trace();
    options.out = harness::Stdout::broken_pipe;
    harness::Result r = harness::run(LINE_AT_START_UP_PATH, options);
    EXPECT_EQ(r.ending, harness::killed_by(SIGABRT)) << testing::PrintToString(r);
    constexpr std::string_view fatal_line =
        "fatal: a failure could not be carried out to the program frame\n";
    ASSERT_TRUE(r.err.ends_with(fatal_line)) << r.err;
    EXPECT_TRUE(
        is_print_failure_report(std::string_view(r.err).substr(0, r.err.size() - fatal_line.size()),
                                "Broken pipe (os error 32)"));
}

}  // namespace

// Every deliverable run as a whole process, under every arrangement of its standard streams and
// environment that the frame promises something about: golden output, discarded output, a
// failed first console line with each stack-trace setting, and a missing standard error.
//
// Joining: put the exact bytes of a program's normal run into tests/golden/<program>.txt; the
// next build picks the file up and runs the whole table below against the program, and the
// allocation sweep in alloc_failure_test.cpp too; nothing else is needed. The
// stack-trace checks look for its main routine as <folder>::main, <folder> being the folder
// whose CMakeLists.txt defines the program. Each (program, arrangement) pair is a test case of
// its own, so ctest runs slow programs side by side.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "harness/deliverables.hpp"
#include "harness/run.hpp"
#include "harness/trace.hpp"

namespace {

using namespace std::chrono_literals;
using harness::Deliverable;
using harness::exited;
using harness::Stderr;
using harness::Stdout;

constexpr std::string_view backtrace_setting = "FRAME_BACKTRACE";
constexpr std::string_view note_line =
    "note: set FRAME_BACKTRACE=1 to see a stack trace, or FRAME_BACKTRACE=full for every frame";
constexpr std::string_view trace_heading = "stack trace:";
constexpr std::string_view short_trace_note =
    "note: frames of the program frame are left out; set FRAME_BACKTRACE=full to see them all";
constexpr std::string_view no_space = "No space left on device (os error 28)";
constexpr std::string_view broken_pipe = "Broken pipe (os error 32)";

/// Splits text into its lines, without their line feeds; std::nullopt when the text does not
/// end in one, since every line the frame writes is whole.
std::optional<std::vector<std::string_view>> lines_of(std::string_view text) {
    if (text.empty() || text.back() != '\n') {
        return std::nullopt;
    }
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    return lines;
}

bool is_positive_decimal(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos &&
           text.find_first_not_of('0') != std::string_view::npos;
}

/// `failure in thread 'main': '{message}', {path}:{line}:{column}` for a failure raised in the
/// frame's print routine.
testing::AssertionResult is_print_failure_line(std::string_view line, std::string_view os_error) {
    std::string prefix = "failure in thread 'main': 'failed printing to stdout: ";
    prefix += os_error;
    prefix += "', frame/src/console.cpp:";
    if (!line.starts_with(prefix)) {
        return testing::AssertionFailure() << "diagnostic line \"" << line << "\" does not start "
                                           << "with \"" << prefix << "\"";
    }
    std::string_view position = line.substr(prefix.size());
    std::size_t colon = position.find(':');
    if (colon == std::string_view::npos || !is_positive_decimal(position.substr(0, colon)) ||
        !is_positive_decimal(position.substr(colon + 1))) {
        return testing::AssertionFailure()
               << "diagnostic line \"" << line << "\" does not end in line:column";
    }
    return testing::AssertionSuccess();
}

struct TraceEntry {
    std::string_view name;
    std::optional<std::string_view> location;  ///< file:line, where known
};

/// Entries are `{index right-aligned in 4}: {name}`, numbered from 0, each optionally followed
/// by `             at {file}:{line}`.
testing::AssertionResult parse_entries(std::span<const std::string_view> lines,
                                       std::vector<TraceEntry>& entries) {
    constexpr std::string_view at = "             at ";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        char index[16];
        std::snprintf(index, sizeof index, "%4zu: ", entries.size());
        if (!lines[i].starts_with(index) || lines[i].size() == std::strlen(index)) {
            return testing::AssertionFailure()
                   << "\"" << lines[i] << "\" is not stack-trace entry " << entries.size();
        }
        TraceEntry entry{lines[i].substr(std::strlen(index)), std::nullopt};
        if (i + 1 < lines.size() && lines[i + 1].starts_with(at)) {
            std::string_view location = lines[++i].substr(at.size());
            std::size_t colon = location.rfind(':');
            if (colon == 0 || colon == std::string_view::npos ||
                !is_positive_decimal(location.substr(colon + 1))) {
                return testing::AssertionFailure()
                       << "\"" << lines[i] << "\" is not an entry's file:line";
            }
            entry.location = location;
        }
        entries.push_back(entry);
    }
    return testing::AssertionSuccess();
}

/// Whether an entry is one of the frame's own routines: named in namespace frame (possibly after
/// a return type, as in "void frame::print<>(...)"), or located in the frame's sources.
bool is_frame_entry(const TraceEntry& entry) {
    return harness::names_frame_routine(entry.name) ||
           (entry.location && entry.location->starts_with("frame/"));
}

enum class TraceStyle { note, full, shortened };

TraceStyle style_for(const std::optional<std::string>& setting) {
    if (!setting || *setting == "0") {
        return TraceStyle::note;
    }
    return *setting == "full" ? TraceStyle::full : TraceStyle::shortened;
}

/// What follows the diagnostic line, for the style the setting asks for. Checks shapes and the
/// frames that must or must not be there, not every byte: names of libc frames vary.
testing::AssertionResult is_trace_part(std::span<const std::string_view> lines, TraceStyle style,
                                       std::string_view main_routine) {
    if (style == TraceStyle::note) {
        if (lines.size() == 1 && lines[0] == note_line) {
            return testing::AssertionSuccess();
        }
        return testing::AssertionFailure() << "expected only the note line after the diagnostic";
    }
    if (lines.empty() || lines[0] != trace_heading) {
        return testing::AssertionFailure() << "no \"" << trace_heading << "\" heading";
    }
    std::span<const std::string_view> body = lines.subspan(1);
    if (style == TraceStyle::shortened) {
        if (body.empty() || body.back() != short_trace_note) {
            return testing::AssertionFailure() << "shortened trace does not end in its note line";
        }
        body = body.first(body.size() - 1);
    }
    std::vector<TraceEntry> entries;
    if (testing::AssertionResult parsed = parse_entries(body, entries); !parsed) {
        return parsed;
    }
    auto any_entry = [&](auto predicate) {
        return std::any_of(entries.begin(), entries.end(), predicate);
    };
    if (style == TraceStyle::full) {
        if (!any_entry([](const TraceEntry& e) {
                return e.name.find("frame::run_program") != std::string_view::npos;
            })) {
            return testing::AssertionFailure() << "full trace shows no frame::run_program";
        }
        if (!any_entry([&](const TraceEntry& e) {
                return harness::names_routine(e.name, main_routine);
            })) {
            return testing::AssertionFailure() << "full trace shows no " << main_routine;
        }
        return testing::AssertionSuccess();
    }
    if (entries.empty() || !harness::names_routine(entries.back().name, main_routine)) {
        return testing::AssertionFailure() << "shortened trace does not end at " << main_routine;
    }
    if (any_entry(is_frame_entry)) {
        return testing::AssertionFailure() << "shortened trace shows a frame of the frame";
    }
    return testing::AssertionSuccess();
}

/// The whole of standard error after the first console line failed with `os_error`.
testing::AssertionResult is_print_failure_report(const std::string& err, std::string_view os_error,
                                                 TraceStyle style, std::string_view main_routine) {
    std::optional<std::vector<std::string_view>> lines = lines_of(err);
    if (!lines) {
        return testing::AssertionFailure() << "standard error does not end in a line feed";
    }
    if (testing::AssertionResult first = is_print_failure_line(lines->front(), os_error); !first) {
        return first;
    }
    return is_trace_part(std::span(*lines).subspan(1), style, main_routine);
}

enum class Expect {
    golden,          ///< status 0, the golden bytes on a captured stdout, empty stderr
    quiet_success,   ///< status 0, empty stderr (stdout is not captured)
    print_failure,   ///< status 101, the diagnostic and the stack-trace part on stderr
    silent_failure,  ///< status 101 (neither output is captured)
};

struct Case {
    std::string name;
    Expect expect;
    Stdout out = Stdout::pipe;
    Stderr err = Stderr::pipe;
    std::optional<std::string> backtrace{};  ///< the stack-trace setting; std::nullopt: unset
    std::vector<std::string> args{};
    std::vector<harness::EnvChange> env{};
    bool clear_env = false;
    std::string_view os_error{};  ///< for Expect::print_failure
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

std::vector<Case> cases() {
    std::vector<Case> all{
        {.name = "normal", .expect = Expect::golden},
        {.name = "with_arguments",
         .expect = Expect::golden,
         .args = {"--help", "-v", "two words", "", "\xc3\xa9t\xc3\xa9"}},
        // The setting is read only when a failure is reported.
        {.name = "normal_backtrace_full", .expect = Expect::golden, .backtrace = "full"},
        {.name = "normal_backtrace_1", .expect = Expect::golden, .backtrace = "1"},
        {.name = "normal_empty_environment", .expect = Expect::golden, .clear_env = true},
        {.name = "normal_other_locale",
         .expect = Expect::golden,
         .env = {{"LC_ALL", "de_DE.UTF-8"}, {"LANG", "de_DE.UTF-8"}}},
        {.name = "stdout_closed", .expect = Expect::quiet_success, .out = Stdout::closed},
        {.name = "stderr_closed", .expect = Expect::golden, .err = Stderr::closed},
        {.name = "stderr_closed_stdout_full",
         .expect = Expect::silent_failure,
         .out = Stdout::dev_full,
         .err = Stderr::closed},
        {.name = "stderr_closed_stdout_full_backtrace_full",
         .expect = Expect::silent_failure,
         .out = Stdout::dev_full,
         .err = Stderr::closed,
         .backtrace = "full"},
    };
    struct Setting {
        const char* label;
        std::optional<std::string> value;
    };
    const Setting settings[] = {{"unset", std::nullopt}, {"0", "0"},   {"full", "full"}, {"1", "1"},
                                {"FULL", "FULL"},        {"empty", ""}};
    for (auto [label, out, os_error] :
         {std::tuple{"stdout_full", Stdout::dev_full, no_space},
          std::tuple{"broken_pipe", Stdout::broken_pipe, broken_pipe}}) {
        for (const Setting& setting : settings) {
            all.push_back({.name = std::string(label) + "_backtrace_" + setting.label,
                           .expect = Expect::print_failure,
                           .out = out,
                           .backtrace = setting.value,
                           .os_error = os_error});
        }
    }
    return all;
}

harness::Options options_for(const Case& c) {
    harness::Options options;
    options.out = c.out;
    options.err = c.err;
    options.args = c.args;
    options.clear_env = c.clear_env;
    options.env = c.env;
    options.env.emplace_back(backtrace_setting, c.backtrace);
    return options;
}

class FaultMatrix : public testing::TestWithParam<std::tuple<Deliverable, Case>> {};

TEST_P(FaultMatrix, Run) {
    const auto& [program, c] = GetParam();
    harness::Result r = harness::run(std::string(program.path), options_for(c));
    switch (c.expect) {
        case Expect::golden:
            EXPECT_EQ(r.ending, exited(0));
            EXPECT_EQ(r.out, harness::golden_output(program));
            EXPECT_EQ(r.err, "");
            break;
        case Expect::quiet_success:
            EXPECT_EQ(r.ending, exited(0));
            EXPECT_EQ(r.err, "");
            break;
        case Expect::print_failure:
            EXPECT_EQ(r.ending, exited(101));
            EXPECT_TRUE(is_print_failure_report(r.err, c.os_error, style_for(c.backtrace),
                                                program.main_routine))
                << "standard error:\n"
                << r.err;
            break;
        case Expect::silent_failure:
            EXPECT_EQ(r.ending, exited(101));
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, FaultMatrix,
                         testing::Combine(testing::ValuesIn(harness::deliverables().begin(),
                                                            harness::deliverables().end()),
                                          testing::ValuesIn(cases())),
                         [](const auto& param_info) {
                             return harness::test_name(std::get<0>(param_info.param)) + "_" +
                                    std::get<1>(param_info.param).name;
                         });

TEST(GreetingPrograms, GreeterAndSaluteAreByteIdentical) {
    const Deliverable* greeter = harness::find_deliverable("greeter");
    const Deliverable* salute = harness::find_deliverable("salute");
    ASSERT_TRUE(greeter && salute) << "greeter or salute is not built or has no golden file";
    harness::Result a = harness::run(std::string(greeter->path));
    harness::Result b = harness::run(std::string(salute->path));
    EXPECT_EQ(a.out, "Hello, world!\n");
    EXPECT_EQ(a.out, b.out);
    EXPECT_EQ(a.err, b.err);
    EXPECT_EQ(a.ending, b.ending);
    EXPECT_EQ(a.ending, exited(0));
}

// A program that announces a slow computation must have the announcement readable while the
// computation pauses: its line reaches the pipe, and the next output follows at least 2 s later.
constexpr std::string_view announcement = "calculating slowly...\n";
constexpr auto pause = 2s;
// Arrivals are stamped when the harness wakes up to read, a little after each write; a late
// stamp on the announcement shortens the gap seen by that much.
constexpr auto reader_slack = 100ms;

std::vector<Deliverable> announcing_programs() {
    std::vector<Deliverable> found;
    for (const Deliverable& program : harness::deliverables()) {
        if (harness::golden_output(program).find(announcement) != std::string::npos) {
            found.push_back(program);
        }
    }
    return found;
}

class SlowComputation : public testing::TestWithParam<Deliverable> {};
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(SlowComputation);

TEST_P(SlowComputation, AnnouncementIsReadableThroughoutThePause) {
    const Deliverable& program = GetParam();
    harness::Result r = harness::run(std::string(program.path));
    ASSERT_EQ(r.out, harness::golden_output(program));
    for (std::size_t at = r.out.find(announcement); at != std::string::npos;
         at = r.out.find(announcement, at + 1)) {
        std::size_t end = at + announcement.size();
        auto announced = r.arrival_of(end);
        ASSERT_TRUE(announced);
        // What follows the pause: the next byte, or the end of the process if nothing does.
        auto next = end < r.out.size() ? *r.arrival_of(end + 1) : r.elapsed;
        EXPECT_GE(next - *announced, pause - reader_slack) << "announcement ending at byte " << end;
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, SlowComputation, testing::ValuesIn(announcing_programs()),
                         [](const auto& param_info) {
                             return harness::test_name(param_info.param);
                         });

}  // namespace

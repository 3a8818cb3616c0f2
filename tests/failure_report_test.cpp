// The failure report of every deliverable where the plain fault matrix cannot see it: how it is
// cut into writes to standard error, standard error that refuses every write (a full device, a
// descriptor opened read-only), and copies of the deliverables stripped of their debug
// information (keeping the symbol table) or of everything. In each case the first console line
// fails, since standard output is /dev/full.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "alloc_shim.h"
#include "harness/deliverables.hpp"
#include "harness/run.hpp"
#include "harness/trace.hpp"

namespace {

using harness::Deliverable;
using harness::exited;

/// The stack-trace setting's values, by a name fit for a test case; std::nullopt: unset.
struct Setting {
    const char* label;
    std::optional<std::string> value;
};

void PrintTo(const Setting& setting, std::ostream* os) {
    *os << "FRAME_BACKTRACE " << setting.label;
}

const Setting settings[] = {{"unset", std::nullopt}, {"0", "0"},   {"full", "full"}, {"1", "1"},
                            {"FULL", "FULL"},        {"empty", ""}};

harness::Options first_line_fails(std::optional<std::string> setting) {
    harness::Options options;
    options.out = harness::Stdout::dev_full;
    options.env = {{"FRAME_BACKTRACE", std::move(setting)}};
    return options;
}

/// One write the shim saw a deliverable make to standard error.
struct StderrWrite {
    long asked;
    long result;  ///< bytes written, or minus the error number
};

std::vector<StderrWrite> read_stderr_log(const std::string& path) {
    std::vector<StderrWrite> writes;
    std::ifstream file(path);
    StderrWrite write{};
    while (file >> write.asked >> write.result) {
        writes.push_back(write);
    }
    return writes;
}

/// A run whose first console line fails, with standard error arranged as `err` and every write
/// to it logged by the shim.
struct LoggedRun {
    harness::Result result;
    std::vector<StderrWrite> writes;
};

LoggedRun run_logging_stderr(const Deliverable& program, const Setting& setting,
                             harness::Stderr err, std::string_view label) {
    const std::string log = testing::TempDir() + "stderr_log_" + std::string(program.name) + "_" +
                            std::string(label) + "_" + setting.label + "_" +
                            std::to_string(::getpid());
    harness::Options options = first_line_fails(setting.value);
    options.err = err;
    options.env.emplace_back("LD_PRELOAD", harness::alloc_shim_path());
    options.env.emplace_back(ALLOC_SHIM_STDERR_LOG, log);
    LoggedRun run{harness::run(std::string(program.path), options), read_stderr_log(log)};
    std::remove(log.c_str());
    return run;
}

/// Only the writes themselves tell how the report was cut into writes, so the shim logs them.
class StderrWrites : public testing::Test {
  protected:
    void SetUp() override {
        if (harness::alloc_shim_path() == nullptr) {
            GTEST_SKIP() << "no shim to log the writes in this build: "
                         << harness::alloc_shim_absent_reason();
        }
    }
};

class WorkingStderr : public StderrWrites,
                      public testing::WithParamInterface<std::tuple<Deliverable, Setting>> {};

// The diagnostic line goes out before the note or the trace is produced, so it reaches standard
// error even when producing them goes wrong.
TEST_P(WorkingStderr, TheDiagnosticLineIsAWriteOfItsOwn) {
    const auto& [program, setting] = GetParam();
    const LoggedRun run = run_logging_stderr(program, setting, harness::Stderr::pipe, "pipe");
    const std::string& err = run.result.err;
    EXPECT_EQ(run.result.ending, exited(101)) << err;
    ASSERT_TRUE(err.starts_with("failure in thread 'main': ")) << err;
    const auto line_length = static_cast<long>(err.find('\n') + 1);
    ASSERT_FALSE(run.writes.empty());
    EXPECT_EQ(run.writes.front().asked, line_length) << err;
    EXPECT_EQ(run.writes.front().result, line_length) << err;
}

INSTANTIATE_TEST_SUITE_P(Programs, WorkingStderr,
                         testing::Combine(testing::ValuesIn(harness::deliverables().begin(),
                                                            harness::deliverables().end()),
                                          testing::ValuesIn(settings)),
                         [](const auto& param_info) {
                             return harness::test_name(std::get<0>(param_info.param)) +
                                    "_backtrace_" + std::get<1>(param_info.param).label;
                         });

/// Standard error that is there but takes no byte, and the error each write gets.
struct Refusal {
    const char* label;
    harness::Stderr err;
    int error;
};

void PrintTo(const Refusal& refusal, std::ostream* os) {
    *os << "standard error " << refusal.label;
}

// An open descriptor that refuses writes is a failed write like a full device, not a missing
// standard error.
const Refusal refusals[] = {{"dev_full", harness::Stderr::dev_full, ENOSPC},
                            {"read_only", harness::Stderr::read_only, EBADF}};

class RefusingStderr
    : public StderrWrites,
      public testing::WithParamInterface<std::tuple<Deliverable, Refusal, Setting>> {};

// Once a write has failed, the report is over, however much of it the setting asks for; the
// process still ends as a failure.
TEST_P(RefusingStderr, NothingOfTheReportIsTriedAfterItsFirstFailedWrite) {
    const auto& [program, refusal, setting] = GetParam();
    const LoggedRun run = run_logging_stderr(program, setting, refusal.err, refusal.label);
    EXPECT_EQ(run.result.ending, exited(101));
    ASSERT_EQ(run.writes.size(), 1u) << "writes to standard error";
    EXPECT_EQ(run.writes.front().result, -refusal.error);
}

INSTANTIATE_TEST_SUITE_P(Programs, RefusingStderr,
                         testing::Combine(testing::ValuesIn(harness::deliverables().begin(),
                                                            harness::deliverables().end()),
                                          testing::ValuesIn(refusals), testing::ValuesIn(settings)),
                         [](const auto& param_info) {
                             return harness::test_name(std::get<0>(param_info.param)) + "_" +
                                    std::get<1>(param_info.param).label + "_backtrace_" +
                                    std::get<2>(param_info.param).label;
                         });

/// A frame the trace has no name for shows as its address.
bool is_address(std::string_view entry) {
    return entry.size() > 2 && entry.starts_with("0x") &&
           entry.find_first_not_of("0123456789abcdef", 2) == std::string_view::npos;
}

unsigned long address_of(const std::string& entry) {
    return std::stoul(entry, nullptr, 16);
}

/// The index of the first entry that names `routine`, or -1.
long find_routine(const std::vector<std::string>& entries, std::string_view routine) {
    const auto found = std::find_if(entries.begin(), entries.end(), [&](const std::string& e) {
        return harness::names_routine(e, routine);
    });
    return found == entries.end() ? -1 : found - entries.begin();
}

/// What the traces of one stripped copy look like: the full trace and the shortened one.
struct Traces {
    harness::Result full;
    harness::Result shortened;
};

Traces traces_of(const std::string& path) {
    return {harness::run(path, first_line_fails("full")),
            harness::run(path, first_line_fails("1"))};
}

std::string stripped_copy(const Deliverable& program, std::string_view suffix = "") {
    return std::string(STRIPPED_DIR) + "/" + std::string(program.name) + std::string(suffix);
}

class StrippedCopy : public testing::TestWithParam<Deliverable> {
  protected:
    void SetUp() override {
        symbols_ = traces_of(stripped_copy(GetParam(), ".symbols"));
        bare_ = traces_of(stripped_copy(GetParam()));
        for (const harness::Result* r :
             {&symbols_.full, &symbols_.shortened, &bare_.full, &bare_.shortened}) {
            ASSERT_EQ(r->ending, exited(101)) << r->err;
        }
    }

    Traces symbols_;  ///< of the copy that keeps its symbol table
    Traces bare_;     ///< of the copy that keeps nothing
};

// Without debug information the trace still has its frames: each named from the symbol table
// where it has one, and shown by its address where nothing names it.
TEST_P(StrippedCopy, FullTraceHasOneEntryPerFrameNamedOrByAddress) {
    const std::vector<std::string> named = harness::trace_entry_names(symbols_.full.err);
    const std::vector<std::string> bare = harness::trace_entry_names(bare_.full.err);
    SCOPED_TRACE("symbol table only:\n" + symbols_.full.err + "nothing:\n" + bare_.full.err);
    EXPECT_NE(find_routine(named, GetParam().main_routine), -1);
    EXPECT_NE(find_routine(named, "frame::run_program"), -1);
    EXPECT_TRUE(std::none_of(named.begin(), named.end(), is_address));
    // The two copies run the same code, so the frames are the same; the bare copy can name only
    // those in libraries that kept their own symbols.
    ASSERT_EQ(bare.size(), named.size());
    for (std::size_t i = 0; i < bare.size(); ++i) {
        const bool programs_own = harness::names_routine(named[i], GetParam().main_routine) ||
                                  harness::names_frame_routine(named[i]);
        EXPECT_TRUE(is_address(bare[i]) || (!programs_own && bare[i] == named[i]))
            << "entry " << i << ": \"" << bare[i] << "\" for \"" << named[i] << "\"";
    }
}

// The shortened trace runs from the frame that called the failing operation out to the main
// routine's frame whether or not anything names them: the report's own frames and the frame's
// raising routine are found by address. So the bare copy shows exactly the frames that the copy
// with symbols shows, and the copy with symbols shows none of the frame's routines.
TEST_P(StrippedCopy, ShortenedTraceRunsFromTheFailingCallToTheMainRoutine) {
    const std::vector<std::string> named_full = harness::trace_entry_names(symbols_.full.err);
    const std::vector<std::string> named = harness::trace_entry_names(symbols_.shortened.err);
    const std::vector<std::string> bare_full = harness::trace_entry_names(bare_.full.err);
    const std::vector<std::string> bare = harness::trace_entry_names(bare_.shortened.err);
    SCOPED_TRACE("symbol table only:\n" + symbols_.full.err + symbols_.shortened.err +
                 "nothing:\n" + bare_.full.err + bare_.shortened.err);
    for (const Traces* traces : {&symbols_, &bare_}) {
        EXPECT_TRUE(traces->shortened.err.ends_with(
            "note: frames of the program frame are left out; set FRAME_BACKTRACE=full to see "
            "them all\n"));
    }

    const long main_frame = find_routine(named_full, GetParam().main_routine);
    ASSERT_GE(main_frame, 0);
    ASSERT_EQ(bare_full.size(), named_full.size());

    ASSERT_FALSE(named.empty());
    EXPECT_TRUE(harness::names_routine(named.back(), GetParam().main_routine));
    EXPECT_TRUE(std::none_of(named.begin(), named.end(), harness::names_frame_routine));
    // The frames just inside the main routine's, as the full trace has them.
    ASSERT_LE(static_cast<long>(named.size()), main_frame + 1);
    const auto first = static_cast<std::size_t>(main_frame + 1 - static_cast<long>(named.size()));
    EXPECT_TRUE(
        std::equal(named.begin(), named.end(), named_full.begin() + static_cast<long>(first)));

    // The same frames in the bare copy. Addresses move with where the program was loaded, the
    // same for all its frames.
    ASSERT_EQ(bare.size(), named.size());
    for (std::size_t i = 0; i < bare.size(); ++i) {
        ASSERT_TRUE(is_address(bare[i]) && is_address(bare_full[first + i])) << "entry " << i;
        EXPECT_EQ(address_of(bare[i]) - address_of(bare[0]),
                  address_of(bare_full[first + i]) - address_of(bare_full[first]))
            << "entry " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, StrippedCopy,
                         testing::ValuesIn(harness::deliverables().begin(),
                                           harness::deliverables().end()),
                         [](const auto& param_info) {
                             return harness::test_name(param_info.param);
                         });

}  // namespace

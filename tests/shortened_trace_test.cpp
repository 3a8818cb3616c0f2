// The shortened stack trace of the build it is compiled in, read routine by routine: it must
// name every routine from the failing operation out to the main routine, inlined ones too, and
// leave out only the frame's failure-reporting and start-up routines. The optimised build is
// the one that matters: it inlines, clones and would turn last calls into jumps.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "harness/deliverables.hpp"
#include "harness/run.hpp"
#include "harness/trace.hpp"

namespace {

using harness::exited;

harness::Options shortened_trace() {
    harness::Options options;
    options.env = {{"FRAME_BACKTRACE", "1"}};
    return options;
}

std::string joined(const std::vector<std::string>& entries) {
    std::string all;
    for (const std::string& entry : entries) {
        all += "  " + entry + "\n";
    }
    return all;
}

// The workout program's second console line is written by the slow computation, four routines
// below the main routine; two of them are templates inlined into a third.
TEST(ShortenedTrace, NamesEveryRoutineOfTheWorkoutChainInOrder) {
    const harness::Deliverable* drillplan = harness::find_deliverable("drillplan");
    ASSERT_NE(drillplan, nullptr);
    harness::Options options = shortened_trace();
    options.args = {"pass,5", std::string(drillplan->path)};
    const harness::Result r = harness::run(WRITE_FAULT_PATH, options);
    ASSERT_EQ(r.ending, exited(101)) << r.err;

    const std::vector<std::string> expected = {
        "drillplan::SlowCalculation<drillplan::ThreadSleep>::operator()(unsigned int) const",
        "drillplan::MemoCache<drillplan::SlowCalculation<drillplan::ThreadSleep> >::"
        "get_or_compute(unsigned int)",
        "void drillplan::plan_workout<drillplan::SlowCalculation<drillplan::ThreadSleep> >("
        "unsigned int, unsigned int, drillplan::SlowCalculation<drillplan::ThreadSleep>)",
        "drillplan::plan_workout(unsigned int, unsigned int)",
        "drillplan::main()",
    };
    EXPECT_EQ(harness::trace_entry_names(r.err), expected) << r.err;
}

harness::Result run_probe(std::string_view failure) {
    harness::Options options = shortened_trace();
    options.args = {std::string(failure)};
    return harness::run(TRACE_PROBE_PATH, options);
}

/// The index of the first entry from `from` on that begins with `head`, or entries.size().
std::size_t find_entry(const std::vector<std::string>& entries, std::string_view head,
                       std::size_t from = 0) {
    for (std::size_t i = from; i < entries.size(); ++i) {
        if (std::string_view(entries[i]).starts_with(head)) {
            return i;
        }
    }
    return entries.size();
}

// A console line that calls the probe's own debug routine, which then fails: the expectation
// that failed is left out, but the frame's routines that wrote the line stand between the
// probe's routines and stay.
TEST(ShortenedTrace, KeepsTheFrameRoutinesBetweenTheProgramsOwn) {
    const harness::Result r = run_probe("debug-form");
    ASSERT_EQ(r.ending, exited(101)) << r.err;
    const std::vector<std::string> entries = harness::trace_entry_names(r.err);
    SCOPED_TRACE(r.err);

    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.front(),
              "trace_probe::write_debug(frame::Formatter&, trace_probe::Unfinished const&)");
    EXPECT_EQ(entries.back(), "trace_probe::print_unfinished()");
    const std::size_t write_template = find_entry(entries, "bool frame::write_template<");
    const std::size_t print = find_entry(entries, "void frame::print<", write_template);
    EXPECT_LT(0u, write_template) << joined(entries);
    EXPECT_LT(write_template, print) << joined(entries);
    EXPECT_LT(print, entries.size() - 1) << joined(entries);
}

// A template's name begins with its result type, here the frame's owned text; the routine is
// still the probe's and leads the trace.
TEST(ShortenedTrace, KeepsAProgramRoutineWhoseResultIsAFrameType) {
    const harness::Result r = run_probe("text-result");
    ASSERT_EQ(r.ending, exited(101)) << r.err;
    const std::vector<std::string> expected = {
        "frame::Text trace_probe::label<std::optional<int> >(std::optional<int>)",
        "trace_probe::print_label()",
    };
    EXPECT_EQ(harness::trace_entry_names(r.err), expected) << r.err;
}

}  // namespace

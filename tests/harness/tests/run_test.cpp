// Tests of the harness itself, run against /bin/sh and coreutils so that a fault in the harness
// cannot hide behind a fault in a deliverable: what each descriptor arrangement gives the child,
// the environment it sees, how it ended, and when its output arrived.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <string>
#include <system_error>

#include "harness/run.hpp"

namespace {

using namespace std::chrono_literals;
using harness::exited;
using harness::killed_by;
using harness::Options;
using harness::run;

const std::string sh = "/bin/sh";

Options script(std::string text) {
    Options options;
    options.args = {"-c", std::move(text)};
    return options;
}

TEST(Run, ReadsBothPipesAtOnce) {
    // 300 kB on standard error before anything on standard output overflows any pipe buffer:
    // a harness that read the two pipes one after the other would hang here.
    harness::Result r = run(sh, script("head -c 300000 /dev/zero >&2; head -c 200000 /dev/zero"));
    EXPECT_EQ(r.ending, exited(0));
    EXPECT_EQ(r.err.size(), 300000u);
    EXPECT_EQ(r.out.size(), 200000u);
}

struct Arrangement {
    const char* name;
    harness::Stdout out;
    harness::Stderr err;
    int report_fd;         ///< where the child can tell what it found
    const char* expected;  ///< what it finds on descriptors 0, 1 and 2
};

/// Shell text that names what the shell's descriptors 0, 1 and 2 are, using only builtins so
/// that /proc/self is the shell itself, and writes the names to `report_fd`.
std::string descriptor_probe(int report_fd) {
    return "kind() { f=/proc/self/fd/$1;"
           "  if [ $f -ef /dev/null ]; then k=null; elif [ $f -ef /dev/full ]; then k=full;"
           "  elif [ -p $f ]; then k=pipe; elif [ -e $f ]; then k=other; else k=closed; fi;"
           "  r=\"$r$1:$k \"; };"
           "kind 0; kind 1; kind 2; echo \"$r\" >&" +
           std::to_string(report_fd);
}

class Descriptors : public testing::TestWithParam<Arrangement> {};

TEST_P(Descriptors, ChildSeesTheArrangedStreams) {
    const Arrangement& a = GetParam();
    Options options = script(descriptor_probe(a.report_fd));
    options.out = a.out;
    options.err = a.err;
    harness::Result r = run(sh, options);
    EXPECT_EQ(r.ending, exited(0)) << testing::PrintToString(r);
    EXPECT_EQ(a.report_fd == 1 ? r.out : r.err, std::string(a.expected) + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Run, Descriptors,
    testing::Values(Arrangement{"pipes", harness::Stdout::pipe, harness::Stderr::pipe, 2,
                                "0:null 1:pipe 2:pipe "},
                    Arrangement{"stdout_closed", harness::Stdout::closed, harness::Stderr::pipe, 2,
                                "0:null 1:closed 2:pipe "},
                    Arrangement{"stdout_dev_full", harness::Stdout::dev_full, harness::Stderr::pipe,
                                2, "0:null 1:full 2:pipe "},
                    Arrangement{"stdout_broken_pipe", harness::Stdout::broken_pipe,
                                harness::Stderr::pipe, 2, "0:null 1:pipe 2:pipe "},
                    Arrangement{"stderr_closed", harness::Stdout::pipe, harness::Stderr::closed, 1,
                                "0:null 1:pipe 2:closed "},
                    Arrangement{"stderr_dev_full", harness::Stdout::pipe, harness::Stderr::dev_full,
                                1, "0:null 1:pipe 2:full "},
                    Arrangement{"stderr_read_only", harness::Stdout::pipe,
                                harness::Stderr::read_only, 1, "0:null 1:pipe 2:null "}),
    [](const testing::TestParamInfo<Arrangement>& param_info) {
        return std::string(param_info.param.name);
    });

TEST(Run, ReadOnlyStdoutRefusesWritesAndJoinedStderrKeepsTheOrder) {
    Options refused = script("echo lost 2>/dev/null || echo refused >&2");
    refused.out = harness::Stdout::read_only;
    harness::Result r = run(sh, refused);
    EXPECT_EQ(r.err, "refused\n") << testing::PrintToString(r);

    Options joined = script("echo out; echo err >&2; echo out again");
    joined.err = harness::Stderr::into_stdout;
    r = run(sh, joined);
    EXPECT_EQ(r.out, "out\nerr\nout again\n");
    EXPECT_EQ(r.err, "");
}

TEST(Run, ReadOnlyStderrRefusesWrites) {
    Options refused = script("echo lost >&2 || echo refused");
    refused.err = harness::Stderr::read_only;
    harness::Result r = run(sh, refused);
    EXPECT_EQ(r.out, "refused\n") << testing::PrintToString(r);
}

TEST(Run, BrokenPipeReachesTheChildWithSigpipeAtDefault) {
    // The test process ignores SIGPIPE, as a shell or runner may; the child must not inherit
    // that, or a program that forgot to ignore it itself would pass by accident.
    struct sigaction ignore {
    }, previous{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &previous);
    Options options;
    options.out = harness::Stdout::broken_pipe;
    harness::Result r = run("/usr/bin/yes", options);
    sigaction(SIGPIPE, &previous, nullptr);
    EXPECT_EQ(r.ending, killed_by(SIGPIPE)) << testing::PrintToString(r);
}

TEST(Run, PassesArgumentsAndEditsTheEnvironment) {
    ASSERT_EQ(setenv("HARNESS_TEST_GONE", "inherited", 1), 0);
    ASSERT_EQ(setenv("HARNESS_TEST_KEPT", "inherited", 1), 0);
    Options options = script(
        "printf '%s|' \"$0\" \"$1\" \"${HARNESS_TEST_SET-unset}\" \"${HARNESS_TEST_GONE-unset}\" "
        "\"${HARNESS_TEST_KEPT-unset}\"");
    options.args.insert(options.args.end(), {"first arg", ""});
    options.env = {{"HARNESS_TEST_SET", "x"}, {"HARNESS_TEST_GONE", std::nullopt}};
    EXPECT_EQ(run(sh, options).out, "first arg||x|unset|inherited|");

    options.clear_env = true;
    EXPECT_EQ(run(sh, options).out, "first arg||x|unset|unset|");
    unsetenv("HARNESS_TEST_GONE");
    unsetenv("HARNESS_TEST_KEPT");
}

TEST(Run, ReportsStatusAndSignal) {
    EXPECT_EQ(run(sh, script("exit 7")).ending, exited(7));
    EXPECT_EQ(run(sh, script("kill -ABRT $$")).ending, killed_by(SIGABRT));
}

TEST(Run, KillsAChildThatOutlivesItsTimeLimit) {
    Options options;
    options.args = {"10"};
    options.time_limit = 200ms;
    harness::Result r = run("/bin/sleep", options);
    EXPECT_EQ(r.ending.kind, harness::Ending::Kind::timed_out);
    EXPECT_LT(r.elapsed, 5s);
}

TEST(Run, WaitsForAChildThatClosedItsOutputs) {
    harness::Result r = run(sh, script("exec >&- 2>&-; sleep 0.3; exit 3"));
    EXPECT_EQ(r.ending, exited(3));
    EXPECT_GE(r.elapsed, 300ms);
}

TEST(Run, TimesEachChunkOfStandardOutput) {
    harness::Result r = run(sh, script("echo a; sleep 0.3; echo b"));
    ASSERT_EQ(r.out, "a\nb\n");
    // Each arrival is stamped when the harness woke up to read it, a little after the write.
    auto first = r.arrival_of(2);
    auto second = r.arrival_of(4);
    ASSERT_TRUE(first && second);
    EXPECT_GE(*second - *first, 250ms);
    EXPECT_LE(*second, r.elapsed);
    EXPECT_FALSE(r.arrival_of(5));
}

TEST(Run, RunAllKeepsTheOrderOfItsRuns) {
    std::vector<std::pair<std::string, Options>> runs;
    for (int i = 0; i < 40; ++i) {
        // Later runs often finish first.
        runs.emplace_back(
            sh, script("sleep 0.0" + std::to_string(9 - i % 10) + "; echo " + std::to_string(i)));
    }
    std::vector<harness::Result> results = harness::run_all(runs);
    ASSERT_EQ(results.size(), runs.size());
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(results[static_cast<std::size_t>(i)].out, std::to_string(i) + "\n");
    }
}

TEST(Run, ThrowsWhenTheProgramCannotStart) {
    EXPECT_THROW(run("/nonexistent/program"), std::system_error);
}

}  // namespace

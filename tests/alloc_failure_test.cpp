// Memory exhaustion, driven by the LD_PRELOAD shim in alloc_shim/: a count run logs every
// allocation a deliverable makes from its own code, then one run per logged allocation makes
// exactly that one fail. Each must end the process at once: the exhaustion line with the
// request's size, SIGABRT, and on standard output exactly the bytes written before that request
// (the clean-up must not run, so a partial line still buffered is lost).
//
// Joining is automatic: every deliverable with a golden file is swept.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "alloc_shim.h"
#include "harness/deliverables.hpp"
#include "harness/run.hpp"

namespace {

using harness::Deliverable;
using harness::exited;
using harness::killed_by;

struct Allocation {
    std::size_t size;
    std::size_t stdout_before;  ///< bytes written to standard output before the request
};

struct ShimLog {
    std::vector<Allocation> allocations;
    std::vector<std::size_t> stdout_writes;
};

ShimLog read_log(const std::string& path) {
    ShimLog log;
    std::ifstream file(path);
    std::string kind;
    while (file >> kind) {
        if (kind == "alloc") {
            Allocation a{};
            file >> a.size >> a.stdout_before;
            log.allocations.push_back(a);
        } else {
            std::size_t written = 0;
            file >> written;
            log.stdout_writes.push_back(written);
        }
    }
    return log;
}

std::string exhaustion_line(std::size_t bytes) {
    return "memory allocation of " + std::to_string(bytes) + " bytes failed\n";
}

harness::Options with_shim(std::vector<harness::EnvChange> shim_settings) {
    harness::Options options;
    options.env = {{"LD_PRELOAD", harness::alloc_shim_path()}, {"FRAME_BACKTRACE", std::nullopt}};
    options.env.insert(options.env.end(), shim_settings.begin(), shim_settings.end());
    return options;
}

class AllocationFailure : public testing::TestWithParam<Deliverable> {
  protected:
    static void SetUpTestSuite() {
        // Hundreds of aborts should not leave hundreds of core files behind.
        rlimit no_core{};
        getrlimit(RLIMIT_CORE, &no_core);
        no_core.rlim_cur = 0;
        setrlimit(RLIMIT_CORE, &no_core);
    }

    void SetUp() override {
        if (harness::alloc_shim_path() == nullptr) {
            GTEST_SKIP() << "no allocation-failure shim in this build: "
                         << harness::alloc_shim_absent_reason();
        }
    }

    /// A normal run under the shim, which must still be a normal run, and what it logged.
    ShimLog count_run(const Deliverable& program) {
        std::string path = testing::TempDir() + "alloc_log_" + std::string(program.name) + "_" +
                           std::to_string(::getpid());
        harness::Result r =
            harness::run(std::string(program.path), with_shim({{ALLOC_SHIM_LOG, path}}));
        EXPECT_EQ(r.ending, exited(0));
        EXPECT_EQ(r.out, harness::golden_output(program));
        EXPECT_EQ(r.err, "");
        ShimLog log = read_log(path);
        std::remove(path.c_str());
        return log;
    }
};

TEST_P(AllocationFailure, EachAllocationFailingEndsTheProcessAtOnce) {
    const Deliverable& program = GetParam();
    ShimLog log = count_run(program);
    // With nothing counted, the deliverable's operator new is libstdc++'s, which calls malloc
    // from outside the executable: the frame's replacement was not linked in.
    ASSERT_FALSE(log.allocations.empty())
        << program.name << " made no allocation through the frame's operator new";

    std::vector<std::pair<std::string, harness::Options>> runs;
    for (std::size_t k = 1; k <= log.allocations.size(); ++k) {
        runs.emplace_back(program.path, with_shim({{ALLOC_SHIM_FAIL_AT, std::to_string(k)}}));
    }
    std::vector<harness::Result> results = harness::run_all(runs);
    std::string golden = harness::golden_output(program);
    for (std::size_t i = 0; i < results.size(); ++i) {
        const Allocation& failed = log.allocations[i];
        SCOPED_TRACE("allocation " + std::to_string(i + 1) + " of " + std::to_string(failed.size) +
                     " bytes");
        ASSERT_LE(failed.stdout_before, golden.size());
        EXPECT_EQ(results[i].ending, killed_by(SIGABRT));
        EXPECT_EQ(results[i].err, exhaustion_line(failed.size));
        EXPECT_EQ(results[i].out, golden.substr(0, failed.stdout_before));
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, AllocationFailure,
                         testing::ValuesIn(harness::deliverables().begin(),
                                           harness::deliverables().end()),
                         [](const auto& param_info) {
                             return harness::test_name(param_info.param);
                         });

/// The two greeting programs, which share one source.
std::vector<Deliverable> greeting_programs() {
    std::vector<Deliverable> found;
    for (const char* name : {"greeter", "salute"}) {
        if (const Deliverable* program = harness::find_deliverable(name)) {
            found.push_back(*program);
        }
    }
    return found;
}

class GreetingUnderShim : public AllocationFailure {};

TEST_P(GreetingUnderShim, NoRoomForTheStdoutBufferLosesTheLine) {
    harness::Result r =
        harness::run(std::string(GetParam().path), with_shim({{ALLOC_SHIM_FAIL_SIZE, "1024"}}));
    EXPECT_EQ(r.ending, killed_by(SIGABRT));
    EXPECT_EQ(r.err, exhaustion_line(1024));
    EXPECT_EQ(r.out, "");
}

TEST_P(GreetingUnderShim, TheLineReachesStdoutInOneWrite) {
    ShimLog log = count_run(GetParam());
    EXPECT_EQ(log.stdout_writes, std::vector<std::size_t>{14});
}

INSTANTIATE_TEST_SUITE_P(Programs, GreetingUnderShim, testing::ValuesIn(greeting_programs()),
                         [](const auto& param_info) {
                             return harness::test_name(param_info.param);
                         });

/// What the programs' own code is documented to ask for once the standard-output buffer is
/// there, in order of creation: the byte lengths of their owned texts and arrays.
struct StatedRequests {
    std::string_view program;
    std::vector<std::size_t> sizes;
    bool complete;  ///< false: the sizes open the list, and later requests are not stated
};

const std::vector<StatedRequests>& stated_requests() {
    static const std::vector<StatedRequests> all = {
        // Three texts, a text and its copy, and two copies of the sentence.
        {"quotepick", {15, 6, 15, 16, 34, 34}, true},
        // The first user's name and address, the second's address and then name, as the
        // program's steps make them, then the third user's name and address.
        {"roster", {9, 21, 20, 7, 5, 17}, true},
        // The three-element array, room for exactly three, obtained once.
        {"stepper", {12}, true},
        // The address record's text, then the two V6 kinds' texts.
        {"tagbox", {13, 21, 25}, true},
        // The post's handle and body, then each article's four fields; the summaries follow.
        {"newsdesk", {12, 47, 18, 8, 10, 31, 19, 10, 8, 22}, false},
    };
    return all;
}

std::vector<Deliverable> programs_with_stated_requests() {
    std::vector<Deliverable> found;
    for (const StatedRequests& stated : stated_requests()) {
        if (const Deliverable* program = harness::find_deliverable(stated.program)) {
            found.push_back(*program);
        }
    }
    return found;
}

class StatedRequestsUnderShim : public AllocationFailure {};

TEST_P(StatedRequestsUnderShim, OwnCodeAsksForTheStatedSizes) {
    const Deliverable& program = GetParam();
    const auto stated =
        std::find_if(stated_requests().begin(), stated_requests().end(),
                     [&](const StatedRequests& entry) { return entry.program == program.name; });
    ASSERT_NE(stated, stated_requests().end());

    ShimLog log = count_run(program);
    ASSERT_FALSE(log.allocations.empty());
    ASSERT_EQ(log.allocations.front().size, 1024u) << "the standard-output buffer comes first";
    std::vector<std::size_t> own;
    for (std::size_t i = 1; i < log.allocations.size(); ++i) {
        own.push_back(log.allocations[i].size);
    }
    if (stated->complete) {
        EXPECT_EQ(own, stated->sizes);
    } else {
        ASSERT_GE(own.size(), stated->sizes.size());
        own.resize(stated->sizes.size());
        EXPECT_EQ(own, stated->sizes);
    }

    // Failing each of them, counted from 1 with the buffer first, names the stated size.
    std::vector<std::pair<std::string, harness::Options>> runs;
    for (std::size_t k = 2; k <= stated->sizes.size() + 1; ++k) {
        runs.emplace_back(program.path, with_shim({{ALLOC_SHIM_FAIL_AT, std::to_string(k)}}));
    }
    std::vector<harness::Result> results = harness::run_all(runs);
    for (std::size_t i = 0; i < results.size(); ++i) {
        SCOPED_TRACE("request " + std::to_string(i + 1) + " after the buffer");
        EXPECT_EQ(results[i].ending, killed_by(SIGABRT));
        EXPECT_EQ(results[i].err, exhaustion_line(stated->sizes[i]));
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, StatedRequestsUnderShim,
                         testing::ValuesIn(programs_with_stated_requests()),
                         [](const auto& param_info) {
                             return harness::test_name(param_info.param);
                         });

}  // namespace

// The memoizing cache against counting computations, the slow calculation and the workout plans
// against a pause that records instead of sleeping, and one real pause to show it lasts.
#include "drillplan/drillplan.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "frame/testing/capture.hpp"

namespace {

using drillplan::MemoCache;
using Arguments = std::vector<std::uint32_t>;
using Texts = std::vector<std::string>;

constexpr std::uint32_t largest = 4294967295;
constexpr std::string_view announcement = "calculating slowly...\n";

// The program's cache keeps no copy of its computation: the map is all there is.
static_assert(std::is_empty_v<decltype(drillplan::slow_calculation)>);
static_assert(sizeof(MemoCache<drillplan::SlowCalculation<>>) ==
              sizeof(std::unordered_map<std::uint32_t, std::uint32_t>));

// Logs every argument it is called with and gives a value unlike the argument, so a test can
// tell a stored result from the argument echoed back.
struct Counting {
    Arguments* calls;
    std::uint32_t operator()(std::uint32_t argument) const {
        calls->push_back(argument);
        return ~argument;
    }
};

struct PauseLog;

struct RecordingPause {
    PauseLog* log;
    void operator()(std::chrono::milliseconds duration) const;
};

// What each pause asked for, and what standard output held when it began.
struct PauseLog {
    explicit PauseLog(const frame::testing::CapturedFd& captured) : out(&captured) {}

    /// The slow calculation with this log in place of the sleep.
    [[nodiscard]] drillplan::SlowCalculation<RecordingPause> calculation() {
        return {RecordingPause{this}};
    }

    const frame::testing::CapturedFd* out;
    std::vector<std::chrono::milliseconds> durations;
    Texts stdout_at_pause;
};

void RecordingPause::operator()(std::chrono::milliseconds duration) const {
    log->durations.push_back(duration);
    log->stdout_at_pause.push_back(log->out->text());
}

TEST(MemoCache, ComputesOncePerDistinctArgument) {
    Arguments calls;
    MemoCache cache(Counting{&calls});
    EXPECT_TRUE(calls.empty()) << "creating the cache must not compute";

    // 0 and the largest argument are keys like any other.
    const Arguments arguments = {10, 0, largest, 3, 4};
    for (const std::uint32_t argument : arguments) {
        SCOPED_TRACE(argument);
        EXPECT_EQ(cache.get_or_compute(argument), ~argument);
        EXPECT_EQ(cache.get_or_compute(argument), ~argument);
    }
    for (const std::uint32_t argument : arguments) {
        EXPECT_EQ(cache.get_or_compute(argument), ~argument);
    }
    EXPECT_EQ(calls, arguments);
}

TEST(MemoCache, HitGivesTheStoredResultNotAFreshOne) {
    // Each call gives a new value, so a second computation would show.
    std::uint32_t calls = 0;
    MemoCache cache([&calls](std::uint32_t argument) { return argument + 100 * ++calls; });
    EXPECT_EQ(cache.get_or_compute(7), 107u);
    EXPECT_EQ(cache.get_or_compute(8), 208u);
    EXPECT_EQ(cache.get_or_compute(7), 107u);
    EXPECT_EQ(calls, 2u);
}

TEST(MemoCache, NewCacheKnowsNothingOfAnEarlierOne) {
    Arguments calls;
    {
        MemoCache first(Counting{&calls});
        first.get_or_compute(7);
        first.get_or_compute(0);
    }
    MemoCache second(Counting{&calls});
    EXPECT_EQ(second.get_or_compute(7), ~std::uint32_t{7});
    EXPECT_EQ(second.get_or_compute(0), largest);
    EXPECT_EQ(calls, (Arguments{7, 0, 7, 0}));
}

TEST(SlowCalculation, AnnouncesThenPausesTwoSecondsOnEveryCall) {
    frame::testing::CapturedFd out(1);
    PauseLog log(out);
    const auto slow = log.calculation();

    EXPECT_EQ(slow(10), 10u);
    EXPECT_EQ(slow(largest), largest);
    EXPECT_EQ(slow(0), 0u);

    const std::string one(announcement);
    EXPECT_EQ(out.text(), one + one + one);
    EXPECT_EQ(log.durations, std::vector(3, drillplan::slow_pause));
    EXPECT_EQ(drillplan::slow_pause, std::chrono::seconds(2));
    // The announcement is out before its pause begins.
    EXPECT_EQ(log.stdout_at_pause, (Texts{one, one + one, one + one + one}));
}

TEST(SlowCalculation, CachedRunsOnlyOnMisses) {
    frame::testing::CapturedFd out(1);
    PauseLog log(out);
    MemoCache cache(log.calculation());

    EXPECT_EQ(cache.get_or_compute(3), 3u);
    EXPECT_EQ(cache.get_or_compute(4), 4u);
    EXPECT_EQ(log.durations.size(), 2u);
    EXPECT_EQ(cache.get_or_compute(3), 3u);
    EXPECT_EQ(cache.get_or_compute(4), 4u);
    EXPECT_EQ(log.durations.size(), 2u);
    EXPECT_EQ(out.text(), std::string(announcement) + std::string(announcement));
}

// The one test that waits for real: the program's own calculation sleeps its full two seconds.
TEST(SlowCalculation, RealPauseLastsTwoSeconds) {
    frame::testing::CapturedFd out(1);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(drillplan::slow_calculation(5), 5u);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_GE(elapsed, std::chrono::seconds(2));
    EXPECT_EQ(out.text(), announcement);
}

TEST(PlanWorkout, EachBranch) {
    const std::string computed(announcement);
    struct Case {
        std::uint32_t level;
        std::uint32_t energy;
        std::string plan;  // standard output after the announcement, if any
        bool computes;
    };
    const Case cases[] = {
        {10, 10,
         "It's too early: you should do 10 situps\n"
         "It's too early: you should do 10 pushups\n",
         true},
        // The low level decides, even with no energy.
        {24, 0,
         "It's too early: you should do 0 situps\n"
         "It's too early: you should do 0 pushups\n",
         true},
        {25, 0, "your too tired, take a break\n", false},
        {25, 1, "You got some energy left, cooldown time 1\n", true},
        {0, largest,
         "It's too early: you should do 4294967295 situps\n"
         "It's too early: you should do 4294967295 pushups\n",
         true},
        // Unsigned: the largest level is not below 25.
        {largest, 3, "You got some energy left, cooldown time 3\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << ", energy " << c.energy);
        frame::testing::CapturedFd out(1);
        PauseLog log(out);
        drillplan::plan_workout(c.level, c.energy, log.calculation());

        EXPECT_EQ(out.text(), (c.computes ? computed : "") + c.plan);
        // One computation at most, announced and paused before any plan line.
        EXPECT_EQ(log.stdout_at_pause, c.computes ? Texts{computed} : Texts{});
    }
}

TEST(PlanWorkout, EachPlanComputesAfresh) {
    frame::testing::CapturedFd out(1);
    PauseLog log(out);
    for (int plan = 0; plan < 2; ++plan) {
        drillplan::plan_workout(10, 10, log.calculation());
    }
    const std::string once = std::string(announcement) +
                             "It's too early: you should do 10 situps\n"
                             "It's too early: you should do 10 pushups\n";
    EXPECT_EQ(out.text(), once + once);
    EXPECT_EQ(log.stdout_at_pause,
              (Texts{std::string(announcement), once + std::string(announcement)}));
}

}  // namespace

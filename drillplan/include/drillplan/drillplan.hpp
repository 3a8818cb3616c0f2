// The workout program's parts: a cache that remembers what a slow computation gave for each
// argument, the slow computation itself, and the plan that asks the cache for its numbers.
//
// Everything that waits is a template parameter, so the tests can put a recording pause in place
// of two real seconds; the program itself always uses `slow_calculation` with a real sleep.
#pragma once

#include <chrono>
#include <concepts>
#include <cstdint>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "frame/console.hpp"

namespace drillplan {

/// A computation the cache can wrap: one unsigned 32-bit argument, one unsigned 32-bit result.
template <class F>
concept Computation = std::invocable<F&, std::uint32_t> &&
    std::same_as<std::invoke_result_t<F&, std::uint32_t>, std::uint32_t>;

/// Remembers each result of `Compute` under its argument, so a computation runs at most once per
/// distinct argument for as long as the cache lives. The computation is held by value and called
/// directly; an empty one (such as `slow_calculation`) takes no room at all.
///
///   MemoCache cache(slow_calculation);   // computes nothing yet
///   cache.get_or_compute(10);            // announces, pauses, gives 10
///   cache.get_or_compute(10);            // gives 10 at once
template <Computation Compute>
class MemoCache {
  public:
    /// An empty cache around `compute`, which is not called here.
    explicit MemoCache(Compute compute) : compute_(std::move(compute)) {}

    /// The stored result for `argument`, computed and stored first if there is none.
    std::uint32_t get_or_compute(std::uint32_t argument) {
        if (const auto found = results_.find(argument); found != results_.end()) {
            return found->second;
        }
        const std::uint32_t value = compute_(argument);
        results_.emplace(argument, value);
        return value;
    }

  private:
    [[no_unique_address]] Compute compute_;
    std::unordered_map<std::uint32_t, std::uint32_t> results_;
};

/// How long one slow calculation pauses.
inline constexpr std::chrono::milliseconds slow_pause{2000};

/// Blocks the calling thread for the given time.
struct ThreadSleep {
    void operator()(std::chrono::milliseconds duration) const;
};

/// Writes "calculating slowly...", pauses `slow_pause` through `Pause`, and gives back its
/// argument. The line is on standard output before the pause starts.
template <class Pause = ThreadSleep>
struct SlowCalculation {
    [[no_unique_address]] Pause pause{};

    std::uint32_t operator()(std::uint32_t argument) const {
        frame::print("calculating slowly...\n");
        pause(slow_pause);
        return argument;
    }
};

/// The program's slow computation, with a real two-second sleep. It holds no data.
inline constexpr SlowCalculation<> slow_calculation{};

/// Levels below this one get the early-day plan, whatever the energy.
inline constexpr std::uint32_t early_level_limit = 25;

/// Prints the plan for `level` and `energy`, taking its numbers from a fresh cache around
/// `compute`; every query asks for `energy`, so `compute` runs at most once. The cache is gone
/// when the plan is printed, so nothing carries over to the next plan.
///
///   level 10, energy 10:  It's too early: you should do 10 situps
///                         It's too early: you should do 10 pushups
///   level 25, energy 0:   your too tired, take a break
///   level 25, energy 1:   You got some energy left, cooldown time 1
template <Computation Compute>
void plan_workout(std::uint32_t level, std::uint32_t energy, Compute compute) {
    MemoCache cache(std::move(compute));
    if (level < early_level_limit) {
        const std::uint32_t situps = cache.get_or_compute(energy);
        frame::print("It's too early: you should do {} situps\n", situps);
        const std::uint32_t pushups = cache.get_or_compute(energy);
        frame::print("It's too early: you should do {} pushups\n", pushups);
    } else if (energy == 0) {
        frame::print("your too tired, take a break\n");
    } else {
        const std::uint32_t cooldown = cache.get_or_compute(energy);
        frame::print("You got some energy left, cooldown time {}\n", cooldown);
    }
}

/// The plan with `slow_calculation` as its computation: the one the program prints.
void plan_workout(std::uint32_t level, std::uint32_t energy);

}  // namespace drillplan

// The parts of the workout program that are not templates: the real sleep and the plan with the
// program's own slow computation.
#include "drillplan/drillplan.hpp"

#include <thread>

namespace drillplan {

void ThreadSleep::operator()(std::chrono::milliseconds duration) const {
    // Resumes after a signal until the whole duration has passed.
    std::this_thread::sleep_for(duration);
}

void plan_workout(std::uint32_t level, std::uint32_t energy) {
    plan_workout(level, energy, slow_calculation);
}

}  // namespace drillplan

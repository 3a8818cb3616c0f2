// Reading routine names back out of trace entries, which the whole-program tests rely on to tell
// the frame's routines from a program's.
#include <gtest/gtest.h>

#include <string_view>

#include "harness/trace.hpp"

namespace {

// Checks routine_name and names_frame_routine together over one table, so each entry pins both the
// extracted name and the namespace verdict drawn from it. A new form of entry needs only a new
// row.
struct NameCase {
    std::string_view entry;
    std::string_view routine;
    bool is_frame_routine;
};

// The rows cover blanks and parentheses that must not end or start a name, and names with no
// parameter list, which come back whole. "frame::Text app::label<int>(int)" begins with a frame
// type, yet its routine is app::label<int>, so the verdict is false.
constexpr NameCase name_cases[] = {
    {"frame::run_program(void (*)())", "frame::run_program", true},
    {"void frame::print<>(frame::Template<>)", "frame::print<>", true},
    {"frame::Text app::label<int>(int)", "app::label<int>", false},
    {"void drillplan::plan_workout<drillplan::SlowCalculation<drillplan::ThreadSleep> >(unsigned "
     "int, unsigned int, drillplan::SlowCalculation<drillplan::ThreadSleep>)",
     "drillplan::plan_workout<drillplan::SlowCalculation<drillplan::ThreadSleep> >", false},
    {"frame::(anonymous namespace)::run_main_routine(void (*)())",
     "frame::(anonymous namespace)::run_main_routine", true},
    {"drillplan::SlowCalculation<drillplan::ThreadSleep>::operator()(unsigned int) const",
     "drillplan::SlowCalculation<drillplan::ThreadSleep>::operator()", false},
    {"run_main_routine", "run_main_routine", false},
    {"0x4011ef", "0x4011ef", false},
};

TEST(TraceNames, RoutineNameSkipsTheResultTypeAndTheParameters) {
    for (const NameCase& c : name_cases) {
        EXPECT_EQ(harness::routine_name(c.entry), c.routine) << c.entry;
        EXPECT_EQ(harness::names_frame_routine(c.entry), c.is_frame_routine) << c.entry;
    }
}

}  // namespace

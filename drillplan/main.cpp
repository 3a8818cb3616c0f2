// The workout program: a greeting, then the plan for an early level with some energy left.
#include "drillplan/drillplan.hpp"
#include "frame/console.hpp"
#include "frame/run.hpp"

namespace drillplan {

void main() {
    frame::print("Hello, world!\n");
    plan_workout(10, 10);
}

}  // namespace drillplan

int main() {
    frame::run_program(drillplan::main);
}

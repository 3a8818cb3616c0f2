// A program on the frame for the tests alone, not a deliverable: a static initialiser writes a
// console line before main runs, as a program's global object might. This file comes before the
// frame's objects in the link, so its initialiser runs before any of theirs that has no priority.
#include "frame/console.hpp"
#include "frame/run.hpp"

namespace line_at_start_up {
namespace {

struct WritesALine {
    WritesALine() { frame::print("written before main\n"); }
};

const WritesALine at_start_up;

}  // namespace

void main() {
    frame::print("written by the main routine\n");
}

}  // namespace line_at_start_up

int main() {
    frame::run_program(line_at_start_up::main);
}

// A program on the frame for the tests alone, not a deliverable: it writes text without a line
// feed and then fails. The text is still buffered when the diagnostic goes out, so only the
// clean-up's write-out can bring it to standard output.
#include "frame/console.hpp"
#include "frame/failure.hpp"
#include "frame/run.hpp"

namespace unfinished_line {

void main() {
    frame::print("no line feed yet");
    frame::raise_failure("failed after an unfinished line");
}

}  // namespace unfinished_line

int main() {
    frame::run_program(unfinished_line::main);
}

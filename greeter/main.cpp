// The greeting program. This one source builds both greeter and salute.
#include "frame/console.hpp"
#include "frame/run.hpp"

namespace greeter {

void main() {
    frame::print("Hello, world!\n");
}

}  // namespace greeter

int main() {
    frame::run_program(greeter::main);
}

// A console line whose argument has no display form; the test names the argument through
// -DARGUMENT=... and expects the compiler to refuse it.
#include <cstddef>

#include "frame/console.hpp"

void f() {
    frame::print("{}\n", ARGUMENT);
}

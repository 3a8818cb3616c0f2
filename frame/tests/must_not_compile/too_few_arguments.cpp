/*
 * Two {} with a single argument must stop the compilation.
 */
#include "frame/console.hpp"
void f() { frame::print("{} and {}\n", 1); }

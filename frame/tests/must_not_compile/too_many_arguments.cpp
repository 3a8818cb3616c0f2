/*
 * An argument without any {} must stop the compilation.
 */
#include "frame/console.hpp"
void f() { frame::print("x\n", 1); }

/*
 * A lone opening brace before the {} must stop the compilation.
 */
#include "frame/console.hpp"
void f() { frame::print("{ {}\n", 1); }

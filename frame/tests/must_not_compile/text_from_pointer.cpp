// Owned text made from, compared with or extended by a pointer or a number; the test names the
// use through -DUSE=... and expects the compiler to refuse it.
#include <cstddef>

#include "frame/text.hpp"

void f(frame::Text& text, const char* pointer, char* writable) {
    USE;
}

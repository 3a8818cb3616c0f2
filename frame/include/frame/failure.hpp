// Raising a failure: the diagnostic goes to standard error at once, then the failure is carried
// out to the program frame as an exception that releases every live value on the way.
//
// The diagnostic line reads
//   failure in thread 'main': 'attempt to add with overflow', stepper/main.cpp:21:24
// and is followed by the stack-trace part that FRAME_BACKTRACE asks for.
#pragma once

#include <source_location>
#include <string_view>

namespace frame {

/// The exception that carries a failure out to the frame. Program code never catches it; it is
/// not a std::exception so that no generic handler swallows it.
struct Failure {};

/// Writes the failure diagnostic for `message` at `where` and throws Failure. Before run_program
/// runs the main routine (in a static initialiser, say) nothing could take it back: the
/// diagnostic is followed by the frame's fatal line, and the process aborts.
[[noreturn]] [[gnu::cold]] void raise_failure(
    std::string_view message, std::source_location where = std::source_location::current());

}  // namespace frame

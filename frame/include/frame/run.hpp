// The program frame's entry and exit. Each deliverable's global main is one line:
//   int main() { frame::run_program(greeter::main); }
// The routine runs once on the thread named main; a normal return gives status 0, a failure
// status 101. Either way standard output is written out before the process ends.
#pragma once

#include <cstddef>

namespace frame {

/// Name of the environment setting that chooses the stack-trace part of a failure: unset or
/// "0" prints a note, "full" the full trace, any other value a shortened one.
inline constexpr const char* backtrace_setting = "FRAME_BACKTRACE";

[[noreturn]] void run_program(void (*main_routine)());

/// Ends the process at once: "memory allocation of {n} bytes failed" on standard error, then
/// abort. Nothing is released and standard output is not written out.
[[noreturn]] void memory_exhausted(std::size_t bytes) noexcept;

}  // namespace frame

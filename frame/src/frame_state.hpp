// State the frame keeps for the whole process and for each thread, shared between its start-up,
// its failure path and its clean-up.
#pragma once

#include <atomic>
#include <cstdint>
#include <source_location>
#include <string_view>

namespace frame::detail {

enum class Phase { outside, starting, running, releasing, cleaning_up };

/// Where the process is; a failure raised outside `running` cannot be carried out.
extern std::atomic<Phase> phase;

/// The name the failure diagnostic shows for the calling thread.
std::string_view thread_name() noexcept;
void set_thread_name(const char* name) noexcept;

/// Writes "fatal: {what}" on standard error and aborts.
[[noreturn]] void fatal(std::string_view what) noexcept;

/// The fatal line's words for a failure that no run_program is there to take back.
inline constexpr std::string_view cannot_be_carried_out =
    "a failure could not be carried out to the program frame";

/// Reports a failure and carries it out to run_program. `caller_return` is the return address
/// of the frame routine that raised it (raise_failure, an overflow test's raise, a console line's
/// finish): it lies in the code that called that routine, which is the first frame a shortened
/// trace shows. Each such routine is out of line and called straight from the program's code
/// (the frame's inline operations are always inlined), so no name is needed to find it.
[[noreturn]] void report_failure(std::string_view message, std::source_location where,
                                 const void* caller_return);

/// The address of the routine through which run_program calls the main routine, or 0 before
/// it does. That routine's frame lies just outside the main routine's, so a trace finds where
/// the program's own frames end by address, without any name.
extern std::atomic<std::uintptr_t> main_routine_caller;

}  // namespace frame::detail

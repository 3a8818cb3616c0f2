// State the frame keeps for the whole process and for each thread, shared between its start-up,
// its failure path and its clean-up.
#pragma once

#include <atomic>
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

}  // namespace frame::detail

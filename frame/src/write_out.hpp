// The standard-output writer's last write-out, which only the frame's clean-up calls.
#pragma once

namespace frame::detail {

/// Writes out what standard output still holds (its error is ignored) and swaps in a writer
/// without a buffer. Only tries the lock: if another thread holds it, nothing happens.
void write_out_stdout() noexcept;

}  // namespace frame::detail

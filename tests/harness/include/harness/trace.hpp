// Reading the frame's stack traces back out of a deliverable's standard error: the entry names
// and what they name. Shared by the whole-program tests that look at traces.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace harness {

/// The names of the entries of the stack trace in `err`, innermost first; empty when it has
/// none. An entry is a line `{index right-aligned in 4}: {name}`, perhaps followed by a line
/// with its file and line, which is passed over.
std::vector<std::string> trace_entry_names(std::string_view err);

/// Whether an entry's name is `routine` itself or `routine(...)`.
bool names_routine(std::string_view entry_name, std::string_view routine);

/// The qualified name of the routine an entry names, without a template's result type and
/// without the parameters: "frame::print<>" for "void frame::print<>(frame::Template<>)".
std::string_view routine_name(std::string_view entry_name);

/// Whether an entry names a routine in namespace frame: "void frame::print<>(...)" does,
/// "frame::Text app::label<int>(int)" does not.
bool names_frame_routine(std::string_view entry_name);

}  // namespace harness

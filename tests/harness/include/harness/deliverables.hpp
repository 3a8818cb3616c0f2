// The deliverables the whole-program tests run, as the build found them: every program that
// has a golden file tests/golden/<name>.txt, with the path of its built executable. The list is
// generated when the build is configured, so a new golden file is picked up by the next build.
#pragma once

#include <ostream>
#include <span>
#include <string>
#include <string_view>

namespace harness {

struct Deliverable {
    std::string_view name;          ///< the executable's name, e.g. "salute"
    std::string_view path;          ///< where the build put it
    std::string_view main_routine;  ///< qualified name of its main routine, e.g. "greeter::main"
};

/// gtest shows a deliverable parameter by its name.
inline void PrintTo(const Deliverable& deliverable, std::ostream* os) {
    *os << deliverable.name;
}

/// The deliverable's name made fit for a gtest case name: letters and digits, '_' for the rest.
std::string test_name(const Deliverable& deliverable);

std::span<const Deliverable> deliverables();

/// The deliverable called `name`, or nullptr when it is not built or has no golden file.
const Deliverable* find_deliverable(std::string_view name);

/// The exact bytes a normal run of `deliverable` writes to standard output.
std::string golden_output(const Deliverable& deliverable);

/// The allocation-failure shim to put in LD_PRELOAD, or nullptr when this build has none.
const char* alloc_shim_path();

/// Why this build has no allocation-failure shim; empty when it has one.
std::string_view alloc_shim_absent_reason();

}  // namespace harness

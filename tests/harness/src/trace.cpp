// Stack traces as the frame writes them.
#include "harness/trace.hpp"

namespace harness {

std::vector<std::string> trace_entry_names(std::string_view err) {
    std::vector<std::string> entries;
    std::size_t at = err.find("stack trace:\n");
    if (at == std::string_view::npos) {
        return entries;
    }
    // Moves to the line after the heading. The loop then takes only lines that end in a newline.
    at = err.find('\n', at) + 1;
    for (std::size_t end; (end = err.find('\n', at)) != std::string_view::npos; at = end + 1) {
        const std::string_view line = err.substr(at, end - at);
        // "   0: main" has its first ": " at index 4 after spaces and digits, so the name starts
        // at 6.
        const std::size_t colon = line.find(": ");
        if (line.size() > 4 && colon == 4 && line.find_first_not_of(' ') < 4 &&
            line.find_first_not_of(" 0123456789") == 4) {
            entries.emplace_back(line.substr(6));
        }
    }
    return entries;
}

bool names_routine(std::string_view entry_name, std::string_view routine) {
    // For "greeter::main" this accepts "greeter::main(int)" but not "greeter::main_loop".
    return entry_name == routine ||
           (entry_name.starts_with(routine) && entry_name.substr(routine.size()).starts_with("("));
}

bool names_frame_routine(std::string_view entry_name) {
    // Cutting at the first parenthesis keeps a frame:: type among the parameters from counting.
    const std::string_view qualified = entry_name.substr(0, entry_name.find('('));
    return qualified.starts_with("frame::") || qualified.find(" frame::") != std::string_view::npos;
}

}  // namespace harness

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

std::string_view routine_name(std::string_view entry_name) {
    // The name ends at the parameter list's '(' and begins after the blank that ends a template's
    // result type. Blanks and parentheses inside template arguments ("<int> >"), in
    // "(anonymous namespace)" and in "operator()" do neither.
    constexpr std::string_view anonymous = "(anonymous namespace)";
    constexpr std::string_view call_operator = "operator()";
    int depth = 0;
    std::size_t begin = 0;
    for (std::size_t i = 0; i < entry_name.size(); ++i) {
        const std::string_view rest = entry_name.substr(i);
        if (rest.starts_with(anonymous) || rest.starts_with(call_operator)) {
            i += (rest.starts_with(anonymous) ? anonymous : call_operator).size() - 1;
        } else if (rest[0] == '<') {
            ++depth;
        } else if (rest[0] == '>') {
            --depth;
        } else if (depth == 0 && rest[0] == ' ') {
            begin = i + 1;
        } else if (depth == 0 && rest[0] == '(') {
            return entry_name.substr(begin, i - begin);
        }
    }
    return entry_name.substr(begin);
}

bool names_frame_routine(std::string_view entry_name) {
    return routine_name(entry_name).starts_with("frame::");
}

}  // namespace harness

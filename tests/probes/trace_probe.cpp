// A program on the frame for the stack-trace tests alone, not a deliverable. Its argument picks
// one failure whose shortened trace says something the deliverables cannot show:
//
//   trace_probe debug-form   an expectation fails in the probe's own debug routine, which the
//                            frame's console line called: the frame's print routines stand
//                            between the probe's routines in the trace.
//   trace_probe text-result  an expectation fails in a routine whose result is owned text of
//                            the frame, so its name begins with a frame type.
#include <cstring>
#include <optional>

#include "debugform/arguments.hpp"
#include "debugform/forms.hpp"
#include "frame/console.hpp"
#include "frame/expect.hpp"
#include "frame/run.hpp"
#include "frame/text.hpp"
#include "frame/writer.hpp"

namespace trace_probe {

/// A record whose debug form needs a value it does not have.
struct Unfinished {
    std::optional<std::int32_t> count;
};

bool write_debug(frame::Formatter& out, const Unfinished& unfinished) {
    return debugform::begin_record(out, "Unfinished")
        .field("count", frame::unwrap(unfinished.count))
        .finish();
}

void print_unfinished() {
    const Unfinished unfinished{};
    frame::print("unfinished -> {}\n", debugform::debug(unfinished));
}

template <class Count>
frame::Text label(Count count) {
    return frame::format("{} left", frame::unwrap(count));
}

void print_label() {
    const frame::Text text = label(std::optional<std::int32_t>{});
    frame::print("{}\n", text);
}

}  // namespace trace_probe

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "debug-form") == 0) {
        frame::run_program(trace_probe::print_unfinished);
    }
    if (argc == 2 && std::strcmp(argv[1], "text-result") == 0) {
        frame::run_program(trace_probe::print_label);
    }
    return 2;
}

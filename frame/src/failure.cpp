// The failure path: the diagnostic line, the stack-trace part chosen by FRAME_BACKTRACE, and
// the throw that carries the failure out to run_program. Everything here writes straight to
// standard error and allocates nothing on the heap until a trace asks for demangled names.
#include "frame/failure.hpp"

#include <backtrace.h>
#include <cxxabi.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "frame/checked.hpp"
#include "frame/run.hpp"
#include "frame_state.hpp"
#include "stderr_writer.hpp"

namespace frame {
namespace detail {

std::atomic<Phase> phase{Phase::outside};

namespace {

thread_local const char* current_thread_name = nullptr;
thread_local bool writing_diagnostic = false;

enum class TraceStyle : int { unread, off, shortened, full };
std::atomic<TraceStyle> trace_style{TraceStyle::unread};
std::atomic<bool> first_note{true};
constinit std::mutex trace_lock;

TraceStyle read_trace_style() {
    TraceStyle style = trace_style.load();
    if (style != TraceStyle::unread) {
        return style;
    }
    const char* value = std::getenv(backtrace_setting);
    if (value == nullptr || std::strcmp(value, "0") == 0) {
        style = TraceStyle::off;
    } else if (std::strcmp(value, "full") == 0) {
        style = TraceStyle::full;
    } else {
        style = TraceStyle::shortened;
    }
    TraceStyle expected = TraceStyle::unread;
    // Another thread may have read it first; its answer stands.
    if (!trace_style.compare_exchange_strong(expected, style)) {
        style = expected;
    }
    return style;
}

// One call frame as libbacktrace reports it. Inlined calls come as frames of their own.
struct TraceEntry {
    const char* function;
    const char* file;
    int line;
};

// The shortened trace inspects this many of the innermost frames, and no more.
constexpr int inspected_frames = 101;

void on_backtrace_error(void*, const char*, int) {}

backtrace_state* trace_state() {
    static backtrace_state* state = backtrace_create_state(nullptr, 1, on_backtrace_error, nullptr);
    return state;
}

void on_symbol(void* data, std::uintptr_t, const char* symbol, std::uintptr_t, std::uintptr_t) {
    *static_cast<const char**>(data) = symbol;
}

// Demangled names for the trace; the buffer is reused across entries.
class Demangler {
  public:
    Demangler() = default;
    Demangler(const Demangler&) = delete;
    Demangler& operator=(const Demangler&) = delete;
    ~Demangler() { std::free(buffer_); }

    std::string_view operator()(const char* name) {
        if (name == nullptr) {
            return "<unknown>";
        }
        int status = 0;
        char* result = abi::__cxa_demangle(name, buffer_, &size_, &status);
        if (status != 0 || result == nullptr) {
            return name;
        }
        buffer_ = result;
        return result;
    }

  private:
    char* buffer_ = nullptr;
    std::size_t size_ = 0;
};

bool starts_with(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// Whether a demangled name is one of the frame's own routines. A template's name comes with its
// result type first ("void frame::print<>(...)"), so the namespace may follow a blank.
bool is_frame_routine(std::string_view name, std::string_view routine = "frame::") {
    const std::string_view head = name.substr(0, name.find('('));
    if (starts_with(head, routine)) {
        return true;
    }
    const std::size_t space = head.find(' ');
    return space != std::string_view::npos && starts_with(head.substr(space + 1), routine);
}

// The frame's routines are known by their namespace, or by their source when the debug
// information names them without it (routines in an unnamed namespace).
bool is_frame_entry(const TraceEntry& entry, Demangler& demangle) {
    return (entry.file != nullptr && starts_with(entry.file, "frame/")) ||
           is_frame_routine(demangle(entry.function));
}

void write_entry(StderrWriter& err, int index, std::string_view name, const TraceEntry& entry) {
    const char pad[4] = {' ', ' ', ' ', ' '};
    const std::size_t digits = index < 10 ? 1 : index < 100 ? 2 : index < 1000 ? 3 : 4;
    err << std::string_view(pad, 4 - digits) << static_cast<std::uint64_t>(index) << ": " << name
        << "\n";
    if (entry.file != nullptr) {
        err << "             at " << entry.file << ":" << static_cast<std::uint64_t>(entry.line)
            << "\n";
    }
    err.flush();
}

// Collects frames for the shortened trace, or writes each one at once for the full trace.
struct TraceWalk {
    bool full = false;
    StderrWriter* err = nullptr;
    Demangler* demangle = nullptr;
    TraceEntry entries[inspected_frames];
    int count = 0;
};

int on_frame(void* data, std::uintptr_t pc, const char* file, int line, const char* function) {
    auto* walk = static_cast<TraceWalk*>(data);
    if (function == nullptr && pc != 0) {
        // No debug information here (libc, say): fall back to the symbol table.
        backtrace_syminfo(trace_state(), pc, on_symbol, on_backtrace_error, &function);
    }
    const TraceEntry entry{function, file, line};
    if (walk->full) {
        write_entry(*walk->err, walk->count++, (*walk->demangle)(function), entry);
        return 0;
    }
    walk->entries[walk->count++] = entry;
    return walk->count >= inspected_frames ? 1 : 0;
}

void write_trace(TraceStyle style) {
    std::lock_guard<std::mutex> guard(trace_lock);
    Demangler demangle;
    StderrWriter err;
    err << "stack trace:\n";
    err.flush();
    TraceWalk walk;
    walk.full = style == TraceStyle::full;
    walk.err = &err;
    walk.demangle = &demangle;
    if (backtrace_state* state = trace_state(); state != nullptr) {
        backtrace_full(state, 0, on_frame, on_backtrace_error, &walk);
    }
    if (walk.full) {
        return;
    }
    // From the failing operation out to the program's main routine: leave out the frame's own
    // failure-reporting frames inside, and run_program with the start-up code outside.
    int first = 0;
    while (first < walk.count && is_frame_entry(walk.entries[first], demangle)) {
        ++first;
    }
    int shown = 0;
    for (int i = first; i < walk.count; ++i) {
        const std::string_view name = demangle(walk.entries[i].function);
        if (is_frame_routine(name, "frame::run_program")) {
            break;
        }
        write_entry(err, shown++, name, walk.entries[i]);
    }
    err << "note: frames of the program frame are left out; set " << backtrace_setting
        << "=full to see them all\n";
}

void write_trace_part() {
    const TraceStyle style = read_trace_style();
    if (style == TraceStyle::off) {
        if (first_note.exchange(false)) {
            StderrWriter err;
            err << "note: set " << backtrace_setting << "=1 to see a stack trace, or "
                << backtrace_setting << "=full for every frame\n";
        }
        return;
    }
    write_trace(style);
}

}  // namespace

std::string_view thread_name() noexcept {
    return current_thread_name != nullptr ? current_thread_name : "<unnamed>";
}

void set_thread_name(const char* name) noexcept {
    current_thread_name = name;
}

void fatal(std::string_view what) noexcept {
    {
        StderrWriter err;
        err << "fatal: " << what << "\n";
    }
    std::abort();
}

void raise_add_overflow(std::source_location where) {
    raise_failure("attempt to add with overflow", where);
}

void raise_multiply_overflow(std::source_location where) {
    raise_failure("attempt to multiply with overflow", where);
}

}  // namespace detail

void raise_failure(std::string_view message, std::source_location where) {
    using detail::Phase;
    if (detail::writing_diagnostic) {
        detail::fatal("a failure was raised while this thread was writing a failure diagnostic");
    }
    switch (detail::phase.load()) {
        case Phase::starting:
        case Phase::cleaning_up:
            detail::fatal("a failure was raised in the program frame's start-up or clean-up");
        case Phase::releasing:
            detail::fatal("a failure was raised while a failure was being released");
        case Phase::outside:
        case Phase::running:
            break;
    }
    detail::writing_diagnostic = true;
    {
        detail::StderrWriter err;
        err << "failure in thread '" << detail::thread_name() << "': '" << message << "', "
            << where.file_name() << ":" << static_cast<std::uint64_t>(where.line()) << ":"
            << static_cast<std::uint64_t>(where.column()) << "\n";
    }
    detail::write_trace_part();
    detail::writing_diagnostic = false;
    throw Failure{};
}

}  // namespace frame

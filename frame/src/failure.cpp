// The failure path: the diagnostic line, the stack-trace part chosen by FRAME_BACKTRACE, and
// the throw that carries the failure out to run_program. Everything here writes straight to
// standard error and allocates nothing on the heap until a trace asks for demangled names.
#include "frame/failure.hpp"

#include <backtrace.h>
#include <cxxabi.h>
#include <unistd.h>
#include <unwind.h>

#include <algorithm>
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
std::atomic<std::uintptr_t> main_routine_caller{0};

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

using Pc = std::uintptr_t;

// The shortened trace inspects this many of the innermost frames, and no more. A frame is one
// that the unwinder walks; the routines inlined into it add entries, not frames.
constexpr int inspected_frames = 101;

// Missing debug information or a missing symbol table leaves an entry with less to show; it is
// not an error worth reporting in the middle of a failure's report.
void ignore_error(void*, const char*, int) {}

backtrace_state* trace_state() {
    static backtrace_state* state = backtrace_create_state(nullptr, 1, ignore_error, nullptr);
    return state;
}

void on_symbol(void* data, Pc, const char* symbol, Pc, Pc) {
    *static_cast<const char**>(data) = symbol;
}

// The symbol table's name for the routine around `pc`, or nullptr when there is none.
const char* symbol_name(Pc pc) {
    const char* name = nullptr;
    backtrace_syminfo(trace_state(), pc, on_symbol, ignore_error, &name);
    return name;
}

// Demangled names for the trace; the buffer is reused across entries. A name the demangler
// cannot take apart (or has no memory for) is shown as it is.
class Demangler {
  public:
    Demangler() = default;
    Demangler(const Demangler&) = delete;
    Demangler& operator=(const Demangler&) = delete;
    ~Demangler() { std::free(buffer_); }

    std::string_view operator()(const char* name) {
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

// Whether a symbol is one of the frame's own routines: its mangled name is nested in namespace
// frame ("_ZN5frame5printIJEEEv...", "_ZNK5frame..." for a const member). Read off the symbol
// itself, where the namespace is the first thing named; a demangled template name puts its
// result type first, and a program's routine returning frame::Text would read as the frame's.
bool is_frame_symbol(const char* symbol) {
    std::string_view name = symbol != nullptr ? symbol : "";
    if (!name.starts_with("_ZN")) {
        return false;
    }
    name.remove_prefix(3);
    // The member's cv- and ref-qualifiers come before the nested name.
    name.remove_prefix(std::min(name.find_first_not_of("rVKRO"), name.size()));
    return name.starts_with("5frame");
}

// One entry of a trace: a frame, or a routine inlined into it, with what is known about it.
struct TraceEntry {
    Pc pc;
    const char* function;  // nullptr when neither debug information nor symbol table names it
    const char* file;
    int line;
};

// Writes a trace's entries, numbered from 0. While it skips, entries whose symbol is one of the
// frame's routines are left out; the first other entry ends the skipping.
class EntryWriter {
  public:
    explicit EntryWriter(StderrWriter& err) : err_(err) {}

    void skip_frame_routines(bool skipping) { skipping_ = skipping; }

    void write(const TraceEntry& entry) {
        if (skipping_ && is_frame_symbol(entry.function)) {
            return;
        }
        skipping_ = false;
        char address[2 + 2 * sizeof(Pc)];
        const std::string_view name = entry.function != nullptr ? demangle_(entry.function)
                                                                : format_address(entry.pc, address);
        const char pad[4] = {' ', ' ', ' ', ' '};
        const std::size_t digits = index_ < 10 ? 1 : index_ < 100 ? 2 : index_ < 1000 ? 3 : 4;
        err_ << std::string_view(pad, 4 - digits) << static_cast<std::uint64_t>(index_++) << ": "
             << name << "\n";
        if (entry.file != nullptr && entry.line > 0) {
            err_ << "             at " << entry.file << ":"
                 << static_cast<std::uint64_t>(entry.line) << "\n";
        }
        err_.flush();
    }

    [[nodiscard]] bool failed() const { return err_.failed(); }

  private:
    static std::string_view format_address(Pc pc, char (&buffer)[2 + 2 * sizeof(Pc)]) {
        char* end = buffer + sizeof buffer;
        char* begin = end;
        do {
            *--begin = "0123456789abcdef"[pc % 16];
            pc /= 16;
        } while (pc != 0);
        *--begin = 'x';
        *--begin = '0';
        return {begin, static_cast<std::size_t>(end - begin)};
    }

    StderrWriter& err_;
    Demangler demangle_;
    bool skipping_ = false;
    int index_ = 0;
};

struct FrameLookup {
    EntryWriter* writer;
    bool answered = false;
};

int on_frame_info(void* data, Pc pc, const char* file, int line, const char* function) {
    auto* lookup = static_cast<FrameLookup*>(data);
    lookup->answered = true;
    // Debug information may place a frame without naming its routine; the symbol table may
    // still know the name.
    lookup->writer->write({pc, function != nullptr ? function : symbol_name(pc), file, line});
    return lookup->writer->failed() ? 1 : 0;
}

// The entries of the frame at `pc`: one per routine inlined there, innermost first, then the
// routine itself. Without debug information the frame still has its one entry, named from the
// symbol table or else by its address.
void write_frame(EntryWriter& writer, Pc pc) {
    FrameLookup lookup{&writer};
    backtrace_pcinfo(trace_state(), pc, on_frame_info, ignore_error, &lookup);
    if (!lookup.answered) {
        writer.write({pc, symbol_name(pc), nullptr, 0});
    }
}

// The outermost frame has no return address; the unwinder reports it as the address before 0.
bool is_stack_end(Pc pc) {
    return pc + 1 == 0;
}

int on_full_trace_frame(void* data, Pc pc) {
    if (is_stack_end(pc)) {
        return 1;
    }
    auto* writer = static_cast<EntryWriter*>(data);
    write_frame(*writer, pc);
    return writer->failed() ? 1 : 0;
}

struct InspectedFrames {
    Pc pcs[inspected_frames];
    int count = 0;
};

int on_inspected_frame(void* data, Pc pc) {
    if (is_stack_end(pc)) {
        return 1;
    }
    auto* frames = static_cast<InspectedFrames*>(data);
    frames->pcs[frames->count++] = pc;
    return frames->count == inspected_frames ? 1 : 0;
}

// Whether the frame at `pc` is run_program's call of the main routine: the first frame outside
// the program's own. Told by the code it lies in, so it needs no name.
bool is_main_routine_caller(Pc pc) {
    const Pc caller = main_routine_caller.load();
    return caller != 0 && reinterpret_cast<Pc>(
                              _Unwind_FindEnclosingFunction(reinterpret_cast<void*>(pc))) == caller;
}

// `caller_return` is where the frame's raising routine returns to in the code that called it;
// the unwinder gives each outer frame the address just before its return address.
[[gnu::noipa]] void write_trace(StderrWriter& err, TraceStyle style, Pc caller_return) {
    std::lock_guard<std::mutex> guard(trace_lock);
    err << "stack trace:\n";
    err.flush();
    backtrace_state* state = trace_state();
    if (style == TraceStyle::full) {
        EntryWriter writer(err);
        if (state != nullptr) {
            backtrace_simple(state, 0, on_full_trace_frame, ignore_error, &writer);
        }
        return;
    }
    InspectedFrames frames;
    if (state != nullptr) {
        backtrace_simple(state, 0, on_inspected_frame, ignore_error, &frames);
    }
    // From the frame that called the failing operation out to the program's main routine. Both
    // ends are found by address, so a copy without names leaves out the frame's own frames too.
    // The failing operation itself (a console line, an expectation, an overflow test) is always
    // inlined into that first frame: its entries come first there and are told by their
    // symbols. Further out, a frame routine between the program's own (the console line that
    // called a program's debug routine) is part of the path and stays.
    int first = 0;
    for (int i = 0; i < frames.count; ++i) {
        if (frames.pcs[i] + 1 == caller_return) {
            first = i;
            break;
        }
    }
    EntryWriter writer(err);
    for (int i = first; i < frames.count && !writer.failed(); ++i) {
        if (is_main_routine_caller(frames.pcs[i])) {
            break;
        }
        writer.skip_frame_routines(i == first);
        write_frame(writer, frames.pcs[i]);
    }
    err << "note: frames of the program frame are left out; set " << backtrace_setting
        << "=full to see them all\n";
    err.flush();  // still under the lock
}

// After a failed write the rest of the report is dropped. The report's own routines are kept
// out of line, so that each of their frames is one entry of the full trace and the frames the
// shortened trace spends on them can be read off it.
[[gnu::noipa]] void write_trace_part(StderrWriter& err, Pc caller_return) {
    const TraceStyle style = read_trace_style();
    if (err.failed()) {
        return;
    }
    if (style == TraceStyle::off) {
        if (first_note.exchange(false)) {
            err << "note: set " << backtrace_setting << "=1 to see a stack trace, or "
                << backtrace_setting << "=full for every frame\n";
        }
        return;
    }
    write_trace(err, style, caller_return);
}

}  // namespace

std::string_view thread_name() noexcept {
    if (current_thread_name != nullptr) {
        return current_thread_name;
    }
    // The thread that started the process is main from the start, before run_program names it
    // (a static initialiser runs on it too). It is the one whose thread id is the process id.
    return ::gettid() == ::getpid() ? "main" : "<unnamed>";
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
    report_failure("attempt to add with overflow", where, __builtin_return_address(0));
}

void raise_multiply_overflow(std::source_location where) {
    report_failure("attempt to multiply with overflow", where, __builtin_return_address(0));
}

[[gnu::noinline]] void report_failure(std::string_view message, std::source_location where,
                                      const void* caller_return) {
    if (writing_diagnostic) {
        fatal("a failure was raised while this thread was writing a failure diagnostic");
    }
    const Phase now = phase.load();
    switch (now) {
        case Phase::starting:
        case Phase::cleaning_up:
            fatal("a failure was raised in the program frame's start-up or clean-up");
        case Phase::releasing:
            fatal("a failure was raised while a failure was being released");
        case Phase::outside:
        case Phase::running:
            break;
    }
    writing_diagnostic = true;
    {
        // One writer for the whole report, so that its first failed write drops all the rest.
        StderrWriter err;
        err << "failure in thread '" << thread_name() << "': '" << message << "', "
            << where.file_name() << ":" << static_cast<std::uint64_t>(where.line()) << ":"
            << static_cast<std::uint64_t>(where.column()) << "\n";
        err.flush();
        write_trace_part(err, reinterpret_cast<Pc>(caller_return));
    }
    writing_diagnostic = false;
    if (now == Phase::outside) {
        // No run_program is there to take it back (a static initialiser, say): the same end as
        // a failure that unwinds past a routine that cannot pass it on.
        fatal(cannot_be_carried_out);
    }
    throw Failure{};
}

}  // namespace detail

// Out of line, so that its return address lies in the code that raised the failure.
[[gnu::noinline]] void raise_failure(std::string_view message, std::source_location where) {
    detail::report_failure(message, where, __builtin_return_address(0));
}

}  // namespace frame

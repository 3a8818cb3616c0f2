// Start and end of every deliverable, and the replaced global allocation functions. They share
// this file on purpose: every deliverable calls run_program, so linking it always pulls in the
// allocation functions too, and no allocation anywhere can fail without the exhaustion line.
#include "frame/run.hpp"

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <new>

#include "frame/failure.hpp"
#include "frame_state.hpp"
#include "stderr_writer.hpp"
#include "write_out.hpp"

namespace frame {

void memory_exhausted(std::size_t bytes) noexcept {
    {
        detail::StderrWriter err;
        err << "memory allocation of " << static_cast<std::uint64_t>(bytes) << " bytes failed\n";
    }
    std::abort();
}

namespace {

// Out of line and never merged or cloned, so that its frame stays on the stack between
// run_program and the main routine, where it marks the end of a shortened trace. The barrier
// keeps the call from becoming a jump, which would take this frame off the stack.
[[gnu::noipa]] void run_main_routine(void (*main_routine)()) {
    main_routine();
    asm volatile("");
}

[[noreturn]] void on_terminate() {
    detail::fatal(detail::cannot_be_carried_out);
}

// The frame's set-up, done before any of the program's static initialisers: every constructor
// with a priority runs before all those without one, wherever the linker put them, and this
// object is in every deliverable. Waiting for run_program, or for the first console line, would
// leave a line written from an initialiser (or a failure's report to standard error) to a
// closed pipe to end the process by the signal, without a word.
[[gnu::constructor(101)]] void set_up_frame() {
    // A reader that went away must show as an ordinary write error, not end the process.
    std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace

void run_program(void (*main_routine)()) {
    using detail::Phase;
    detail::phase = Phase::starting;
    detail::set_thread_name("main");
    std::set_terminate(on_terminate);
    detail::main_routine_caller = reinterpret_cast<std::uintptr_t>(&run_main_routine);

    int status = 0;
    detail::phase = Phase::running;
    try {
        run_main_routine(main_routine);
    } catch (const Failure&) {
        detail::phase = Phase::releasing;
        status = 101;
    }
    detail::phase = Phase::cleaning_up;
    detail::write_out_stdout();
    std::exit(status);
}

}  // namespace frame

namespace {

void* allocate(std::size_t bytes) {
    if (void* p = std::malloc(bytes != 0 ? bytes : 1)) [[likely]] {
        return p;
    }
    frame::memory_exhausted(bytes);
}

void* allocate_aligned(std::size_t bytes, std::align_val_t alignment) {
    const auto align = static_cast<std::size_t>(alignment);
    // Rounded up to a whole number of alignments; a size too close to the top to round cannot
    // be met, and must not wrap round to a small block.
    std::size_t rounded = 0;
    if (__builtin_add_overflow(bytes, align - 1, &rounded)) [[unlikely]] {
        frame::memory_exhausted(bytes);
    }
    rounded = rounded / align * align;
    if (void* p = std::aligned_alloc(align, rounded != 0 ? rounded : align)) [[likely]] {
        return p;
    }
    frame::memory_exhausted(bytes);
}

}  // namespace

void* operator new(std::size_t bytes) {
    return allocate(bytes);
}
void* operator new[](std::size_t bytes) {
    return allocate(bytes);
}
void* operator new(std::size_t bytes, std::align_val_t alignment) {
    return allocate_aligned(bytes, alignment);
}
void* operator new[](std::size_t bytes, std::align_val_t alignment) {
    return allocate_aligned(bytes, alignment);
}
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
    return allocate(bytes);
}
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept {
    return allocate(bytes);
}
void* operator new(std::size_t bytes, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocate_aligned(bytes, alignment);
}
void* operator new[](std::size_t bytes, std::align_val_t alignment,
                     const std::nothrow_t&) noexcept {
    return allocate_aligned(bytes, alignment);
}

void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}

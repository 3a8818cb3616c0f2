// The process's one standard-output writer, its lock, and the console line around them.
#include "frame/console.hpp"

#include <atomic>
#include <mutex>
#include <new>

#include <sys/single_threaded.h>

#include "frame/failure.hpp"
#include "frame/line_writer.hpp"
#include "frame_state.hpp"
#include "write_out.hpp"

namespace frame::detail {

namespace {

// Lives until the process ends: nothing here may be destroyed while a late line could still be
// written during exit.
template <class T>
class Forever {
  public:
    template <class... A>
    explicit Forever(A&&... args) {
        new (storage_) T(static_cast<A&&>(args)...);
    }
    T& get() { return *std::launder(reinterpret_cast<T*>(storage_)); }

  private:
    alignas(T) unsigned char storage_[sizeof(T)];
};

constinit FdStream stdout_stream(1);

std::recursive_mutex& stdout_lock() {
    static Forever<std::recursive_mutex> lock;
    return lock.get();
}

alignas(LineWriter) unsigned char writer_storage[sizeof(LineWriter)];
LineWriter* writer = nullptr;

LineWriter& current_writer() {
    if (writer == nullptr) {
        writer = new (writer_storage) LineWriter(stdout_stream, true);
    }
    return *writer;
}

}  // namespace

bool ConsoleSink::write_text(std::string_view text) {
    // A form may go on writing after a refused write; the line ended there, and its first
    // error is the one reported.
    if (error_.failed()) {
        return false;
    }
    error_ = writer_->write(text);
    return !error_.failed();
}

namespace {

// While the process has one thread nobody can contend for the lock, and the C library says
// so; a second thread turns the flag off for good before it starts.
bool lock_stdout() {
    if (__libc_single_threaded) {
        return false;
    }
    stdout_lock().lock();
    return true;
}

}  // namespace

// The lock is taken before the writer is looked at, so the writer is created under it.
ConsoleLine::ConsoleLine() : locked_(lock_stdout()), sink_(current_writer()) {}

ConsoleLine::~ConsoleLine() {
    if (locked_) {
        stdout_lock().unlock();
    }
}

// Out of line, so that its return address lies in the print routine's caller, where the
// shortened trace begins.
[[gnu::noinline]] void ConsoleLine::finish() {
    if (locked_) {
        stdout_lock().unlock();
        locked_ = false;
    }
    if (sink_.error().failed()) [[unlikely]] {
        constexpr std::string_view prefix = "failed printing to stdout: ";
        char message[256];
        prefix.copy(message, prefix.size());
        const std::string_view error =
            sink_.error().describe(message + prefix.size(), sizeof message - prefix.size());
        report_failure(std::string_view(message, prefix.size() + error.size()),
                       std::source_location::current(), __builtin_return_address(0));
    }
}

void write_out_stdout() noexcept {
    static std::atomic<bool> done{false};
    if (done.exchange(true)) {
        return;
    }
    std::recursive_mutex& lock = stdout_lock();
    if (!lock.try_lock()) {
        return;
    }
    if (writer != nullptr) {
        (void)writer->flush();
        writer->~LineWriter();
    }
    writer = new (writer_storage) LineWriter(stdout_stream, false);
    lock.unlock();
}

}  // namespace frame::detail

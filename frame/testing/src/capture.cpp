// In-memory capture of a descriptor, and parsing of the failure diagnostic line.
#include "frame/testing/capture.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "frame/failure.hpp"
#include "frame_state.hpp"

namespace frame::testing {

// Redirects a descriptor into a memory file and puts it back afterwards, and builds on that to run
// code as a main routine and turn the diagnostic line of its failure into fields. The phase is
// switched first, so that a failure arrives as an exception that can be caught here.
CapturedFd::CapturedFd(int fd) : fd_(fd), saved_(::dup(fd)), memory_(::memfd_create("capture", 0)) {
    if (memory_ < 0 || ::dup2(memory_, fd_) < 0) {
        throw std::runtime_error("cannot capture a descriptor");
    }
}

CapturedFd::~CapturedFd() {
    // A negative saved_ means there was nothing to duplicate, so closing fd_ brings back that
    // state.
    if (saved_ >= 0) {
        ::dup2(saved_, fd_);
        ::close(saved_);
    } else {
        ::close(fd_);
    }
    ::close(memory_);
}

std::string CapturedFd::text() const {
    std::string result;
    char chunk[4096];
    off_t offset = 0;
    for (;;) {
        // Reads at its own offset: memory_ shares its file position with fd_, and moving it would
        // misplace later writes.
        const ssize_t n = ::pread(memory_, chunk, sizeof chunk, offset);
        if (n <= 0) {
            break;
        }
        result.append(chunk, static_cast<std::size_t>(n));
        offset += n;
    }
    return result;
}

AsMainRoutine::AsMainRoutine()
    : saved_phase_(static_cast<int>(detail::phase.exchange(detail::Phase::running))) {
    detail::set_thread_name("main");
}

AsMainRoutine::~AsMainRoutine() {
    detail::phase = static_cast<detail::Phase>(saved_phase_);
}

std::optional<CapturedFailure> capture_failure(const std::function<void()>& code) {
    AsMainRoutine running;
    CapturedFd err(2);
    try {
        code();
    } catch (const Failure&) {
        CapturedFailure failure;
        // Must be read while err still exists, since its destructor closes the memory file.
        failure.diagnostic = err.text();
        // failure in thread 'main': '{message}', {file}:{line}:{column}
        const std::string& d = failure.diagnostic;
        const std::size_t open = d.find("': '");
        const std::size_t line_end = d.find('\n');
        // Searched from the right because the message may itself contain this separator.
        const std::size_t close = d.rfind("', ", line_end);
        if (open == std::string::npos || close == std::string::npos || close < open) {
            return failure;
        }
        failure.message = d.substr(open + 4, close - open - 4);
        const std::string position = d.substr(close + 3, line_end - close - 3);
        // Split from the right, so colons in the path stay in the file name: a.cpp:12:5 has c1 at
        // 5 and c2 at 8.
        const std::size_t c2 = position.rfind(':');
        const std::size_t c1 = position.rfind(':', c2 - 1);
        failure.file = position.substr(0, c1);
        failure.line = static_cast<unsigned>(std::stoul(position.substr(c1 + 1, c2 - c1 - 1)));
        failure.column = static_cast<unsigned>(std::stoul(position.substr(c2 + 1)));
        return failure;
    }
    return std::nullopt;
}

}  // namespace frame::testing

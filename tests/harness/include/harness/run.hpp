// Runs one program as a child process with its standard streams arranged for a test, and hands
// back everything the test looks at: the bytes of both outputs, when each piece of standard
// output arrived, and how the process ended. Both pipes are read in one poll loop, so a child
// that fills one of them while the test waits on the other never deadlocks.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace harness {

/// Where the child's standard output goes.
enum class Stdout {
    pipe,         ///< captured into Result::out
    closed,       ///< descriptor 1 is not open at all in the child
    dev_full,     ///< /dev/full: every write fails with ENOSPC
    broken_pipe,  ///< a pipe whose read end was closed before the child started: EPIPE
    read_only,    ///< open, but read-only (on /dev/null): every write fails with EBADF
};

/// Where the child's standard error goes.
enum class Stderr {
    pipe,       ///< captured into Result::err
    closed,     ///< descriptor 2 is not open at all in the child
    dev_full,   ///< /dev/full: every write fails with ENOSPC
    read_only,  ///< open, but read-only (on /dev/null): every write fails with EBADF
    /// the same pipe as standard output (which must be Stdout::pipe): both into Result::out,
    /// in the order they were written
    into_stdout,
};

/// One change to the environment the child inherits from the test: a value to set, or
/// std::nullopt to remove the variable.
using EnvChange = std::pair<std::string, std::optional<std::string>>;

struct Options {
    std::vector<std::string> args;  ///< after argv[0], which is the program's path
    std::vector<EnvChange> env;     ///< applied in order on top of the inherited environment
    bool clear_env = false;         ///< start from an empty environment instead
    Stdout out = Stdout::pipe;
    Stderr err = Stderr::pipe;
    std::chrono::milliseconds time_limit{30'000};  ///< then the child is killed with SIGKILL
};

/// How the child ended.
struct Ending {
    enum class Kind { exited, signalled, timed_out };
    Kind kind = Kind::exited;
    int code = 0;  ///< exit status, or the terminating signal

    friend bool operator==(const Ending&, const Ending&) = default;
};

inline Ending exited(int status) {
    return {Ending::Kind::exited, status};
}
inline Ending killed_by(int signal) {
    return {Ending::Kind::signalled, signal};
}

/// One read from the child's standard output: when it arrived, measured from just before the
/// spawn, and how many bytes it brought.
struct Chunk {
    std::chrono::steady_clock::duration at;
    std::size_t size;
};

struct Result {
    std::string out;  ///< empty unless Stdout::pipe
    std::string err;  ///< empty unless Stderr::pipe
    std::vector<Chunk> out_chunks;
    Ending ending;
    std::chrono::steady_clock::duration elapsed{};  ///< spawn until the child was reaped

    /// When the first `bytes` bytes of standard output had all arrived; std::nullopt if the
    /// child never wrote that many.
    std::optional<std::chrono::steady_clock::duration> arrival_of(std::size_t bytes) const;
};

/// Spawns `program` (a path; no search in PATH) with standard input on /dev/null and waits for
/// it to end. Throws std::system_error when the child cannot be started at all.
Result run(const std::string& program, const Options& options = {});

/// Runs every (program, options) pair at once, a few at a time, and gives the results in the
/// same order. For sweeps whose single runs are slow but independent.
std::vector<Result> run_all(const std::vector<std::pair<std::string, Options>>& runs);

void PrintTo(const Ending& ending, std::ostream* os);
void PrintTo(const Result& result, std::ostream* os);

}  // namespace harness

// posix_spawn with arranged descriptors, and the poll loop that drains the child's pipes.
// Every descriptor the parent makes is close-on-exec from birth, so runs started at the same
// time from several threads never hold each other's pipes open.
#include "harness/run.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <future>
#include <stdexcept>
#include <system_error>
#include <thread>

// Each run builds the child's file actions, signal attributes, argument list and environment
// first, then spawns it, drains its pipes and reaps it, all under one deadline taken just before
// the spawn. The verdict of drain steers reap: once the deadline has passed there, reap kills at
// once instead of waiting for a normal end. Between spawn and drain the parent must drop its own
// write ends, or end of file would not arrive. Failed system calls surface as std::system_error
// through fail. Apart from reading environ, run keeps its state in locals, and run_all relies on
// that to call it from several threads.
extern char** environ;

namespace harness {
namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void fail(const char* what, int error) {
    throw std::system_error(error, std::generic_category(), what);
}

/// Owns one descriptor and closes it once.
class Fd {
  public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    // The source is left at -1, so two owners never close the same number; a second close could
    // hit a descriptor that another thread has just been given.
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        reset();
        fd_ = std::exchange(other.fd_, -1);
        return *this;
    }
    ~Fd() { reset(); }
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    void reset() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = -1;
    }

  private:
    int fd_ = -1;
};

/// A close-on-exec pipe whose ends both lie above the standard descriptors. The test process
/// may itself run with 0, 1 or 2 closed (CI gives no standard input); a pipe end landing there
/// would be clobbered by the child's own arrangement.
struct Pipe {
    Fd read_end, write_end;
};

// Takes ownership of fd and returns it, or a duplicate numbered 3 or higher. With standard input
// closed in the test process, pipe2 may return 0 and 3: 0 is duplicated to the lowest free number
// from 3 up, here 4, and then closed.
Fd lift_above_standard(int fd) {
    if (fd > 2) {
        return Fd(fd);
    }
    int lifted = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    // Saved at once, because the close below may overwrite errno.
    int error = errno;
    ::close(fd);
    if (lifted < 0) {
        fail("fcntl(F_DUPFD_CLOEXEC)", error);
    }
    return Fd(lifted);
}

Pipe make_pipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        fail("pipe2", errno);
    }
    Fd read_end = lift_above_standard(fds[0]);
    Fd write_end = lift_above_standard(fds[1]);
    return {std::move(read_end), std::move(write_end)};
}

/// The posix_spawn file actions and attributes, released however the spawn goes.
struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;

    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup() {
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
    // A copy would destroy the same actions and attributes twice.
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
};

// The posix_spawn family returns its error number instead of setting errno, so rc itself is what
// gets reported.
void check(int rc, const char* what) {
    if (rc != 0) {
        fail(what, rc);
    }
}

std::vector<std::string> child_environment(const Options& options) {
    std::vector<std::string> env;
    if (!options.clear_env) {
        for (char** entry = environ; *entry != nullptr; ++entry) {
            env.emplace_back(*entry);
        }
    }
    for (const auto& [name, value] : options.env) {
        std::string prefix = name + "=";
        // The '=' in the prefix keeps a change to "A" from removing "AB=1". Removing before adding
        // means a name has one entry at most after its change, and a later change to the same name
        // wins.
        std::erase_if(env, [&](const std::string& e) { return e.starts_with(prefix); });
        if (value) {
            env.push_back(prefix + *value);
        }
    }
    return env;
}

// The pointers lead into the strings themselves, so the vector must outlive their use and must not
// grow or change meanwhile. The closing null is how exec finds the end of the list.
std::vector<char*> pointers_to(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings) {
        pointers.push_back(s.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

/// Reads whatever is ready on the open pipes until both reach end of file or the deadline
/// passes. Returns false on the deadline.
bool drain(Fd& out, Fd& err, Result& result, Clock::time_point start, Clock::time_point deadline) {
    char buffer[65536];
    // An Fd that was never opened counts as finished, so with neither output captured the loop is
    // skipped and the result is true.
    while (out || err) {
        pollfd fds[2];
        nfds_t count = 0;
        Fd* owners[2];
        std::string* sinks[2];
        // Open pipes are packed to the front of the arrays: once standard output has ended,
        // standard error sits in slot 0. The owners and sinks arrays map a slot back to its pipe
        // and its string.
        for (auto [fd, sink] : {std::pair{&out, &result.out}, std::pair{&err, &result.err}}) {
            if (*fd) {
                fds[count] = {fd->get(), POLLIN, 0};
                owners[count] = fd;
                sinks[count] = sink;
                ++count;
            }
        }
        // Rounding up turns 0.4 ms left into a wait of 1 ms; rounding down would give 0 and report
        // the deadline too early. When poll times out, no revents is set and the next pass returns
        // false here.
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            return false;
        }
        int ready = ::poll(fds, count, static_cast<int>(left.count()));
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail("poll", errno);
        }
        for (nfds_t i = 0; i < count; ++i) {
            // Any event leads to a read, not just POLLIN: a hang-up without data is reported as
            // POLLHUP alone, and the read then returns 0, which closes the pipe below. Data still
            // buffered at a hang-up is read first, over as many passes as it needs.
            if (fds[i].revents == 0) {
                continue;
            }
            ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                owners[i]->reset();
                continue;
            }
            auto size = static_cast<std::size_t>(got);
            sinks[i]->append(buffer, size);
            // Only standard output is timed. One chunk can join several writes of the child if
            // they were waiting together when the read came.
            if (owners[i] == &out) {
                result.out_chunks.push_back({Clock::now() - start, size});
            }
        }
    }
    return true;
}

// Without WUNTRACED, waitpid reports only children that have terminated, so a status that is not a
// signal is an exit.
Ending decode(int status) {
    if (WIFSIGNALED(status)) {
        return killed_by(WTERMSIG(status));
    }
    return exited(WEXITSTATUS(status));
}

/// Reaps the child, killing it if it outlives the deadline. The child may have closed its
/// outputs long before it ends, so end of file on the pipes proves nothing.
Ending reap(pid_t pid, Clock::time_point deadline, bool already_late) {
    int status = 0;
    while (!already_late) {
        // WNOHANG returns 0 while the child still runs. Asking before looking at the clock lets a
        // child that ended just in time keep its real ending.
        pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            return decode(status);
        }
        if (done < 0 && errno != EINTR) {
            fail("waitpid", errno);
        }
        if (Clock::now() >= deadline) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::kill(pid, SIGKILL);
    // SIGKILL cannot be caught, so this wait is short; it collects the child so that no zombie
    // stays behind. The status is dropped, and a timed-out ending carries code 0.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return {Ending::Kind::timed_out, 0};
}

}  // namespace

// Adds up chunk sizes until they cover the count: with two chunks of 2 bytes, 2 gives the first
// arrival, 3 and 4 the second, and 5 gives nullopt. A count of 0 gives the first chunk's time, or
// nullopt when nothing arrived.
std::optional<Clock::duration> Result::arrival_of(std::size_t bytes) const {
    std::size_t seen = 0;
    for (const Chunk& chunk : out_chunks) {
        seen += chunk.size;
        if (seen >= bytes) {
            return chunk.at;
        }
    }
    return std::nullopt;
}

Result run(const std::string& program, const Options& options) {
    SpawnSetup setup;
    posix_spawn_file_actions_t* actions = &setup.actions;
    // File actions run in the child in the order they are added here.
    check(posix_spawn_file_actions_addopen(actions, 0, "/dev/null", O_RDONLY, 0), "addopen stdin");

    Pipe out_pipe, err_pipe;
    switch (options.out) {
        case Stdout::pipe:
        case Stdout::broken_pipe:
            out_pipe = make_pipe();
            // The copy made by dup2 on descriptor 1 is not close-on-exec, so it survives into the
            // program while the original pipe ends vanish at exec.
            check(posix_spawn_file_actions_adddup2(actions, out_pipe.write_end.get(), 1),
                  "adddup2 stdout");
            break;
        case Stdout::closed:
            check(posix_spawn_file_actions_addclose(actions, 1), "addclose stdout");
            break;
        case Stdout::dev_full:
            check(posix_spawn_file_actions_addopen(actions, 1, "/dev/full", O_WRONLY, 0),
                  "addopen stdout");
            break;
        case Stdout::read_only:
            check(posix_spawn_file_actions_addopen(actions, 1, "/dev/null", O_RDONLY, 0),
                  "addopen stdout");
            break;
    }
    if (options.out == Stdout::broken_pipe) {
        out_pipe.read_end.reset();  // gone before the child exists: its first write gets EPIPE
    }
    switch (options.err) {
        case Stderr::pipe:
            err_pipe = make_pipe();
            check(posix_spawn_file_actions_adddup2(actions, err_pipe.write_end.get(), 2),
                  "adddup2 stderr");
            break;
        case Stderr::closed:
            check(posix_spawn_file_actions_addclose(actions, 2), "addclose stderr");
            break;
        case Stderr::dev_full:
            check(posix_spawn_file_actions_addopen(actions, 2, "/dev/full", O_WRONLY, 0),
                  "addopen stderr");
            break;
        case Stderr::read_only:
            check(posix_spawn_file_actions_addopen(actions, 2, "/dev/null", O_RDONLY, 0),
                  "addopen stderr");
            break;
        case Stderr::into_stdout:
            if (options.out != Stdout::pipe) {
                throw std::invalid_argument("Stderr::into_stdout needs Stdout::pipe");
            }
            // Duplicates whatever descriptor 1 is by then, so this action has to come after the
            // one for standard output. Since err_pipe stays empty, Result::err does too.
            check(posix_spawn_file_actions_adddup2(actions, 1, 2), "adddup2 stderr");
            break;
    }

    // The child starts with every signal at its default and none blocked, whatever the test
    // process did to its own: a program that must survive SIGPIPE has to ignore it itself.
    sigset_t all, none;
    sigfillset(&all);
    // The action of SIGKILL and SIGSTOP cannot be changed, so they are left out of the set to
    // reset.
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    sigemptyset(&none);
    check(posix_spawnattr_setsigdefault(&setup.attributes, &all), "setsigdefault");
    check(posix_spawnattr_setsigmask(&setup.attributes, &none), "setsigmask");
    check(
        posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK),
        "setflags");

    std::vector<std::string> argv_strings{program};
    argv_strings.insert(argv_strings.end(), options.args.begin(), options.args.end());
    std::vector<std::string> env_strings = child_environment(options);
    std::vector<char*> argv = pointers_to(argv_strings);
    std::vector<char*> envp = pointers_to(env_strings);

    Result result;
    Clock::time_point start = Clock::now();
    Clock::time_point deadline = start + options.time_limit;
    pid_t pid = 0;
    check(posix_spawn(&pid, program.c_str(), actions, &setup.attributes, argv.data(), envp.data()),
          ("posix_spawn " + program).c_str());
    out_pipe.write_end.reset();
    err_pipe.write_end.reset();

    bool in_time = drain(out_pipe.read_end, err_pipe.read_end, result, start, deadline);
    result.ending = reap(pid, deadline, !in_time);
    result.elapsed = Clock::now() - start;
    return result;
}

std::vector<Result> run_all(const std::vector<std::pair<std::string, Options>>& runs) {
    std::vector<Result> results(runs.size());
    // hardware_concurrency may return 0, and a step of 0 would never advance the loop. With a
    // width of 16, 40 runs go in batches of 16, 16 and 8, each starting after the one before has
    // finished.
    std::size_t width = std::max(2u, std::thread::hardware_concurrency());
    for (std::size_t first = 0; first < runs.size(); first += width) {
        std::vector<std::future<Result>> batch;
        for (std::size_t i = first; i < std::min(runs.size(), first + width); ++i) {
            batch.push_back(std::async(std::launch::async, [&run_spec = runs[i]] {
                return run(run_spec.first, run_spec.second);
            }));
        }
        for (std::size_t i = 0; i < batch.size(); ++i) {
            // If a run threw, get rethrows it here, and the destructors of the remaining futures
            // wait for their runs before the exception leaves.
            results[first + i] = batch[i].get();
        }
    }
    return results;
}

void PrintTo(const Ending& ending, std::ostream* os) {
    switch (ending.kind) {
        case Ending::Kind::exited:
            *os << "exited with status " << ending.code;
            break;
        case Ending::Kind::signalled:
            *os << "killed by signal " << ending.code << " (" << ::strsignal(ending.code) << ")";
            break;
        case Ending::Kind::timed_out:
            *os << "killed after its time limit";
            break;
    }
}

namespace {
void print_bytes(const std::string& bytes, std::ostream* os) {
    *os << '"';
    for (char byte : bytes) {
        // Where char is signed, a byte such as 0xe9 would be negative and index before the digits;
        // as unsigned it splits into 14 and 9 and prints as \xe9.
        auto c = static_cast<unsigned char>(byte);
        if (c == '\n') {
            *os << "\\n";
        } else if (c == '"' || c == '\\') {
            *os << '\\' << c;
        } else if (c < 0x20 || c >= 0x7f) {
            const char* digits = "0123456789abcdef";
            *os << "\\x" << digits[c >> 4] << digits[c & 15];
        } else {
            *os << c;
        }
    }
    *os << '"';
}
}  // namespace

void PrintTo(const Result& result, std::ostream* os) {
    PrintTo(result.ending, os);
    *os << "; stdout ";
    print_bytes(result.out, os);
    *os << "; stderr ";
    print_bytes(result.err, os);
}

}  // namespace harness

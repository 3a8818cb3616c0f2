/* Runs a program with scripted answers to its writes to standard output, for the tests of what
 * a deliverable does when standard output misbehaves in ways no file or pipe can be made to:
 * a write that takes no byte, or one that fails once and then works again.
 *
 *   write_fault pass,zero,11 PROGRAM [ARGUMENT...]
 *
 * The answers are used up one per write(2) call on descriptor 1, in order: "pass" lets the call
 * through, "zero" returns 0 (no byte taken), a number fails the call with that errno. Every call
 * after the list passes. The child is filtered with seccomp and its writes are answered here
 * through the filter's user notifications. That works whatever the program is linked with: a
 * static binary, a sanitizer runtime, or valgrind running it, none of which an LD_PRELOAD
 * replacement of write can reach. The exit status (or the signal) of the program is passed on.
 *
 * Exit status 125: the launcher itself could not do its work (bad answers, no seccomp). */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <signal.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__x86_64__)
#define FILTER_ARCH AUDIT_ARCH_X86_64
#elif defined(__aarch64__)
#define FILTER_ARCH AUDIT_ARCH_AARCH64
#else
#error "write_fault knows the seccomp architecture value of x86-64 and AArch64 only"
#endif

enum { launcher_failed = 125, max_answers = 64 };

/* One answer: -1 lets the call through, 0 takes no byte, any other value is an errno. */
static int answers[max_answers];
static int answer_count;

static void die(const char* what) {
    fprintf(stderr, "write_fault: %s: %s\n", what, strerror(errno));
    _exit(launcher_failed);
}

static void parse_answers(const char* text) {
    while (*text != '\0') {
        if (answer_count == max_answers) {
            fprintf(stderr, "write_fault: more than %d answers\n", max_answers);
            exit(launcher_failed);
        }
        size_t length = strcspn(text, ",");
        if (length == 4 && strncmp(text, "pass", 4) == 0) {
            answers[answer_count] = -1;
        } else if (length == 4 && strncmp(text, "zero", 4) == 0) {
            answers[answer_count] = 0;
        } else {
            char* end = NULL;
            long code = strtol(text, &end, 10);
            if (end != text + length || code <= 0 || code > 4095) {
                fprintf(stderr, "write_fault: bad answer \"%.*s\"\n", (int)length, text);
                exit(launcher_failed);
            }
            answers[answer_count] = (int)code;
        }
        ++answer_count;
        text += length;
        if (*text == ',') {
            ++text;
        }
    }
}

/* Descriptors 0 to 2 belong to the program: whatever the launcher opens lies above them. */
static int above_standard(int fd) {
    if (fd > 2) {
        return fd;
    }
    int lifted = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    if (lifted < 0) {
        die("fcntl");
    }
    close(fd);
    return lifted;
}

/* In the child: every write on descriptor 1 waits for the parent's answer; all else runs. */
static int install_filter(void) {
    struct sock_filter code[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, FILTER_ARCH, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_write, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        /* The descriptor is an unsigned int to the kernel: its low 32 bits are all of it. */
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, args[0])),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 1, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF),
    };
    struct sock_fprog program = {.len = sizeof code / sizeof code[0], .filter = code};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
        die("prctl(PR_SET_NO_NEW_PRIVS)");
    }
    long listener =
        syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &program);
    if (listener < 0) {
        die("seccomp");
    }
    return (int)listener;
}

/* One byte that carries one descriptor across the socket pair. */
struct fd_message {
    char payload;
    struct iovec io;
    _Alignas(struct cmsghdr) char control[CMSG_SPACE(sizeof(int))];
    struct msghdr header;
};

static void prepare(struct fd_message* m) {
    memset(m, 0, sizeof *m);
    m->io.iov_base = &m->payload;
    m->io.iov_len = 1;
    m->header.msg_iov = &m->io;
    m->header.msg_iovlen = 1;
    m->header.msg_control = m->control;
    m->header.msg_controllen = sizeof m->control;
}

static void send_fd(int socket, int fd) {
    struct fd_message m;
    prepare(&m);
    struct cmsghdr* header = CMSG_FIRSTHDR(&m.header);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof(int));
    memcpy(CMSG_DATA(header), &fd, sizeof fd);
    if (sendmsg(socket, &m.header, 0) != 1) {
        die("sendmsg");
    }
}

static int receive_fd(int socket) {
    struct fd_message m;
    prepare(&m);
    if (recvmsg(socket, &m.header, MSG_CMSG_CLOEXEC) != 1) {
        return -1; /* the child ended before it had a filter */
    }
    struct cmsghdr* header = CMSG_FIRSTHDR(&m.header);
    if (header == NULL || header->cmsg_type != SCM_RIGHTS) {
        return -1;
    }
    int fd = -1;
    memcpy(&fd, CMSG_DATA(header), sizeof fd);
    return fd;
}

/* Answers the child's writes on descriptor 1 until no process uses the filter any more. */
static void answer_writes(int listener) {
    int call = 0;
    for (;;) {
        struct pollfd ready = {.fd = listener, .events = POLLIN, .revents = 0};
        if (poll(&ready, 1, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            die("poll");
        }
        if ((ready.revents & POLLIN) == 0) {
            return; /* POLLHUP: the program and everything it started have ended */
        }
        struct seccomp_notif request;
        memset(&request, 0, sizeof request);
        if (ioctl(listener, SECCOMP_IOCTL_NOTIF_RECV, &request) != 0) {
            if (errno == EINTR || errno == ENOENT) {
                continue; /* the caller went away before its call was read */
            }
            die("SECCOMP_IOCTL_NOTIF_RECV");
        }
        int answer = call < answer_count ? answers[call] : -1;
        ++call;
        struct seccomp_notif_resp response;
        memset(&response, 0, sizeof response);
        response.id = request.id;
        if (answer < 0) {
            response.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
        } else {
            response.error = -answer; /* 0 with val 0: the call returns 0 */
        }
        if (ioctl(listener, SECCOMP_IOCTL_NOTIF_SEND, &response) != 0 && errno != ENOENT) {
            die("SECCOMP_IOCTL_NOTIF_SEND");
        }
    }
}

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: write_fault ANSWERS PROGRAM [ARGUMENT...]\n");
        return launcher_failed;
    }
    parse_answers(argv[1]);

    int sockets[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) {
        die("socketpair");
    }
    sockets[0] = above_standard(sockets[0]);
    sockets[1] = above_standard(sockets[1]);

    pid_t child = fork();
    if (child < 0) {
        die("fork");
    }
    if (child == 0) {
        close(sockets[0]);
        int listener = install_filter();
        send_fd(sockets[1], listener);
        close(listener);
        close(sockets[1]);
        execv(argv[2], argv + 2);
        die("execv");
    }
    close(sockets[1]);
    int listener = receive_fd(sockets[0]);
    close(sockets[0]);
    if (listener >= 0) {
        answer_writes(listener);
        close(listener);
    }

    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            die("waitpid");
        }
    }
    if (WIFSIGNALED(status)) {
        /* End the same way, without a second core file. */
        struct rlimit no_core = {0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        signal(WTERMSIG(status), SIG_DFL);
        raise(WTERMSIG(status));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : launcher_failed;
}

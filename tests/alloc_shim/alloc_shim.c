/* An LD_PRELOAD library for the allocation-failure tests. It stands in for malloc and its
 * relatives, counts only the requests made by the main executable's own code (the frame's
 * replacement operator new, and anything else the deliverable calls directly), and can log them
 * or make one of them fail. Requests from libc, libstdc++ or the loader pass straight through
 * uncounted, so the count is the deliverable's and does not move with the libraries' insides.
 * Underneath it calls glibc's __libc_* entry points, which need no dlsym and so cannot recurse.
 * It also stands in for write and writev, to log each write to standard output and so how much
 * output each allocation followed, and each attempt to write to standard error. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <link.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include "alloc_shim.h"

extern void* __libc_malloc(size_t size);
extern void* __libc_calloc(size_t count, size_t size);
extern void* __libc_realloc(void* old, size_t size);
extern void* __libc_memalign(size_t alignment, size_t size);

enum { max_segments = 16 };

/* The main executable's code, filled in before any of its code can run: the constructors of
 * preloaded libraries run before the executable's own. */
static struct { uintptr_t low, high; } segments[max_segments];
static int segment_count;

static int log_fd = -1;
static int stderr_log_fd = -1;
static unsigned long counted;
static unsigned long fail_at; /* 0: none */
static unsigned long fail_size;
static int fail_size_armed;
static unsigned long long stdout_bytes;

static int note_main_executable(struct dl_phdr_info* info, size_t size, void* data) {
    (void)size;
    (void)data;
    for (int i = 0; i < info->dlpi_phnum && segment_count < max_segments; ++i) {
        const ElfW(Phdr)* header = &info->dlpi_phdr[i];
        if (header->p_type == PT_LOAD && (header->p_flags & PF_X) != 0) {
            uintptr_t low = info->dlpi_addr + header->p_vaddr;
            segments[segment_count].low = low;
            segments[segment_count].high = low + header->p_memsz;
            ++segment_count;
        }
    }
    return 1; /* the first object listed is the main executable; stop there */
}

static unsigned long parse_decimal(const char* text) {
    unsigned long value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (unsigned long)(*text - '0');
    }
    return value;
}

static int open_log(const char* variable) {
    const char* path = getenv(variable);
    if (path == NULL) {
        return -1;
    }
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    /* Never on 0, 1 or 2, which the deliverable may have been started without. */
    return fd >= 0 && fd <= 2 ? fcntl(fd, F_DUPFD_CLOEXEC, 3) : fd;
}

__attribute__((constructor)) static void start_shim(void) {
    dl_iterate_phdr(note_main_executable, NULL);
    log_fd = open_log(ALLOC_SHIM_LOG);
    stderr_log_fd = open_log(ALLOC_SHIM_STDERR_LOG);
    const char* k = getenv(ALLOC_SHIM_FAIL_AT);
    if (k != NULL) {
        fail_at = parse_decimal(k);
    }
    const char* n = getenv(ALLOC_SHIM_FAIL_SIZE);
    if (n != NULL) {
        fail_size = parse_decimal(n);
        fail_size_armed = 1;
    }
}

static int from_main_executable(const void* caller) {
    uintptr_t address = (uintptr_t)caller;
    for (int i = 0; i < segment_count; ++i) {
        if (address >= segments[i].low && address < segments[i].high) {
            return 1;
        }
    }
    return 0;
}

static char* put_decimal(char* end, unsigned long long value) {
    do {
        *--end = (char)('0' + value % 10);
        value /= 10;
    } while (value != 0);
    return end;
}

static char* put_text(char* end, const char* text, size_t length) {
    end -= length;
    for (size_t i = 0; i < length; ++i) {
        end[i] = text[i];
    }
    return end;
}

/* Lines are built backwards in a stack buffer: nothing here may allocate. */
static void log_line_to(int fd, char* begin, char* line_end) {
    syscall(SYS_write, fd, begin, (size_t)(line_end - begin));
}

static void log_line(char* begin, char* line_end) {
    log_line_to(log_fd, begin, line_end);
}

static void log_allocation(size_t size) {
    char line[64];
    char* end = line + sizeof line;
    *--end = '\n';
    end = put_decimal(end, stdout_bytes);
    *--end = ' ';
    end = put_decimal(end, size);
    log_line(put_text(end, "alloc ", 6), line + sizeof line);
}

static void note_stdout_write(ssize_t written) {
    if (written <= 0) {
        return;
    }
    stdout_bytes += (unsigned long long)written;
    if (log_fd >= 0) {
        char line[64];
        char* end = line + sizeof line;
        *--end = '\n';
        end = put_decimal(end, (unsigned long long)written);
        log_line(put_text(end, "write ", 6), line + sizeof line);
    }
}

/* Logs a write to descriptor 2 whose result is `written`, with the caller's errno kept. */
static void note_stderr_write(size_t asked, ssize_t written) {
    if (stderr_log_fd < 0) {
        return;
    }
    int error = errno;
    char line[64];
    char* end = line + sizeof line;
    *--end = '\n';
    end = put_decimal(end, written >= 0 ? (unsigned long long)written : (unsigned long long)error);
    if (written < 0) {
        *--end = '-';
    }
    *--end = ' ';
    end = put_decimal(end, asked);
    log_line_to(stderr_log_fd, end, line + sizeof line);
    errno = error;
}

/* Counts the request when the main executable made it; true when it must fail. */
static int refuse(size_t size, const void* caller) {
    if (!from_main_executable(caller)) {
        return 0;
    }
    ++counted;
    if (log_fd >= 0) {
        log_allocation(size);
    }
    if (counted == fail_at) {
        return 1;
    }
    if (fail_size_armed && size == fail_size) {
        fail_size_armed = 0;
        return 1;
    }
    return 0;
}

void* malloc(size_t size) {
    if (refuse(size, __builtin_return_address(0))) {
        errno = ENOMEM;
        return NULL;
    }
    return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) {
    size_t total = 0;
    if (!__builtin_mul_overflow(count, size, &total) &&
        refuse(total, __builtin_return_address(0))) {
        errno = ENOMEM;
        return NULL;
    }
    return __libc_calloc(count, size);
}

void* realloc(void* old, size_t size) {
    if (refuse(size, __builtin_return_address(0))) {
        errno = ENOMEM;
        return NULL;
    }
    return __libc_realloc(old, size);
}

void* aligned_alloc(size_t alignment, size_t size) {
    if (refuse(size, __builtin_return_address(0))) {
        errno = ENOMEM;
        return NULL;
    }
    return __libc_memalign(alignment, size);
}

void* memalign(size_t alignment, size_t size) {
    if (refuse(size, __builtin_return_address(0))) {
        errno = ENOMEM;
        return NULL;
    }
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** result, size_t alignment, size_t size) {
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) {
        return EINVAL;
    }
    if (refuse(size, __builtin_return_address(0))) {
        return ENOMEM;
    }
    void* memory = __libc_memalign(alignment, size);
    if (memory == NULL) {
        return ENOMEM;
    }
    *result = memory;
    return 0;
}

ssize_t write(int fd, const void* bytes, size_t size) {
    ssize_t written = syscall(SYS_write, fd, bytes, size);
    if (fd == 1) {
        note_stdout_write(written);
    } else if (fd == 2) {
        note_stderr_write(size, written);
    }
    return written;
}

ssize_t writev(int fd, const struct iovec* pieces, int count) {
    ssize_t written = syscall(SYS_writev, fd, pieces, count);
    if (fd == 1) {
        note_stdout_write(written);
    } else if (fd == 2) {
        size_t asked = 0;
        for (int i = 0; i < count; ++i) {
            asked += pieces[i].iov_len;
        }
        note_stderr_write(asked, written);
    }
    return written;
}

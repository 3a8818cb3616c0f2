/* The yardstick for the whole-process cost script: the least a static C program can do to make a
 * deliverable's system calls. cost.sh records one deliverable's writes and pauses, turns them into
 * steps.inc (one STEP_* line per call, in order) and compiles this file around it with
 * gcc -O2 -static, so the two programs differ in nothing but what runs between the calls. */
#include <time.h>
#include <unistd.h>

/* Results are ignored on purpose: a replay that checked and retried would cost more than the
 * calls it stands for, and the script compares the traced calls of both programs anyway. */
#define STEP_WRITE(fd, bytes, length) (void)!write(fd, bytes, length)

#define STEP_CLOCK_NANOSLEEP(clock, seconds, nanoseconds)             \
    do {                                                              \
        struct timespec pause = {seconds, nanoseconds};               \
        (void)clock_nanosleep(clock, 0, &pause, (struct timespec*)0); \
    } while (0)

#define STEP_NANOSLEEP(seconds, nanoseconds)            \
    do {                                                \
        struct timespec pause = {seconds, nanoseconds}; \
        (void)nanosleep(&pause, (struct timespec*)0);   \
    } while (0)

int main(void) {
#include "steps.inc"
    return 0;
}

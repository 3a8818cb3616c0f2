# Turns a trace from `strace -f -xx -s <large> -e trace=write,nanosleep,clock_nanosleep -o FILE`
# into the STEP_* lines that replay.c includes, one per call, in the order they were made. With
# -xx every byte is a \xHH escape, so the traced text is already a valid C string literal, and the
# length strace shows keeps embedded NUL bytes. The same script normalises the trace of the
# baseline, which is how cost.sh checks that both programs made the same calls.
s/^[0-9][0-9]* *//
s/^\[pid *[0-9][0-9]*\] *//
s/^write(\([0-9][0-9]*\), \("[^"]*"\), \([0-9][0-9]*\)).*/STEP_WRITE(\1, \2, \3);/p
s/^clock_nanosleep(\([A-Z_][A-Z_]*\), 0, {tv_sec=\([0-9][0-9]*\), tv_nsec=\([0-9][0-9]*\)}.*/STEP_CLOCK_NANOSLEEP(\1, \2, \3);/p
s/^nanosleep({tv_sec=\([0-9][0-9]*\), tv_nsec=\([0-9][0-9]*\)}.*/STEP_NANOSLEEP(\1, \2);/p

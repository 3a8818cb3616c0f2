/* The environment variables that steer the allocation-failure shim, shared by the shim and the
 * tests that load it. Counted allocations are those whose caller is code in the main executable;
 * the k-th of them is number k, counting from 1. */
#pragma once

/* A file that receives, in the order they happen, one line per counted allocation,
 *   alloc {size in bytes} {bytes written to descriptor 1 so far}
 * and one line per successful write to descriptor 1,
 *   write {bytes written} */
#define ALLOC_SHIM_LOG "ALLOC_SHIM_LOG"

/* k: the k-th counted allocation fails. */
#define ALLOC_SHIM_FAIL_AT "ALLOC_SHIM_FAIL_AT"

/* n: the first counted allocation of exactly n bytes fails. */
#define ALLOC_SHIM_FAIL_SIZE "ALLOC_SHIM_FAIL_SIZE"

/* A file that receives one line per call that writes to descriptor 2, failed ones included, in
 * the order they are made:
 *   {bytes asked for} {bytes written, or minus the error number} */
#define ALLOC_SHIM_STDERR_LOG "ALLOC_SHIM_STDERR_LOG"

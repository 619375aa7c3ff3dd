// Thread counts of the benchmarks that compare one thread with all cores.
#pragma once

#if __has_include(<omp.h>)
#include <omp.h>
#endif

// The cores OpenMP would use; 1 without OpenMP.
inline int benchCores()
{
#if __has_include(<omp.h>)
    return omp_get_num_procs();
#else
    return 1;
#endif
}

// The threads the next parallel pass runs on.
inline void benchUseThreads(int n)
{
#if __has_include(<omp.h>)
    omp_set_num_threads(n);
#else
    (void)n;
#endif
}

#pragma once
// The thread count of the grid passes' parallel loops, set for a test and
// restored after it; without OpenMP every pass runs on one thread.

#if __has_include(<omp.h>)
#include <omp.h>
#endif

namespace kestrova_test {

inline void useThreads(int n)
{
#if __has_include(<omp.h>)
    omp_set_num_threads(n);
#else
    (void)n;
#endif
}

// Restores the default thread count however a test ends.
struct ThreadScope {
#if __has_include(<omp.h>)
    int saved = omp_get_max_threads();
    ~ThreadScope() { omp_set_num_threads(saved); }
#endif
};

} // namespace kestrova_test

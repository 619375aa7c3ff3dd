// The kernel data version written into documents, and the versions it reads.
#include <cmath>

#include "kernel/foundation/run_state.h"

namespace {

const double knownVersions[3] = {1.5, 1.0, 0.0};

} // namespace

double KRTKernelVersion() { return knownVersions[0]; }

int KRTIsKnownVersion(double version)
{
    for (double known : knownVersions) {
        if (version == known) return 1;
    }
    return 0;
}

int KRTKernelVersionParts(int* outMajor, int* outMinor)
{
    const double version = KRTKernelVersion();
    const double major = std::floor(version);
    double fraction = version - major;
    double minor = 0.0;
    // Shift fraction digits into the minor number until nothing is left of it
    // (at most nine, so that a fraction binary cannot hold exactly stays an int).
    for (int digits = 0; fraction > 1e-14 && digits < 9; ++digits) {
        const double scaled = fraction * 10.0;
        minor = minor * 10.0 + std::floor(scaled);
        fraction = scaled - std::floor(scaled);
    }
    if (outMajor != nullptr) *outMajor = static_cast<int>(major);
    if (outMinor != nullptr) *outMinor = static_cast<int>(minor);
    return static_cast<int>(minor);
}

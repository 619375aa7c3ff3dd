// Fuzz target: the curve approximation on curves of any coordinates - huge,
// tiny, clustered, overflowing when squared - at tolerances from coarse to
// very fine. An approximation must end within the fuzzer's time limit and
// either refuse the curve or hand out a trace of at most the bounded number of
// points, each finite and within the coordinate bound.
//
// The memory share is held all but what kPoints traced points take, so that a
// curve whose bound allows more is refused by the share before its halving
// (what the share guards), and a traced one has at most that many points: an
// input then costs milliseconds, where curves traced to the point cap made the
// fuzzer run a dozen inputs a second. The bounds by size and by length are met
// as they are in the host, at curves and tolerances to match.
//
// Input: byte 0: bits 0-1 the degree (1 to 3, 0 as 1), bit 2 the closed flag,
// bit 3 rational, bits 4-7 the tolerance (0.1 / 4^k; 0 for k = 15, the arc
// chord slot); then per control point 24 bytes (x, y, z as raw doubles, NaN
// and infinities included) and, when rational, one byte for the weight
// (1 to 256, over 64). Knots are clamped and uniform; at most 16 points.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kernel/curves/trace.h"
#include "kernel/foundation/memory_budget.h"
#include "kernel/foundation/ring.h"
#include "kernel/foundation/status.h"
#include "kernel/shapes/curve_approx.h"
#include "platform/nlib/nlib.h"

namespace {

void Check(bool holds)
{
    if (!holds) std::abort();
}

constexpr size_t kMaxPoints = 16;
// The traced points the share leaves room for.
constexpr uint64_t kPoints = 2048;

double DoubleAt(const uint8_t* data)
{
    double value = 0.0;
    std::memcpy(&value, data, sizeof value);
    return value;
}

bool Within(double value) { return value >= -NLIB_APPROX_MAX_COORDINATE && value <= NLIB_APPROX_MAX_COORDINATE; }

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static const int holder = 0;
    KRTHoldMemory(&holder, KRTMemoryBudget() - kPoints * NLIB_APPROX_BYTES_PER_POINT);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const int16_t degree = static_cast<int16_t>(std::max(1, data[0] & 3));
    const int closed = (data[0] >> 2) & 1;
    const bool rational = (data[0] >> 3) & 1;
    const int k = data[0] >> 4;
    const double tol = k == 15 ? 0.0 : 0.1 / std::pow(4.0, k);
    const size_t recordBytes = 24 + (rational ? 1 : 0);
    std::vector<NlibHPoint> Pw;
    for (size_t at = 1; at + recordBytes <= size && Pw.size() < kMaxPoints; at += recordBytes) {
        const double w = rational ? (data[at + 24] + 1) / 64.0 : 1.0;
        Pw.push_back({w * DoubleAt(data + at), w * DoubleAt(data + at + 8), w * DoubleAt(data + at + 16), w});
    }
    if (Pw.size() < static_cast<size_t>(degree) + 1) return 0;
    const int n = static_cast<int>(Pw.size()) - 1;
    std::vector<double> knots(static_cast<size_t>(degree), 0.0);
    for (int i = 0; i <= n - degree + 1; ++i) knots.push_back(i);
    knots.insert(knots.end(), static_cast<size_t>(degree), static_cast<double>(n - degree + 1));

    NlibStack stack{};
    N_inurbs(&stack);
    NlibCurve* curve = S_getcus(&stack);
    // A curve NLib refuses (a point that is not finite) never reaches the approximation from the host either.
    if (curve &&
        U_makcu2(curve, Pw.data(), n, degree, knots.data(), static_cast<int>(knots.size()) - 1, &stack) == NLIB_OK) {
        Trace* trace = nullptr;
        const int status = NLIBApproximateCurve(closed, tol, curve, &trace);
        Check(status == KRT_OK || status == KRT_ERR_CURVE_TOO_LARGE || status == KRT_ERR_CURVE_TOO_LONG ||
              status == KRT_ERR_MEMORY_SHARE || status == KRT_ERR_NLIB || status == KRT_ERR_TOO_FEW ||
              status == KRT_ERR_NOMEM);
        // A refusal by the share names the bound it would have traced to.
        Check(status != KRT_ERR_MEMORY_SHARE || KRTLastRefusedBytes() > kPoints * NLIB_APPROX_BYTES_PER_POINT);
        Check((status == KRT_OK) == (trace != nullptr));
        if (trace) {
            Check(LSTCount(trace) >= 1 && uint64_t(LSTCount(trace)) <= kPoints);
            LSTForEachNode(trace->head, [](RNode* node) {
                const TracePt* point = TRACEPointOf(node);
                Check(Within(point->pos.x) && Within(point->pos.y) && Within(point->pos.z));
            });
            LSTDestroy(&trace);
        }
    }
    N_enurbs(&stack);
    return 0;
}

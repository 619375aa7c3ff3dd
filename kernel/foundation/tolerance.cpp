#include "kernel/foundation/tolerance.h"

#include <atomic>
#include <cmath>

#include "kernel/foundation/status.h"

namespace {

// Preset 0 serves inch documents, preset 1 millimetre documents. The
// millimetre distance tolerance is ten times the inch one as double
// arithmetic gives it: one unit in the last place below 1e-5.
constexpr double kPresets[2][TOL_SLOT_COUNT] = {
    {1e-14, 1e-6, 1e-12, 5e-7, 5e-7, 1e-8, 1e-9, 0.001},
    {1e-14, 9.999999999999999e-06, 1e-10, 5e-7, 5e-7, 1e-8, 1e-9, 0.01},
};

static_assert(std::atomic<double>::is_always_lock_free, "tolerance reads must not take a lock");

// Starts out holding preset 0, so slots read before any load are valid.
std::atomic<double> gSlots[TOL_SLOT_COUNT] = {
    kPresets[0][0], kPresets[0][1], kPresets[0][2], kPresets[0][3],
    kPresets[0][4], kPresets[0][5], kPresets[0][6], kPresets[0][7],
};
std::atomic<int> gPreset{0};

bool slotInRange(int slot) { return slot >= 0 && slot < TOL_SLOT_COUNT; }

// Whole-number rounding where values within 1e-14 of an integer snap to it
// and an exact half goes towards minus infinity.
double roundSnapped(double x)
{
    const double c = std::ceil(x);
    const double f = std::floor(x);
    if (c - x <= 1e-14) return c;
    if (x - f <= 1e-14) return f;
    return (x - f <= c - x) ? f : c;
}

} // namespace

void TOLLoadPreset(int preset)
{
    gPreset.store(preset, std::memory_order_release);
    const double* values = kPresets[preset == 0 ? 0 : 1];
    for (int i = 0; i < TOL_SLOT_COUNT; ++i) gSlots[i].store(values[i], std::memory_order_release);
}

int TOLGetPreset() { return gPreset.load(std::memory_order_acquire); }

int TOLGet(int slot, double* out)
{
    if (!slotInRange(slot) || out == nullptr) return KRT_ERR_ARG;
    *out = gSlots[slot].load(std::memory_order_acquire);
    return KRT_OK;
}

int TOLSet(int slot, double value)
{
    if (!slotInRange(slot)) return KRT_ERR_ARG;
    gSlots[slot].store(value, std::memory_order_release);
    return KRT_OK;
}

int TOLEqual(double a, double b) { return std::fabs(a - b) <= 1e-14 ? 1 : 0; }

int TOLEqualWithin(double a, double b, double tol) { return std::fabs(a - b) <= tol ? 1 : 0; }

int TOLEqualCoarse(double a, double b) { return std::fabs(a - b) <= 1e-6 ? 1 : 0; }

double TOLRound(double x) { return roundSnapped(x); }

double TOLRoundDecimals(double x, int decimals)
{
    // One multiplication per decimal (not a single power of ten): the
    // rounding of each step is part of the result callers compare against.
    double scaled = x;
    for (int i = 0; i < decimals; ++i) scaled *= 10.0;
    double result = roundSnapped(scaled);
    for (int i = 0; i < decimals; ++i) result /= 10.0;
    return result;
}

#pragma once
// The double nearest a value's single-precision rounding: what a record that keeps its coordinates in single
// precision holds. Every such round trip in the product goes through SGLRound.
//
// A plain double-float-double cast is not enough: g++ 12's SLP vectoriser at -O2 and above folds two adjacent
// round trips (x and y of a point) into plain copies, so the release build stored unrounded values that no -O0
// test saw. The float passes through an empty asm statement the compiler must assume changes it: no pass can see
// through the round trip, and it costs no instruction. Compilers without GNU asm take a volatile store instead.

inline double SGLRound(double value)
{
    float single = static_cast<float>(value);
#if defined(__GNUC__) && (defined(__x86_64__) || (defined(__i386__) && defined(__SSE2_MATH__)))
    __asm__("" : "+x"(single)); // stays in its SSE register
#elif defined(__GNUC__)
    __asm__("" : "+m"(single)); // through memory, which also drops any x87 excess precision
#else
    volatile float stored = single;
    single = stored;
#endif
    return static_cast<double>(single);
}

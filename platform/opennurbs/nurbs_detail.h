#pragma once
// Shared inner workings of the NURBS curve and surface classes: evaluation of
// one direction by de Boor's algorithm, the knot sequence with its superfluous
// end knots, the periodic test of a knot sequence and the coincidence of points.
// Not part of the library's public face.

#include <cstddef>
#include <vector>

#include "platform/opennurbs/ON_3dPoint.h"
#include "platform/opennurbs/ON_BinaryArchive.h"
#include "platform/opennurbs/ON_Xform.h"

namespace on_detail {

// The knot a NURBS of the given order and knot count implies before its first knot (end 0) or after its last
// (end 1): a clamped end repeats its knot, an unclamped end is extended by its neighbouring span.
double superfluousKnot(int order, int knotCount, const double* knots, int end);

// The full knot sequence (knot count + 2 values): the superfluous start knot, the knots, the superfluous end knot.
std::vector<double> fullKnots(int order, int knotCount, const double* knots);

// The full knot sequence of fullKnots read in place, without copying the knots: an evaluation then costs no
// allocation of the curve's size, which a curve drawn point by point would pay at every point.
class FullKnotView {
public:
    FullKnotView(int order, int knotCount, const double* knots)
        : m_knots(knots), m_count(knotCount), m_first(superfluousKnot(order, knotCount, knots, 0)),
          m_last(superfluousKnot(order, knotCount, knots, 1))
    {
    }
    double operator[](int i) const { return i <= 0 ? m_first : (i > m_count ? m_last : m_knots[i - 1]); }

private:
    const double* m_knots;
    int m_count;
    double m_first, m_last;
};

// The homogeneous point at t of the control points cv(0..cvCount-1) (each `width` doubles) of the given order over
// the full knot sequence U (a vector or a FullKnotView); t is clamped into the domain [U[order - 1], U[cvCount]].
template <typename Knots, typename CvAt>
std::vector<double> deBoor(int order, int cvCount, const Knots& U, int width, double t, CvAt cvAt)
{
    const int p = order - 1;
    t = t < U[p] ? U[p] : (t > U[cvCount] ? U[cvCount] : t);
    // The span k holds t in [U[k], U[k + 1]); at the domain's end the last span that is not empty. The knots do
    // not decrease, so the first knot above t is found by halving: k is the one before it, at most cvCount - 1.
    int low = p + 1, high = cvCount; // the first j in [p + 1, cvCount - 1] with t < U[j], else cvCount
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (t < U[middle])
            high = middle;
        else
            low = middle + 1;
    }
    int k = low - 1;
    while (k > p && !(U[k] < U[k + 1])) --k;
    std::vector<double> d(static_cast<std::size_t>(order) * width);
    for (int j = 0; j <= p; ++j) {
        const double* cv = cvAt(k - p + j);
        for (int c = 0; c < width; ++c) d[j * width + c] = cv[c];
    }
    for (int r = 1; r <= p; ++r) {
        for (int j = p; j >= r; --j) {
            const int i = k - p + j;
            const double span = U[i + p + 1 - r] - U[i];
            const double a = span > 0.0 ? (t - U[i]) / span : 0.0;
            for (int c = 0; c < width; ++c)
                d[j * width + c] = (1.0 - a) * d[(j - 1) * width + c] + a * d[j * width + c];
        }
    }
    return std::vector<double>(d.begin() + p * width, d.begin() + (p + 1) * width);
}

// The Euclidean point of a stored control point of `dimension` coordinates, homogeneous when rational;
// missing coordinates are 0.
ON_3dPoint euclidean(const double* cv, int dimension, bool rational);

// True when the knot spacing at the start repeats at the end, as a periodic NURBS of the order needs.
bool knotsArePeriodic(int order, int cvCount, const double* knots);

// True when every coordinate of a and b agrees within a relative 1e-10.
bool pointsCoincide(const ON_3dPoint& a, const ON_3dPoint& b);

// Transforms control points stored as in ON_NurbsCurve (homogeneous when rational; fewer than 3 coordinates taken
// with the missing ones 0).
void transformControlPoints(std::vector<double>& cv, int dimension, bool rational, const ON_Xform& xform);

// A point as three doubles.
bool writePoint(ON_BinaryArchive& archive, const ON_3dPoint& point);
bool readPoint(ON_BinaryArchive& archive, ON_3dPoint& point);
// Doubles with their count first; the count is checked against what remains before anything is allocated.
bool writeDoubles(ON_BinaryArchive& archive, const std::vector<double>& values);
bool readDoubles(ON_BinaryArchive& archive, std::vector<double>& values);

} // namespace on_detail

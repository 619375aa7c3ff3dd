#pragma once
// NLib surfaces for the faceting tests: a stack released at the end of the
// test, a builder from Euclidean nets, and the shapes the quadtree must mesh
// without cracks: a plane, a bicubic bump, a crease at a knot of full
// multiplicity, a patch with a collapsed edge and a closed cylinder.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "kernel/curves/nlib_records.h"
#include "kernel/curves/quadtree.h"
#include "platform/nlib/nlib.h"
#include "tests/platform/nlib/nlib_fixture.h"

namespace surface_test {

// A quadtree freed when the test ends.
struct OwnedTree {
    QuadNode* root = nullptr;
    OwnedTree() = default;
    OwnedTree(const OwnedTree&) = delete;
    OwnedTree& operator=(const OwnedTree&) = delete;
    ~OwnedTree() { FACETFreeQuadtree(&root); }
};

using nlib_test::OwnedStack;
using Net = std::vector<std::vector<NlibPoint>>; // net[i][j]: i along u, j along v

// A surface record over a new NLib surface on the stack (degrees p, q, knots U, V, unit weights).
inline KdrSurface makeSurface(NlibStack* stack, int p, int q, const std::vector<double>& U,
                              const std::vector<double>& V, const Net& net)
{
    const int hu = static_cast<int>(net.size()) - 1, hv = static_cast<int>(net[0].size()) - 1;
    NlibHPoint** rows = S_getc2d(hu, hv, stack);
    for (int i = 0; i <= hu; ++i)
        for (int j = 0; j <= hv; ++j) rows[i][j] = {net[i][j].x, net[i][j].y, net[i][j].z, 1.0};
    KdrSurface record{};
    record.surface = S_getsus(stack);
    EXPECT_EQ(U_maksu2(record.surface, rows, hu, hv, static_cast<int16_t>(p), static_cast<int16_t>(q), U.data(),
                       V.data(), static_cast<int>(U.size()) - 1, static_cast<int>(V.size()) - 1, stack),
              NLIB_OK);
    return record;
}

// Clamped knots of degree p with the given interior values.
inline std::vector<double> clamped(int p, std::vector<double> interior, double lo = 0.0, double hi = 1.0)
{
    std::vector<double> knots(p + 1, lo);
    knots.insert(knots.end(), interior.begin(), interior.end());
    knots.insert(knots.end(), p + 1, hi);
    return knots;
}

// A net of (nu x nv) points at x = i / (nu - 1) * size, y likewise, z from the function of (x, y).
inline Net gridNet(int nu, int nv, double size, const std::function<double(double, double)>& z)
{
    Net net(nu, std::vector<NlibPoint>(nv));
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            const double x = size * i / (nu - 1), y = size * j / (nv - 1);
            net[i][j] = {x, y, z(x, y)};
        }
    return net;
}

// The bilinear plane over [u0, u1] x [v0, v1], its points (10u, 10v, 0).
inline KdrSurface plane(NlibStack* stack, double u0 = 0, double u1 = 1, double v0 = 0, double v1 = 1)
{
    Net net{{{10 * u0, 10 * v0, 0}, {10 * u0, 10 * v1, 0}}, {{10 * u1, 10 * v0, 0}, {10 * u1, 10 * v1, 0}}};
    return makeSurface(stack, 1, 1, {u0, u0, u1, u1}, {v0, v0, v1, v1}, net);
}

// A bicubic patch 4 units square with a bump of height 1.5 in the middle of its 7 x 7 net.
inline KdrSurface bump(NlibStack* stack)
{
    const auto knots = clamped(3, {0.25, 0.5, 0.75});
    return makeSurface(stack, 3, 3, knots, knots, gridNet(7, 7, 4.0, [](double x, double y) {
                           return 1.5 * std::exp(-((x - 2) * (x - 2) + (y - 2) * (y - 2)));
                       }));
}

// A cubic-by-quadratic patch whose u knot 0.5 has multiplicity 3: a crease along u = 0.5.
inline KdrSurface crease(NlibStack* stack)
{
    const auto U = clamped(3, {0.5, 0.5, 0.5});
    const auto V = clamped(2, {0.5});
    return makeSurface(stack, 3, 2, U, V,
                       gridNet(7, 4, 3.0, [](double x, double y) { return 1.0 - std::fabs(x - 1.5) * 0.6 + 0.2 * y; }));
}

// A biquadratic dome quarter whose u = 0 edge collapses into its apex (a pole).
inline KdrSurface pole(NlibStack* stack)
{
    Net net(4, std::vector<NlibPoint>(4));
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            const double r = 2.0 * i / 3.0, a = 1.5707963267948966 * j / 3.0;
            net[i][j] = {r * std::cos(a), r * std::sin(a), 1.5 - 0.35 * r * r};
        }
    const auto knots = clamped(2, {0.5});
    return makeSurface(stack, 2, 2, knots, knots, net);
}

// A cylinder of radius 2 and height 3: a periodic cubic in u (8 distinct points) clamped by the IGES surface
// builder, so that its u knots hold no interior cusp; straight in v.
inline KdrSurface cylinder(NlibStack* stack)
{
    const int distinct = 8, hu = distinct + 2, hv = 1;
    std::vector<std::vector<NlibPoint>> points(hu + 1, std::vector<NlibPoint>(hv + 1));
    std::vector<std::vector<double>> weights(hu + 1, std::vector<double>(hv + 1, 1.0));
    for (int i = 0; i <= hu; ++i)
        for (int j = 0; j <= hv; ++j) {
            const double a = 2 * nlib_test::kPi * (i % distinct) / distinct;
            points[i][j] = {2 * std::cos(a), 2 * std::sin(a), 3.0 * j};
        }
    std::vector<double> S(hu + 5);
    for (size_t k = 0; k < S.size(); ++k) S[k] = double(k);
    const std::vector<double> T{0, 0, 1, 1};
    std::vector<const NlibPoint*> pointRows;
    std::vector<const double*> weightRows;
    for (int i = 0; i <= hu; ++i) {
        pointRows.push_back(points[i].data());
        weightRows.push_back(weights[i].data());
    }
    const double urange[2] = {3.0, double(hu + 1)}, vrange[2] = {0.0, 1.0};
    KdrSurface record{};
    record.surface = S_getsus(stack);
    EXPECT_EQ(N_igs128(hu, hv, 3, 1, S.data(), T.data(), weightRows.data(), pointRows.data(), urange, vrange,
                       record.surface, stack),
              NLIB_OK);
    return record;
}

// The surface point at (u, v); EXPECTs the evaluation to succeed.
inline Point3 at(const KdrSurface& s, double u, double v)
{
    NlibPoint p{};
    EXPECT_EQ(N_surevn(s.surface, u, v, 1, 2, &p), NLIB_OK) << "at " << u << ", " << v;
    return {p.x, p.y, p.z};
}

} // namespace surface_test

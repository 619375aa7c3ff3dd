#pragma once
// Cutters for the cutter tests: an owner that frees a cutter whatever the
// test's outcome, a maker with named parameters, one cutter of every type,
// expected profile points, and a check that a stroked profile follows its
// exact profile within a chord tolerance.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kernel/curves/trace.h"
#include "kernel/foundation/status.h"
#include "kernel/shapes/tool.h"
#include "kernel/shapes/tool_profile.h"
#include "tests/kernel/kernel_test_support.h"

using namespace kestrova_test;

// Owns a cutter for the length of a test.
struct OwnedTool {
    MTool* t = nullptr;
    OwnedTool() = default;
    explicit OwnedTool(MTool* tool) : t(tool) {}
    OwnedTool(const OwnedTool&) = delete;
    OwnedTool& operator=(const OwnedTool&) = delete;
    ~OwnedTool()
    {
        if (t) TOOLFree(&t);
    }
};

// The parameters of TOOLCreate, with a plain flat cutter as default.
struct CutterArgs {
    std::wstring name = L"T";
    int clockwise = 1;
    double diameter = 10.0;
    double corner = 0.0;
    double flute = 30.0;
    double total = 50.0;
    double taper = 0.0;
    double tip = 0.0;
    int recessed = 0;
    double ring = 0.0;
    int type = TOOL_DERIVED;
    double neck = 0.0;
    double spare = 0.0;
    Trace* outline = nullptr;
};

inline int createTool(const CutterArgs& s, MTool** out)
{
    return TOOLCreate(s.name.c_str(), s.clockwise, s.diameter, s.corner, s.flute, s.total, s.taper, s.tip, s.recessed,
                      s.ring, s.type, s.neck, s.spare, s.outline, out);
}

inline int setTool(const CutterArgs& s, MTool* tool)
{
    return TOOLSet(s.type, s.name.c_str(), s.clockwise, s.diameter, s.corner, s.flute, s.total, s.taper, s.tip,
                   s.recessed, s.ring, s.neck, s.spare, s.outline, tool);
}

// The type-12 test outline: a flat bottom of width 3, a wall up to 5 and a slope in to (1, 8), drawn in XY.
inline std::vector<TP> stepOutline() { return {{0, 0, 0}, {3, 0, 0}, {3, 5, 0}, {1, 8, 0}}; }

// One cutter of each type, named by its type.
struct TypedArgs {
    std::string name;
    int expectedType;
    CutterArgs args;
};

inline std::vector<TypedArgs> everyTypeArgs(Trace* outline)
{
    const double taper = 10.0;
    CutterArgs flat;
    CutterArgs ball;
    ball.corner = 5.0;
    CutterArgs bull;
    bull.corner = 2.0;
    CutterArgs taperFlat;
    taperFlat.taper = taper;
    CutterArgs taperBall;
    taperBall.taper = taper;
    taperBall.corner = 5.0 / std::cos(taper * 3.141592653589793 / 180.0);
    CutterArgs taperBull;
    taperBull.taper = taper;
    taperBull.corner = 2.0;
    CutterArgs outlineFlat;
    outlineFlat.type = TOOL_FLAT_OUTLINE;
    outlineFlat.recessed = 1;
    outlineFlat.ring = 3.0;
    CutterArgs necked;
    necked.type = TOOL_NECKED_FLAT;
    necked.neck = 4.0;
    necked.flute = 20.0;
    CutterArgs undercut;
    undercut.type = TOOL_UNDERCUT;
    undercut.diameter = 24.0;
    undercut.corner = 2.0;
    undercut.taper = taper;
    CutterArgs head;
    head.type = TOOL_HEAD_ON_NECK;
    head.corner = 5.0;
    head.neck = 4.0;
    CutterArgs fromTrace;
    fromTrace.type = TOOL_FROM_TRACE;
    fromTrace.outline = outline;
    fromTrace.spare = 0.25;
    return {{"Flat", TOOL_FLAT, flat},
            {"Ball", TOOL_BALL, ball},
            {"Bull", TOOL_BULL, bull},
            {"TaperFlat", TOOL_TAPER_FLAT, taperFlat},
            {"TaperBall", TOOL_TAPER_BALL, taperBall},
            {"TaperBull", TOOL_TAPER_BULL, taperBull},
            {"FlatOutline", TOOL_FLAT_OUTLINE, outlineFlat},
            {"NeckedFlat", TOOL_NECKED_FLAT, necked},
            {"Undercut", TOOL_UNDERCUT, undercut},
            {"HeadOnNeck", TOOL_HEAD_ON_NECK, head},
            {"FromTrace", TOOL_FROM_TRACE, fromTrace}};
}

// An expected profile point: position in the XZ plane, flags and outward normal (nx, nz).
struct ProfilePoint {
    double x, z;
    int flags;
    double nx, nz;
};

constexpr double kRoot2 = 0.70710678118654752;
const ProfilePoint kUpAt0_50{0, 50, 0, 0, 1};

// Expects the trace to hold exactly these points, in order.
inline void expectProfile(Trace* trace, const std::vector<ProfilePoint>& expected, double tol = 1e-5)
{
    const std::vector<RNode*> nodes = nodesOf(trace);
    ASSERT_EQ(nodes.size(), expected.size());
    for (size_t i = 0; i < nodes.size(); ++i) {
        const TracePt* pt = TRACEPointOf(nodes[i]);
        const ProfilePoint& e = expected[i];
        SCOPED_TRACE("point " + std::to_string(i));
        EXPECT_NEAR(pt->pos.x, e.x, tol);
        EXPECT_EQ(pt->pos.y, 0.0);
        EXPECT_NEAR(pt->pos.z, e.z, tol);
        EXPECT_EQ(pt->flags, e.flags);
        EXPECT_NEAR(pt->normal.x, e.nx, tol);
        EXPECT_EQ(pt->normal.y, 0.0);
        EXPECT_NEAR(pt->normal.z, e.nz, tol);
    }
}

// Centre of the circle through three points of the XZ plane (as (x, 0, z)).
inline Point3 circleCentreXZ(const Point3& a, const Point3& b, const Point3& c)
{
    const double d = 2.0 * (a.x * (b.z - c.z) + b.x * (c.z - a.z) + c.x * (a.z - b.z));
    const double a2 = a.x * a.x + a.z * a.z, b2 = b.x * b.x + b.z * b.z, c2 = c.x * c.x + c.z * c.z;
    return {(a2 * (b.z - c.z) + b2 * (c.z - a.z) + c2 * (a.z - b.z)) / d, 0.0,
            (a2 * (c.x - b.x) + b2 * (a.x - c.x) + c2 * (b.x - a.x)) / d};
}

inline double distXZ(const Point3& a, const Point3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Expects the stroked profile to be the exact one with each arc replaced by points on its circle whose chords keep
// within tol of it: every other point (flags, normal and all) appears in both, in the same order.
inline void expectStrokedWithin(Trace* exact, Trace* stroked, double tol)
{
    const std::vector<RNode*> e = nodesOf(exact);
    const std::vector<RNode*> s = nodesOf(stroked);
    size_t j = 0;
    for (size_t i = 0; i < e.size(); ++i) {
        const TracePt* pe = TRACEPointOf(e[i]);
        if (pe->flags & TRACEPT_ARC_MID) {
            ASSERT_TRUE(i > 0 && i + 1 < e.size());
            const Point3 centre = circleCentreXZ(TRACEPointOf(e[i - 1])->pos, pe->pos, TRACEPointOf(e[i + 1])->pos);
            const double rho = distXZ(centre, pe->pos);
            const Point3 end = TRACEPointOf(e[i + 1])->pos;
            Point3 previous = TRACEPointOf(s[j - 1])->pos;
            int inner = 0;
            while (j < s.size() && distXZ(TRACEPointOf(s[j])->pos, end) > 1e-9) {
                const TracePt* ps = TRACEPointOf(s[j]);
                EXPECT_NEAR(distXZ(ps->pos, centre), rho, 1e-9) << "stroked point off the arc";
                EXPECT_EQ(ps->flags, 0);
                EXPECT_NEAR(std::hypot(ps->normal.x, ps->normal.z), 1.0, 1e-9);
                const Point3 mid{(previous.x + ps->pos.x) / 2, 0, (previous.z + ps->pos.z) / 2};
                EXPECT_LE(rho - distXZ(mid, centre), tol);
                previous = ps->pos;
                ++inner;
                ++j;
            }
            ASSERT_LT(j, s.size()) << "arc end not found in the stroked profile";
            const Point3 mid{(previous.x + end.x) / 2, 0, (previous.z + end.z) / 2};
            EXPECT_LE(rho - distXZ(mid, centre), tol);
            EXPECT_GT(inner, 1);
            continue;
        }
        ASSERT_LT(j, s.size());
        const TracePt* ps = TRACEPointOf(s[j]);
        EXPECT_NEAR(distXZ(ps->pos, pe->pos), 0.0, 1e-12) << "point " << i;
        EXPECT_EQ(ps->flags, pe->flags) << "point " << i;
        ++j;
    }
    EXPECT_EQ(j, s.size());
}

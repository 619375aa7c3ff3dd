#include "display/ToolShapeDraw.h"

#include "display/gl_context.h"
#include "display/viewdraw.h"
#include "kernel/foundation/point_math.h"
#include "kernel/foundation/vector.h"
#include "kernel/kernel_test_support.h"
#include "kernel/shapes/tool_profile.h"

#include <GL/gl.h>

#include <atomic>
#include <cmath>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

using kestrova_test::OwnedTrace;

namespace {

constexpr ColorRGB kColourA{200, 40, 10};
constexpr ColorRGB kColourB{10, 60, 220};
const std::array<int, 3> kRgbA{200, 40, 10};
const std::array<int, 3> kRgbB{10, 60, 220};

// One profile point: position, direction vector and flags.
struct ProfilePoint {
    Point3 pos;
    Point3 normal{1, 0, 0};
    int32_t flags = 0;
};

Trace* makeProfile(const std::vector<ProfilePoint>& points)
{
    Trace* trace = kestrova_test::makeTrace({});
    for (const ProfilePoint& p : points) {
        TracePt pt{};
        pt.pos = p.pos;
        pt.normal = p.normal;
        pt.flags = p.flags;
        EXPECT_EQ(LSTAppend(trace, &pt), KRT_OK);
    }
    return trace;
}

// A straight profile of `count` points at radius 6 rising from z = -14 by 4, the points at the listed indices
// flagged as the end of the first zone.
Trace* makeMarkedProfile(int count, const std::vector<int>& marks)
{
    std::vector<ProfilePoint> points;
    for (int i = 0; i < count; ++i) points.push_back({{6.0, 0.0, -14.0 + 4.0 * i}});
    for (int m : marks) points[m].flags = TOOLPT_FLUTE_END;
    return makeProfile(points);
}

// What feedback mode reports of one vertex, taken back to world coordinates under the fixture's projection
// (window x, y = world x, y; depth from the glOrtho near -100 and far 100).
struct FedVertex {
    Point3 world;
    std::array<int, 3> rgb;
};

// One primitive of the feedback: 2 corners for a line, 3 for a triangle.
struct FedPrimitive {
    int corners = 0;
    FedVertex v[3];
};

template <typename Draw>
std::vector<FedPrimitive> feedBack(Draw draw)
{
    std::vector<GLfloat> buffer(1 << 18);
    glFeedbackBuffer(GLsizei(buffer.size()), GL_3D_COLOR, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    const GLint used = glRenderMode(GL_RENDER);
    EXPECT_GE(used, 0) << "feedback buffer overflow";
    std::vector<FedPrimitive> out;
    constexpr int kFloatsPerVertex = 7;
    for (GLint i = 0; i < used;) {
        FedPrimitive primitive;
        const GLfloat token = buffer[i];
        if (token == GL_POLYGON_TOKEN) {
            EXPECT_EQ(buffer[i + 1], 3.0f) << "polygon that is not a triangle";
            primitive.corners = 3;
            i += 2;
        } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            primitive.corners = 2;
            i += 1;
        } else {
            ADD_FAILURE() << "unexpected feedback token " << token;
            break;
        }
        for (int k = 0; k < primitive.corners; ++k, i += kFloatsPerVertex) {
            const GLfloat* f = &buffer[i];
            primitive.v[k].world = {f[0], f[1], 100.0 * (1.0 - 2.0 * f[2])};
            for (int c = 0; c < 3; ++c) primitive.v[k].rgb[c] = int(std::lround(f[3 + c] * 255.0));
        }
        out.push_back(primitive);
    }
    return out;
}

// Feedback positions are single precision, depth over a range of 200.
constexpr double kPlace = 2e-3;

::testing::AssertionResult nearPlaced(const Point3& got, const Point3& want, double tol = kPlace)
{
    if (ptDist(got, want) <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << got.x << ", " << got.y << ", " << got.z << ") is not ("
                                         << want.x << ", " << want.y << ", " << want.z << ")";
}

// Profile point `p` turned by θ (clockwise seen from +z) and placed at `origin` in the world axes.
Point3 onWorldAxis(const Point3& origin, const Point3& p, double theta)
{
    const double c = std::cos(theta), s = std::sin(theta);
    return {origin.x + p.x * c + p.y * s, origin.y - p.x * s + p.y * c, origin.z + p.z};
}

class ToolShape : public GlPixelTest {
protected:
    const Point3 centre{32, 32, 0};
};

} // namespace

// Every sector's two triangles per segment sit on the profile turned to the sector's two angles.
TEST_F(ToolShape, ShadedSectorsTurnTheProfileClockwiseAboutTheAxis)
{
    OwnedTrace profile(makeProfile({{{4, 0, -10}}, {{6, 0, 0}}, {{3, 2, 10}}}));
    const std::vector<Point3> pts{{4, 0, -10}, {6, 0, 0}, {3, 2, 10}};
    const Point3 zAxis{0, 0, 1};
    struct Case {
        int sectors;
        int drawn;
        const Point3* axis;
    };
    const Case cases[] = {{0, 20, nullptr}, {1, 20, &zAxis}, {2, 2, &zAxis}, {5, 5, nullptr}, {-3, 20, &zAxis}};
    for (const Case& c : cases) {
        SCOPED_TRACE("sectors " + std::to_string(c.sectors));
        int status = -99;
        const auto prims = feedBack([&] {
            status = GLDRAWToolShape(1, profile.t, &centre, c.axis, nullptr, &kColourA, &kColourB, c.sectors);
        });
        EXPECT_EQ(status, KRT_OK);
        EXPECT_EQ(GLDRAWToolScratchPoints(), 0);
        ASSERT_EQ(prims.size(), size_t(c.drawn * 2 * 2));
        const double step = 2 * std::numbers::pi / c.drawn;
        size_t k = 0;
        for (int sector = 0; sector < c.drawn; ++sector) {
            const double t0 = sector * step, t1 = (sector + 1) * step;
            for (int i = 1; i < 3; ++i) {
                const Point3 a0 = onWorldAxis(centre, pts[i - 1], t0), a1 = onWorldAxis(centre, pts[i], t0);
                const Point3 b0 = onWorldAxis(centre, pts[i - 1], t1), b1 = onWorldAxis(centre, pts[i], t1);
                const FedPrimitive& first = prims[k++];
                const FedPrimitive& second = prims[k++];
                ASSERT_EQ(first.corners, 3);
                EXPECT_TRUE(nearPlaced(first.v[0].world, a0));
                EXPECT_TRUE(nearPlaced(first.v[1].world, b0));
                EXPECT_TRUE(nearPlaced(first.v[2].world, b1));
                EXPECT_TRUE(nearPlaced(second.v[0].world, a0));
                EXPECT_TRUE(nearPlaced(second.v[1].world, b1));
                EXPECT_TRUE(nearPlaced(second.v[2].world, a1));
            }
        }
    }
}

// The wire strip of a profile without marks: the chord of point 1, then the profile's segments, per sector.
TEST_F(ToolShape, WireSectorsDrawTheFirstChordAndTheTurnedProfile)
{
    const std::vector<Point3> pts{{4, 0, -10}, {6, 0, 0}, {3, 0, 10}, {1, 0, 12}};
    OwnedTrace profile(makeProfile({{pts[0]}, {pts[1]}, {pts[2]}, {pts[3]}}));
    const int sectors = 6;
    const auto prims = feedBack(
        [&] { GLDRAWToolShape(0, profile.t, &centre, nullptr, nullptr, &kColourA, &kColourB, sectors); });
    ASSERT_EQ(prims.size(), size_t(sectors * 4));
    const double step = 2 * std::numbers::pi / sectors;
    size_t k = 0;
    for (int sector = 0; sector < sectors; ++sector) {
        const double t0 = sector * step, t1 = (sector + 1) * step;
        const FedPrimitive& chord = prims[k++];
        ASSERT_EQ(chord.corners, 2);
        EXPECT_TRUE(nearPlaced(chord.v[0].world, onWorldAxis(centre, pts[1], t0)));
        EXPECT_TRUE(nearPlaced(chord.v[1].world, onWorldAxis(centre, pts[1], t1)));
        for (int i = 1; i < 4; ++i) {
            const FedPrimitive& segment = prims[k++];
            ASSERT_EQ(segment.corners, 2);
            EXPECT_TRUE(nearPlaced(segment.v[0].world, onWorldAxis(centre, pts[i - 1], t1)));
            EXPECT_TRUE(nearPlaced(segment.v[1].world, onWorldAxis(centre, pts[i], t1)));
        }
    }
    EXPECT_EQ(GLDRAWToolScratchPoints(), 0);
}

// A given axis is read in the frame's axes; the cutter then stands on it: a point on the profile's axis lands on
// the world axis line, and a point at radius r keeps that distance from it and its height along it.
TEST_F(ToolShape, AxisAndFrameStandTheCutterOnTheAxisReadInTheFrame)
{
    // Frame axes X = world y, Y = world z, Z = world x.
    const Csys turnedFrame{{0, 0, 0}, {{0, 1, 0, 0, 0, 1, 1, 0, 0}}};
    const Point3 alongZ{0, 0, 1}, alongX{1, 0, 0}, slanted{0, 1, 1}, tooShort{0, 0, 5e-7};
    struct Case {
        const char* name;
        const Csys* frame;
        const Point3* axis;
        Point3 worldAxis; // the cutter axis in the world, unit
    };
    const double h = std::sqrt(0.5);
    const Case cases[] = {
        {"world frame, z axis", nullptr, &alongZ, {0, 0, 1}},
        {"world frame, x axis", nullptr, &alongX, {1, 0, 0}},
        {"turned frame, no axis", &turnedFrame, nullptr, {1, 0, 0}},
        {"turned frame, its x axis", &turnedFrame, &alongX, {0, 1, 0}},
        {"turned frame, slanted axis", &turnedFrame, &slanted, {h, 0, h}},
        {"turned frame, axis too short", &turnedFrame, &tooShort, {1, 0, 0}},
    };
    const std::vector<Point3> pts{{0, 0, -8}, {5, 0, -2}, {7, 0, 9}};
    OwnedTrace profile(makeProfile({{pts[0]}, {pts[1]}, {pts[2]}}));
    const int sectors = 8;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The placement as the axis-set product gives it.
        Matrix3 axes{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
        if (c.frame) axes = c.frame->axes;
        Matrix3 fromAxis;
        if (c.axis && FRAMEFromZ(c.axis, &fromAxis) == KRT_OK) XFMMultiply(&fromAxis, &axes, &axes);
        const auto prims = feedBack(
            [&] { GLDRAWToolShape(1, profile.t, &centre, c.axis, c.frame, &kColourA, &kColourB, sectors); });
        ASSERT_EQ(prims.size(), size_t(sectors * 4));
        for (int sector = 0; sector < sectors; ++sector) {
            const double theta = sector * 2 * std::numbers::pi / sectors;
            const double co = std::cos(theta), si = std::sin(theta);
            // Corner 0 of the segment's first triangle is A[i - 1], corner 2 of its second is A[i].
            const Point3 got[3] = {prims[sector * 4].v[0].world, prims[sector * 4 + 1].v[2].world,
                                   prims[sector * 4 + 3].v[2].world};
            for (int i = 0; i < 3; ++i) {
                const Point3 local{pts[i].x * co + pts[i].y * si, -pts[i].x * si + pts[i].y * co, pts[i].z};
                const Point3 want = pm::add(
                    centre, pm::add(pm::add(pm::scale(pm::row(axes, 0), local.x), pm::scale(pm::row(axes, 1), local.y)),
                                    pm::scale(pm::row(axes, 2), local.z)));
                EXPECT_TRUE(nearPlaced(got[i], want));
                const Point3 offset = pm::sub(got[i], centre);
                const double along = pm::dot(offset, c.worldAxis);
                EXPECT_NEAR(along, pts[i].z, kPlace);
                EXPECT_NEAR(pm::length(pm::addScaled(offset, c.worldAxis, -along)), pts[i].x, kPlace);
            }
        }
    }
}

TEST_F(ToolShape, NothingToTurnDrawsNothing)
{
    OwnedTrace onePoint(makeProfile({{{5, 0, 3}}}));
    OwnedTrace empty(makeProfile({}));
    struct Case {
        const char* name;
        Trace* profile;
        int shaded;
    };
    const Case cases[] = {{"one point, shaded", onePoint.t, 1}, {"one point, wire", onePoint.t, 0},
                          {"empty, shaded", empty.t, 1},        {"empty, wire", empty.t, 0},
                          {"no profile, shaded", nullptr, 1},   {"no profile, wire", nullptr, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int status = -99;
        const auto prims = feedBack(
            [&] { status = GLDRAWToolShape(c.shaded, c.profile, &centre, nullptr, nullptr, &kColourA, &kColourB, 20); });
        EXPECT_EQ(status, KRT_OK);
        EXPECT_TRUE(prims.empty());
        EXPECT_EQ(GLDRAWToolScratchPoints(), 0);
    }
}

TEST_F(ToolShape, MissingPlacementOrColourIsRefused)
{
    OwnedTrace profile(makeMarkedProfile(3, {}));
    const auto prims = feedBack([&] {
        EXPECT_EQ(GLDRAWToolShape(1, profile.t, nullptr, nullptr, nullptr, &kColourA, &kColourB, 4), KRT_ERR_ARG);
        EXPECT_EQ(GLDRAWToolShape(0, profile.t, &centre, nullptr, nullptr, nullptr, &kColourB, 4), KRT_ERR_ARG);
        EXPECT_EQ(GLDRAWToolShape(0, profile.t, &centre, nullptr, nullptr, &kColourA, nullptr, 4), KRT_ERR_ARG);
    });
    EXPECT_TRUE(prims.empty());
}

// Shaded: colour B up to the segment that ends the first run of marked points, colour A after it.
TEST_F(ToolShape, ShadedColourZonesFollowTheFirstRunOfMarks)
{
    struct Case {
        const char* name;
        std::vector<int> marks;
        std::string zones; // per segment 1..7: B or A
    };
    const Case cases[] = {
        {"no mark", {}, "BBBBBBB"},
        {"points 3 and 4", {3, 4}, "BBBBAAA"},
        {"point 1", {1}, "BAAAAAA"},
        {"a second run does not switch back", {2, 5, 6}, "BBAAAAA"},
        {"last point", {7}, "BBBBBBB"},
        {"first point is never tested", {0}, "BBBBBBB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OwnedTrace profile(makeMarkedProfile(8, c.marks));
        const int sectors = 3;
        const auto prims = feedBack(
            [&] { GLDRAWToolShape(1, profile.t, &centre, nullptr, nullptr, &kColourA, &kColourB, sectors); });
        ASSERT_EQ(prims.size(), size_t(sectors * 14));
        for (size_t k = 0; k < prims.size(); ++k) {
            const int segment = int(k % 14) / 2 + 1;
            const auto& want = c.zones[segment - 1] == 'A' ? kRgbA : kRgbB;
            for (int corner = 0; corner < 3; ++corner)
                EXPECT_EQ(prims[k].v[corner].rgb, want) << "segment " << segment;
        }
        EXPECT_EQ(GLDRAWToolScratchPoints(), 0);
    }
}

// Wire: the segment ending at the first marked point is already in colour A; chords at point 1 and at every
// later marked point, once each.
TEST_F(ToolShape, WireColourSwitchesAtTheFirstMarkAndChordsFollowTheMarks)
{
    struct Case {
        const char* name;
        std::vector<int> marks;
        // Per line in order: 'c' chord or 's' segment, the point index it ends at, and its colour.
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"no mark", {}, {"c1B", "s1B", "s2B", "s3B", "s4B", "s5B"}},
        {"points 3 and 4", {3, 4}, {"c1B", "s1B", "s2B", "s3A", "c3A", "s4A", "c4A", "s5A"}},
        {"point 1", {1}, {"c1A", "s1A", "s2A", "s3A", "s4A", "s5A"}},
        {"points 1 and 2", {1, 2}, {"c1A", "s1A", "s2A", "c2A", "s3A", "s4A", "s5A"}},
        {"points 2 and 5", {2, 5}, {"c1B", "s1B", "s2A", "c2A", "s3A", "s4A", "s5A", "c5A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OwnedTrace profile(makeMarkedProfile(6, c.marks));
        const int sectors = 4;
        const auto prims = feedBack(
            [&] { GLDRAWToolShape(0, profile.t, &centre, nullptr, nullptr, &kColourA, &kColourB, sectors); });
        ASSERT_EQ(prims.size(), sectors * c.lines.size());
        const double step = 2 * std::numbers::pi / sectors;
        for (size_t k = 0; k < prims.size(); ++k) {
            const std::string& want = c.lines[k % c.lines.size()];
            const int sector = int(k / c.lines.size());
            const int i = want[1] - '0';
            const Point3 end{6.0, 0.0, -14.0 + 4.0 * i}, start{6.0, 0.0, -14.0 + 4.0 * (i - 1)};
            const FedPrimitive& line = prims[k];
            ASSERT_EQ(line.corners, 2);
            if (want[0] == 'c') {
                EXPECT_TRUE(nearPlaced(line.v[0].world, onWorldAxis(centre, end, sector * step))) << want;
            } else {
                EXPECT_TRUE(nearPlaced(line.v[0].world, onWorldAxis(centre, start, (sector + 1) * step))) << want;
            }
            EXPECT_TRUE(nearPlaced(line.v[1].world, onWorldAxis(centre, end, (sector + 1) * step))) << want;
            EXPECT_EQ(line.v[0].rgb, want[2] == 'A' ? kRgbA : kRgbB) << want;
        }
    }
}

// Lit by a light straight down the z axis, a vertex shows its normal's z component: the direction vector turned
// to the side of the triangle's winding, never the winding normal itself (horizontal on this cylinder).
TEST_F(ToolShape, ShadedNormalsAreDirectionVectorsFacingTheWinding)
{
    lightFrom({0, 0, 1});
    const ColorRGB grey{250, 250, 250};
    struct Case {
        Point3 normal;
        bool descending; // profile from top to bottom, which winds the triangles outward
        int brightness;
    };
    const Case cases[] = {
        {{0.6, 0, 0.8}, true, 200},    // outward and up: kept
        {{-0.6, 0, -0.8}, true, 200},  // inward and down: reversed to outward and up
        {{-0.6, 0, 0.8}, true, 0},     // inward and up: reversed to outward and down
        {{0.6, 0, 0.8}, false, 0},     // a rising profile winds inward: reversed to inward and down
        {{-0.6, 0, 0.8}, false, 200},  // inward and up: kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "normal (" << c.normal.x << ", " << c.normal.z << ")"
                                          << (c.descending ? " descending" : " rising"));
        std::vector<ProfilePoint> pts{{{8, 0, 10}, c.normal}, {{8, 0, 0}, c.normal}, {{8, 0, -10}, c.normal}};
        if (!c.descending) std::swap(pts[0], pts[2]);
        OwnedTrace profile(makeProfile(pts));
        const auto prims =
            feedBack([&] { GLDRAWToolShape(1, profile.t, &centre, nullptr, nullptr, &grey, &grey, 12); });
        ASSERT_EQ(prims.size(), size_t(12 * 4));
        for (const FedPrimitive& p : prims)
            for (int corner = 0; corner < 3; ++corner) EXPECT_NEAR(p.v[corner].rgb[0], c.brightness, 2);
    }
    glDisable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
}

TEST_F(ToolShape, StripsStopAtTheShorterCopyAndSkipMissingOnes)
{
    OwnedTrace three(makeMarkedProfile(3, {}));
    OwnedTrace five(makeMarkedProfile(5, {}));
    struct Case {
        const char* name;
        Trace* a;
        Trace* b;
        size_t shadedTriangles, wireLines;
    };
    const Case cases[] = {{"shorter first copy", three.t, five.t, 4, 3},
                          {"shorter second copy", five.t, three.t, 4, 3},
                          {"no first copy", nullptr, five.t, 0, 0},
                          {"no second copy", five.t, nullptr, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(feedBack([&] { GLDRAWProfileStripShaded(&kColourA, &kColourB, c.a, c.b); }).size(),
                  c.shadedTriangles);
        EXPECT_EQ(feedBack([&] { GLDRAWProfileStripWire(&kColourA, &kColourB, c.a, c.b); }).size(), c.wireLines);
    }
}

namespace {

// Lines the host target received on the calling thread.
thread_local std::vector<std::pair<Point3, Point3>> hostLines;

void ignoreColour(CRhinoViewport*, unsigned int) {}
void recordLine(CRhinoViewport*, const Point3* p0, const Point3* p1) { hostLines.push_back({*p0, *p1}); }
void ignorePoint(CRhinoViewport*, const Point3*) {}
constexpr ViewHostDrawing kRecordingCalls{ignoreColour, recordLine, ignorePoint};
// Never dereferenced: the recording calls ignore the viewport.
CRhinoViewport* const kRecordingViewport = reinterpret_cast<CRhinoViewport*>(alignof(std::max_align_t));

} // namespace

// Wire drawing into the host target needs no OpenGL context, so threads can draw cutters at once: each has its own
// scratch copies and draws exactly its own profile every time.
TEST(ToolShapeThreads, EachThreadTurnsItsOwnCopies)
{
    VIEWSetHostTarget(kRecordingViewport, &kRecordingCalls);
    VIEWUseHostViewport();
    std::atomic<int> wrong{0};
    auto drawMany = [&wrong](int count, double radius) {
        std::vector<ProfilePoint> pts;
        for (int i = 0; i < count; ++i) pts.push_back({{radius, 0.0, double(i)}});
        Trace* profile = makeProfile(pts);
        const Point3 origin{0, 0, 0};
        const int sectors = 7;
        for (int round = 0; round < 300; ++round) {
            hostLines.clear();
            if (GLDRAWToolShape(0, profile, &origin, nullptr, nullptr, &kColourA, &kColourB, sectors) != KRT_OK)
                ++wrong;
            bool right = hostLines.size() == size_t(sectors * count);
            for (const auto& [p0, p1] : hostLines)
                right = right && std::fabs(ptLenXY(p0) - radius) < 1e-9 && std::fabs(ptLenXY(p1) - radius) < 1e-9;
            if (!right || GLDRAWToolScratchPoints() != 0) ++wrong;
        }
        LSTDestroy(&profile);
    };
    std::thread first(drawMany, 9, 3.0);
    std::thread second(drawMany, 4, 11.0);
    drawMany(6, 7.0);
    first.join();
    second.join();
    VIEWUseOpenGL();
    VIEWSetHostTarget(nullptr, nullptr);
    EXPECT_EQ(wrong.load(), 0);
}

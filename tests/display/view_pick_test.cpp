// Picking, region tests and snaps of the view interface in the host's four views, against a brute-force
// reference (tests/tools/view_pick_reference.py) that projects through each view's own world-to-screen matrix
// with NumPy and measures with Shapely: random polylines and meshes, pick pixels near them and anywhere on the
// port.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "database/MCurve.h"
#include "database/MDataBase.h"
#include "database/MSurface.h"
#include "database/model_fixtures.h"
#include "display/MDBaseViewInterface.h"
#include "framework/KdrDoc.h"
#include "display/SnapResult.h"
#include "display/ViewState.h"
#include "display/pick_view.h"
#include "kernel/foundation/array.h"
#include "kernel/kernel_test_support.h"
#include "kernel/mesh/mesh_fixture.h"
#include "kernel/mesh/offsets_fixture.h"
#include "kernel/mesh/mesh_transform.h"
#include "platform/mfc/snap_support.h"
#include "platform/opennurbs/ON_Viewport.h"
#include "platform/rhino/CRhinoView.h"
#include "platform/rhino/CRhinoViewport.h"
#include "platform/rhino/rhino_test_support.h"

using namespace kestrova_test;
using offsettest::pointOf;
using offsettest::terrain;

namespace {

// A point array of the positions, freed with the holder.
struct Points {
    // Owned by this holder. Tests hand it to the picks as a raw pointer, so the holder has to
    // outlive every call that uses it.
    ElemArray* a = nullptr;
    explicit Points(const std::vector<Point3>& positions)
    {
        // One slot more than there are positions, so the requested capacity is at least 1 even for
        // an empty list.
        ARRCreate(sizeof(Point3), int(positions.size()) + 1, 10, &a);
        for (const Point3& p : positions) ARRAppend(&p, a);
    }
    ~Points() { ARRFree(a); }
    // A copy would hold the same array and free it a second time.
    Points(const Points&) = delete;
    Points& operator=(const Points&) = delete;
};

// Takes over a mesh on brace initialisation and frees it at the end of the scope. Each mesh
// belongs in one holder only, because every holder frees what it points to.
struct OwnedMesh {
    Mesh* m;
    ~OwnedMesh() { MESHFree(&m); }
};

// Collects the reference's input as text, one case per line: a word, then numbers that each bring
// their own leading space. The word therefore comes first, and End() closes the line before the
// next word.
class Cases {
public:
    Cases& operator<<(const char* word)
    {
        out_ << word;
        return *this;
    }
    Cases& operator<<(double value)
    {
        char text[40];
        // 17 significant digits bring a double back exactly, so the reference works on the very
        // values the view interface was given. The longest such text, about 25 characters with the
        // space, fits the buffer.
        std::snprintf(text, sizeof text, " %.17g", value);
        out_ << text;
        return *this;
    }
    Cases& operator<<(const Point3& p) { return *this << p.x << p.y << p.z; }
    void End() { out_ << '\n'; }
    std::string Text() const { return out_.str(); }

private:
    std::ostringstream out_;
};

class ViewPick : public rhino_test::DocumentTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first, then the four views are made. A failed assertion here keeps
        // the test body from running.
        DocumentTest::SetUp();
        ASSERT_TRUE(RhinoApp().CreateStandardViews(320, 240));
    }

    // The view's projection as the reference reads it.
    static void WriteView(Cases& cases, const CRhinoView* view)
    {
        const ON_Viewport& vp = view->Viewport().VP();
        ON_Xform m;
        ASSERT_TRUE(vp.GetXform(ON::world_cs, ON::screen_cs, m));
        // The call hands out all six frustum limits together; only the near distance n goes into
        // the record.
        double l, r, b, t, n, f;
        ASSERT_TRUE(vp.GetFrustum(&l, &r, &b, &t, &n, &f));
        // The record is the word and 30 numbers: the 4x4 matrix row by row, 1 or 0 for
        // perspective, the camera's location and three axes, and the near distance. Later cases do
        // not name their view, so this line has to come before them.
        cases << "view";
        for (const auto& row : m.m_xform)
            for (double value : row) cases << value;
        cases << (vp.IsPerspectiveProjection() ? 1.0 : 0.0);
        for (const ON_3dPoint& p : {vp.CameraLocation(), vp.CameraX(), vp.CameraY(), vp.CameraZ()})
            cases << p.x << p.y << p.z;
        cases << n;
        cases.End();
    }

    // Runs the reference over the cases; its report.
    static void Judge(const std::string& text, int expectedCases)
    {
        const std::string path = ::testing::TempDir() + "kestrova_view_pick.txt";
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the reference opens it.
        std::ofstream(path) << text;
        std::string output;
        const bool ran =
            snap_test::RunCommand("/usr/bin/python3 " KESTROVA_TEST_TOOLS "/view_pick_reference.py " + path, &output);
        // Removed before the expectations, so the file goes away whether or not the reference
        // agrees.
        std::remove(path.c_str());
        EXPECT_TRUE(ran) << output;
        // Stays 0 when the report has no count, so a reference that ran but judged nothing fails
        // the last expectation. The last "checked " in the output counts, and 8 is the length of
        // that word with its space.
        int checked = 0;
        const size_t at = output.rfind("checked ");
        if (at != std::string::npos) checked = std::atoi(output.c_str() + at + 8);
        // Nearly every case is judged: only those within a hair of the limit or tied are passed over.
        EXPECT_GT(checked, expectedCases * 9 / 10) << output;
    }
};

// In each view, random geometry is put to the view interface, and every question is written to one
// record together with its answer. The reference then judges all records in a single run at the
// end, so a wrong pick or region answer shows up there and not at the call.
TEST_F(ViewPick, PicksRegionsAndSnapsAgreeWithTheReferenceInEveryView)
{
    // The fixed seed repeats the same cases on each run of a build. All draws share this
    // generator, so adding or moving one changes every case after it.
    std::mt19937 rng(7100);
    std::uniform_real_distribution<double> coordinate(-8.0, 8.0), offset(-9.0, 9.0), unit(0.0, 1.0);
    std::uniform_int_distribution<int> length(1, 6);
    // Shared by the interfaces of all four views and by the test's own projections and frame
    // reads, which is why the pick view is set again before each of those.
    CViewState state;
    Cases cases;
    int total = 0;
    int hits = 0, surfaceHits = 0, inside = 0;
    for (const wchar_t* name : {L"Top", L"Front", L"Right", L"Perspective"}) {
        CRhinoView* view = RhinoApp().FindView(name);
        ASSERT_NE(view, nullptr);
        MDBaseViewInterface viewInterface(nullptr, &state);
        viewInterface.SetView(view);
        WriteView(cases, view);
        int left, right, bottom, top;
        ASSERT_TRUE(view->Viewport().VP().GetScreenPort(&left, &right, &bottom, &top));
        const auto anywhere = [&] {
            // Interpolates between the port's edges, whichever of top and bottom is larger. On a
            // port from 0 to 320, a draw of 0.25 gives x = 80.
            return PickContext{left + unit(rng) * (right - left), top + unit(rng) * (bottom - top)};
        };
        // A pick a few pixels from a point of the geometry, or anywhere on the port.
        const auto pickNear = [&](const Point3& p) {
            double x = 0, y = 0;
            state.SetPickView(view);
            // A quarter of the picks ignore the point, and so do those whose point does not
            // project. The others land up to 9 pixels away along each axis, nearly 13 along the
            // diagonal, to give both hits and misses.
            if (unit(rng) < 0.25 || !state.ProjectToScreen(p, &x, &y)) return anywhere();
            return PickContext{x + offset(rng), y + offset(rng)};
        };

        // Polylines: pick, snap to ends and middles, region.
        for (int k = 0; k < 60; ++k) {
            std::vector<Point3> positions(length(rng));
            for (Point3& p : positions) p = {coordinate(rng), coordinate(rng), coordinate(rng)};
            const Points points(positions);
            // A single point makes no polyline, so the trace is null. Such a case tests only
            // PickCurve on the point array; the snap and region parts skip it.
            OwnedTrace trace(positions.size() > 1 ? makePolyline(positions) : nullptr);
            const auto writePoints = [&] {
                // The count goes first so the reader knows where the points end: two points give a
                // 2 and then six coordinates.
                cases << double(positions.size());
                for (const Point3& p : positions) cases << p;
            };
            for (int j = 0; j < 4; ++j) {
                const Point3& along = positions[j % positions.size()];
                // Even rounds aim at a vertex, odd ones at the middle between it and the next. The
                // index wraps: with four points, round 3 takes the middle between the last and the
                // first, which need not lie on the polyline.
                const Point3 mid = positions.size() > 1
                                       ? Point3{(along.x + positions[(j + 1) % positions.size()].x) / 2,
                                                (along.y + positions[(j + 1) % positions.size()].y) / 2,
                                                (along.z + positions[(j + 1) % positions.size()].z) / 2}
                                       : along;
                const PickContext pick = pickNear(j % 2 ? mid : along);
                // The distance is recorded on a miss too, so a call that leaves it alone shows as
                // -7.
                double distance = -7;
                const bool hit = viewInterface.PickCurve(points.a, &pick, &distance);
                hits += hit;
                cases << "curve";
                writePoints();
                cases << pick.x << pick.y << (hit ? 1.0 : 0.0) << distance;
                cases.End();
                ++total;
                if (positions.size() < 2) continue;
                SnapResult result;
                // A value to recognise if the snap reports success without setting the kind.
                result.kind = -1;
                const bool found = viewInterface.SnapCurve(SNAP_END | SNAP_MIDDLE, &pick, trace.t, &result);
                cases << "snap";
                writePoints();
                cases << pick.x << pick.y << (found ? 1.0 : 0.0) << result.point << double(result.kind);
                cases.End();
                ++total;
            }
            if (positions.size() < 2) continue;
            // A window in the view frame about the first point.
            Csys frame;
            // Without a pick view GetPickFrame answers the world frame, and the window would then
            // be laid out in the wrong plane.
            state.SetPickView(view);
            state.GetPickFrame(&frame);
            const Point3 x{frame.axes.m[0], frame.axes.m[1], frame.axes.m[2]};
            const Point3 y{frame.axes.m[3], frame.axes.m[4], frame.axes.m[5]};
            const Point3 z{frame.axes.m[6], frame.axes.m[7], frame.axes.m[8]};
            const Point3 d{positions[0].x - frame.origin.x, positions[0].y - frame.origin.y,
                           positions[0].z - frame.origin.z};
            // The dot products turn the first point into frame coordinates. The window's centre is
            // shifted from it by up to 3 units and its half sizes run from 1 to 12, so some
            // windows hold the polyline and others cut or miss it.
            const double u = dot(d, x) + offset(rng) / 3, v = dot(d, y) + offset(rng) / 3;
            const double hu = 1 + 11 * unit(rng), hv = 1 + 11 * unit(rng);
            const double u0 = u - hu, u1 = u + hu, v0 = v - hv, v1 = v + hv;
            // The way back from frame coordinates to the world, with the window 10 units down the
            // frame's z axis. The record carries only the four limits, so the answer must not
            // depend on that depth.
            const auto world = [&](double a, double b) {
                return Point3{frame.origin.x + a * x.x + b * y.x - 10 * z.x, frame.origin.y + a * x.y + b * y.y - 10 * z.y,
                              frame.origin.z + a * x.z + b * y.z - 10 * z.z};
            };
            OwnedTrace region(makePolyline({world(u0, v0), world(u1, v0), world(u1, v1), world(u0, v1), world(u0, v0)}));
            const std::vector<Point3> before = positionsOf(trace.t), regionBefore = positionsOf(region.t);
            const bool in = viewInterface.CurveInRegion(region.t, trace.t);
            inside += in;
            cases << "region" << u0 << v0 << u1 << v1;
            writePoints();
            cases << (in ? 1.0 : 0.0);
            cases.End();
            ++total;
            // The callers' traces stay as they were to the last bit.
            const std::vector<Point3> after = positionsOf(trace.t), regionAfter = positionsOf(region.t);
            // Checked before the loop, which indexes both lists. Bytes are compared because 0.0
            // and -0.0 are equal as doubles.
            ASSERT_EQ(after.size(), before.size());
            for (size_t i = 0; i < after.size(); ++i) ASSERT_EQ(std::memcmp(&after[i], &before[i], sizeof(Point3)), 0);
            for (size_t i = 0; i < regionAfter.size(); ++i)
                ASSERT_EQ(std::memcmp(&regionAfter[i], &regionBefore[i], sizeof(Point3)), 0);
        }

        // Meshes: a small terrain, picked, snapped to its feature vertices, tested against windows.
        for (int k = 0; k < 8; ++k) {
            OwnedMesh mesh{terrain(rng, 3, 3, coordinate(rng) - 3, coordinate(rng) - 3, 1.5 + unit(rng), -3, 3)};
            ASSERT_NE(mesh.m, nullptr);
            // Three corners per live triangle, in order and with shared vertices repeated, so the
            // triangle count written below is a third of the size.
            std::vector<Point3> corners;
            for (int t = 0; t < mesh.m->trianglecount; ++t) {
                if (mesh.m->triangles[t].flags & MESH_TRIANGLE_FLAGGED) continue;
                MeshVertex* c[3];
                ASSERT_EQ(MESHGetTriangleVertices(&mesh.m->triangles[t], c), 0);
                for (const MeshVertex* corner : c) corners.push_back(pointOf(corner));
            }
            // Vertices neither deleted nor without edges. These point into the mesh's own array,
            // so the mesh must not change while they are in use.
            std::vector<const MeshVertex*> used;
            for (int i = 0; i < mesh.m->vertexcount; ++i)
                if (!(mesh.m->vertices[i].flags & MESH_VERTEX_DELETED) && mesh.m->vertices[i].edgelistcount > 0)
                    used.push_back(&mesh.m->vertices[i]);
            for (int j = 0; j < 8; ++j) {
                // Steps of 7 spread the picks over the mesh: among 24 corners they take 0, 7, 14,
                // 21, 4, 11, 18 and 1.
                const PickContext pick = pickNear(corners[(j * 7) % corners.size()]);
                double distance = 0;
                const bool hit = viewInterface.PickSurface(mesh.m, &pick, &distance);
                surfaceHits += hit;
                cases << "surface" << double(corners.size() / 3);
                for (const Point3& p : corners) cases << p;
                cases << pick.x << pick.y << (hit ? 1.0 : 0.0);
                cases.End();
                ++total;

                // The vertex snap takes whole pixels, so the record holds these truncated values
                // and not the pick: from x = 101.8 both sides measure from 101.
                const int wx = int(pick.x), wy = int(pick.y);
                SnapResult result;
                const bool found = viewInterface.SnapMeshVertex(0, wx, wy, mesh.m, &result);
                cases << "vertex" << double(used.size());
                for (const MeshVertex* vertex : used) cases << pointOf(vertex) << double(MESHIsFeatureVertex(vertex));
                cases << double(wx) << double(wy) << (found ? 1.0 : 0.0) << result.point;
                cases.End();
                ++total;
                if (found) {
                    // The reference gets only the answer and the point, so the other fields are
                    // checked here, and only after a successful snap.
                    EXPECT_EQ(result.kind, 1);
                    EXPECT_EQ(result.objectType, 16);
                    EXPECT_EQ(result.object, mesh.m);
                    EXPECT_EQ(result.windowX, wx);
                    EXPECT_EQ(result.windowY, wy);
                }
            }
            // A window about a vertex in the view frame.
            Csys frame;
            state.SetPickView(view);
            state.GetPickFrame(&frame);
            const Point3 x{frame.axes.m[0], frame.axes.m[1], frame.axes.m[2]};
            const Point3 y{frame.axes.m[3], frame.axes.m[4], frame.axes.m[5]};
            const Point3 z{frame.axes.m[6], frame.axes.m[7], frame.axes.m[8]};
            for (int j = 0; j < 4; ++j) {
                const Point3 c = pointOf(used[(j * 5) % used.size()]);
                const Point3 d{c.x - frame.origin.x, c.y - frame.origin.y, c.z - frame.origin.z};
                const double u = dot(d, x) + offset(rng) / 2, v = dot(d, y) + offset(rng) / 2;
                const double hu = 1 + 8 * unit(rng), hv = 1 + 8 * unit(rng);
                const double u0 = u - hu, u1 = u + hu, v0 = v - hv, v1 = v + hv;
                const auto world = [&](double a, double b) {
                    return Point3{frame.origin.x + a * x.x + b * y.x - 5 * z.x, frame.origin.y + a * x.y + b * y.y - 5 * z.y,
                                  frame.origin.z + a * x.z + b * y.z - 5 * z.z};
                };
                OwnedTrace region(
                    makePolyline({world(u0, v0), world(u1, v0), world(u1, v1), world(u0, v1), world(u0, v0)}));
                const bool in = viewInterface.SurfaceInRegion(region.t, mesh.m);
                inside += in;
                // Only the vertices are recorded, without triangles, so the reference decides from
                // their positions alone.
                cases << "sregion" << u0 << v0 << u1 << v1 << double(used.size());
                for (const MeshVertex* vertex : used) cases << pointOf(vertex);
                cases << (in ? 1.0 : 0.0);
                cases.End();
                ++total;
            }
        }
    }
    // The sample holds both answers of every question.
    EXPECT_GT(hits, 20);
    EXPECT_GT(surfaceHits, 20);
    EXPECT_GT(inside, 10);
    // The total counts questions only; the four view records are not part of it.
    Judge(cases.Text(), total);
}

// Puts the same picks and windows to the database and to a separate interface on the same view.
// With one curve and one surface stored, each list must hold one object when the direct call says
// yes and none otherwise.
TEST_F(ViewPick, PicksRegionsAndSnapOptionsThroughTheDatabaseAnswerAsTheDirectCalls)
{
    MDataBase db;
    MDBaseViewInterface* slot = db.GetViewInterface();
    ASSERT_NE(slot, nullptr);
    CRhinoView* view = RhinoApp().FindView(L"Top");
    ASSERT_TRUE(EightPixelsAUnit(view));
    slot->SetView(view);
    MDBaseViewInterface direct(nullptr, CViewState::GetInstance());
    direct.SetView(view);
    // Declared before the curve and the surface, which get its raw pointer, so it is destroyed
    // after them.
    auto onLayer = model_test::layer();
    const std::vector<Point3> positions{{-4, 1, -3}, {2, -2, 1}, {5, 3, 4}};
    auto curve = std::make_unique<MCurve>(makePolyline(positions), &db);
    curve->SetLayer(onLayer.get());
    ASSERT_GE(db.AddCurve(curve.get()), 0);
    auto surface = std::make_unique<MSurface>(meshtest::fromArrays(model_test::flatGrid(3, 3)), &db);
    surface->SetLayer(onLayer.get());
    ASSERT_GE(db.AddSurface(surface.get()), 0);
    // The lists do not own the objects.
    struct Unlist {
        MDataBase& db;
        ~Unlist()
        {
            db.GetCurveList()->RemoveAll();
            db.GetSurfaceList()->RemoveAll();
        }
    } unlist{db};
    const Points points(positions);

    std::mt19937 rng(71);
    // Picks about the middle of the grid.
    double cx = 0, cy = 0;
    CViewState::GetInstance()->SetPickView(view);
    ASSERT_TRUE(CViewState::GetInstance()->ProjectToScreen({1.5, 1.5, 0}, &cx, &cy));
    std::uniform_real_distribution<double> px(cx - 60, cx + 60), py(cy - 60, cy + 60), coordinate(-6, 6);
    int curveHits = 0, surfaceHits = 0;
    for (int k = 0; k < 300; ++k) {
        const PickContext pick{px(rng), py(rng)};
        // Both start from the same value, so they also agree when a miss leaves them unwritten.
        double want = -3, got = -3;
        const bool hit = direct.PickCurve(points.a, &pick, &want);
        EXPECT_EQ(curve->Pick(&pick, &got), hit);
        EXPECT_EQ(got, want);
        // The returned list belongs to the caller. Deleting a CObList does not delete its
        // elements, so the curve survives.
        std::unique_ptr<CObList> picked(db.PickCurves(&pick, 0x8));
        EXPECT_EQ(picked->GetCount(), hit ? 1 : 0);
        curveHits += hit;

        // Overwrites want, so the curve's distances have to be compared before this.
        const bool onSurface = direct.PickSurface(surface->GetKernelObject(), &pick, &want);
        std::unique_ptr<CObList> pickedSurfaces(db.PickSurfaces(&pick, 0x10));
        EXPECT_EQ(pickedSurfaces->GetCount(), onSurface ? 1 : 0);
        surfaceHits += onSurface;

        // The width is 9 plus a draw from -6 to 6, so it lies between 3 and 15 and x1 stays right
        // of x0; the height is fixed at 9.
        const double x0 = coordinate(rng), x1 = x0 + 3 + coordinate(rng) + 6, y0 = coordinate(rng), y1 = y0 + 9;
        // A window in the top view's frame, above the model.
        OwnedTrace region(makePolyline({{x0, y0, 20}, {x1, y0, 20}, {x1, y1, 20}, {x0, y1, 20}, {x0, y0, 20}}));
        const bool curveInside = direct.CurveInRegion(region.t, curve->GetKernelObject());
        std::unique_ptr<CObList> found(db.FindCurvesInRegion(region.t, 0x8));
        EXPECT_EQ(found->GetCount(), curveInside ? 1 : 0);
        const bool surfaceInside = direct.SurfaceInRegion(region.t, surface->GetKernelObject());
        std::unique_ptr<CObList> foundSurfaces(db.FindSurfacesInRegion(region.t, 0x10));
        EXPECT_EQ(foundSurfaces->GetCount(), surfaceInside ? 1 : 0);
    }
    EXPECT_GT(curveHits, 3);
    EXPECT_GT(surfaceHits, 3);

    // A reference into the process-wide document. Changes would carry over to later tests, hence
    // the reset to defaults at the end.
    KdrDisplaySettings& display = CKdrDoc::GetInstance()->m_display;
    for (const auto& [start, direction] : {std::pair<BYTE, BYTE>{1, 0}, {0, 1}, {0, 0}}) {
        display.showCurveStart = start;
        display.showCurveDirection = direction;
        // The two sets start from different values, so they cannot match unless the calls write
        // them.
        BYTE s1 = 9, d1 = 9, s2 = 7, d2 = 7;
        double t1 = 0, t2 = 1;
        db.GetSnapOptions(&s1, &d1, &t1);
        direct.GetSnapOptions(&s2, &d2, &t2);
        EXPECT_EQ(s1, start);
        EXPECT_EQ(d1, direction);
        EXPECT_EQ(s1, s2);
        EXPECT_EQ(d1, d2);
        EXPECT_EQ(t1, 0.1);
        EXPECT_EQ(t2, 0.1);
    }
    display = KdrDisplaySettings{};
}

} // namespace

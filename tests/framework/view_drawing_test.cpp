// The current operation in the host's views, captured and read back: the project's mesh shaded, the project's
// lattice (its relief combined) in wire views in the layer colour, a tracing's curves in red, nothing while the browser is hidden;
// and the box the host clips and zooms to, which holds a relief taller than the fixed shaded cube.

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

#include "database/MDataBase.h"
#include "display/DisplayMeshBuffers.h"
#include "display/MDBaseViewInterface.h"
#include "framework/dome_probes.h"
#include "framework/dome_project.h"
#include "framework/PlugInEnvironment.h"
#include "kernel/foundation/run_state.h"
#include "kernel/heightgrid/gbuff.h"
#include "platform/mfc/CToolBar.h"
#include "platform/rhino/CRhinoApp.h"
#include "platform/rhino/CRhinoDoc.h"
#include "platform/rhino/CRhinoMainFrame.h"
#include "platform/rhino/CRhinoView.h"
#include "platform/rhino/view_picture.h"
#include "plugin/KestrovaCmdHandler.h"
#include "plugin/KestrovaPlugIn.h"
#include "project/ROpman.h"
#include "project/ReliefObject.h"
#include "project/Rop.h"

namespace {

using rhino_test::CaptureAndRead;
using rhino_test::FromColor;
using rhino_test::Picture;
using rhino_test::Rgb;
using rhino_test::ScreenXform;
using rhino_test::ToScreen;

constexpr int kWidth = 200, kHeight = 150;
const Rgb kBackground = FromColor(RhinoViewBackgroundColor);
const Rgb kLayer{0, 0, 255};
const Rgb kRed{255, 0, 0};

using dome_project::Dome;
using dome_project::kNx;
using dome_project::kNy;

// What the views drew from the project's arrays themselves, edge by edge and through client arrays, before those
// arrays went to OpenGL once: the reference the plug-in's pictures must match pixel for pixel. Shaded, the mesh in
// the main pass's state (the material, colour tracking, culling and lighting it sets); otherwise the grid's lattice
// one host line an edge in the layer colour.
class ArraysThemselves : public CRhinoDrawCallback {
public:
    const RopWorkspaceParams* mesh = nullptr;
    const GBuff* grid = nullptr;

    void DrawPassTwo(CRhinoViewport& vp, CRhinoDoc&) override
    {
        if (vp.DisplayMode() == ON::shaded_display) {
            DrawMesh();
            return;
        }
        const ON_Color previous = vp.SetDrawColor(ON_Color(kLayer.r, kLayer.g, kLayer.b));
        const auto node = [this](int i, int j) {
            return ON_3dPoint(grid->range[0] + i * grid->dx, grid->range[2] + j * grid->dy,
                              grid->heights[i * grid->ny + j]);
        };
        for (int i = 0; i < grid->nx; ++i)
            for (int j = 0; j < grid->ny; ++j) {
                if (j + 1 < grid->ny) vp.DrawLine(node(i, j), node(i, j + 1));
                if (i + 1 < grid->nx) vp.DrawLine(node(i, j), node(i + 1, j));
            }
        vp.SetDrawColor(previous);
    }

private:
    void DrawMesh() const
    {
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glShadeModel(GL_SMOOTH);
        const GLfloat ambient[] = {0.3f, 0.3f, 0.3f, 0.2f}, specular[] = {1, 1, 1, 1};
        const GLfloat diffuse[] = {0.3f, 0.3f, 0.3f, 1}, emission[] = {0, 0, 0, 1};
        glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 128);
        glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emission);
        glEnable(GL_COLOR_MATERIAL);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CCW);
        glEnable(GL_LIGHTING);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glVertexPointer(3, GL_DOUBLE, 0, mesh->meshVertices->data());
        glNormalPointer(GL_DOUBLE, 0, mesh->meshNormals->data());
        glColorPointer(3, GL_FLOAT, 0, mesh->meshColors->data());
        glDrawElements(GL_TRIANGLES, GLsizei(mesh->meshIndices->size()), GL_UNSIGNED_INT, mesh->meshIndices->data());
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
        glFlush();
        glPopAttrib();
    }
};

// Pixels in which the two pictures differ.
int Differing(const Picture& a, const Picture& b)
{
    if (a.width != b.width || a.height != b.height) return a.width * a.height;
    int differing = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (!(a.At(x, y) == b.At(x, y))) ++differing;
    return differing;
}

class ViewDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!CRhinoView::HaveDisplay()) GTEST_SKIP() << "no X display; run the tests under xvfb-run -a";
        RhinoApp().FileNew();
        // The probes are placed for views of this size: views left open by earlier tests of the process at another
        // size are closed and made again.
        for (CRhinoView* view : CRhinoView::OpenViews())
            if (view->Width() != kWidth || view->Height() != kHeight) RhinoApp().CloseView(view);
        ASSERT_TRUE(RhinoApp().CreateStandardViews(kWidth, kHeight));
        for (const wchar_t* name : {L"Top", L"Front", L"Right", L"Perspective"}) {
            ASSERT_NE(RhinoApp().FindView(name), nullptr) << name;
            ASSERT_EQ(RhinoApp().FindView(name)->Width(), kWidth) << name;
            ASSERT_EQ(RhinoApp().FindView(name)->Height(), kHeight) << name;
        }
        handler = CKestrovaCmdHandler::GetInstance();
        handler->GetModelDataBase()->SetLayerColor(kLayer.r, kLayer.g, kLayer.b);
        dome_project::Project project;
        ASSERT_EQ(dome_project::Build(*handler, project), "");
        workspace = project.workspace;
        relief = project.relief;
        tracing = project.tracing;

        frame = RhinoApp().CreateMainFrame();
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(bar.Create(frame));
        CKestrovaPlugIn::GetInstance().m_browserBar = &bar;
        CPlugInEnvironment::GetInstance()->RemoveViewCallbacks();
        ASSERT_TRUE(CPlugInEnvironment::GetInstance()->InitViewCallbacks());
    }
    void TearDown() override
    {
        CPlugInEnvironment::GetInstance()->RemoveViewCallbacks();
        CKestrovaPlugIn::GetInstance().m_browserBar = nullptr;
        if (bar.GetSafeHwnd() != nullptr) bar.DestroyWindow();
        CKestrovaCmdHandler::ReleaseInstance();
    }

    CRhinoView& Shown(const wchar_t* name, ON::display_mode mode)
    {
        CRhinoView& view = *RhinoApp().FindView(name);
        view.Viewport().SetDisplayMode(mode);
        view.ZoomExtents();
        return view;
    }

    // The view drawn by the plug-in's callbacks, then by the arrays themselves with the browser hidden (the
    // plug-in's callbacks then draw nothing, but their boxes still set the same clipping): the differing pixels.
    int DifferingFromArraysThemselves(CRhinoView& view, const GBuff* grid, int* drawn)
    {
        Picture plugIn, reference;
        EXPECT_TRUE(CaptureAndRead(view, plugIn));
        ArraysThemselves arrays;
        arrays.mesh = workspace->workspace;
        arrays.grid = grid;
        bar.ShowWindow(SW_HIDE);
        view.AddDrawCallback(&arrays);
        EXPECT_TRUE(CaptureAndRead(view, reference));
        view.RemoveDrawCallback(&arrays);
        bar.ShowWindow(SW_SHOW);
        *drawn = 0;
        for (int y = 0; y < plugIn.height; ++y)
            for (int x = 0; x < plugIn.width; ++x)
                if (!(plugIn.At(x, y) == kBackground)) ++*drawn;
        return Differing(plugIn, reference);
    }

    CKestrovaCmdHandler* handler = nullptr;
    Rop *workspace = nullptr, *relief = nullptr, *tracing = nullptr;
    CRhinoMainFrame* frame = nullptr;
    CToolBar bar;
};

TEST_F(ViewDrawing, ShadedMeshWireLatticeRedTracesNothingWithTheBrowserHidden)
{
    ASSERT_EQ(handler->SetCurrentOperation(relief), 0);

    // Shaded, from above and from the front: the middle of every triangle shows the mesh, so does all of its
    // footprint but its rim, and nothing else is drawn.
    {
        CRhinoView& top = Shown(L"Top", ON::shaded_display);
        Picture picture;
        ASSERT_TRUE(CaptureAndRead(top, picture));
        int missing = 0;
        for (const ON_3dPoint& s : dome_probes::Sampled(ScreenXform(top), false)) {
            ASSERT_TRUE(picture.Inside(int(s.x), int(s.y)));
            if (picture.At(int(s.x), int(s.y)) == kBackground) ++missing;
        }
        EXPECT_EQ(missing, 0) << "triangle middles showing the background";
        const dome_probes::Footprint fromAbove = dome_probes::ShadedFootprint(picture, ScreenXform(top), kBackground);
        EXPECT_GT(fromAbove.inside, kWidth * kHeight / 10);
        EXPECT_EQ(fromAbove.insideBackground, 0);
        EXPECT_EQ(fromAbove.outsideDrawn, 0);
        // The Front view sees the dome's full height: background above it, mesh at its top.
        CRhinoView& front = Shown(L"Front", ON::shaded_display);
        ASSERT_TRUE(CaptureAndRead(front, picture));
        const dome_probes::Footprint fromFront = dome_probes::ShadedFootprint(picture, ScreenXform(front), kBackground);
        EXPECT_GT(fromFront.inside, 0);
        EXPECT_EQ(fromFront.insideBackground, 0);
        EXPECT_EQ(fromFront.outsideDrawn, 0);
        const ON_3dPoint peak = ToScreen(front, {5, 2.5, 2.9}), above = ToScreen(front, {5, 2.5, 3.3});
        EXPECT_FALSE(picture.At(int(peak.x), int(peak.y)) == kBackground);
        if (picture.Inside(int(above.x), int(above.y))) {
            EXPECT_EQ(picture.At(int(above.x), int(above.y)), kBackground);
        }
    }

    // Wire: the project's grid, the relief combined into it, as a lattice in the layer colour.
    {
        CRhinoView& perspective = Shown(L"Perspective", ON::wireframe_display);
        Picture picture;
        ASSERT_TRUE(CaptureAndRead(perspective, picture));
        EXPECT_EQ(dome_probes::LatticeMissed(picture, ScreenXform(perspective), kLayer), 0)
            << "lattice samples without a layer-coloured pixel within one pixel";
    }

    // The browser hidden: as with no current operation, nothing at all.
    bar.ShowWindow(SW_HIDE);
    for (const wchar_t* name : {L"Top", L"Perspective"}) {
        CRhinoView& view = *RhinoApp().FindView(name);
        view.Invalidate();
        Picture picture;
        ASSERT_TRUE(CaptureAndRead(view, picture));
        int drawn = 0;
        ASSERT_EQ(picture.width, kWidth);
        ASSERT_EQ(picture.height, kHeight);
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
                if (!(picture.At(x, y) == kBackground)) ++drawn;
        EXPECT_EQ(drawn, 0);
    }
    bar.ShowWindow(SW_SHOW);

    // The tracing current: red along every trace, in wire and shaded views alike, and no mesh.
    ASSERT_EQ(handler->SetCurrentOperation(tracing), 0);
    for (ON::display_mode mode : {ON::wireframe_display, ON::shaded_display}) {
        SCOPED_TRACE(int(mode));
        CRhinoView& top = Shown(L"Top", mode);
        Picture picture;
        ASSERT_TRUE(CaptureAndRead(top, picture));
        EXPECT_EQ(dome_probes::TracesMissed(picture, ScreenXform(top), kRed), 0)
            << "trace samples without a red pixel within one pixel";
        const ON_3dPoint inside = ToScreen(top, {8.75, 2.5, 0}); // inside the square: no mesh there
        EXPECT_EQ(picture.At(int(inside.x), int(inside.y)), kBackground);
    }
}

// The views draw from the copy OpenGL holds: pixel for pixel what the arrays themselves gave, and each array sent
// once per change of it, whichever view draws, however often.
TEST_F(ViewDrawing, ArraysSentOnceAChangeDrawWhatTheArraysThemselvesDrew)
{
    ASSERT_EQ(handler->SetCurrentOperation(relief), 0);
    CDisplayMeshBuffers& buffers = CDisplayMeshBuffers::Instance();
    const CDisplayMeshBuffers::Sent before = buffers.SentSoFar();
    struct Case {
        const wchar_t* view;
        ON::display_mode mode;
    };
    const Case cases[] = {{L"Top", ON::shaded_display},
                          {L"Front", ON::shaded_display},
                          {L"Perspective", ON::shaded_display},
                          {L"Perspective", ON::wireframe_display},
                          {L"Right", ON::wireframe_display}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.view << " in mode " << int(c.mode));
        int drawn = 0;
        EXPECT_EQ(DifferingFromArraysThemselves(Shown(c.view, c.mode), workspace->grid, &drawn), 0);
        EXPECT_GT(drawn, 100) << "the picture shows the relief";
    }
    // One copy of each array for all the views and all their redraws: the project's lattice over the mesh's own
    // positions.
    const CDisplayMeshBuffers::Sent& sent = buffers.SentSoFar();
    EXPECT_EQ(sent.vertices - before.vertices, 1u);
    EXPECT_EQ(sent.normals - before.normals, 1u);
    EXPECT_EQ(sent.colours - before.colours, 1u);
    EXPECT_EQ(sent.indices - before.indices, 1u);
    EXPECT_EQ(sent.lattice - before.lattice, 1u);
    EXPECT_EQ(sent.gridNodes - before.gridNodes, 0u);

    // The same project shown again sends nothing; new colours send the colours alone; new heights send the
    // positions and normals, not the triangles.
    ASSERT_EQ(handler->opman->ShowProject(relief), 0);
    ASSERT_EQ(handler->opman->SetVertexColors(workspace, workspace, RGB(10, 20, 30), RGB(200, 200, 200), 0.001, 1), 0);
    Shown(L"Top", ON::shaded_display).Invalidate();
    Picture picture;
    ASSERT_TRUE(CaptureAndRead(*RhinoApp().FindView(L"Top"), picture));
    for (int k = 0; k < kNx * kNy; ++k) workspace->grid->heights[k] *= 0.5f;
    workspace->grid->id = KRTNextId();
    ASSERT_EQ(handler->opman->ShowProject(relief), 0);
    int drawn = 0;
    EXPECT_EQ(DifferingFromArraysThemselves(Shown(L"Top", ON::shaded_display), workspace->grid, &drawn), 0);
    EXPECT_EQ(DifferingFromArraysThemselves(Shown(L"Right", ON::wireframe_display), workspace->grid, &drawn), 0);
    EXPECT_EQ(sent.vertices - before.vertices, 2u);
    EXPECT_EQ(sent.normals - before.normals, 2u);
    EXPECT_EQ(sent.colours - before.colours, 3u) << "the new colours, then the handler's again with the heights";
    EXPECT_EQ(sent.indices - before.indices, 1u);
    EXPECT_EQ(sent.lattice - before.lattice, 1u);
}

// A grid changed after the mesh was built from it (a regeneration's worker folds into the project's grid before
// the mesh follows): the wire views draw it as it stands, from positions of its own, while the shaded views keep
// the mesh.
TEST_F(ViewDrawing, AGridTheMeshDoesNotHoldIsDrawnAsItStands)
{
    ASSERT_EQ(handler->SetCurrentOperation(workspace), 0);
    ASSERT_EQ(CReliefObject::CombineGrids(workspace->grid, relief->grid, COMBINE_SUBTRACT), 0);
    const CDisplayMeshBuffers::Sent before = CDisplayMeshBuffers::Instance().SentSoFar();
    int drawn = 0;
    EXPECT_EQ(DifferingFromArraysThemselves(Shown(L"Front", ON::wireframe_display), workspace->grid, &drawn), 0);
    CRhinoView& front = *RhinoApp().FindView(L"Front");
    Picture picture;
    ASSERT_TRUE(CaptureAndRead(front, picture));
    EXPECT_TRUE(picture.Near(ToScreen(front, {5, 2.5, 0}), kLayer)) << "the workspace's lattice, flat again";
    EXPECT_FALSE(picture.Near(ToScreen(front, {5, 2.5, 3}), kLayer)) << "the dome's top in the lattice";
    EXPECT_EQ(CDisplayMeshBuffers::Instance().SentSoFar().gridNodes - before.gridNodes, 1u);
    // Shaded, the mesh as it was built: the dome.
    EXPECT_EQ(DifferingFromArraysThemselves(Shown(L"Top", ON::shaded_display), workspace->grid, &drawn), 0);
    EXPECT_GT(drawn, 100);
}

TEST_F(ViewDrawing, TheBoxHoldsWhatIsDrawnBesideTheShadedCube)
{
    CRhinoView& top = *RhinoApp().FindView(L"Top");
    CPlugInEnvironment::GetInstance()->UpdateViewCallbacks();
    auto* callback = static_cast<MDBaseViewInterface*>(CPlugInEnvironment::GetInstance()->Callbacks().FindByView(&top));
    ASSERT_NE(callback, nullptr);
    struct Case {
        Rop* current;
        ON::display_mode mode;
        ON_3dPoint min, max;
        bool empty;
    };
    const Case cases[] = {
        {nullptr, ON::wireframe_display, {}, {}, true},
        {nullptr, ON::shaded_display, {-2, -2, -2}, {2, 2, 2}, false},
        {relief, ON::shaded_display, {-2, -2, -2}, {10, 5, 3}, false},
        {relief, ON::wireframe_display, {0, 0, 0}, {10, 5, 3}, false},
        {tracing, ON::wireframe_display, {1, 1, 0}, {9.5, 4, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.current ? c.current->type : 0) << " in mode " << int(c.mode));
        ASSERT_EQ(handler->SetCurrentOperation(c.current), 0);
        top.Viewport().SetDisplayMode(c.mode);
        const ON_BoundingBox box = callback->BoundingBox(top.Viewport(), *RhinoApp().ActiveDoc());
        ASSERT_EQ(box.IsEmpty(), c.empty);
        if (c.empty) continue;
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(box.Min()[k], c.min[k], 1e-6) << k;
            EXPECT_NEAR(box.Max()[k], c.max[k], 1e-6) << k;
        }
    }
}

TEST_F(ViewDrawing, ARegenerationOnAWorkerNeverShowsHalfAMesh)
{
    ASSERT_EQ(handler->SetCurrentOperation(relief), 0);
    // A flat relief beside the dome: the worker switches the project's mesh between the two.
    Rop* flat = nullptr;
    ASSERT_EQ(Rop::Create(ROP_RELIEF, L"flat", nullptr, nullptr, nullptr, nullptr, nullptr, &flat), 0);
    const Box range{{0, 0, 0, 10, 5, 0}};
    ASSERT_EQ(GBUFFBuildExactRangeBuff(&range, Point3{0, 0, 0}, 0.1, 0.5, 10, 5, &flat->grid), 0);
    for (int k = 0; k < 21 * 11; ++k) flat->grid->heights[k] = 0;
    ASSERT_EQ(handler->opman->AddOperation(flat), 0);
    CRhinoView& front = Shown(L"Front", ON::shaded_display);

    // Points inside the dome's outline seen from the front, above the flat relief.
    std::vector<ON_3dPoint> inside;
    for (double x : {3.0, 4.0, 5.0, 6.0, 7.0}) inside.push_back(ToScreen(front, {x, 0, 0.7 * Dome(x, 2.5)}));
    const auto drawnAt = [&](const Picture& picture) {
        int drawn = 0;
        for (const ON_3dPoint& s : inside)
            if (!(picture.At(int(s.x), int(s.y)) == kBackground)) ++drawn;
        return drawn;
    };

    // Held by the worker: no mesh this time, and the view asks to be drawn again.
    {
        std::atomic<bool> locked{false}, release{false};
        std::thread worker([&] {
            std::lock_guard<std::recursive_mutex> hold(handler->opman->DisplayArraysLock());
            locked = true;
            while (!release) std::this_thread::yield();
        });
        while (!locked) std::this_thread::yield();
        Picture picture;
        ASSERT_TRUE(CaptureAndRead(front, picture));
        release = true;
        worker.join();
        EXPECT_EQ(drawnAt(picture), 0) << "a mesh drawn while the worker held it";
        EXPECT_TRUE(front.IsInvalid()) << "the view is drawn again once the worker is done";
        ASSERT_TRUE(CaptureAndRead(front, picture));
        EXPECT_EQ(drawnAt(picture), int(inside.size()));
    }

    // Rebuilt over and over on a worker while the view draws: each picture shows the dome whole or not at all.
    std::atomic<bool> stop{false};
    std::thread worker([&] {
        for (int round = 0; !stop; ++round)
            EXPECT_EQ(handler->opman->BuildDisplayMesh(round % 2 == 0 ? flat : relief, workspace), 0);
    });
    int whole = 0, none = 0, torn = 0;
    for (int k = 0; k < 8; ++k) {
        front.Invalidate();
        Picture picture;
        if (!CaptureAndRead(front, picture)) {
            ADD_FAILURE() << "capture " << k;
            break;
        }
        const int drawn = drawnAt(picture);
        (drawn == int(inside.size()) ? whole : drawn == 0 ? none : torn) += 1;
    }
    stop = true;
    worker.join();
    EXPECT_EQ(torn, 0) << whole << " whole, " << none << " without the dome";
    RecordProperty("whole", whole);
}

} // namespace

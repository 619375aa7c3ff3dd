// The work geometry built from host objects in process: which host objects
// are gathered (state, selection, visibility, part index, tolerance), how
// breps and meshes become tagged kernel meshes bound to their surface
// objects (and when the host's render meshes are taken as they are), the
// part's unit scale, poly-curves traced as one, and what a build leaves.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "database/host_fixtures.h"
#include "kernel/contours/geomobj.h"
#include "kernel/foundation/array.h"
#include "kernel/foundation/box.h"
#include "kernel/mesh/mesh.h"
#include "kernel/mesh/part.h"
#include "platform/opennurbs/ON_ArcCurve.h"
#include "platform/opennurbs/ON_PolyCurve.h"
#include "platform/win32/message_box.h"

using bridge_test::BridgeTest;
using bridge_test::serialsIn;
using model_test::ObjectList;

namespace {

// A bilinear (flat) surface through four corners: p00, p10, p01, p11.
ON_NurbsSurface* flatPatch(const ON_3dPoint& p00, const ON_3dPoint& p10, const ON_3dPoint& p01, const ON_3dPoint& p11)
{
    // Order 2 with two control points in each direction is degree 1, so the patch is the bilinear
    // blend of its corners. It is flat here because boxBrep passes four corners of one box side.
    ON_NurbsSurface* surface = new ON_NurbsSurface(3, false, 2, 2, 2, 2);
    // The first index follows parameter direction 0 and the second direction 1, so p10 sits at
    // [1][0] and p01 at [0][1]. Swapping them would transpose the patch and exchange its east and
    // north sides.
    const ON_3dPoint corners[2][2] = {{p00, p01}, {p10, p11}};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            const double cv[3] = {corners[i][j].x, corners[i][j].y, corners[i][j].z};
            surface->SetCV(i, j, ON::not_rational, cv);
        }
    for (int dir = 0; dir < 2; ++dir) {
        // openNURBS keeps order + count - 2 knots per direction, here 2 + 2 - 2 = 2, so these two
        // values are the full knot vector and make the domain 0 to 1.
        surface->SetKnot(dir, 0, 0.0);
        surface->SetKnot(dir, 1, 1.0);
    }
    return surface;
}

// A box brep of six untrimmed faces, in the order bottom, top, front (y0), back (y1), left (x0), right (x1).
ON_Brep boxBrep(double x0, double y0, double z0, double x1, double y1, double z1)
{
    ON_Brep brep;
    // Each index picks the low or the high bound of its axis: p(1, 0, 1) is (x1, y0, z1).
    const auto p = [&](int i, int j, int k) { return ON_3dPoint(i ? x1 : x0, j ? y1 : y0, k ? z1 : z0); };
    brep.m_S.push_back(flatPatch(p(0, 0, 0), p(1, 0, 0), p(0, 1, 0), p(1, 1, 0)));
    brep.m_S.push_back(flatPatch(p(0, 0, 1), p(1, 0, 1), p(0, 1, 1), p(1, 1, 1)));
    brep.m_S.push_back(flatPatch(p(0, 0, 0), p(1, 0, 0), p(0, 0, 1), p(1, 0, 1)));
    brep.m_S.push_back(flatPatch(p(0, 1, 0), p(1, 1, 0), p(0, 1, 1), p(1, 1, 1)));
    brep.m_S.push_back(flatPatch(p(0, 0, 0), p(0, 1, 0), p(0, 0, 1), p(0, 1, 1)));
    brep.m_S.push_back(flatPatch(p(1, 0, 0), p(1, 1, 0), p(1, 0, 1), p(1, 1, 1)));
    // Each face is its whole surface: one loop of four trims along the sides of the parameter square.
    const ON_Surface::ISO sides[4] = {ON_Surface::S_iso, ON_Surface::E_iso, ON_Surface::N_iso, ON_Surface::W_iso};
    for (int k = 0; k < 6; ++k) {
        ON_BrepLoop loop;
        for (const ON_Surface::ISO side : sides) {
            ON_BrepTrim trim;
            trim.m_iso = side;
            // The index is taken before the trim is appended, so the size is the place the trim is
            // about to get. Face k ends up with trims 4k to 4k + 3; for face 2 these are 8 to 11.
            loop.m_ti.push_back(static_cast<int>(brep.m_T.size()));
            brep.m_T.push_back(trim);
        }
        brep.m_L.push_back(loop);
        ON_BrepFace face;
        face.m_si = k;
        // One surface, one loop and one face are added per side, so the three share the index k.
        // The tests rely on it when they match imported object k with side k.
        face.m_li = {k};
        brep.m_F.push_back(face);
    }
    return brep;
}

// The cast result is used unchecked, so the object must be an MSurface. The mesh itself may be
// null, as it is for an imported brep face that no build has bound a mesh to.
Mesh* meshOf(CObject* object) { return dynamic_cast<MSurface*>(object)->GetKernelObject(); }

const HostObjectRef* refOf(CObject* object) { return static_cast<MObject*>(object)->GetHostObjectRef(); }

class WorkGeometry : public BridgeTest {
protected:
    // Changes the unit system on a copy of the current settings and writes the copy back, so that
    // the document's other units and tolerances stay as they were.
    void setUnits(ON::unit_system units)
    {
        ON_3dmUnitsAndTolerances settings = doc().Properties().UnitsAndTolerances();
        settings.m_unit_system = units;
        doc().Properties().SetUnitsAndTolerances(settings);
    }
    // Starts from the document's defaults; a negative layer keeps the default layer, which is how
    // the tests hide an object itself without involving a hidden layer.
    ON_3dmObjectAttributes attributesOn(int layer, ON::object_mode mode)
    {
        ON_3dmObjectAttributes attributes = doc().DefaultAttributes();
        if (layer >= 0) attributes.m_layer_index = layer;
        attributes.m_mode = mode;
        return attributes;
    }
};

TEST_F(WorkGeometry, SurfaceHostsAreGatheredOnceByStateVisibilityAndTolerance)
{
    ON_Layer hiddenLayer;
    hiddenLayer.m_name = L"Off";
    hiddenLayer.m_bVisible = false;
    const int off = doc().LayerTable().AddLayer(hiddenLayer);
    const ON_3dmObjectAttributes onOffLayer = attributesOn(off, ON::normal_object);
    const ON_3dmObjectAttributes hiddenItself = attributesOn(-1, ON::hidden_object);
    CRhinoObject* brep = doc().AddBrepObject(bridge_test::squaresBrep(5));
    CRhinoObject* mesh = doc().AddMeshObject(bridge_test::boxMesh(0, 0, 0, 1, 1, 1));
    CRhinoObject* layerOff = doc().AddBrepObject(bridge_test::squaresBrep(1), &onOffLayer);
    CRhinoObject* hidden = doc().AddMeshObject(bridge_test::boxMesh(0, 0, 0, 1, 1, 1), &hiddenItself);
    CRhinoObject* gone = doc().AddMeshObject(bridge_test::boxMesh(2, 0, 0, 3, 1, 1));
    const std::vector<CObject*> faces = import(brep);
    ASSERT_EQ(faces.size(), 5u);
    const std::vector<CObject*> meshObject = import(mesh);
    import(layerOff);
    import(hidden);
    const std::vector<CObject*> deleted = import(gone);
    // The mesh is selected through its first object, but the brep only through its face 3.
    // Gathering goes by part 0, so the brep still counts as unselected: it is missing from the
    // selected-only row and present in the unselected-only one.
    ObjectList selection{meshObject[0], faces[3]};
    db.SelectSurfaceList(&selection);
    // The deleted mesh stays out of every row below, even the one that asks for hidden objects,
    // while the list call at the end still returns it.
    ASSERT_TRUE(db.DeleteSurface(static_cast<MObject*>(deleted[0]), 1));
    const unsigned b = brep->RuntimeSerialNumber(), m = mesh->RuntimeSerialNumber();
    const unsigned l = layerOff->RuntimeSerialNumber(), h = hidden->RuntimeSerialNumber();

    // The brep's first face was meshed at 0.01 by an earlier build.
    const_cast<HostObjectRef*>(refOf(faces[0]))->meshTolerance = 0.01;
    // The expected serials are compared in order, so a row fixes the sequence as well as the
    // membership. The brep's first face is recorded at 0.01: asked for 0.005 it goes to toFacet,
    // asked for 0.01 it goes to faceted. The mesh has no such record and is to be faceted in both
    // cases.
    struct Case {
        const char* name;
        double tolerance;
        bool visibleOnly, unselected, selected;
        std::vector<unsigned> toFacet, faceted;
    } cases[] = {
        {"both, selected first; a face of part 3 brings nothing", 0.005, true, true, true, {m, b}, {}},
        {"unselected only", 0.005, true, true, false, {b}, {}},
        {"selected only", 0.005, true, false, true, {m}, {}},
        {"hidden ones too", 0.005, false, true, true, {m, b, l, h}, {}},
        {"exactly the tolerance the brep was meshed at", 0.01, true, true, true, {m}, {b}},
        {"nothing asked", 0.01, true, false, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both start as null because a group without members leaves its pointer untouched or null;
        // the checks below read null as an empty group.
        PtrArray *toFacet = nullptr, *faceted = nullptr;
        EXPECT_EQ(db.CollectSurfaceHostObjects(&toFacet, &faceted, c.tolerance, c.visibleOnly, c.unselected,
                                               c.selected),
                  KRT_OK);
        EXPECT_EQ(serialsIn(toFacet), c.toFacet);
        EXPECT_EQ(serialsIn(faceted), c.faceted);
        EXPECT_EQ(toFacet == nullptr, c.toFacet.empty()) << "an array only when something qualifies";
        EXPECT_EQ(faceted == nullptr, c.faceted.empty());
        if (toFacet) {
            // The array is cut to its exact size, with no spare slots after the last host.
            EXPECT_EQ(toFacet->capacity, toFacet->count);
        }
        ARRPtrFree(toFacet);
        ARRPtrFree(faceted);
    }

    // A list: visible only and part index 0, whatever the state.
    ObjectList listed{faces[3], deleted[0], faces[0]};
    PtrArray* hosts = nullptr;
    EXPECT_EQ(db.CollectListHostObjects(&hosts, &listed), KRT_OK);
    EXPECT_EQ(serialsIn(hosts), (std::vector<unsigned>{gone->RuntimeSerialNumber(), b}));
    ARRPtrFree(hosts);
    // Cleared after the free so that the null check below tells what this call did, not what the
    // previous one left.
    hosts = nullptr;
    ObjectList partThree{faces[3]};
    EXPECT_EQ(db.CollectListHostObjects(&hosts, &partThree), KRT_OK);
    EXPECT_EQ(hosts, nullptr);
}

TEST_F(WorkGeometry, CurveHostsSelectedFirstAndVisibleWhenAsked)
{
    const ON_3dmObjectAttributes hiddenItself = attributesOn(-1, ON::hidden_object);
    CRhinoObject* first = addCurve(ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0)));
    CRhinoObject* second = doc().AddPointObject(ON_3dPoint(1, 2, 3));
    CRhinoObject* hidden = doc().AddCurveObject(ON_LineCurve(ON_3dPoint(0, 1, 0), ON_3dPoint(1, 1, 0)), &hiddenItself);
    import(first);
    const std::vector<CObject*> point = import(second);
    import(hidden);
    // Only the point is selected, though the line was added before it. The point's serial must
    // therefore come first when both groups are asked for, which shows that selection outranks
    // document order.
    ObjectList selection{point[0]};
    db.SelectCurveList(&selection);
    const unsigned f = first->RuntimeSerialNumber(), s = second->RuntimeSerialNumber();
    // A point object counts as a curve host like the line does. When hidden ones are let in, the
    // hidden line comes last, after the visible unselected one.
    struct Case {
        bool visibleOnly, unselected, selected;
        std::vector<unsigned> expected;
    } cases[] = {
        {true, true, true, {s, f}},
        {false, true, true, {s, f, hidden->RuntimeSerialNumber()}},
        {true, true, false, {f}},
        {true, false, false, {}},
    };
    for (const Case& c : cases) {
        PtrArray* hosts = nullptr;
        EXPECT_EQ(db.CollectCurveHostObjects(&hosts, c.visibleOnly, c.unselected, c.selected), KRT_OK);
        EXPECT_EQ(serialsIn(hosts), c.expected);
        ARRPtrFree(hosts);
    }
}

TEST_F(WorkGeometry, ABoxBrepBecomesSixBoundMeshesAndTheHostsMeshesAreTakenAtTheSameTolerance)
{
    CRhinoObject* box = doc().AddBrepObject(boxBrep(0, 0, 0, 2, 3, 4));
    const std::vector<CObject*> faces = import(box);
    ASSERT_EQ(faces.size(), 6u);
    db.BuildWorkGeometry(0.01, true, true, false, false);

    ASSERT_NE(db.m_bridgeWorkPart, nullptr);
    EXPECT_EQ(PARTCountMeshes(db.m_bridgeWorkPart), 0) << "the meshes went to their surfaces";
    EXPECT_EQ(db.m_bridgeWorkCurves, nullptr);
    const Box& partBox = db.m_bridgeWorkPart->box;
    // A box holds its minimum in v[0] to v[2] and its maximum in v[3] to v[5], so axis a has its
    // bounds at v[a] and v[a + 3].
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(partBox.v[k], (Box{{0, 0, 0, 2, 3, 4}}).v[k], 1e-6) << k;
    const int plane[6][2] = {{2, 0}, {2, 4}, {1, 0}, {1, 3}, {0, 0}, {0, 2}}; // axis and value of each face
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        Mesh* mesh = meshOf(faces[k]);
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->source, nullptr) << "the tag was released when bound";
        EXPECT_GT(mesh->trianglecount, 0);
        // A face of the box is flat along one axis, so both bounds on that axis equal the plane's
        // value. For face 3, the back, the entry is {1, 3}: v[1] and v[4] must both be 3.
        EXPECT_NEAR(mesh->box.v[plane[k][0]], plane[k][1], 1e-6);
        EXPECT_NEAR(mesh->box.v[plane[k][0] + 3], plane[k][1], 1e-6) << "the mesh of face k lies on face k";
        EXPECT_EQ(refOf(faces[k])->partIndex, k);
        EXPECT_EQ(refOf(faces[k])->meshTolerance, 0.01);
        EXPECT_EQ(nameOf(faces[k]), "Intersect " + std::to_string(box->RuntimeSerialNumber()) + "-" +
                                        std::to_string(k));
    }
    EXPECT_NEAR(db.GetBox().v[5], 4.0, 1e-6) << "the database box took the surfaces in";

    // The host's render meshes remember the tolerance; marking one shows whether the next build takes it.
    ON_SimpleArray<const ON_Mesh*> rendered;
    // The array receives one render mesh per face, in face order, so rendered[0] belongs to the
    // bottom at z = 0.
    ASSERT_EQ(box->GetMeshes(ON::render_mesh, rendered), 6);
    ASSERT_NE(rendered[0]->MeshParameters(), nullptr);
    EXPECT_EQ(rendered[0]->MeshParameters()->m_tolerance, 0.01);
    // The box spans z 0 to 4, so -1 cannot come from meshing it. Writing it into the host's own
    // mesh makes a mesh that was taken over distinguishable from one made anew.
    for (ON_3fPoint& vertex : const_cast<ON_Mesh*>(rendered[0])->m_V) vertex.z = -1.0f;
    db.BuildWorkGeometry(0.01, true, true, false, false);
    EXPECT_NEAR(meshOf(faces[0])->box.v[2], -1.0, 1e-6) << "taken as the host held it, not meshed again";
    // The top's render mesh was not marked, so it must still lie at 4; only the altered mesh may
    // differ.
    EXPECT_NEAR(meshOf(faces[1])->box.v[2], 4.0, 1e-6);

    db.BuildWorkGeometry(0.005, true, true, false, false);
    EXPECT_NEAR(meshOf(faces[0])->box.v[2], 0.0, 1e-6) << "another tolerance: meshed again";
    EXPECT_EQ(refOf(faces[0])->meshTolerance, 0.005);
    // Emptied first so that rendered[0] is a mesh fetched now. The earlier pointers belong to the
    // meshes from before the build at 0.005 and must not be read again.
    rendered.Empty();
    box->GetMeshes(ON::render_mesh, rendered);
    EXPECT_EQ(rendered[0]->MeshParameters()->m_tolerance, 0.005);

    // The host dropped its meshes since: the model's record says 0.005, but nothing is there to take.
    box->DestroyMeshes();
    // The tolerance equals the recorded one, which by itself would select the host's meshes. The
    // build has to notice that they are gone and mesh the brep again.
    db.BuildWorkGeometry(0.005, true, true, false, false);
    EXPECT_NEAR(meshOf(faces[0])->box.v[5], 0.0, 1e-6);
    EXPECT_GT(meshOf(faces[0])->trianglecount, 0);
}

TEST_F(WorkGeometry, AHostQuadMeshIsBoundAsTrianglesAndLeftAsItWas)
{
    CRhinoObject* host = doc().AddMeshObject(bridge_test::boxMesh(0, 0, 0, 1, 1, 1));
    const std::vector<CObject*> made = import(host);
    db.BuildWorkGeometry(0.01, true, true, false, false);
    Mesh* mesh = meshOf(made[0]);
    ASSERT_NE(mesh, nullptr);
    // Six quads split into two triangles each give 12.
    EXPECT_EQ(mesh->trianglecount, 12);
    // Read from the host object's geometry after the build. Had the quads been split in place,
    // this would show 0 quads and 12 faces.
    const ON_Mesh* hostMesh = ON_Mesh::Cast(host->Geometry());
    EXPECT_EQ(hostMesh->QuadCount(), 6) << "the host's mesh is not changed";
    EXPECT_EQ(hostMesh->FaceCount(), 6);
}

TEST_F(WorkGeometry, ThePartIsScaledByTheDocumentsUnitsAndTheTracesAreNot)
{
    // The box has side 1, so the scale can be read straight from the part's largest x: 12 for
    // feet, 1000 for metres. Flag 0 goes with inches and feet, 1 with the metric units and -1 with
    // no unit system.
    struct Case {
        ON::unit_system units;
        double scale;
        int flag;
        double chord; // the tolerance the traces were made with
    } cases[] = {
        {ON::feet, 12.0, 0, 0.01}, {ON::millimeters, 1.0, 1, 0.02}, {ON::meters, 1000.0, 1, 0.02},
        {ON::no_unit_system, 1.0, -1, 0.01}, {ON::inches, 1.0, 0, 0.01},
    };
    CRhinoObject* box = doc().AddBrepObject(boxBrep(0, 0, 0, 1, 1, 1));
    import(box);
    import(addCurve(ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(2, 0, 0))));
    // Set apart from the 0.01 passed to the build, so that the metric rows can show their traces
    // use this entry; the other rows expect 0.01.
    db.m_tolerances[1] = 0.02;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.units));
        // The same document and database serve all rows, so each build also has to replace the
        // part, curves and unit flag that the row before it left.
        setUnits(c.units);
        db.BuildWorkGeometry(0.01, true, true, true, true);
        EXPECT_EQ(db.m_unitFlag, c.flag);
        ASSERT_NE(db.m_bridgeWorkPart, nullptr);
        EXPECT_NEAR(db.m_bridgeWorkPart->box.v[3], c.scale, 1e-9);
        ASSERT_NE(db.m_bridgeWorkCurves, nullptr);
        const Trace* trace = db.m_bridgeWorkCurves->traces->trace;
        // The nodes form a circle, so head->prev is the last one. The line's end stays at x = 2
        // even in the feet row, where the part is scaled by 12.
        EXPECT_NEAR(TRACEPointOf(trace->head->prev)->pos.x, 2.0, 1e-12) << "host coordinates";
        ASSERT_NE(trace->extra, nullptr);
        // The trace carries a host reference in its extra data, and the tolerance it was traced
        // with is recorded there.
        EXPECT_EQ(static_cast<const HostObjectRef*>(trace->extra->data)->meshTolerance, c.chord);
        EXPECT_EQ(db.m_bridgeWorkCurves->units, c.flag);
    }
}

TEST_F(WorkGeometry, APolyCurveOfThreeSegmentsIsOneJoinedTrace)
{
    ON_PolyCurve polyCurve;
    // Three sides of a unit square, open on the left between (0, 1) and (0, 0). Consecutive
    // segments share an end point, which lets them be joined into one trace.
    const ON_3dPoint corners[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    // ON_PolyCurve takes ownership of an appended segment, so the lines made here are not deleted
    // by the test.
    for (int k = 0; k < 3; ++k) polyCurve.Append(new ON_LineCurve(corners[k], corners[k + 1]));
    CRhinoObject* host = addCurve(polyCurve);
    ASSERT_NE(host, nullptr);
    import(host);
    db.BuildWorkCurves(0.01);
    GeomObj* work = db.m_bridgeWorkCurves;
    ASSERT_NE(work, nullptr);
    ASSERT_EQ(LSTCount(work->curves), 1);
    // The list stores pointers, so a node's data is the address of a KdrCurve pointer and needs a
    // second dereference.
    const KdrCurve* record = *static_cast<KdrCurve**>(work->curves->head->data);
    ASSERT_NE(record->subcurves, nullptr);
    EXPECT_EQ(LSTCount(record->subcurves), 3);
    const HostObjectRef* source = static_cast<const HostObjectRef*>(record->source);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->hostObject, host);
    // The tracing tolerance is kept with the trace, as the units test reads it; the reference on
    // the curve record keeps its never-meshed value.
    EXPECT_EQ(source->meshTolerance, HOST_REF_NEVER_MESHED);
    ASSERT_EQ(GEOMOBJCountTraces(work), 1);
    const Trace* trace = work->traces->trace;
    // First and last node of the circular list: the joined trace must run from the first segment's
    // start to the third one's end, not close on itself.
    const Point3 start = TRACEPointOf(trace->head)->pos, end = TRACEPointOf(trace->head->prev)->pos;
    EXPECT_EQ(start.x, 0.0);
    EXPECT_EQ(start.y, 0.0);
    EXPECT_NEAR(end.x, 0.0, 1e-12);
    EXPECT_NEAR(end.y, 1.0, 1e-12);
    // The list is circular and has no null end, so the walk stops when the next node is the head
    // again.
    for (RNode* node = trace->head; node; node = node->next == trace->head ? nullptr : node->next) {
        const Point3& p = TRACEPointOf(node)->pos;
        // The open left side is not accepted: a point such as (0, 0.5) is off y = 0, x = 1 and y =
        // 1 and fails. So does a shortcut across the square, such as (0.5, 0.5).
        const bool onSides = std::abs(p.y) < 1e-9 || std::abs(p.x - 1) < 1e-9 || std::abs(p.y - 1) < 1e-9;
        EXPECT_TRUE(onSides) << p.x << " " << p.y;
    }
}

TEST_F(WorkGeometry, WhatABuildLeavesAndHandsOut)
{
    CRhinoObject* box = doc().AddBrepObject(boxBrep(0, 0, 0, 1, 1, 1));
    import(box);
    const std::vector<CObject*> line = import(addCurve(ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0))));
    db.BuildWorkGeometryFromAll(0.01);
    // Kept to compare by address below, so that a part that was rebuilt does not pass for one that
    // stayed.
    PartGeom* part = db.m_bridgeWorkPart;
    ASSERT_NE(part, nullptr);
    ASSERT_NE(db.m_bridgeWorkCurves, nullptr);

    // Curves only: the work part stays.
    db.BuildWorkCurves(0.01);
    EXPECT_EQ(db.m_bridgeWorkPart, part);
    ASSERT_NE(db.m_bridgeWorkCurves, nullptr);

    // An empty ring builds nothing and leaves the caller's list alone.
    Ring* ring = nullptr;
    ASSERT_EQ(LSTCreate(static_cast<int>(sizeof(void*)), &ring), KRT_OK);
    TraceNode* out = nullptr;
    EXPECT_EQ(db.BuildWorkCurvesFromObjects(ring, &out), 0);
    EXPECT_EQ(out, nullptr);
    EXPECT_NE(db.m_bridgeWorkCurves, nullptr);

    // Listed objects without host objects after a good build: no trace at all, the previous ones gone.
    MCurve* plain = model_test::curveOf({{0, 0, 0}, {5, 5, 0}}, &db).release();
    db.AddCurve(plain);
    const MObject* entry = plain;
    // The ring's elements have the size of a pointer, so the address of the pointer is passed, not
    // the object.
    ASSERT_EQ(LSTAppend(ring, &entry), KRT_OK);
    EXPECT_EQ(db.BuildWorkCurvesFromObjects(ring, &out), 0);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(db.m_bridgeWorkCurves, nullptr);

    // The line: its deep copy appended to the caller's list.
    LSTClear(ring);
    entry = static_cast<MObject*>(line[0]);
    ASSERT_EQ(LSTAppend(ring, &entry), KRT_OK);
    db.BuildWorkCurvesFromObjects(ring, &out);
    ASSERT_NE(out, nullptr);
    ASSERT_NE(db.m_bridgeWorkCurves, nullptr);
    // The caller's trace must be a different object from the database's, since the loop below
    // destroys it while the work curves remain in use.
    EXPECT_NE(out->trace, db.m_bridgeWorkCurves->traces->trace);
    // The builds above were given 0.01, yet the database's first stored tolerance reads 0.001
    // afterwards.
    EXPECT_EQ(db.m_tolerances[0], 0.001);
    // The nodes and traces handed out belong to the caller. Each pop detaches one node and moves
    // out along, and the trace is destroyed before the node that holds the only pointer to it
    // here.
    for (TraceNode* node = nullptr; out && LSTNodePop(&out, &node) == KRT_OK;) {
        LSTDestroy(&node->trace);
        std::free(node);
    }
    LSTDestroy(&ring);

    // Freeing the objects' geometry leaves the database's own lists naming nothing freed.
    db.BuildWorkPartFromSurfaces();
    EXPECT_TRUE(db.FreeSurfaceGeometry());
    EXPECT_EQ(db.GetWorkPart()->meshes->head, nullptr);
    EXPECT_TRUE(db.FreeCurveGeometry());
    EXPECT_EQ(plain->GetKernelObject(), nullptr);
}

TEST_F(WorkGeometry, EveryBuildGivesTheCurveObjectsCopiesOfTheirTracesAndKeepsItsOwn)
{
    // A full circle of radius 3 about (1, 2), so the centre and radius computed from the bound
    // trace can be checked against known values.
    const std::vector<CObject*> circle = import(addCurve(ON_ArcCurve(ON_3dPoint(1, 2, 0), 3.0, 2.0 * M_PI)));
    ASSERT_EQ(circle.size(), 1u);
    auto* curve = dynamic_cast<MCurve*>(circle[0]);
    ASSERT_NE(curve, nullptr);
    ASSERT_EQ(curve->GetKernelObject(), nullptr) << "a host curve's object holds no trace of its own before a build";
    Ring* ring = nullptr;
    ASSERT_EQ(LSTCreate(static_cast<int>(sizeof(void*)), &ring), KRT_OK);
    const MObject* entry = curve;
    ASSERT_EQ(LSTAppend(ring, &entry), KRT_OK);
    // The second pass starts with the trace bound by the first still on the object, so it also
    // covers replacing one that is already there.
    for (const bool fromObjects : {false, true}) {
        SCOPED_TRACE(fromObjects ? "from the operation's objects" : "from the document's curves");
        TraceNode* out = nullptr;
        if (fromObjects)
            db.BuildWorkCurvesFromObjects(ring, &out);
        else
            db.BuildWorkCurves(0.001);
        ASSERT_NE(db.m_bridgeWorkCurves, nullptr);
        Trace* work = db.m_bridgeWorkCurves->traces->trace;
        ASSERT_NE(work, nullptr) << "the work curves keep their trace";
        Trace* bound = curve->GetKernelObject();
        ASSERT_NE(bound, nullptr);
        // Two separate traces with the same number of nodes. If the object shared the database's
        // trace, freeing either would leave the other pointing at freed memory.
        EXPECT_NE(bound, work);
        EXPECT_EQ(LSTCount(bound), LSTCount(work));
        Point3 centre{};
        EXPECT_NEAR(curve->ComputeCenterAndRadius(&centre), 3.0, 1e-3);
        EXPECT_NEAR(centre.x, 1.0, 1e-3);
        EXPECT_NEAR(centre.y, 2.0, 1e-3);
        // Only the route that takes the caller's objects hands out a list; in the first pass out
        // is never passed and stays null.
        EXPECT_EQ(fromObjects, out != nullptr);
        for (TraceNode* node = nullptr; out && LSTNodePop(&out, &node) == KRT_OK;) {
            LSTDestroy(&node->trace);
            std::free(node);
        }
    }
    LSTDestroy(&ring);
}

TEST_F(WorkGeometry, ManyBuildsInARowLeaveNothingBehind)
{
    // Run under the address sanitiser: a tag, mesh, part or trace lost on the way shows as a leak at exit. Coarse
    // render meshes keep the rounds quick.
    ON_MeshParameters coarse = doc().Properties().RenderMeshParameters();
    coarse.m_grid_min_count = 2;
    doc().Properties().SetRenderMeshParameters(coarse);
    const std::vector<CObject*> faces = import(doc().AddBrepObject(boxBrep(0, 0, 0, 1, 1, 1)));
    import(doc().AddMeshObject(bridge_test::boxMesh(2, 0, 0, 3, 1, 1)));
    const std::vector<CObject*> line = import(addCurve(ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0))));
    Ring* ring = nullptr;
    ASSERT_EQ(LSTCreate(static_cast<int>(sizeof(void*)), &ring), KRT_OK);
    const MObject* entry = static_cast<MObject*>(line[0]);
    ASSERT_EQ(LSTAppend(ring, &entry), KRT_OK);
    for (int round = 0; round < 200; ++round) {
        // The tolerance changes from one round to the next, so the meshes of the previous round
        // cannot be taken over and must be made again. The last round, 199, is odd and ends at
        // 0.01, which is checked after the loop.
        db.BuildWorkGeometryFromAll(round % 2 ? 0.01 : 0.02);
        TraceNode* out = nullptr;
        db.BuildWorkCurvesFromObjects(ring, &out);
        ASSERT_NE(out, nullptr);
        // The list is emptied every round, because a list kept by the test would itself show up as
        // a leak.
        for (TraceNode* node = nullptr; out && LSTNodePop(&out, &node) == KRT_OK;) {
            LSTDestroy(&node->trace);
            std::free(node);
        }
    }
    EXPECT_NE(meshOf(faces[5]), nullptr);
    EXPECT_EQ(refOf(faces[5])->meshTolerance, 0.01);
    LSTDestroy(&ring);
}

TEST_F(WorkGeometry, AMeshThatCannotBeBoundStaysUnboundAndTheObjectUnchanged)
{
    CRhinoObject* linked = doc().AddBrepObject(bridge_test::squaresBrep(1));
    CRhinoObject* unlinked = doc().AddBrepObject(bridge_test::squaresBrep(1));
    const std::vector<CObject*> face = import(linked);
    const double before = refOf(face[0])->meshTolerance;
    // Two ways for the lookup to fail: a host that was never imported, and part 4 of a host whose
    // single face was imported as part 0.
    struct Case {
        const char* name;
        CRhinoObject* host;
        int part;
    } cases[] = {{"host without a link", unlinked, 0}, {"index past the surface list", linked, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh* mesh = meshtest::fromArrays(model_test::flatGrid(1, 1));
        HostObjectRef* tag = HostObjectRefCreate(7, c.part, c.host);
        // A value to recognise: a bind that wrote the tag's tolerance to the object before failing
        // would show in the comparison with the earlier one.
        tag->meshTolerance = 0.5;
        // The mesh's source field is declared with another pointer type, so the tag is stored
        // through a cast and compared through the same cast below.
        mesh->source = reinterpret_cast<HostMeshSource*>(tag);
        EXPECT_EQ(db.BindWorkMeshToSurface(mesh), nullptr);
        EXPECT_EQ(mesh->source, reinterpret_cast<HostMeshSource*>(tag));
        EXPECT_EQ(meshOf(face[0]), nullptr);
        EXPECT_EQ(refOf(face[0])->meshTolerance, before);
        // A failed bind leaves the mesh and its tag with the caller, so both are freed here; a
        // successful one would have released the tag.
        HostObjectRefFree(&tag);
        MESHFree(&mesh);
    }
    Mesh* untagged = meshtest::fromArrays(model_test::flatGrid(1, 1));
    EXPECT_EQ(db.BindWorkMeshToSurface(untagged), nullptr);
    MESHFree(&untagged);
}

TEST_F(WorkGeometry, ACurveThatCannotBeReadIsToldAndBuildsNothing)
{
    struct Seen {
        std::vector<std::wstring> texts;
    } seen;
    // The observer answers IDOK itself. The lambda captures nothing, so that it converts to a
    // function pointer, and reaches the collected texts through the context argument.
    const MessageBoxObserverFn previous = SetMessageBoxObserver(
        [](const MSGBOXPARAMSW* params, void* context) {
            static_cast<Seen*>(context)->texts.push_back(params->lpszText ? params->lpszText : L"");
            return IDOK;
        },
        &seen);
    const ON_3dmObjectAttributes attributes = doc().DefaultAttributes();
    CRhinoPointObject* bad = new CRhinoPointObject(attributes);
    bad->SetPoint(ON_Point(ON_3dPoint(std::nan(""), 0, 0)));
    // When the document refuses the object, it is still the test's to delete. The observer must be
    // put back on this exit too, since its context is a local variable.
    if (!doc().AddObject(bad)) {
        delete bad;
        SetMessageBoxObserver(previous, nullptr);
        GTEST_SKIP() << "the document refuses a point that is not finite";
    }
    import(addCurve(ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0))));
    import(bad);
    db.BuildWorkCurves(0.01);
    // Put back before the assertions, because a failing ASSERT returns at once and would leave the
    // observer pointing at a local that is gone.
    SetMessageBoxObserver(previous, nullptr);
    ASSERT_EQ(seen.texts.size(), 1u);
    EXPECT_NE(seen.texts[0].find(L"could not be read"), std::wstring::npos);
    // The readable line is not kept either: one curve that fails leaves no work curves at all.
    EXPECT_EQ(db.m_bridgeWorkCurves, nullptr);
}

} // namespace

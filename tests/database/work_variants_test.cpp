// The work-geometry forms the plug-in keeps without calling them: the build
// over breps faceted by the kernel, model objects made straight from host
// arrays, the user-data attachment, the host collections, trace binding and
// the counters.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "database/CTarnwickUserData.h"
#include "database/host_fixtures.h"
#include "kernel/contours/geomobj.h"
#include "kernel/foundation/array.h"
#include "kernel/mesh/part.h"

using bridge_test::BridgeTest;
using bridge_test::serialsIn;

namespace {

// A new array of the hosts (the caller frees it).
PtrArray* arrayOf(std::initializer_list<CRhinoObject*> hosts)
{
    // The checks here are EXPECT_, since a fatal ASSERT_ can only stand in a function that returns
    // void.
    PtrArray* array = nullptr;
    EXPECT_EQ(ARRPtrCreate(4, 4, &array), KRT_OK);
    for (CRhinoObject* host : hosts) EXPECT_EQ(ARRPtrAppend(host, array), KRT_OK);
    return array;
}

// Adds nothing to BridgeTest; it only gives these tests a suite name of their own.
class WorkVariants : public BridgeTest {};

// One host array carries both kinds: the brep has to come out as kernel meshes in the part, the
// line as a trace among the curves.
TEST_F(WorkVariants, TheBuildOverBrepsFacetsInTheKernelAndHandsOutWhatItMade)
{
    CRhinoObject* brep = doc().AddBrepObject(bridge_test::squaresBrep(2));
    CRhinoObject* line = addCurve(ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(4, 0, 0)));
    PtrArray* hosts = arrayOf({brep, line});
    PartGeom* part = nullptr;
    GeomObj* curves = nullptr;
    EXPECT_EQ(db.BuildWorkGeometryFromBreps(hosts, &part, &curves), KRT_OK);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(PARTCountMeshes(part), 2) << "one kernel mesh per face";
    // The line in the same array runs to x = 4, yet the box stops at 3: it covers the brep's
    // meshes and leaves the curves out.
    EXPECT_NEAR(part->box.v[3], 3.0, 1e-9);
    ASSERT_NE(curves, nullptr);
    EXPECT_EQ(GEOMOBJCountTraces(curves), 1);
    MDataBaseRHINO::FreeBridgePart(&part);
    MDataBaseRHINO::FreeBridgeCurves(&curves);

    // Nothing of either kind: nothing handed out. Without the faces flag nothing reaches the part.
    PtrArray* none = arrayOf({doc().AddPointObject(ON_3dPoint(1, 1, 1))});
    // A non-null value that is no part at all, so that the null expected below can only come from
    // the call itself. It must not be read through.
    part = reinterpret_cast<PartGeom*>(&none);
    EXPECT_EQ(db.BuildWorkGeometryFromBreps(none, &part, &curves), KRT_OK);
    EXPECT_EQ(part, nullptr);
    ASSERT_NE(curves, nullptr) << "the point is traced";
    MDataBaseRHINO::FreeBridgeCurves(&curves);
    ASSERT_EQ(PARTCreate(0, 7, &part), KRT_OK);
    EXPECT_EQ(db.AddHostBrepFacesToPart(hosts, nullptr, 1, part), KRT_OK);
    // The call answers KRT_OK although it left the brep out, so the untouched list is what tells
    // the two outcomes apart.
    EXPECT_EQ(part->breps, nullptr);
    PARTFree(&part);
    // The arrays go last because hosts serves both builds above. A null in place of an array is
    // accepted, and the pointers passed are set to null.
    MDataBaseRHINO::FreeHostArrays(&hosts, nullptr, &none);
    EXPECT_EQ(hosts, nullptr);
    EXPECT_EQ(none, nullptr);
}

// The model lists are not emptied between the steps, so each count below is a running total:
// surfaces 1, then 1 + 3 = 4, then 4 + 2 = 6.
TEST_F(WorkVariants, ModelObjectsStraightFromHostArrays)
{
    CRhinoObject* mesh = doc().AddMeshObject(bridge_test::boxMesh(0, 0, 0, 1, 1, 1));
    CRhinoObject* line = addCurve(ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0)));
    CRhinoObject* point = doc().AddPointObject(ON_3dPoint(1, 2, 3));
    CRhinoObject* brep = doc().AddBrepObject(bridge_test::squaresBrep(3));
    PtrArray* hosts = arrayOf({mesh, line, point, brep});
    // Only the line counts here; the point does not, although AddCurveHostObjects below makes a
    // model object for it too.
    EXPECT_EQ(MDataBaseRHINO::CountCurveHostObjects(hosts), 1);

    EXPECT_EQ(db.AddMeshHostObjects(hosts), KRT_OK);
    ASSERT_EQ(db.m_surfaceList.GetCount(), 1);
    // The object made from a mesh does have a record, but one that names no host, so a reader has
    // to test hostObject as well as the record.
    const HostObjectRef* empty = static_cast<MObject*>(db.m_surfaceList.GetHead())->GetHostObjectRef();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->hostObject, nullptr) << "a zeroed record";
    EXPECT_EQ(empty->meshTolerance, 0.0);

    EXPECT_EQ(db.AddCurveHostObjects(hosts), KRT_OK);
    ASSERT_EQ(db.m_curveList.GetCount(), 2);
    // GetNext returns the entry at the position and moves the position on, which becomes null
    // after the last entry.
    for (POSITION at = db.m_curveList.GetHeadPosition(); at != nullptr;) {
        const HostObjectRef* ref = static_cast<MObject*>(db.m_curveList.GetNext(at))->GetHostObjectRef();
        // Unlike the zeroed record of the mesh, these carry explicit marks: -1 rather than part 0,
        // and a tolerance that differs from a plain 0.0.
        EXPECT_EQ(ref->partIndex, -1);
        EXPECT_EQ(ref->meshTolerance, HOST_REF_NEVER_MESHED);
    }

    EXPECT_EQ(db.AddBrepHostObjectsChecked(hosts), KRT_OK);
    EXPECT_EQ(db.m_surfaceList.GetCount(), 4) << "three faces of the brep";
    EXPECT_EQ(linkOf(brep), "1,3,16");

    Ring* ring = nullptr;
    ASSERT_EQ(LSTCreate(static_cast<int>(sizeof(void*)), &ring), KRT_OK);
    // The null in the middle is skipped and does not end the walk. The line also yields a surface
    // object, so the kind of the entry is not looked at.
    for (void* entry : {static_cast<void*>(mesh), static_cast<void*>(nullptr), static_cast<void*>(line)})
        ASSERT_EQ(LSTAppend(ring, &entry), KRT_OK);
    EXPECT_EQ(db.AddEmptySurfaceObjects(ring), KRT_OK);
    EXPECT_EQ(db.m_surfaceList.GetCount(), 6) << "one per non-null entry";
    LSTDestroy(&ring);
    ARRPtrFree(hosts);
}

TEST_F(WorkVariants, TheUserDataGoesOnACopyThatReplacesTheObject)
{
    CRhinoObject* line = addCurve(ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0)));
    // Taken before the attachment: the id stays with the object through the replacement, while the
    // pointer does not.
    const ON_UUID id = line->ModelObjectId();
    // The capture spans both attachments, since their two messages are compared as one string.
    testing::internal::CaptureStdout();
    EXPECT_TRUE(db.AttachTarnwickUserData(line));
    const CRhinoObject* replaced = doc().LookupObject(id);
    ASSERT_NE(replaced, nullptr);
    EXPECT_NE(replaced, line);
    EXPECT_NE(replaced->GetUserData(CTarnwickUserDataUuid), nullptr);
    // The second call gets the replacement, which already carries the data; that also answers true
    // and differs only in its message.
    EXPECT_TRUE(db.AttachTarnwickUserData(const_cast<CRhinoObject*>(replaced)));
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(said, "TarnwickUserData was added successfully.\nTarnwickUserData already attached.\n");
}

TEST_F(WorkVariants, HostCollectionsAndArrayMembership)
{
    CRhinoObject* line = addCurve(ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0)));
    CRhinoObject* point = doc().AddPointObject(ON_3dPoint(1, 2, 3));
    CRhinoObject* mesh = doc().AddMeshObject(bridge_test::boxMesh(0, 0, 0, 1, 1, 1));
    CRhinoObject* brep = doc().AddBrepObject(bridge_test::squaresBrep(1));
    point->Select(true);
    brep->Select(true);
    // With both flags set, all wins: the third case still returns the line, which is not selected.
    // With selected alone, only the point or the brep remains.
    struct Case {
        bool surfaces, all, selected;
        std::vector<unsigned> expected;
    } cases[] = {
        {false, true, false, {line->RuntimeSerialNumber(), point->RuntimeSerialNumber()}},
        {false, false, true, {point->RuntimeSerialNumber()}},
        {false, true, true, {line->RuntimeSerialNumber(), point->RuntimeSerialNumber()}},
        {true, true, false, {mesh->RuntimeSerialNumber(), brep->RuntimeSerialNumber()}},
        {true, false, true, {brep->RuntimeSerialNumber()}},
    };
    for (const Case& c : cases) {
        // Each call hands out a new array, which is freed before the next case.
        PtrArray* found = nullptr;
        EXPECT_EQ(c.surfaces ? db.CollectHostSurfaces(&found, c.all, c.selected)
                             : db.CollectHostCurvesAndPoints(&found, c.all, c.selected),
                  KRT_OK);
        EXPECT_EQ(serialsIn(found), c.expected);
        ARRPtrFree(found);
    }

    PtrArray* hosts = arrayOf({line, mesh});
    // A match needs both the host pointer in the array and that object's current serial number;
    // the steps below spoil first the one, then the other.
    HostObjectRef* ref = HostObjectRefCreate(static_cast<int>(mesh->RuntimeSerialNumber()), 0, mesh);
    EXPECT_TRUE(MDataBaseRHINO::IsReferencedHostInArray(ref, hosts));
    ref->serialNumber += 100;
    EXPECT_FALSE(MDataBaseRHINO::IsReferencedHostInArray(ref, hosts)) << "an object replaced since";
    ref->hostObject = point;
    EXPECT_FALSE(MDataBaseRHINO::IsReferencedHostInArray(ref, hosts));
    HostObjectRefFree(&ref);
    ARRPtrFree(hosts);
}

TEST_F(WorkVariants, TracesBindToTheirCurvesThroughTheirTags)
{
    CRhinoObject* line = addCurve(ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0)));
    CRhinoObject* unlinked = addCurve(ON_LineCurve(ON_3dPoint(0, 1, 0), ON_3dPoint(1, 1, 0)));
    const std::vector<CObject*> curve = import(line);
    EXPECT_EQ(db.CountTracedCurves(), 0);
    db.BuildWorkCurves(0.01);
    ASSERT_NE(db.m_bridgeWorkCurves, nullptr);
    // Both pointers are kept before binding, because binding empties the node and the trace could
    // not be compared afterwards.
    TraceNode* first = db.m_bridgeWorkCurves->traces;
    Trace* trace = first->trace;

    // A trace tagged with a host object that has no link stays where it is.
    Trace* stray = kestrova_test::makePolyline({{0, 1, 0}, {1, 1, 0}});
    stray->extra = static_cast<RNode*>(std::calloc(1, sizeof(RNode)));
    // A ring of one entry links to itself in both directions, so a walk over the tags comes back
    // to its start after one step.
    stray->extra->next = stray->extra->prev = stray->extra;
    stray->extra->data = HostObjectRefCreate(static_cast<int>(unlinked->RuntimeSerialNumber()), 0, unlinked);
    // The host object was never imported, so no model curve answers to the tag. The trace stays
    // with the caller, who destroys it below.
    EXPECT_EQ(db.BindWorkTraceToCurve(stray), nullptr);
    LSTDestroy(&stray);

    EXPECT_TRUE(db.BindWorkTraces(first));
    EXPECT_EQ(first->trace, nullptr) << "the curve owns it now";
    // The same pointer as before: the trace was moved into the curve, not duplicated.
    EXPECT_EQ(static_cast<MCurve*>(curve[0])->GetKernelObject(), trace);
    EXPECT_EQ(nameOf(curve[0]), "Line " + std::to_string(line->RuntimeSerialNumber()));
    EXPECT_EQ(db.CountTracedCurves(), 1);
    // Nothing was selected and no surface was imported, so of the three counts only the traced
    // curves rise.
    EXPECT_EQ(db.CountTracedSelectedCurves(), 0);
    EXPECT_EQ(db.CountMeshedSurfaces(), 0);
}

} // namespace

// Host objects to model objects: what each kind of host object gives (class,
// part indices, consecutive positions, link, names, records), visibility from
// attributes and layers, a second import rewriting the link, the brep left
// as it was, the look-ups by position and by host id, and the utilities over
// bound host objects.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "database/CTarnwickUserData.h"
#include "database/host_fixtures.h"
#include "kernel/foundation/box.h"

using bridge_test::BridgeTest;
using model_test::entriesOf;
using model_test::ObjectList;

namespace {

// Reads the name from the runtime class record, so the answer is the object's own class even
// though it arrives as a plain CObject pointer. The pointer is followed without a check and must
// not be null.
std::string className(const CObject* object) { return object->GetRuntimeClass()->m_lpszClassName; }

// Gives the serial number in decimal, the form in which it appears inside model object names. The
// host pointer must not be null.
std::string serialText(const CRhinoObject* host) { return std::to_string(host->RuntimeSerialNumber()); }

} // namespace

// Runs one table of host objects through the import and checks link, list positions, host record,
// state and name of what comes out. The expected positions are counted at run time, so cases can
// be added or reordered without renumbering anything.
TEST_F(BridgeTest, EachKindOfHostObjectGivesItsModelObjects)
{
    struct Case {
        std::string name;
        std::function<CRhinoObject*(CRhinoDoc&)> add;
        std::string modelClass;
        int count;
        // The kind is also the third number of the link, and it picks the list to look in: 16
        // means the surface list, 8 the curve list.
        int kind;
        std::string namePrefix; // the name is this, a blank, the serial number and, for a face, "-part"
        bool partSuffix;
    };
    const Case cases[] = {
        {"brep of four faces", [](CRhinoDoc& d) { return d.AddBrepObject(bridge_test::squaresBrep(4)); },
         "MRhinoSurface", 4, 16, "Intersect", true},
        {"brep of one face", [](CRhinoDoc& d) { return d.AddBrepObject(bridge_test::squaresBrep(1)); }, "MRhinoSurface",
         1, 16, "Subtract", false},
        {"one-face brep reported as a surface",
         [](CRhinoDoc& d) -> CRhinoObject* {
             // The object is built by hand because the document's own brep call would not make
             // this class. A refused object becomes a null result, which stops the test at the
             // assertion on the host pointer.
             auto* object = new bridge_test::SurfaceKindBrepObject();
             object->SetBrep(new ON_Brep(bridge_test::squaresBrep(1)));
             return d.AddObject(object) ? object : nullptr;
         },
         "MRhinoSurface", 1, 16, "Subtract", false},
        {"mesh", [](CRhinoDoc& d) { return d.AddMeshObject(bridge_test::boxMesh(0, 0, 0, 1, 1, 1)); }, "MRhinoSurface",
         1, 16, "Mesh", false},
        {"line", [](CRhinoDoc& d) { return d.AddCurveObject(ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0))); },
         "MRhinoCurve", 1, 8, "Line", false},
        {"point", [](CRhinoDoc& d) { return d.AddPointObject(ON_3dPoint(1, 2, 3)); }, "MRhinoCurve", 1, 8, "Point",
         false},
    };
    // A curve first, so that the positions of later objects are not all 0.
    ASSERT_EQ(import(addCurve(ON_LineCurve(ON_3dPoint(0, 5, 0), ON_3dPoint(1, 5, 0)))).size(), 1u);
    import(doc().AddMeshObject(bridge_test::boxMesh(5, 5, 5, 6, 6, 6)));
    // The cases share one document and one database, so both lists keep growing from case to case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRhinoObject* host = c.add(doc());
        ASSERT_NE(host, nullptr);
        CMObList& list = c.kind == 16 ? db.m_surfaceList : db.m_curveList;
        // The length before the import is the position the first new object will get. The
        // four-face brep meets a surface list holding one mesh, so its link must read "1,4,16";
        // the point comes after two curves and must read "2,1,8".
        const int first = static_cast<int>(list.GetCount());
        const std::vector<CObject*> made = import(host);
        ASSERT_EQ(static_cast<int>(made.size()), c.count);
        EXPECT_EQ(linkOf(host), std::to_string(first) + "," + std::to_string(c.count) + "," + std::to_string(c.kind));
        for (int k = 0; k < c.count; ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(className(made[k]), c.modelClass);
            // The link stores just a start and a count, so parts can be found again only if they
            // sit side by side in the list, in part order.
            EXPECT_EQ(list.GetAt(list.FindIndex(first + k)), made[k]) << "consecutive in the list";
            const HostObjectRef* ref = static_cast<MObject*>(made[k])->GetHostObjectRef();
            ASSERT_NE(ref, nullptr);
            EXPECT_EQ(ref->hostObject, host);
            EXPECT_EQ(ref->partIndex, k);
            EXPECT_EQ(ref->serialNumber, static_cast<int>(host->RuntimeSerialNumber()));
            EXPECT_EQ(ref->meshTolerance, -0.001);
            EXPECT_EQ(ref->hiddenByBridge, 0);
            // The record has to be reached through GetHostObjectRef: reading the base's field
            // directly gives null even for a bound object.
            EXPECT_EQ(static_cast<MObject*>(made[k])->m_hostRef, nullptr) << "the base's field stays empty";
            EXPECT_EQ(static_cast<MObject*>(made[k])->GetState(), MSTATE_NORMAL);
            // For a host with serial number 12, the last of four faces is expected as "Intersect
            // 12-3", while a brep of one face gives "Subtract 12" with no part suffix.
            EXPECT_EQ(nameOf(made[k]),
                      c.namePrefix + " " + serialText(host) + (c.partSuffix ? "-" + std::to_string(k) : ""));
        }
    }
}

// The name must follow the geometry and not the class of the host curve, so several shapes appear
// twice here, once in their own class and once in another form.
TEST_F(BridgeTest, CurvesAreNamedByTheirShape)
{
    // The two segments meet at (1, 0, 0) and turn a right angle there, so the chain cannot pass
    // for a single line. The poly-curve takes over the segments created here.
    ON_PolyCurve polylineChain;
    polylineChain.Append(new ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0)));
    polylineChain.Append(new ON_LineCurve(ON_3dPoint(1, 0, 0), ON_3dPoint(1, 1, 0)));
    // Both NURBS curves are converted from simpler ones, so their class says nothing about the
    // shape. A line and a circle must still be recognised in them.
    ON_NurbsCurve straightNurbs;
    ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(3, 3, 0)).GetNurbForm(straightNurbs);
    ON_NurbsCurve circleNurbs;
    ON_ArcCurve(ON_3dPoint(0, 0, 0), 2.0, 2.0 * bridge_test::kPi).GetNurbForm(circleNurbs);
    struct Case {
        const char* name;
        const ON_Curve* curve;
        const char* prefix;
    };
    const ON_LineCurve line(ON_3dPoint(0, 0, 0), ON_3dPoint(2, 1, 0));
    const ON_PolylineCurve polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    // The middle point lies on the segment between the ends, so the three points describe one
    // straight line and the expected prefix is "Line", unlike the bent polyline above.
    const ON_PolylineCurve straightPolyline({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    const ON_ArcCurve circle(ON_3dPoint(0, 0, 0), 1.0, 2.0 * bridge_test::kPi);
    // An angle of 1 radian leaves the arc open, whereas the full turn above closes it. That alone
    // separates "Arc" from "Circle", as radius and centre are the same.
    const ON_ArcCurve arc(ON_3dPoint(0, 0, 0), 1.0, 1.0);
    const ON_NurbsCurve freeForm = bridge_test::freeFormCurve();
    // The table keeps addresses of the local curves above, so those must stay alive until the loop
    // has ended.
    const Case cases[] = {
        {"line", &line, "Line"},
        {"polyline", &polyline, "Polyline"},
        {"polyline running straight", &straightPolyline, "Line"},
        {"circle", &circle, "Circle"},
        {"arc", &arc, "Arc"},
        {"NURBS free-form", &freeForm, "Curve"},
        {"NURBS line", &straightNurbs, "Line"},
        {"NURBS circle", &circleNurbs, "Circle"},
        {"poly-curve of two lines round a corner", &polylineChain, "Polyline"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRhinoCurveObject* host = addCurve(*c.curve);
        ASSERT_NE(host, nullptr);
        const std::vector<CObject*> made = import(host);
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(nameOf(made[0]), std::string(c.prefix) + " " + serialText(host));
    }
}

// An object is expected to be shown only if its own mode and its layer both allow it. Locking does
// not count as hiding.
TEST_F(BridgeTest, VisibilityComesFromAttributesAndLayer)
{
    ON_Layer hidden;
    hidden.m_name = L"Hidden";
    hidden.m_bVisible = false;
    // The index is needed for the table below, and a negative one would read there as "the current
    // layer", hence the assertion before it is used.
    const int hiddenLayer = doc().LayerTable().AddLayer(hidden);
    ASSERT_GE(hiddenLayer, 0);
    struct Case {
        const char* name;
        int layer; // -1: the current layer
        ON::object_mode mode;
        bool shown;
    } cases[] = {
        {"shown on a shown layer", -1, ON::normal_object, true},
        {"locked on a shown layer", -1, ON::locked_object, true},
        {"hidden by its attributes", -1, ON::hidden_object, false},
        {"on a hidden layer", hiddenLayer, ON::normal_object, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ON_3dmObjectAttributes attributes = doc().DefaultAttributes();
        // With -1 the layer of the default attributes is left in place, so these cases depend on
        // the current layer being shown.
        if (c.layer >= 0) attributes.m_layer_index = c.layer;
        attributes.m_mode = c.mode;
        // One curve, one brep and one mesh share the same attributes, since each goes through the
        // import as a different kind of host object. The brep has two faces, so that visibility is
        // checked on more than the first part.
        for (CRhinoObject* host :
             {static_cast<CRhinoObject*>(
                  doc().AddCurveObject(ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0)), &attributes)),
              static_cast<CRhinoObject*>(doc().AddBrepObject(bridge_test::squaresBrep(2), &attributes)),
              static_cast<CRhinoObject*>(doc().AddMeshObject(bridge_test::boxMesh(0, 0, 0, 1, 1, 1), &attributes))}) {
            ASSERT_NE(host, nullptr);
            for (CObject* made : import(host))
                EXPECT_EQ(static_cast<MGraphic*>(made)->IsHidden(), !c.shown) << host->ShortDescription(false);
        }
    }
}

// Unsupported input is not an error: nothing is made, no link is left behind and no failure is
// reported.
TEST_F(BridgeTest, WhatIsNoCurvePointMeshOrBrepGivesNothing)
{
    auto* plain = new bridge_test::PlainSurfaceObject();
    ASSERT_TRUE(doc().AddObject(plain));
    // The checked call answers KRT_OK even though it has nothing to import, so a caller cannot
    // take that status as proof that model objects were made.
    EXPECT_EQ(db.AddBrepHostObjectChecked(plain, nullptr), KRT_OK);
    EXPECT_TRUE(import(plain).empty());
    EXPECT_EQ(linkOf(plain), "none");
    // The phantom box is itself an object in the document, found by its fixed id. Importing it
    // would turn a display aid into model geometry.
    db.UpdatePhantomBoundingBox(Box{{0, 0, 0, 1, 1, 1}});
    CRhinoObject* phantom = doc().LookupObject(MDataBaseRHINO::GetPhantomId());
    ASSERT_NE(phantom, nullptr);
    EXPECT_TRUE(import(phantom).empty());
    db.AddHostObject(nullptr, nullptr);
    // Counts are not negative, so a sum of 0 shows that both lists are empty after the plain
    // surface, the phantom and the null host.
    EXPECT_EQ(db.m_curveList.GetCount() + db.m_surfaceList.GetCount(), 0);
    db.DeletePhantomBoundingBox();
}

// Guards the host's geometry: an import that rearranged the brep for its own convenience would
// alter the user's document without a command.
TEST_F(BridgeTest, TheBrepIsReadNeverChanged)
{
    // Faces sharing one surface: a standardised brep would hold a surface per face.
    CRhinoBrepObject* host = doc().AddBrepObject(bridge_test::squaresBrep(3, true));
    ASSERT_NE(host, nullptr);
    // Establishes the starting point: three faces on one surface. If the import split it, the
    // count after the call would be 3 and the faces would point at surfaces 0, 1 and 2.
    ASSERT_EQ(host->Brep()->m_S.size(), 1u);
    EXPECT_EQ(import(host).size(), 3u);
    EXPECT_EQ(host->Brep()->m_S.size(), 1u);
    for (const ON_BrepFace& face : host->Brep()->m_F) EXPECT_EQ(face.m_si, 0);
    // No undo record may appear either, because the import is not an edit the user could want to
    // take back.
    EXPECT_EQ(doc().UndoRecordCount(), 0);
}

// Importing twice does not replace the earlier model objects. New ones are appended and the link
// is moved to them, so two generations can name the same host object.
TEST_F(BridgeTest, ASecondImportRewritesTheLink)
{
    CRhinoCurveObject* line = addCurve(ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0)));
    CRhinoBrepObject* brep = doc().AddBrepObject(bridge_test::squaresBrep(2));
    // A host object that carries the saved user data is bound all the same.
    ASSERT_TRUE(line->AttachUserData(new CTarnwickUserData()));
    const std::vector<CObject*> firstCurve = import(line);
    const std::vector<CObject*> firstFaces = import(brep);
    // A link reads as first position, count and kind. Curves and surfaces are counted separately,
    // which is why both links start at 0.
    EXPECT_EQ(linkOf(line), "0,1,8");
    EXPECT_EQ(linkOf(brep), "0,2,16");
    const std::vector<CObject*> secondCurve = import(line);
    const std::vector<CObject*> secondFaces = import(brep);
    // The second line lands behind the first, at position 1. The second pair of faces lands behind
    // positions 0 and 1 and therefore starts at 2.
    EXPECT_EQ(linkOf(line), "1,1,8");
    EXPECT_EQ(linkOf(brep), "2,2,16");
    // The earlier objects stay and still name their host object; the link leads to the new ones.
    EXPECT_EQ(hostOf(firstCurve[0]), line);
    EXPECT_EQ(hostOf(firstFaces[1]), brep);
    ObjectList found{};
    ASSERT_TRUE(db.CollectObjectsOfHostUuid(brep->ModelObjectId(), &found));
    EXPECT_EQ(entriesOf(found), secondFaces);
    ASSERT_TRUE(db.CollectObjectsOfHostUuid(line->ModelObjectId(), &found));
    EXPECT_EQ(entriesOf(found), secondCurve);
}

TEST_F(BridgeTest, LookingUpByHostId)
{
    CRhinoBrepObject* brep = doc().AddBrepObject(bridge_test::squaresBrep(3));
    const std::vector<CObject*> faces = import(brep);
    CRhinoCurveObject* unlinked = addCurve(ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0)));
    CRhinoPointObject* oddKind = doc().AddPointObject(ON_3dPoint(0, 0, 0));
    // Kind 4 is neither the curve kind 8 nor the surface kind 16. Position and count look valid,
    // so the look-up has to turn this link down by its kind.
    ASSERT_TRUE(db.SetHostObjectLink(oddKind, 0, 1, 4));

    // The list starts out filled, so that a look-up which merely appended would show up at once.
    ObjectList found{faces[0]};
    struct Case {
        const char* name;
        ON_UUID id;
        bool answer;
        std::vector<CObject*> objects;
    } cases[] = {
        {"a linked brep", brep->ModelObjectId(), true, faces},
        {"a host object without a link", unlinked->ModelObjectId(), false, {}},
        {"a link of another kind", oddKind->ModelObjectId(), false, {}},
        {"no such object", ON_UuidFromString("01234567-89AB-4CDE-8F01-23456789ABCD"), false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        found.AddTail(faces[1]); // something stale the call must throw away
        EXPECT_EQ(db.CollectObjectsOfHostUuid(c.id, &found), c.answer);
        // The list is compared after failures too: a look-up that answers false must still have
        // emptied it.
        EXPECT_EQ(entriesOf(found), c.objects);
    }

    // Begins as a real, non-nil id, so that the successful call has to overwrite it with the
    // brep's. The failing call after it must then clear that value and not leave it standing.
    ON_UUID id = ON_UuidFromString("01234567-89AB-4CDE-8F01-23456789ABCD");
    EXPECT_TRUE(db.GetHostObjectUuid(static_cast<MObject*>(faces[2]), &id));
    EXPECT_EQ(id, brep->ModelObjectId());
    MRhinoCurve unbound;
    EXPECT_FALSE(db.GetHostObjectUuid(&unbound, &id));
    EXPECT_TRUE(ON_UuidIsNil(id)) << "sixteen zero bytes";
    EXPECT_FALSE(db.GetHostObjectUuid(nullptr, &id));
}

// Compares two ways of reaching objects: a run of positions, which is cut off at the end of the
// list, and a single position given as start plus offset.
TEST_F(BridgeTest, ObjectsByPositionFromALink)
{
    std::vector<CObject*> curves, surfaces;
    // Each round adds one curve and one mesh, so number k has position k in both lists and one
    // table of expected positions serves for both.
    for (int k = 0; k < 4; ++k) {
        curves.push_back(import(addCurve(ON_LineCurve(ON_3dPoint(0, k, 0), ON_3dPoint(1, k, 0))))[0]);
        surfaces.push_back(import(doc().AddMeshObject(bridge_test::boxMesh(k, 0, 0, k + 1, 1, 1)))[0]);
    }
    // A run past the end is shortened: start 3 with count 2 gives just position 3. A negative
    // start gives nothing at all, so -1 with count 2 does not yield position 0.
    struct Case {
        int first, count;
        std::vector<int> positions;
    } runs[] = {{3, 2, {3}}, {4, 1, {}}, {1, 2, {1, 2}}, {0, 10, {0, 1, 2, 3}}, {-1, 2, {}}, {0, 0, {}}, {2, -1, {}}};
    for (const Case& c : runs) {
        SCOPED_TRACE(std::to_string(c.first) + " " + std::to_string(c.count));
        ObjectList fromCurves{}, fromSurfaces{};
        db.GetCurveObjectsFrom(c.first, c.count, &fromCurves);
        db.GetSurfaceObjectsFrom(c.first, c.count, &fromSurfaces);
        std::vector<CObject*> expectCurves, expectSurfaces;
        for (int p : c.positions) {
            expectCurves.push_back(curves[p]);
            expectSurfaces.push_back(surfaces[p]);
        }
        EXPECT_EQ(entriesOf(fromCurves), expectCurves);
        EXPECT_EQ(entriesOf(fromSurfaces), expectSurfaces);
    }
    // Here only the sum matters: -1 + 1 reaches position 0 although the start is negative, while 0
    // - 1 falls before the list and 2 + 2 falls behind its four entries.
    struct At {
        int first, offset, position; // -1: none
    } ats[] = {{1, 2, 3}, {2, 2, -1}, {0, -1, -1}, {-1, 1, 0}, {4, 0, -1}, {-2, 1, -1}};
    for (const At& a : ats) {
        SCOPED_TRACE(std::to_string(a.first) + " + " + std::to_string(a.offset));
        EXPECT_EQ(db.GetCurveObjectAt(a.first, a.offset), a.position < 0 ? nullptr : curves[a.position]);
        EXPECT_EQ(db.GetSurfaceObjectAt(a.first, a.offset), a.position < 0 ? nullptr : surfaces[a.position]);
    }
}

// One long scenario in which later counts build on earlier steps, so inserting or removing a host
// object changes the expected numbers further down.
TEST_F(BridgeTest, UtilitiesOverBoundHostObjects)
{
    ON_Layer hidden;
    hidden.m_name = L"Hidden";
    hidden.m_bVisible = false;
    const int hiddenLayer = doc().LayerTable().AddLayer(hidden);
    ON_3dmObjectAttributes onHidden = doc().DefaultAttributes();
    onHidden.m_layer_index = hiddenLayer;
    CRhinoCurveObject* shownLine = addCurve(ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0)));
    CRhinoCurveObject* hiddenLine =
        doc().AddCurveObject(ON_LineCurve(ON_3dPoint(0, 0, 9), ON_3dPoint(1, 0, 9)), &onHidden);
    CRhinoBrepObject* brep = doc().AddBrepObject(bridge_test::squaresBrep(2));
    CRhinoMeshObject* mesh = doc().AddMeshObject(bridge_test::boxMesh(-3, -3, -3, -2, -2, -2));
    for (CRhinoObject* host : std::vector<CRhinoObject*>{shownLine, hiddenLine, brep, mesh}) import(host);
    // The phantom reaches to 50 in each direction, far outside the real geometry, so any box below
    // that wrongly included it would show 50 or -50.
    db.UpdatePhantomBoundingBox(Box{{-50, -50, -50, 50, 50, 50}});
    CRhinoCurveObject* unbound = addCurve(ON_LineCurve(ON_3dPoint(7, 7, 7), ON_3dPoint(8, 8, 8)));

    ON_SimpleArray<CRhinoObject*> hosts;
    db.CollectBoundHostObjects(hosts, MTYPE_CURVE | MTYPE_SURFACE, false);
    ASSERT_EQ(hosts.Count(), 4) << "one per host object (its first part), no phantom, no unbound object";
    // Emptied first, so that the next count belongs to the second call alone.
    hosts.Empty();
    db.CollectBoundHostObjects(hosts, MTYPE_CURVE | MTYPE_SURFACE, true);
    EXPECT_EQ(hosts.Count(), 3);
    EXPECT_EQ(hosts.Search(hiddenLine), -1);

    Box box;
    db.GetHostCurvesBox(&box, false, nullptr);
    // The six numbers are the low corner followed by the high corner, so index 5 is the highest z.
    // It is 9 because the hidden line counts when hidden objects are not excluded.
    EXPECT_EQ(box.v[5], 9.0);
    // The low x comes from the mesh at -3. The high x comes from the second square, which covers x
    // from 2 to 3.
    db.GetVisibleHostObjectsBox(&box);
    EXPECT_EQ(box.minCorner().x, -3.0);
    EXPECT_EQ(box.maxCorner().x, 3.0) << "the second face of the brep";
    EXPECT_EQ(box.maxCorner().z, 0.0) << "the hidden line left out";
    // In a frame turned a quarter about z: x along world y, y along world -x.
    const Csys turned{{0, 0, 0}, {{0, 1, 0, -1, 0, 0, 0, 0, 1}}};
    // In this frame y equals minus world x, so the world range from -3 to 3 becomes a y range from
    // 3 down to -3, which gives the same two limits.
    db.GetVisibleHostObjectsBoxInFrame(&box, &turned);
    EXPECT_DOUBLE_EQ(box.minCorner().y, -3.0);
    EXPECT_DOUBLE_EQ(box.maxCorner().y, 3.0);
    db.GetHostSurfacesBox(&box, true, nullptr);
    EXPECT_EQ(box.minCorner().x, -3.0);

    EXPECT_EQ(db.CountHostObjects(), 5) << "two lines, the brep, the mesh, the unbound line; no phantom";

    // Stale objects leave the live ones, their positions kept: the mesh deleted in the host, then purged.
    MObject* meshObject = static_cast<MObject*>(db.m_surfaceList.GetTail());
    ObjectList pick{meshObject};
    // Selected before the deletion, to show that a purge also takes a stale object out of the
    // selection.
    db.SelectSurfaceList(&pick);
    ASSERT_TRUE(doc().DeleteObject(CRhinoObjRef(mesh)));
    db.PurgeAllStaleObjects();
    EXPECT_EQ(meshObject->GetState(), MSTATE_DELETED);
    EXPECT_EQ(db.m_surfaceSelection.GetCount(), 0);
    EXPECT_EQ(db.m_surfaceList.GetCount(), 3) << "the positions of the list stay";
    // Links hold bare positions. Had the purge removed entries from the list, the links of other
    // host objects could lead to the wrong ones.
    EXPECT_EQ(linkOf(brep), "0,2,16");

    // Adopting imports what has no link yet: the unbound line.
    db.AdoptUnlinkedHostObjects();
    // Two lines already hold positions 0 and 1, so the adopted one gets position 2.
    EXPECT_EQ(linkOf(unbound), "2,1,8");
    EXPECT_EQ(db.m_curveList.GetCount(), 3);

    // Deleting every host object goes through the document: undo brings them back.
    run(L"DeleteAll", [&](CRhinoDoc&) {
        db.DeleteAllHostObjects();
        return CRhinoCommand::success;
    });
    EXPECT_EQ(db.CountHostObjects(), 0);
    ASSERT_TRUE(doc().Undo());
    // Four return: the three lines and the brep. The mesh was deleted earlier, outside this
    // command, and stays gone.
    EXPECT_EQ(db.CountHostObjects(), 4);

    // The database's own call adopts a line drawn since, and only that one.
    CRhinoCurveObject* later = addCurve(ON_LineCurve(ON_3dPoint(4, 0, 0), ON_3dPoint(5, 0, 0)));
    // The length now is the position the next curve must receive. Growth by exactly one afterwards
    // shows that objects already linked were not imported again.
    const INT_PTR curvesBefore = db.m_curveList.GetCount();
    db.AddUnboundHostObjects();
    EXPECT_EQ(linkOf(later), std::to_string(curvesBefore) + ",1,8");
    EXPECT_EQ(db.m_curveList.GetCount(), curvesBefore + 1);
    db.DeletePhantomBoundingBox();
}

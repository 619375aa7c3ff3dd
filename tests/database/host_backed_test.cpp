// Host-backed model objects: construction and release, boxes from the host
// object, clones, the selection codes passed on to the host (with the
// selecting-in-host flag seen by a watcher), drawing left to the host, and
// the frame transform that moves the host object as its kernel geometry.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "database/GCurve.h"
#include "database/GSurface.h"
#include "database/host_fixtures.h"
#include "framework/KdrDoc.h"
#include "kernel/foundation/box.h"
#include "tests/database/group_fixtures.h"

using bridge_test::BridgeTest;
using kestrova_test::makeTrace;
using kestrova_test::positionsOf;

using group_test::sameBox;

namespace {

// Writes the host selection events with the selecting-in-host flag as it was when each arrived.
class SelectionWatcher : public CRhinoEventWatcher {
public:
    std::vector<std::string> lines;
    void OnSelectObject(CRhinoDoc&, const CRhinoObject& object) override { note("select", object); }
    void OnDeselectObject(CRhinoDoc&, const CRhinoObject& object) override { note("deselect", object); }

private:
    void note(const char* what, const CRhinoObject& object)
    {
        lines.push_back(std::string(what) + " " + std::to_string(object.RuntimeSerialNumber()) +
                        (CKdrDoc::GetInstance()->IsSelectingInHost() ? " in host" : ""));
    }
};

} // namespace

TEST(HostBackedObjects, NewObjectsHoldAnEmptyWrapperAndNoRecord)
{
    const MRhinoCurve curve;
    EXPECT_EQ(curve.GetHostObjectRef(), nullptr);
    EXPECT_EQ(curve.GetTypeFlags(), MTYPE_CURVE);
    EXPECT_EQ(curve.GetOwner(), CKdrDoc::GetInstance()->GetDataBase());
    ASSERT_NE(curve.GetGeometry(), nullptr);
    EXPECT_FALSE(curve.GetGeometry()->HoldsRecord());
    EXPECT_EQ(BOXIsSet(&curve.m_cachedBox), 0) << "an empty box to start with";
    EXPECT_EQ(curve.m_parameter, -1.0);
    EXPECT_STREQ(curve.GetRuntimeClass()->m_lpszClassName, "MRhinoCurve");

    const MRhinoSurface surface;
    EXPECT_EQ(surface.GetHostObjectRef(), nullptr);
    EXPECT_EQ(surface.GetTypeFlags(), MTYPE_SURFACE);
    ASSERT_NE(surface.GetGeometry(), nullptr);
    EXPECT_FALSE(surface.GetGeometry()->HoldsRecord());
    EXPECT_STREQ(surface.GetRuntimeClass()->m_lpszClassName, "MRhinoSurface");

    // Over a trace: the shape bits are the trace's.
    MDataBase owner;
    const MRhinoCurve line(makeTrace({{0, 0}, {1, 0}}), &owner);
    EXPECT_EQ(line.GetTypeFlags(), MTYPE_CURVE | MTYPE_SHAPE_LINE);
    EXPECT_EQ(line.GetOwner(), &owner);

    // Drawing is the host's.
    MRhinoCurve drawn;
    MRhinoSurface drawnSurface;
    const ColorRGB16 red{255, 0, 0};
    EXPECT_FALSE(drawn.Draw(0));
    EXPECT_FALSE(drawn.DrawWithColor(&red, 1, 0));
    EXPECT_FALSE(drawnSurface.Draw(0));
    EXPECT_FALSE(drawnSurface.DrawWithColor(&red, 1, 0));
}

TEST_F(BridgeTest, BoxesComeFromTheHostObjectAndClonesKeepThem)
{
    CRhinoBrepObject* brep = doc().AddBrepObject(bridge_test::squaresBrep(2));
    const std::vector<CObject*> faces = import(brep);
    ASSERT_EQ(faces.size(), 2u);
    auto* face = static_cast<MRhinoSurface*>(faces[1]);
    Box computed;
    BOXInit(&computed);
    face->ComputeBoundingBox(nullptr, &computed);
    const Box whole{{0, 0, 0, 3, 1, 0}};
    EXPECT_TRUE(sameBox(computed, whole)) << "the whole host object's box, whichever face asks";
    Box cached;
    BOXInit(&cached);
    face->GetBoundingBox(&cached);
    EXPECT_TRUE(sameBox(cached, whole));

    // Without a host object the output is left alone.
    MRhinoCurve unbound;
    Box untouched{{1, 2, 3, 4, 5, 6}};
    unbound.ComputeBoundingBox(nullptr, &untouched);
    EXPECT_TRUE(sameBox(untouched, Box{{1, 2, 3, 4, 5, 6}}));

    // A clone over a mesh keeps the source's box before it computes its own, and has no record and no name.
    face->m_wrapper->SetMesh(meshtest::fromArrays(meshtest::kUnitSquare));
    std::unique_ptr<MGraphic> clone(face->Clone());
    ASSERT_NE(clone, nullptr);
    EXPECT_STREQ(clone->GetRuntimeClass()->m_lpszClassName, "MRhinoSurface");
    Box cloneBox;
    BOXInit(&cloneBox);
    clone->GetBoundingBox(&cloneBox);
    EXPECT_TRUE(sameBox(cloneBox, whole));
    EXPECT_EQ(clone->GetHostObjectRef(), nullptr);
    EXPECT_TRUE(clone->GetName().IsEmpty());
    EXPECT_EQ(clone->GetState(), face->GetState());
    ASSERT_NE(clone->GetGeometry(), nullptr);
    EXPECT_TRUE(clone->GetGeometry()->HoldsRecord());
    EXPECT_NE(static_cast<MRhinoSurface*>(clone.get())->GetKernelObject(), face->GetKernelObject());

    // No kernel geometry yet: nothing to duplicate, no clone.
    EXPECT_EQ(static_cast<MGraphic*>(faces[0])->Clone(), nullptr);

    CRhinoCurveObject* line = addCurve(ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(0, 0, 5)));
    auto* curve = static_cast<MRhinoCurve*>(import(line)[0]);
    curve->ComputeBoundingBox(nullptr, nullptr);
    curve->m_wrapper->SetTrace(makeTrace({{0, 0, 0}, {0, 0, 5}}));
    std::unique_ptr<MGraphic> curveClone(curve->Clone());
    ASSERT_NE(curveClone, nullptr);
    curveClone->GetBoundingBox(&cloneBox);
    EXPECT_TRUE(sameBox(cloneBox, Box{{0, 0, 0, 0, 0, 5}}));
    EXPECT_EQ(curveClone->GetTypeFlags(), curve->GetTypeFlags());
}

TEST_F(BridgeTest, SelectionCodesReachTheHostObject)
{
    CRhinoCurveObject* line = addCurve(ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0)));
    CRhinoMeshObject* mesh = doc().AddMeshObject(bridge_test::boxMesh(0, 0, 0, 1, 1, 1));
    CRhinoCurveObject* unlinked = addCurve(ON_LineCurve(ON_3dPoint(0, 2, 0), ON_3dPoint(1, 2, 0)));
    auto* curve = static_cast<MRhinoCurve*>(import(line)[0]);
    auto* surface = static_cast<MRhinoSurface*>(import(mesh)[0]);
    // A curve whose host object lost its link counts as one of several: its host object is chosen by part.
    auto* partCurve = new MRhinoCurve();
    partCurve->SetHostObjectRef(HostObjectRefCreate(static_cast<int>(unlinked->RuntimeSerialNumber()), 0, unlinked));
    db.AddCurve(partCurve);
    SelectionWatcher selections;
    selections.Register();
    const std::string lineSerial = std::to_string(line->RuntimeSerialNumber());
    const std::string meshSerial = std::to_string(mesh->RuntimeSerialNumber());
    const std::string partSerial = std::to_string(unlinked->RuntimeSerialNumber());

    struct Step {
        const char* name;
        MGraphic* object;
        int code;
        bool answer;
        const CRhinoObject* host;
        int selected;     // the host object's selection state afterwards (3: by part)
        bool highlighted; // IsHighlighted(true) afterwards
        std::vector<std::string> events;
    } steps[] = {
        {"curve highlight", curve, 2007, true, line, 0, true, {}},
        {"curve unhighlight", curve, 2008, true, line, 0, false, {}},
        {"curve select", curve, 2005, true, line, 2, true, {"select " + lineSerial + " in host"}},
        {"curve deselect", curve, 2006, true, line, 0, false, {"deselect " + lineSerial + " in host"}},
        {"curve, another code", curve, 2009, true, line, 0, false, {}},
        {"surface highlight: not here", surface, 2007, true, mesh, 0, false, {}},
        {"surface select", surface, 2005, true, mesh, 2, true, {"select " + meshSerial + " in host"}},
        {"surface deselect", surface, 2006, true, mesh, 0, false, {"deselect " + meshSerial + " in host"}},
        {"curve of several, select", partCurve, 2005, true, unlinked, 3, true, {"select " + partSerial + " in host"}},
        {"curve of several, unhighlight", partCurve, 2008, true, unlinked, 3, false, {}},
        {"curve of several, deselect",
         partCurve,
         2006,
         true,
         unlinked,
         0,
         false,
         {"deselect " + partSerial + " in host"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        selections.lines.clear();
        EXPECT_EQ(s.object->SelectInHost(0, s.code), s.answer);
        EXPECT_EQ(s.host->IsSelected(true), s.selected);
        EXPECT_EQ(s.host->IsHighlighted(true), s.highlighted);
        EXPECT_EQ(selections.lines, s.events);
        EXPECT_FALSE(CKdrDoc::GetInstance()->IsSelectingInHost()) << "the flag is down again";
    }
    selections.UnRegister();

    // Without a host object: the codes fail, anything else is no business of the object's.
    MRhinoCurve unboundCurve;
    MRhinoSurface unboundSurface;
    for (int code : {2005, 2006, 2007, 2008}) EXPECT_FALSE(unboundCurve.SelectInHost(0, code)) << code;
    for (int code : {2005, 2006}) EXPECT_FALSE(unboundSurface.SelectInHost(0, code)) << code;
    EXPECT_TRUE(unboundCurve.SelectInHost(0, 1));
    EXPECT_TRUE(unboundSurface.SelectInHost(0, 2007));

    // The interface hands the codes on for a whole list; an empty list does nothing.
    watcher.lines.clear();
    model_test::ObjectList none{};
    db.SelectObjectsInHost(&none, 0, 2005);
    EXPECT_TRUE(watcher.lines.empty());
    model_test::ObjectList both{curve, surface};
    db.SelectObjectsInHost(&both, 0, 2005);
    EXPECT_EQ(line->IsSelected(), 2);
    EXPECT_EQ(mesh->IsSelected(), 2);
}

TEST_F(BridgeTest, AFrameTransformMovesTheHostObjectAsItsKernelGeometry)
{
    // A frame turned a quarter about z and moved: x along world y, y along world -x, origin (10, 20, 30).
    const Csys frame{{10, 20, 30}, {{0, 1, 0, -1, 0, 0, 0, 0, 1}}};
    struct Case {
        const char* name;
        int direction;
        ON_3dPoint from, to; // the host line's ends afterwards
    } cases[] = {
        {"out of the frame", 1, {10, 21, 30}, {8, 23, 33}},
        {"into the frame", 0, {-20, 9, -30}, {-18, 7, -27}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRhinoCurveObject* line = addCurve(ON_LineCurve(ON_3dPoint(1, 0, 0), ON_3dPoint(3, 2, 3)));
        auto* curve = static_cast<MRhinoCurve*>(import(line)[0]);
        curve->m_wrapper->SetTrace(makeTrace({{1, 0, 0}, {3, 2, 3}}));
        curve->TransformByFrame(c.direction, &frame);
        // The host replaced the line: the object of its id holds the moved line.
        const CRhinoObject* moved = doc().LookupObject(line->ModelObjectId());
        ASSERT_NE(moved, nullptr);
        ASSERT_NE(moved, line);
        const ON_Curve* geometry = ON_Curve::Cast(moved->Geometry());
        ASSERT_NE(geometry, nullptr);
        for (const auto& [got, want] :
             {std::pair{geometry->PointAtStart(), c.from}, std::pair{geometry->PointAtEnd(), c.to}}) {
            EXPECT_NEAR(got.x, want.x, 1e-12);
            EXPECT_NEAR(got.y, want.y, 1e-12);
            EXPECT_NEAR(got.z, want.z, 1e-12);
        }
        // And the kernel geometry went the same way.
        const std::vector<Point3> kernel = positionsOf(curve->GetKernelObject());
        ASSERT_EQ(kernel.size(), 2u);
        EXPECT_NEAR(kernel[0].x, c.from.x, 1e-12);
        EXPECT_NEAR(kernel[0].y, c.from.y, 1e-12);
        EXPECT_NEAR(kernel[1].z, c.to.z, 1e-12);
        EXPECT_EQ(linkOf(moved), linkOf(line)) << "the link travels with the object";
    }

    // A later face of a host object, or an object without one: neither side moves.
    CRhinoBrepObject* brep = doc().AddBrepObject(bridge_test::squaresBrep(2));
    auto* second = static_cast<MRhinoSurface*>(import(brep)[1]);
    second->m_wrapper->SetMesh(meshtest::fromArrays(meshtest::kUnitSquare));
    MRhinoCurve unbound;
    unbound.m_wrapper->SetTrace(makeTrace({{1, 0, 0}, {3, 2, 3}}));
    const std::size_t objects = doc().Objects().size();
    second->TransformByFrame(1, &frame);
    unbound.TransformByFrame(1, &frame);
    EXPECT_EQ(doc().Objects().size(), objects);
    EXPECT_EQ(doc().LookupObject(brep->ModelObjectId()), brep);
    Box meshBox;
    second->m_wrapper->GetBoundingBox(&meshBox);
    EXPECT_EQ(meshBox.v[0], 0.0);
    EXPECT_EQ(positionsOf(unbound.GetKernelObject())[0].x, 1.0);
}

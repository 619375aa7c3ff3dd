#pragma once
// The host bridge's tests: a fresh host document with a recording watcher
// and a model database whose objects are freed however the test ends, host
// geometry of every kind the bridge imports, and the links and names as
// short texts.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "database/CMObjId.h"
#include "database/HostObjectRef.h"
#include "database/MDataBase.h"
#include "database/MRhinoCurve.h"
#include "database/MRhinoSurface.h"
#include "database/host_shapes.h"
#include "database/model_fixtures.h"
#include "kernel/foundation/array.h"
#include "platform/rhino/rhinoSdk.h"
#include "platform/rhino/rhino_test_support.h"

namespace bridge_test {

constexpr double kPi = 3.14159265358979323846;

// The serial numbers of the host objects in the array; empty for none.
inline std::vector<unsigned> serialsIn(const PtrArray* hosts)
{
    std::vector<unsigned> serials;
    for (int i = 0; hosts && i < hosts->count; ++i)
        serials.push_back(static_cast<const CRhinoObject*>(hosts->slots[i])->RuntimeSerialNumber());
    return serials;
}

// A closed box mesh of six quads.
inline ON_Mesh boxMesh(double x0, double y0, double z0, double x1, double y1, double z1)
{
    ON_Mesh mesh;
    for (int k = 0; k < 8; ++k)
        mesh.m_V.emplace_back(static_cast<float>(k & 1 ? x1 : x0), static_cast<float>(k & 2 ? y1 : y0),
                              static_cast<float>(k & 4 ? z1 : z0));
    const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& q : quads) mesh.m_F.push_back(ON_MeshFace{{q[0], q[1], q[2], q[3]}});
    return mesh;
}

// A cubic through five control points, clamped: a curve of no simpler shape.
inline ON_NurbsCurve freeFormCurve()
{
    ON_NurbsCurve curve(3, false, 4, 5);
    const double points[5][3] = {{0, 0, 0}, {1, 2, 0}, {3, -1, 0}, {4, 1, 0}, {6, 0, 0}};
    for (int i = 0; i < 5; ++i) curve.SetCV(i, ON::not_rational, points[i]);
    const double knots[7] = {0, 0, 0, 1, 2, 2, 2};
    for (int i = 0; i < 7; ++i) curve.SetKnot(i, knots[i]);
    return curve;
}

// A brep object that the host reports as a surface (object kind 8).
class SurfaceKindBrepObject : public CRhinoBrepObject {
public:
    ON::object_type ObjectType() const override { return ON::surface_object; }
};

// An object of surface kind whose geometry is a plain NURBS surface, no brep.
class PlainSurfaceObject : public CRhinoObject {
public:
    PlainSurfaceObject()
    {
        ON_NurbsSurface* surface = new ON_NurbsSurface(3, false, 2, 2, 2, 2);
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j) {
                const double cv[3] = {double(i), double(j), 0.0};
                surface->SetCV(i, j, ON::not_rational, cv);
            }
        for (int dir = 0; dir < 2; ++dir) {
            surface->SetKnot(dir, 0, 0.0);
            surface->SetKnot(dir, 1, 1.0);
        }
        SetGeometry(surface);
    }
    ON::object_type ObjectType() const override { return ON::surface_object; }
};

// A new, empty document, a recording watcher and a model database; every model object the database holds is
// freed when the test ends, before the document lets go of its host objects.
class BridgeTest : public rhino_test::DocumentTest {
protected:
    void TearDown() override
    {
        FreeModelObjects();
        rhino_test::DocumentTest::TearDown();
    }

    void FreeModelObjects()
    {
        std::set<CObject*> objects;
        for (CMObList* list : {&db.m_curveList, &db.m_surfaceList, &db.m_otherList}) {
            for (POSITION at = list->GetHeadPosition(); at != nullptr;) objects.insert(list->GetNext(at));
        }
        for (CMObList* list :
             {&db.m_curveList, &db.m_curveSelection, &db.m_deletedCurveList, &db.m_surfaceList, &db.m_surfaceSelection,
              &db.m_deletedSurfaceList, &db.m_otherList, &db.m_deletedOtherList, &db.m_otherSelection})
            list->RemoveAll();
        for (CObject* object : objects) delete object;
    }

    // The host object of a model object's record (null without).
    static CRhinoObject* hostOf(const CObject* object)
    {
        const HostObjectRef* ref = static_cast<const MObject*>(object)->GetHostObjectRef();
        return ref ? ref->hostObject : nullptr;
    }
    // The link on a host object as "first,count,kind", or "none".
    static std::string linkOf(const CRhinoObject* host)
    {
        const CMObjId* link = CMObjId::Find(host);
        if (!link) return "none";
        return std::to_string(link->m_firstIndex) + "," + std::to_string(link->m_count) + "," +
               std::to_string(link->m_kind);
    }
    static std::string nameOf(const CObject* object)
    {
        return rhino_test::narrow(static_cast<const MGraphic*>(object)->GetName().GetString());
    }
    // Imports the host object; the model objects made, in order.
    std::vector<CObject*> import(CRhinoObject* host)
    {
        model_test::ObjectList made{};
        db.AddHostObject(host, &made);
        return model_test::entriesOf(made);
    }
    CRhinoCurveObject* addCurve(const ON_Curve& curve) { return doc().AddCurveObject(curve); }

    MDataBase db;
};

} // namespace bridge_test

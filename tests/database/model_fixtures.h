#pragma once
// Model objects for the object-layer tests: curves over small traces,
// surfaces over small meshes, a layer that makes objects selectable, owners
// that free objects however a test ends, a graphic object that counts its
// destructions so that a test sees exactly which objects were freed, and one
// whose view slots answer fixed values.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "database/CMObList.h"
#include "database/MCurve.h"
#include "database/MDataBase.h"
#include "database/MSurface.h"
#include "framework/KdrDoc.h"
#include "framework/Layer.h"
#include "kernel/kernel_test_support.h"
#include "kernel/mesh/mesh_fixture.h"
#include "project/Rop.h"

namespace model_test {

using kestrova_test::makeCircle;
using kestrova_test::makePolyline;
using kestrova_test::makeSquare;
using kestrova_test::makeTrace;
using kestrova_test::TP;

// A curve over a new trace of the points (the curve owns the trace).
inline std::unique_ptr<MCurve> curveOf(const std::vector<TP>& points, MDataBase* owner = nullptr)
{
    return std::make_unique<MCurve>(makeTrace(points), owner);
}

// A surface over a new mesh of the arrays (the surface owns the mesh).
inline std::unique_ptr<MSurface> surfaceOf(const meshtest::Arrays& arrays, MDataBase* owner = nullptr)
{
    return std::make_unique<MSurface>(meshtest::fromArrays(arrays), owner);
}

// A flat grid of nx x ny unit squares at height 0, two triangles a square.
inline meshtest::Arrays flatGrid(int nx, int ny)
{
    meshtest::Arrays grid;
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i) grid.points.push_back({double(i), double(j), 0.0});
    const auto at = [nx](int i, int j) { return j * (nx + 1) + i; };
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i)
            grid.indices.insert(grid.indices.end(),
                                {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j), at(i + 1, j + 1), at(i, j + 1)});
    return grid;
}

// Makes a layer list the document's for the life of the object.
class DocumentLayers {
public:
    explicit DocumentLayers(CLayerList* layers) : m_previous(CKdrDoc::GetInstance()->m_layerList)
    {
        CKdrDoc::GetInstance()->m_layerList = layers;
    }
    ~DocumentLayers() { CKdrDoc::GetInstance()->m_layerList = m_previous; }

private:
    CLayerList* m_previous;
};

// A layer with a record; objects on it can be picked.
inline std::unique_ptr<CLayer> layer()
{
    return std::make_unique<CLayer>(CString(L"Default"), true, true, ColorRGB16{250, 10, 10}, 0, true, false);
}

// A graphic object that adds one to a counter when it is destroyed.
class CountedGraphic : public MGraphic {
public:
    explicit CountedGraphic(int* destroyed, int typeFlags = MTYPE_CURVE) : m_destroyed(destroyed)
    {
        SetTypeFlags(typeFlags);
    }
    ~CountedGraphic() override { ++*m_destroyed; }

private:
    int* m_destroyed;
};

// Objects a test made and still owns; the list (from the database's lists) that took them over is the owner
// otherwise. Frees whatever it still holds when the test ends.
struct OwnedObjects {
    std::vector<MObject*> objects;
    OwnedObjects() = default;
    OwnedObjects(const OwnedObjects&) = delete;
    OwnedObjects& operator=(const OwnedObjects&) = delete;
    ~OwnedObjects()
    {
        for (MObject* object : objects) delete object;
    }
    template <typename T>
    T* add(T* object)
    {
        objects.push_back(object);
        return object;
    }
    // Stops owning the object (something freed it or took it over).
    void forget(const MObject* object) { std::erase(objects, object); }
};

// A reference record of an operation listing the objects (freed with its operation).
inline RopObjectRefs* refsOf(std::initializer_list<MObject*> objects)
{
    RopObjectRefs* refs = static_cast<RopObjectRefs*>(std::calloc(1, sizeof(RopObjectRefs)));
    EXPECT_EQ(LSTCreate(static_cast<int>(sizeof(MObject*)), &refs->objects), KRT_OK);
    for (MObject* object : objects) EXPECT_EQ(LSTAppend(refs->objects, &object), KRT_OK);
    return refs;
}

// A list of the objects given, in order.
struct ObjectList : CObList {
    ObjectList(std::initializer_list<CObject*> objects) : CObList(10)
    {
        for (CObject* object : objects) AddTail(object);
    }
    explicit ObjectList(const std::vector<CObject*>& objects) : CObList(10)
    {
        for (CObject* object : objects) AddTail(object);
    }
};

// The entries of a list in order.
inline std::vector<CObject*> entriesOf(const CObList& list)
{
    std::vector<CObject*> out;
    for (POSITION at = list.GetHeadPosition(); at != nullptr;) out.push_back(list.GetNext(at));
    return out;
}

// A graphic object whose view slots answer fixed values and whose slots count their calls: the loops and the
// hit selections of the database are seen through it.
class ProbeGraphic : public MGraphic {
public:
    explicit ProbeGraphic(int typeFlags = MTYPE_CURVE) { SetTypeFlags(typeFlags); }

    bool hits = false;              // what Pick answers
    double distance = -1.0;         // what Pick writes on a hit; negative: writes nothing
    bool inRegion = false;          // what IsInRegion answers
    bool cloneable = true;          // whether Clone makes a copy
    int draws = 0;                  // Draw and DrawWithColor calls
    int drawFlags = -1;             // flags of the last Draw
    int redrawFlags = -1;           // flags of the last Redraw
    int colourStyle = -1;           // style of the last DrawWithColor
    int transforms = 0;             // Move, Rotate, Scale, Mirror and TransformByFrame calls
    ProbeGraphic* copyOf = nullptr; // the object a clone was made from

    bool Draw(int flags) override
    {
        ++draws;
        drawFlags = flags;
        return true;
    }
    bool DrawWithColor(const ColorRGB16*, int style, int) override
    {
        ++draws;
        colourStyle = style;
        return true;
    }
    void Redraw(int flags) override { redrawFlags = flags; }
    bool Pick(const void*, double* out) override
    {
        if (hits && distance >= 0.0) *out = distance;
        return hits;
    }
    bool IsInRegion(Trace*) override { return inRegion; }
    void Move(const Point3*) override { ++transforms; }
    void Rotate(const Point3*, const Point3*, double) override { ++transforms; }
    void Scale(double, double, double) override { ++transforms; }
    void Mirror(const double*, int) override { ++transforms; }
    void TransformByFrame(int, const Csys*) override { ++transforms; }
    MGraphic* Clone() override
    {
        if (!cloneable) return nullptr;
        auto* copy = new ProbeGraphic(GetTypeFlags());
        copy->SetState(GetState());
        copy->copyOf = this;
        return copy;
    }
};

} // namespace model_test

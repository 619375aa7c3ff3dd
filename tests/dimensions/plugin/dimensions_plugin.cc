// A plug-in library for the dimension pictures: it puts one dimension object
// at a time into the model database on a layer of its own and draws the
// database's objects into every view after the host's objects, in OpenGL;
// its box joins the views' extents. One command:
//
//   KesDims show linear|arc|angle|leader R G B
//                            the database's dimensions freed, then the kind alone on the layer, coloured R G B
//   KesDims layer on|off     shows or hides the layer
//   KesDims xforms           each open view's size and world-to-screen transform, one line a view:
//                            "xform NAME WIDTH HEIGHT M00 M01 ... M33" (rows, %.17g)
//
// The geometry, in the world frame on preset 0:
//   linear  kind 1 from (0, 0, 0) to (3, 4, 0), the dimension line through (0, 6, 0)
//   arc     radius kind on the circle of radius 3 about the origin, the leader to (5, 5, 0)
//   angle   the legs +x and +y from the origin, P2 (1, 1, 0), the arc from (sqrt 2, 0, 0) to (0, sqrt 2, 0)
//   leader  through (0, 0, 0), (2, 0, 0) and (2, 1, 0), the arrow head at the first vertex

#include <cmath>
#include <cstdio>
#include <cwchar>
#include <memory>
#include <string>

#include "database/MCurve.h"
#include "database/MDataBase.h"
#include "dimensions/DimensionObject.h"
#include "display/viewdraw.h"
#include "framework/Layer.h"
#include "kernel/curves/trace_list.h"
#include "kernel/foundation/array.h"
#include "kernel/foundation/box.h"
#include "kernel/shapes/trace_shapes.h"
#include "platform/rhino/CRhinoDrawCallback.h"
#include "platform/rhino/CRhinoScript.h"
#include "platform/rhino/rhinoSdk.h"
#include "plugin/KestrovaCmdHandler.h"
#include "view_xforms.h"

RHINO_PLUG_IN_DECLARE
RHINO_PLUG_IN_TEXT(RhinoPlugInDeveloperOrganization, L"Kestrova tests")

namespace {

MDataBase* Model() { return CKestrovaCmdHandler::GetInstance()->GetModelDataBase(); }

// The inputs the dimensions borrow, kept while they are shown.
struct Inputs {
    CLayer layer{L"Dimensions", true, true, ColorRGB16{0, 0, 0}, 0, true, true};
    MCurve circle;
    TraceNode* legA = nullptr;
    TraceNode* legB = nullptr;
    ElemArray* vertices = nullptr;

    void Free()
    {
        TRACEListFree(&legA);
        TRACEListFree(&legB);
        if (vertices) ARRFree(vertices);
        vertices = nullptr;
    }
};

Inputs* theInputs = nullptr;

// Frees the dimensions the database lists (they borrow the inputs).
void FreeDimensions()
{
    CMObList* others = Model()->GetOtherList();
    for (POSITION at = others->GetHeadPosition(); at != nullptr;) {
        const POSITION here = at;
        auto* object = dynamic_cast<MDimensionObj*>(others->GetNext(at));
        if (!object) continue;
        others->RemoveAt(here);
        delete object;
    }
}

// Draws the database's objects after the host's, and gives their box to the extents.
class DimensionsCallback : public CRhinoDrawCallback {
public:
    ON_BoundingBox BoundingBox(CRhinoViewport&, CRhinoDoc&) override
    {
        ON_BoundingBox box;
        Box own;
        BOXInit(&own);
        Model()->UpdateBox(SCOPE_OTHERS | SCOPE_MASTER_LISTS, nullptr, &own);
        if (own.v[0] <= own.v[3]) box = ON_BoundingBox(ON_3dPoint(own.v[0], own.v[1], own.v[2]),
                                                     ON_3dPoint(own.v[3], own.v[4], own.v[5]));
        return box;
    }
    // In OpenGL, as the view's shaded drawing does: the arrow heads' fills are raw OpenGL triangles, which take
    // the piece colour only from an OpenGL colour.
    void DrawPassTwo(CRhinoViewport&, CRhinoDoc&) override
    {
        VIEWUseOpenGL();
        Model()->DrawAll(0);
    }
};

DimensionsCallback theCallback;

// Every open view draws the database (views opened after the load get the callback here; adding it twice is
// refused).
void AttachToViews()
{
    for (CRhinoView* view : CRhinoView::OpenViews()) view->AddDrawCallback(&theCallback);
}

CRhinoCommand::result Fail(std::wstring* reason, const std::wstring& why)
{
    *reason = L"KesDims: " + why;
    return CRhinoCommand::failure;
}

MDimensionObj* MakeKind(const std::wstring& kind)
{
    MDataBase* db = Model();
    Inputs& in = *theInputs;
    if (kind == L"linear") {
        auto* d = new MDimensionObjLinear(db);
        d->m_kind = 1;
        d->m_points[0] = Point3{0, 0, 0};
        d->m_points[1] = Point3{3, 4, 0};
        d->m_points[2] = Point3{0, 6, 0};
        d->m_points[12] = Point3{0, 0, 1};
        if (d->ComputeLayout() && d->ComputeValue()) return d;
        delete d;
        return nullptr;
    }
    if (kind == L"arc") {
        auto* d = new MDimensionObjArc(db);
        d->m_kind = 8;
        d->m_sourceCurve = &in.circle;
        d->m_points[2] = Point3{5, 5, 0};
        d->m_points[12] = Point3{0, 0, 1};
        if (d->ComputeLayout()) return d;
        delete d;
        return nullptr;
    }
    if (kind == L"angle") {
        int status = 0;
        const Point3 origin{0, 0, 0}, x{1, 0, 0}, y{0, 1, 0};
        if (SHAPEMakeLineTraceList(&origin, &x, &in.legA, &status) != 0 ||
            SHAPEMakeLineTraceList(&origin, &y, &in.legB, &status) != 0)
            return nullptr;
        auto* d = new MDimensionObjAngle(db);
        const double r2 = std::sqrt(2.0);
        d->m_kind = 0x100;
        d->m_legA = in.legA->trace;
        d->m_legB = in.legB->trace;
        Point3* p = d->m_points;
        p[2] = p[13] = Point3{1, 1, 0};
        p[3] = Point3{r2, 0, 0};
        p[4] = Point3{0, r2, 0};
        p[5] = Point3{1, 1, 0};
        p[6] = Point3{0, -1, 0};
        p[7] = Point3{-1, 0, 0};
        p[12] = Point3{0, 0, 1};
        if (d->Update() && d->ComputeLayout()) return d;
        delete d;
        return nullptr;
    }
    if (kind == L"leader") {
        if (ARRCreate(sizeof(Point3), 4, 4, &in.vertices) != 0) return nullptr;
        for (const Point3& v : {Point3{0, 0, 0}, Point3{2, 0, 0}, Point3{2, 1, 0}}) ARRAppend(&v, in.vertices);
        auto* d = new MDimensionObjPolygon(db);
        d->m_kind = 0x1000;
        d->m_pointList = in.vertices;
        d->m_points[3] = Point3{0, 0, 0};
        d->m_points[6] = Point3{-1, 0, 0};
        d->m_points[8] = Point3{0, 1, 0};
        d->m_points[12] = Point3{0, 0, 1};
        return d;
    }
    return nullptr;
}

CRhinoCommand::result KesDims(const ScriptLine& line, CRhinoDoc& doc, std::wstring* reason)
{
    const std::wstring verb = line.words.size() > 1 ? line.words[1] : L"";
    if (verb == L"show" && line.words.size() == 6) {
        AttachToViews();
        FreeDimensions();
        theInputs->Free();
        const ColorRGB16 colour{static_cast<uint16_t>(std::stoi(line.words[3])),
                                static_cast<uint16_t>(std::stoi(line.words[4])),
                                static_cast<uint16_t>(std::stoi(line.words[5]))};
        theInputs->layer.SetColor(colour);
        theInputs->layer.SetDisplay(true);
        MDimensionObj* d = MakeKind(line.words[2]);
        if (!d) return Fail(reason, L"no " + line.words[2] + L" dimension");
        d->SetLayer(&theInputs->layer);
        Model()->AddOther(d);
        CRhinoView::InvalidateViews(doc);
        return CRhinoCommand::success;
    }
    if (verb == L"layer" && line.words.size() == 3 && (line.words[2] == L"on" || line.words[2] == L"off")) {
        theInputs->layer.SetDisplay(line.words[2] == L"on");
        CRhinoView::InvalidateViews(doc);
        return CRhinoCommand::success;
    }
    if (verb == L"xforms" && line.words.size() == 2) {
        std::wstring failedView;
        if (!kestrova_test::PrintViewXforms(&failedView))
            return Fail(reason, failedView + L" has no screen transform");
        return CRhinoCommand::success;
    }
    return Fail(reason, L"show linear|arc|angle|leader R G B | layer on|off | xforms");
}

class DimensionsPlugIn : public CRhinoUtilityPlugIn {
public:
    ON_UUID PlugInID() const override { return ON_UuidFromString("6A0E41C3-95D2-4B7E-8C31-790000000001"); }
    const wchar_t* PlugInName() const override { return L"KestrovaDimensionsTest"; }
    const wchar_t* PlugInVersion() const override { return L"1.0"; }
    int PlugInLoadTime() override { return load_plugin_at_startup; }
    bool OnLoadPlugIn() override
    {
        theInputs = new Inputs;
        theInputs->circle.AddTypeFlags(0x200);
        theInputs->circle.SetRadius(3.0);
        const Point3 origin{0, 0, 0};
        theInputs->circle.SetCenter(&origin);
        AttachToViews();
        return CRhinoUtilityPlugIn::OnLoadPlugIn();
    }
    void OnUnloadPlugIn() override
    {
        for (CRhinoView* view : CRhinoView::OpenViews()) view->RemoveDrawCallback(&theCallback);
        FreeDimensions();
        theInputs->Free();
        delete theInputs;
        theInputs = nullptr;
        CKestrovaCmdHandler::ReleaseInstance();
    }
};

DimensionsPlugIn thePlugIn;

CRhinoScriptedCommand theCommand{L"KesDims", "6A0E41C3-95D2-4B7E-8C31-790000000002", KesDims};

} // namespace

// Loops of the model database over lists of model objects: drawing,
// picking, region tests, transforms and copies, each applying one slot of
// the objects in list order. The loops by state take a kind-tagged list and
// keep the objects whose state shares a bit with its kind (a master list
// gives its normal objects, a selection its selected ones); the transforms
// and copies take the live objects among the entries a list holds when the
// call starts, so a copy appended to the list it copies is never copied or
// moved again.

#include "database/MDataBase.h"

#include <cfloat>
#include <memory>

#include "database/MGraphic.h"

namespace {

MGraphic* graphicOf(CObject* entry) { return DYNAMIC_DOWNCAST(MGraphic, entry); }

// Calls `visit` with every graphic object of the list, in list order.
template <typename Visit>
void forEachGraphic(CObList* objects, Visit visit)
{
    if (!objects) return;
    for (POSITION at = objects->GetHeadPosition(); at != nullptr;)
        if (MGraphic* object = graphicOf(objects->GetNext(at))) visit(object);
}

// Calls `visit` with every graphic object whose state shares a bit with the list's kind.
template <typename Visit>
void forEachInState(CMObList* objects, Visit visit)
{
    if (!objects) return;
    const int kind = objects->GetKind();
    forEachGraphic(objects, [&](MGraphic* object) {
        if (object->GetState() & kind) visit(object);
    });
}

// Calls `visit` with every live graphic object among the entries the list holds now; entries appended
// meanwhile are not visited.
template <typename Visit>
void forEachLiveAtStart(CObList* objects, Visit visit)
{
    if (!objects) return;
    INT_PTR remaining = objects->GetCount();
    for (POSITION at = objects->GetHeadPosition(); at != nullptr && remaining > 0; --remaining) {
        MGraphic* object = graphicOf(objects->GetNext(at));
        if (object && object->IsLive()) visit(object);
    }
}

// Appends a clone of every live object to `result` after `transform` has been applied to it.
template <typename Transform>
void copyEach(CObList* objects, CObList* result, Transform transform)
{
    if (!result) return;
    forEachLiveAtStart(objects, [&](MGraphic* object) {
        if (MGraphic* copy = object->Clone()) {
            transform(copy);
            result->AddTail(copy);
        }
    });
}

} // namespace

// ---- Drawing ----

void MDataBase::DrawObjects(CObList* objects, int flags)
{
    forEachGraphic(objects, [&](MGraphic* object) { object->Draw(flags); });
}

void MDataBase::RedrawObjects(CObList* objects, int flags)
{
    forEachGraphic(objects, [&](MGraphic* object) { object->Redraw(flags); });
}

void MDataBase::DrawObjectsFlagged(CObList* objects, int flags)
{
    forEachGraphic(objects, [&](MGraphic* object) { object->Draw(flags | MDRAW_ERASE); });
}

void MDataBase::HighlightObjects(CObList* objects)
{
    forEachGraphic(objects, [](MGraphic* object) { object->Redraw(MDRAW_HIGHLIGHT); });
}

void MDataBase::UnhighlightObjects(CObList* objects)
{
    forEachGraphic(objects, [](MGraphic* object) { object->Redraw(MDRAW_SELECTED); });
}

void MDataBase::DrawObjectsWithColors(CObList* objects, const ColorRGB16* colour, int style, int flags)
{
    forEachGraphic(objects, [&](MGraphic* object) { object->DrawWithColor(colour, style, flags); });
}

void MDataBase::DrawListByState(CMObList* objects, int flags)
{
    forEachInState(objects, [&](MGraphic* object) { object->Draw(flags); });
}

void MDataBase::DrawListByStateWithColors(CMObList* objects, const ColorRGB16* colour, int style, int flags)
{
    forEachInState(objects, [&](MGraphic* object) { object->DrawWithColor(colour, style, flags); });
}

void MDataBase::DrawCurves(int flags) { DrawListByState(&m_curveList, flags); }

void MDataBase::DrawSurfaces(int flags) { DrawListByState(&m_surfaceList, flags); }

void MDataBase::DrawSelectedSurfaces(int flags) { DrawListByState(&m_surfaceSelection, flags); }

void MDataBase::DrawCurvesWithColors(const ColorRGB16* colour, int style, int flags)
{
    DrawListByStateWithColors(&m_curveList, colour, style, flags);
}

void MDataBase::DrawSurfacesWithColors(const ColorRGB16* colour, int style, int flags)
{
    DrawListByStateWithColors(&m_surfaceList, colour, style, flags);
}

void MDataBase::DrawSelectedCurvesWithColors(const ColorRGB16* colour, int style, int flags)
{
    DrawListByStateWithColors(&m_curveSelection, colour, style, flags);
}

void MDataBase::DrawSelectedSurfacesWithColors(const ColorRGB16* colour, int style, int flags)
{
    DrawListByStateWithColors(&m_surfaceSelection, colour, style, flags);
}

void MDataBase::DrawLiveObjects(CObList* objects, int flags)
{
    forEachGraphic(objects, [&](MGraphic* object) {
        if (object->IsLive()) object->Draw(flags);
    });
}

CMObList* MDataBase::ChosenList(int scope, int groupBit, CMObList& master, CMObList& selection)
{
    if ((scope & groupBit) == 0) return nullptr;
    if (scope & SCOPE_MASTER_LISTS) return &master;
    return (scope & SCOPE_SELECTIONS) ? &selection : nullptr;
}

void MDataBase::DrawGroups(int scope, int flags)
{
    DrawLiveObjects(ChosenList(scope, SCOPE_CURVES, m_curveList, m_curveSelection), flags);
    DrawLiveObjects(ChosenList(scope, SCOPE_SURFACES, m_surfaceList, m_surfaceSelection), flags);
    DrawLiveObjects(ChosenList(scope, SCOPE_OTHERS, m_otherList, m_otherSelection), flags);
}

void MDataBase::DrawAll(int flags) { DrawGroups(SCOPE_EVERYTHING, flags); }

// ---- Picking and region tests ----

CObList* MDataBase::PickObjects(const void* pick, CMObList* objects, int typeMask)
{
    auto hits = std::make_unique<CObList>(10);
    double nearest = DBL_MAX;
    forEachInState(objects, [&](MGraphic* object) {
        if ((object->GetTypeFlags() & typeMask) == 0) return;
        double distance = DBL_MAX; // a hit that tells no distance counts as far
        if (!object->Pick(pick, &distance)) return;
        if (nearest > distance) {
            hits->AddHead(object);
            nearest = distance;
        } else {
            hits->AddTail(object);
        }
    });
    return hits.release();
}

CObList* MDataBase::PickCurves(const void* pick, int typeMask) { return PickObjects(pick, &m_curveList, typeMask); }

CObList* MDataBase::PickSurfaces(const void* pick, int typeMask) { return PickObjects(pick, &m_surfaceList, typeMask); }

CObList* MDataBase::PickSelectedCurves(const void* pick, int typeMask)
{
    return PickObjects(pick, &m_curveSelection, typeMask);
}

CObList* MDataBase::PickSelectedSurfaces(const void* pick, int typeMask)
{
    return PickObjects(pick, &m_surfaceSelection, typeMask);
}

CObList* MDataBase::FindObjectsInRegion(Trace* region, CMObList* objects, int typeMask)
{
    auto found = std::make_unique<CObList>(10);
    forEachInState(objects, [&](MGraphic* object) {
        if ((object->GetTypeFlags() & typeMask) != 0 && object->IsInRegion(region)) found->AddTail(object);
    });
    return found.release();
}

CObList* MDataBase::FindCurvesInRegion(Trace* region, int typeMask)
{
    return FindObjectsInRegion(region, &m_curveList, typeMask);
}

CObList* MDataBase::FindSurfacesInRegion(Trace* region, int typeMask)
{
    return FindObjectsInRegion(region, &m_surfaceList, typeMask);
}

CObList* MDataBase::FindSelectedCurvesInRegion(Trace* region, int typeMask)
{
    return FindObjectsInRegion(region, &m_curveSelection, typeMask);
}

CObList* MDataBase::FindSelectedSurfacesInRegion(Trace* region, int typeMask)
{
    return FindObjectsInRegion(region, &m_surfaceSelection, typeMask);
}

// ---- Transforms ----

void MDataBase::MoveObjects(CObList* objects, const Point3* offset)
{
    forEachLiveAtStart(objects, [&](MGraphic* object) { object->Move(offset); });
}

void MDataBase::RotateObjects(CObList* objects, const Point3* centre, const Point3* axis, double angle)
{
    forEachLiveAtStart(objects, [&](MGraphic* object) { object->Rotate(centre, axis, angle); });
}

void MDataBase::ScaleObjects(CObList* objects, double sx, double sy, double sz)
{
    forEachLiveAtStart(objects, [&](MGraphic* object) { object->Scale(sx, sy, sz); });
}

void MDataBase::MirrorObjects(CObList* objects, const double* centre, int type)
{
    forEachLiveAtStart(objects, [&](MGraphic* object) { object->Mirror(centre, type); });
}

void MDataBase::TransformObjects(CObList* objects, int direction, const Csys* frame)
{
    forEachLiveAtStart(objects, [&](MGraphic* object) { object->TransformByFrame(direction, frame); });
}

void MDataBase::CopyAndMoveObjects(CObList* objects, const Point3* offset, CObList* result)
{
    copyEach(objects, result, [&](MGraphic* copy) { copy->Move(offset); });
}

void MDataBase::CopyAndRotateObjects(CObList* objects, const Point3* centre, const Point3* axis, double angle,
                                     CObList* result)
{
    copyEach(objects, result, [&](MGraphic* copy) { copy->Rotate(centre, axis, angle); });
}

void MDataBase::CopyAndMirrorObjects(CObList* objects, const double* centre, int type, CObList* result)
{
    copyEach(objects, result, [&](MGraphic* copy) { copy->Mirror(centre, type); });
}

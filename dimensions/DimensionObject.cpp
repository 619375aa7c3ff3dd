/*
 * Ties a dimension to the graphic object that carries it in the model database. Attributes start
 * from the current document's database, while visibility and colour are asked from the layer at
 * each query. SwitchesOn turns that answer into one gate, which both hit tests pass before they
 * reach the dimension part. The point operations apply the graphic object's single-point functions
 * to the target's whole point array.
 */
#include "dimensions/DimensionObject.h"

#include "database/MDataBase.h"
#include "framework/AppServices.h"
#include "framework/KdrDoc.h"
#include "framework/Layer.h"

IMPLEMENT_DYNAMIC(MDimensionObj, MGraphic)

namespace {

// Null when there are no services or no document, and the constructor then passes that null on to
// InitAttributes.
MDataBase* DocumentDataBase()
{
    CAppServices* services = CAppServices::GetInstance();
    CKdrDoc* doc = services ? services->GetDoc() : nullptr;
    return doc ? doc->GetDataBase() : nullptr;
}

} // namespace

MDimensionObj::MDimensionObj()
{
    SetTypeFlags(MTYPE_DIMENSION_KINDS);
    InitAttributes(DocumentDataBase());
}

void MDimensionObj::InitAttributes(MDataBase* dataBase) { InitGraphic(dataBase); }

void MDimensionObj::GetDisplayAttributes(CString& LayerName, bool& bIsActive, bool& bDisplayOn, ColorRGB16* color,
                                         int& numObjs, bool& isSelectable, bool& isDeletable) const
{
    MGraphic::GetDisplayAttributes(LayerName, bIsActive, bDisplayOn, color, numObjs, isSelectable, isDeletable);
    if (!m_layer || !m_layer->GetRecord())
        return;
    // GetProperties fills a local because the caller's colour pointer may be null. The layer's
    // other answers overwrite those the base call gave.
    ColorRGB16 colour{};
    m_layer->GetProperties(LayerName, bIsActive, bDisplayOn, colour, numObjs, isSelectable, isDeletable);
    if (color)
        *color = colour;
}

// Asks the layer afresh, so a switched layer takes effect at the next call. Displayed but not
// selectable still gives false, and a requested colour is written even then.
bool MDimensionObj::SwitchesOn(ColorRGB16* colour) const
{
    CString name;
    bool active = false, displayed = false, selectable = false, deletable = false;
    ColorRGB16 own{};
    int count = 0;
    GetDisplayAttributes(name, active, displayed, colour ? colour : &own, count, selectable, deletable);
    return selectable && displayed;
}

void MDimensionObj::CopyPoints(const CDimension* source, CDimension* target)
{
    for (int i = 0; i < CDimension::POINT_COUNT; ++i)
        target->m_points[i] = source->m_points[i];
}

void MDimensionObj::MovePoints(const Point3* offset, CDimension* target)
{
    for (Point3& p : target->m_points)
        MovePoint(&p, offset);
}

void MDimensionObj::RotatePoints(const Point3* centre, const Point3* axis, double angle, CDimension* target)
{
    for (Point3& p : target->m_points)
        RotatePoint(&p, centre, axis, angle);
}

void MDimensionObj::ScalePoints(double sx, double sy, double sz, CDimension* target)
{
    for (Point3& p : target->m_points)
        ScalePoint(&p, sx, sy, sz);
}

void MDimensionObj::MirrorPoints(const Point3* base, int type, CDimension* target)
{
    // The graphic object's mirror function takes its centre as three doubles, not as a point.
    const double centre[3] = {base->x, base->y, base->z};
    for (Point3& p : target->m_points)
        MirrorPoint(&p, centre, type);
}

void MDimensionObj::TransformPoints(int direction, const Csys* frame, CDimension* target)
{
    for (Point3& p : target->m_points)
        TransformPoint(&p, direction, frame);
}

// Needs a non-null colour. Unlike SwitchesOn it looks only at the display switch, so a layer that
// is displayed but not selectable still supplies its colour.
void MDimensionObj::GetDrawColor(ColorRGB16* colour) const
{
    GetColor(colour);
    CString name;
    bool active = false, displayed = false, selectable = false, deletable = false;
    ColorRGB16 attributes{};
    int count = 0;
    GetDisplayAttributes(name, active, displayed, &attributes, count, selectable, deletable);
    if (displayed && m_colorByLayer)
        *colour = attributes;
}

bool MDimensionObj::HitTestElement(int elementKind, const Point3* p1, const Point3* p2, const Point3* p3,
                                   const CString& label, const Point3* anchor, const void* pick,
                                   double* distance) const
{
    // The -1.0 lets a caller tell a switched-off layer from a dimension that was tested.
    if (!SwitchesOn()) {
        if (distance)
            *distance = -1.0;
        return false;
    }
    return DimensionPart()->HitTestElement(elementKind, p1, p2, p3, label, anchor, pick, distance);
}

bool MDimensionObj::HitTestPoints(int elementKind, const Point3* p1, const Point3* p2, const Point3* p3,
                                  const CString& label, const Point3* anchor, Trace* region) const
{
    return SwitchesOn() && DimensionPart()->HitTestPoints(elementKind, p1, p2, p3, label, anchor, region);
}

/*
 * Supplies the behaviour that drawable model objects share. Geometry requests go to the wrapper
 * returned by the virtual GetGeometry, which is null at this level, while the point transforms are
 * computed here on one Point3 at a time. Colour, visibility and filter decisions draw on the
 * virtual GetDisplayAttributes, so an override in a subclass changes them all; selectability on
 * its own is asked of the layer. Highlighting brackets the virtual Draw with calls to the owner's
 * view interface. InitGraphic sets the owner and layer before it queries attributes, and cloning
 * copies attributes after that, so the copied values win.
 */
#include "database/MGraphic.h"

#include <cmath>

#include "database/GObject.h"
#include "database/MDataBase.h"
#include "display/MDBaseViewInterface.h"
#include "framework/Layer.h"
#include "kernel/foundation/colour.h"
#include "kernel/foundation/single.h"
#include "platform/mfc/CArchive.h"

namespace {

// A centre this close to the origin is not applied.
constexpr double CENTRE_TOLERANCE = 1e-14;

// Strictly greater, so a distance of exactly 1e-14 counts as the origin, and so does a NaN centre,
// because the comparison is then false.
bool centreApplies(const Point3& centre)
{
    return std::sqrt(centre.x * centre.x + centre.y * centre.y + centre.z * centre.z) > CENTRE_TOLERANCE;
}

// The coordinate scaled when the factor is above 0 and not 1, the product rounded through single precision.
double scaledCoordinate(double value, double factor)
{
    // The negated test also catches NaN. Zero, negative and NaN factors leave the value as it is,
    // and a factor of 1 skips the rounding, so the value keeps full double precision.
    if (!(factor > 0.0) || factor == 1.0) return value;
    return SGLRound(value * factor);
}

// The seven answers of an attribute query.
struct Attributes {
    CString layerName;
    bool active = false;
    bool displayed = false;
    ColorRGB16 colour{};
    int count = 0;
    bool selectable = false;
    bool deletable = false;
};

Attributes attributesOf(const MGraphic& object)
{
    // The call is virtual, so the answers come from the object's most derived override.
    Attributes a;
    object.GetDisplayAttributes(a.layerName, a.active, a.displayed, &a.colour, a.count, a.selectable, a.deletable);
    return a;
}

} // namespace

void MReference::ReferenceHookA() {}

void MReference::ReferenceHookB() {}

IMPLEMENT_SERIAL(MGraphic, MObject, 1)
IMPLEMENT_SERIAL(MWire, MGraphic, 1)
IMPLEMENT_SERIAL(MFace, MGraphic, 1)

MGraphic::MGraphic()
    : m_color{0, 0, 0}, m_hidden(0), m_attribute(1), m_style(1), m_layer(nullptr), m_colorByLayer(1), m_selectable(1),
      m_deletable(1), m_spareByte(1), m_graphicStamp(0)
{
    // MatchesFilter rejects an object whose type flags share no bit with the mask, so an object
    // without flags would match no filter.
    SetTypeFlags(MTYPE_GRAPHIC);
}

// The hook runs while the fields of this class still exist, but the subclass part is already gone:
// virtual calls on the object resolve to the versions here.
MGraphic::~MGraphic() { ReleaseHook(this); }

void MGraphic::Serialize(CArchive&) {}

void MWire::Serialize(CArchive&) {}

void MFace::Serialize(CArchive&) {}

void MWire::SetGeometry(GObject*) {}

void MFace::SetGeometry(GObject*) {}

// ---- MObject slots ----

void MGraphic::SetStamp(int stamp) { m_graphicStamp = stamp; }

int MGraphic::GetStamp() const { return m_graphicStamp; }

void MGraphic::GetBoundaryPolylines(double tolerance, PolylineNode* list, TraceList* regions)
{
    if (GObject* geometry = GetGeometry()) geometry->GetBoundaryPolylines(tolerance, list, regions);
}

void MGraphic::Tessellate(double tolerance, ElemArray** out)
{
    // Without a wrapper *out is not written, so the caller has to initialise it first.
    if (GObject* geometry = GetGeometry()) geometry->Tessellate(tolerance, out);
}

// ---- Geometry slots ----

void MGraphic::ComputeBoundingBox(const Csys* frame, Box* box)
{
    if (GObject* geometry = GetGeometry()) geometry->GetBoundingBoxInFrame(frame, box);
}

void MGraphic::GetBoundingBox(Box* box)
{
    if (GObject* geometry = GetGeometry()) geometry->GetBoundingBox(box);
}

void MGraphic::Move(const Point3* offset)
{
    if (GObject* geometry = GetGeometry()) geometry->Move(offset);
}

void MGraphic::Rotate(const Point3* centre, const Point3* axis, double angle)
{
    if (GObject* geometry = GetGeometry()) geometry->Rotate(centre, axis, angle);
}

void MGraphic::Scale(double sx, double sy, double sz)
{
    // The factors pass on unchecked; the rule that ignores factors of 0 or below belongs to
    // ScalePoint.
    if (GObject* geometry = GetGeometry()) geometry->Scale(sx, sy, sz);
}

void MGraphic::Mirror(const double* centre, int type)
{
    if (GObject* geometry = GetGeometry()) geometry->Mirror(centre, type);
}

// ---- Slots that do nothing until a subclass has geometry ----

void MGraphic::ReleaseGeometry() {}

void MGraphic::TransformByFrame(int, const Csys*) {}

MGraphic* MGraphic::Clone() { return nullptr; }

bool MGraphic::SelectInHost(int, int) { return false; }

bool MGraphic::DrawWithColor(const ColorRGB16*, int, int) { return false; }

bool MGraphic::Draw(int) { return false; }

bool MGraphic::Pick(const void*, double* distance)
{
    // The return value is false in every case, so a distance of -1.0 is the one sign that the
    // object was ruled out by its attributes.
    const GObject* geometry = GetGeometry();
    if (geometry && geometry->HoldsRecord() && (!IsSelectable() || !IsVisible()) && distance) *distance = -1.0;
    return false;
}

bool MGraphic::IsInRegion(Trace*) { return false; }

bool MGraphic::Snap(int, const void*, SnapResult*) { return false; }

GObject* MGraphic::GetGeometry() const { return nullptr; }

// ---- Colour ----

void MGraphic::GetColor(ColorRGB16* colour) const
{
    if (colour) *colour = m_color;
}

void MGraphic::SetColor(const ColorRGB16* colour)
{
    if (colour) m_color = *colour;
}

void MGraphic::GetDisplayColor(ColorRGB16* colour) const
{
    // m_color survives while colour by layer is on, so clearing that flag brings the own colour
    // back.
    if (!colour) return;
    *colour = m_colorByLayer ? attributesOf(*this).colour : m_color;
}

void MGraphic::GetDisplayAttributes(CString& LayerName, bool& bIsActive, bool& bDisplayOn, ColorRGB16* color,
                                    int& numObjs, bool& isSelectable, bool& isDeletable) const
{
    // Fixed answers that do not consult m_layer. Only the colour pointer may be null.
    LayerName.Empty();
    bIsActive = true;
    bDisplayOn = true;
    if (color) *color = ColorRGB16{0, 0, 0};
    numObjs = 0;
    isSelectable = true;
    isDeletable = true;
}

// ---- Drawing ----

void MGraphic::DrawFlagged(int flags) { Draw(flags | MDRAW_ERASE); }

void MGraphic::Redraw(int flags)
{
    // The highlight bit is tested first, so 0x3000 goes to DrawHighlighted. Other bits, such as
    // 0x80, are not passed on.
    if (flags & MDRAW_HIGHLIGHT)
        DrawHighlighted();
    else if (flags & MDRAW_SELECTED)
        DrawUnhighlighted();
}

void MGraphic::DrawHighlighted()
{
    MDBaseViewInterface* view = GetViewInterface();
    if (view) view->BeginHighlight();
    // Only an answer of exactly 1 counts as selected.
    const bool selected = m_owner && m_owner->IsObjectSelected(this) == 1;
    Draw(selected ? MDRAW_HIGHLIGHT | MDRAW_SELECTED : MDRAW_HIGHLIGHT);
    if (view) view->EndHighlight();
}

void MGraphic::DrawUnhighlighted()
{
    MDBaseViewInterface* view = GetViewInterface();
    if (view) view->BeginUnhighlight();
    Draw(MDRAW_SELECTED);
    if (view) view->EndUnhighlight();
}

MDBaseViewInterface* MGraphic::GetViewInterface() const { return m_owner ? m_owner->GetViewInterface() : nullptr; }

// ---- Point transforms ----

void MGraphic::MovePoint(Point3* point, const Point3* offset)
{
    if (!point || !offset) return;
    // Adding zero would turn a coordinate of -0.0 into +0.0, so a zero offset returns early.
    if (offset->x == 0.0 && offset->y == 0.0 && offset->z == 0.0) return;
    point->x += offset->x;
    point->y += offset->y;
    point->z += offset->z;
}

void MGraphic::RotatePoint(Point3* point, const Point3* centre, const Point3* axis, double angle)
{
    // The axis must have unit length, or the result is distorted as well as turned. Example: axis
    // (0,0,1) and a quarter turn give c = 0, s = 1, t = 1, which takes (1,0,0) to (0,1,0).
    if (!point || !centre || !axis || angle == 0.0) return;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double t = 1.0 - c;
    const double x = axis->x, y = axis->y, z = axis->z;
    const bool shift = centreApplies(*centre);
    // Each row needs the original coordinates, so the work is done on a copy and *point is written
    // last; centre may therefore be the same object as point.
    Point3 p = *point;
    if (shift) {
        p.x -= centre->x;
        p.y -= centre->y;
        p.z -= centre->z;
    }
    Point3 r{(c + t * x * x) * p.x + (t * x * y - s * z) * p.y + (t * x * z + s * y) * p.z,
             (t * x * y + s * z) * p.x + (c + t * y * y) * p.y + (t * y * z - s * x) * p.z,
             (t * x * z - s * y) * p.x + (t * y * z + s * x) * p.y + (c + t * z * z) * p.z};
    if (shift) {
        r.x += centre->x;
        r.y += centre->y;
        r.z += centre->z;
    }
    *point = r;
}

void MGraphic::ScalePoint(Point3* point, double sx, double sy, double sz)
{
    // Example: factors (2,1,0) take (3,4,5) to (6,4,5), since the 0 leaves z alone.
    if (!point) return;
    point->x = scaledCoordinate(point->x, sx);
    point->y = scaledCoordinate(point->y, sy);
    point->z = scaledCoordinate(point->z, sz);
}

void MGraphic::MirrorPoint(Point3* point, const double* centre, int type)
{
    if (!point || !centre || type < 0 || type > 2) return;
    // All three doubles are read whatever the type, and the tolerance applies to the whole centre,
    // not just the mirrored coordinate.
    const Point3 c{centre[0], centre[1], centre[2]};
    const bool shift = centreApplies(c);
    // Type 0 negates z, 1 y, 2 x.
    const int axis = 2 - type;
    // Example: type 2, centre (5,0,0), x = 8: the offset 3 becomes -3, and x ends at 2.
    double value = (*point)[axis];
    if (shift) value -= c[axis];
    value = -value;
    if (shift) value += c[axis];
    (*point)[axis] = value;
}

void MGraphic::TransformPoint(Point3* point, int direction, const Csys* frame)
{
    // The two directions undo each other only when the axes are orthonormal, because direction 0
    // uses dot products and not a matrix inverse. Example: origin (10,0,0), X (0,1,0), Y (-1,0,0),
    // Z (0,0,1) take (2,3,0) out to (7,2,0), and direction 0 brings it back.
    if (!point || !frame) return;
    const Point3& o = frame->origin;
    const double* a = frame->axes.m; // rows: the x, y and z axes
    const Point3 p = *point;
    if (direction != 0) {
        *point = Point3{o.x + p.x * a[0] + p.y * a[3] + p.z * a[6], o.y + p.x * a[1] + p.y * a[4] + p.z * a[7],
                        o.z + p.x * a[2] + p.y * a[5] + p.z * a[8]};
    } else {
        const Point3 d{p.x - o.x, p.y - o.y, p.z - o.z};
        *point = Point3{d.x * a[0] + d.y * a[1] + d.z * a[2], d.x * a[3] + d.y * a[4] + d.z * a[5],
                        d.x * a[6] + d.y * a[7] + d.z * a[8]};
    }
}

// ---- Attributes ----

bool MGraphic::IsVisible() const { return attributesOf(*this).displayed && !IsHidden(); }

bool MGraphic::IsSelectable() const
{
    // Neither the object's own attribute query nor the m_selectable copy is consulted here, so
    // this can differ from the selectable test in MatchesFilter.
    if (!m_layer) return false;
    Attributes a;
    m_layer->GetProperties(a.layerName, a.active, a.displayed, a.colour, a.count, a.selectable, a.deletable);
    return a.selectable;
}

CString MGraphic::GetTypeName() const
{
    CString text;
    if (m_owner) m_owner->GetObjectTypeName(text, GetTypeFlags());
    return text;
}

bool MGraphic::MatchesFilter(int typeMask, int count, const int* enabled) const
{
    const Attributes attributes = attributesOf(*this);
    if (!attributes.selectable || !attributes.displayed) return false;
    if ((GetTypeFlags() & typeMask) == 0) return false;
    // A count below 1 means no colour restriction; from 1 up, the enabled array is required.
    if (count < 1) return true;
    if (!enabled) return false;
    ColorRGB16 display{};
    GetDisplayColor(&display);
    for (int i = 0; i < count; ++i) {
        // Example: enabled {0,1,0} with count 3 compares the display colour with palette colour 1
        // alone, and all three channels must be equal.
        if (enabled[i] != 1) continue;
        ColorRGB16 palette{};
        CLRFromColorRef(&palette, CLRPaletteColor(i));
        if (palette.red == display.red && palette.green == display.green && palette.blue == display.blue) return true;
    }
    return false;
}

void MGraphic::InitGraphic(MDataBase* owner)
{
    m_owner = owner;
    m_hidden = 0;
    m_attribute = 1;
    m_style = 1;
    // Without an owner the previous layer stays. This precedes the query so that an override can
    // rely on the owner and layer.
    if (owner) m_layer = owner->GetCurrentLayer();
    const Attributes attributes = attributesOf(*this);
    SetColor(&attributes.colour);
    m_colorByLayer = 1;
    // These are snapshots; later changes to the query's answers do not reach them.
    m_selectable = attributes.selectable ? 1 : 0;
    m_deletable = attributes.deletable ? 1 : 0;
}

void MGraphic::CopyAttributesTo(MGraphic* copy) const
{
    // The copy must not be null. CloneOver calls this after Init, replacing the defaults set
    // there.
    copy->m_owner = m_owner;
    copy->m_hidden = m_hidden;
    copy->m_attribute = m_attribute;
    // Colour passes through the virtual getter and setter, so overrides on either object take
    // part.
    ColorRGB16 colour{};
    GetColor(&colour);
    copy->SetColor(&colour);
    copy->m_style = m_style;
    copy->m_secondText = m_secondText;
    copy->m_layer = m_layer;
    copy->m_colorByLayer = m_colorByLayer;
    copy->m_selectable = m_selectable;
    copy->m_deletable = m_deletable;
    copy->SetTypeFlags(GetTypeFlags());
    copy->SetState(GetState());
}

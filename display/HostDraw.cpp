/*
 * Connects the shared drawing primitives to a Rhino viewport through a table of small adapters
 * that convert points and packed colours to host types. Setting the target hands over the viewport
 * with that table; the axis arrows fetch the viewport back and draw on it directly, turning pixel
 * lengths into world lengths.
 */
#include "display/HostDraw.h"

#include "platform/rhino/CRhinoViewport.h"

namespace {

ON_3dPoint onPoint(const Point3* p) { return ON_3dPoint(p->x, p->y, p->z); }

// The previous colour the host hands back is of no use to the primitives.
void setColor(CRhinoViewport* viewport, unsigned int packed) { viewport->SetDrawColor(ON_Color(packed)); }

void line(CRhinoViewport* viewport, const Point3* p0, const Point3* p1)
{
    viewport->DrawLine(onPoint(p0), onPoint(p1));
}

void point(CRhinoViewport* viewport, const Point3* p) { viewport->DrawPoint(onPoint(p)); }

// Entries are positional, and the table's address is handed out, so it needs static lifetime.
constexpr ViewHostDrawing kViewportCalls{setColor, line, point};

} // namespace

void VIEWSetTargetViewport(CRhinoViewport* viewport) { VIEWSetHostTarget(viewport, &kViewportCalls); }

void VIEWDrawAxisArrow(int, const Point3* origin, const Point3* direction, const wchar_t* label, int lengthPixels)
{
    CRhinoViewport* viewport = VIEWTargetViewport();
    if (!viewport || !origin || !direction) return;
    const ON_Viewport projection = viewport->VP();
    const ON_3dPoint from = onPoint(origin);
    double scale = 0;
    // Written as !(scale > 0) so that NaN is refused along with zero and negatives before the
    // divisions below.
    if (!projection.GetWorldToScreenScale(from, &scale) || !(scale > 0)) return;
    // The scale is pixels per world unit at the origin: 50 pixels at 2.5 give 20 units.
    const double length = lengthPixels / scale;
    const ON_3dPoint tip(from.x + length * direction->x, from.y + length * direction->y,
                         from.z + length * direction->z);
    viewport->DrawLine(from, tip);
    if (!label) return;
    const double beyond = 16.0 / scale;
    const ON_3dPoint anchor(tip.x + beyond * direction->x, tip.y + beyond * direction->y,
                            tip.z + beyond * direction->z);
    viewport->DrawString(label, 1, anchor, 1, 0, 16, L"Arial");
}

void VIEWDrawFrameAxes(int flag, unsigned char r, unsigned char g, unsigned char b, const Csys* frame, int lengthPixels)
{
    if (!frame) return;
    VIEWSetColor(r, g, b);
    static const wchar_t* const kLabels[3] = {L"X", L"Y", L"Z"};
    for (int axis = 0; axis < 3; ++axis) {
        // Each axis is three consecutive entries of m: Y reads m[3], m[4], m[5].
        const Point3 direction{frame->axes.m[3 * axis], frame->axes.m[3 * axis + 1], frame->axes.m[3 * axis + 2]};
        VIEWDrawAxisArrow(flag, &frame->origin, &direction, kLabels[axis], lengthPixels);
    }
}

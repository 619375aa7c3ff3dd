/*
 * Draws, picks, boxes and transforms a leader polyline or a text note, chosen by the bits of the
 * kind. A leader's vertices stay in a borrowed point list that ForEachVertex walks, while its
 * arrow head and the note's anchor and directions lie in the point array. Transforms therefore
 * have to change both stores together, or the arrow head would leave its line.
 */
#include "dimensions/DimensionPolygon.h"

#include "database/MDataBase.h"
#include "dimensions/DimensionMath.h"
#include "display/MDBaseViewInterface.h"
#include "kernel/curves/segment.h"
#include "kernel/foundation/box.h"

using namespace dimmath;

CDimensionPolygon::CDimensionPolygon(MDataBase* dataBase) : CDimension(dataBase) {}

// Steps by the list's element size, so elements may be larger than a point as long as the point
// comes first. Without a list or data nothing is visited.
template <typename Apply>
void CDimensionPolygon::ForEachVertex(Apply apply)
{
    if (!m_pointList || !m_pointList->data)
        return;
    char* bytes = static_cast<char*>(m_pointList->data);
    for (int i = 0; i < m_pointList->count; ++i)
        apply(reinterpret_cast<Point3*>(bytes + static_cast<size_t>(i) * m_pointList->elemSize));
}

// With P13 (10, 20, 0), P10 (1, 0, 0), P11 (0, 2, 0) and four characters, P0 becomes (9, 19, 0)
// and P1 (14, 23, 0). Both are overwritten, so picking and boxing a note change the point array.
void CDimensionPolygon::ComputeLabelBox()
{
    Point3* p = m_points;
    const double n = m_label.GetLength();
    p[0] = Sub(Sub(p[13], p[10]), Mul(p[11], 0.5));
    p[1] = Add(Add(p[13], Mul(p[10], n)), Mul(p[11], 1.5));
}

void CDimensionPolygon::Draw(ColorRGB* colour, int mode, int flags)
{
    MDBaseViewInterface* view = m_dataBase ? m_dataBase->GetViewInterface() : nullptr;
    if (!view)
        return;
    Point3* p = m_points;
    if (!(flags & DIM_DRAW_LABEL_ONLY) && (m_kind & DIM_LEADER)) {
        if (m_pointList)
            view->DrawPolyline(m_pointList, colour, mode, flags);
        Point3 triangle[3];
        if (MakeArrowTriangle(&p[3], &p[6], &p[8], triangle))
            view->DrawArrowHead(triangle, &p[12], colour, mode, flags);
    }
    if (m_kind & DIM_NOTE_TEXT) {
        // The text frame has its origin at the anchor and P10, P11 and P12 as its axis rows.
        Csys frame{p[13], {{p[10].x, p[10].y, p[10].z, p[11].x, p[11].y, p[11].z, p[12].x, p[12].y, p[12].z}}};
        view->DrawLabelText(m_label, &p[13], &frame, colour, flags);
    } else if (m_kind & DIM_NOTE_STROKE) {
        view->DrawStrokeText(m_label, &p[13], &p[10], &p[11], &p[12], colour, flags);
    }
}

bool CDimensionPolygon::Pick(const void* pick, double* distance)
{
    // An exact comparison, unlike the bit tests in Draw: a kind with further bits set is picked
    // through the point list.
    if (m_kind == DIM_NOTE_TEXT) {
        ComputeLabelBox();
        return HitTestElement(DIM_NOTE_TEXT, &m_points[0], &m_points[1], &m_points[2], m_label, &m_points[13], pick,
                              distance);
    }
    MDBaseViewInterface* view = m_dataBase ? m_dataBase->GetViewInterface() : nullptr;
    return view && view->HitTestPolygon(m_kind, m_pointList, pick, distance);
}

bool CDimensionPolygon::IsInRegion(Trace* region)
{
    if (m_kind == DIM_NOTE_TEXT)
        return false;
    MDBaseViewInterface* view = m_dataBase ? m_dataBase->GetViewInterface() : nullptr;
    return view && view->HitTestPointList(0, m_pointList, region);
}

bool CDimensionPolygon::GetBoundingBox(int, Box* box)
{
    BOXInit(box);
    Box piece;
    if (m_kind & DIM_LEADER) {
        const Point3* previous = nullptr;
        // The visitor cannot break out of the walk, so this flag makes it skip the segments after
        // a failure. A single vertex forms no segment and adds nothing to the box.
        bool failed = false;
        ForEachVertex([&](Point3* vertex) {
            if (previous && !failed) {
                if (SEGGetBox(previous, vertex, &piece) != 0)
                    failed = true;
                else
                    BOXUnion(box, &piece, box);
            }
            previous = vertex;
        });
    } else if (m_kind & (DIM_NOTE_TEXT | DIM_NOTE_STROKE)) {
        ComputeLabelBox();
        if (SEGGetBox(&m_points[0], &m_points[1], &piece) == 0)
            BOXUnion(box, &piece, box);
    }
    return true;
}

void CDimensionPolygon::CopyTo(CDimension* target)
{
    CDimension::CopyTo(target);
    target->m_pointList = m_pointList;
    // Runs after the base copy, which would otherwise overwrite P14. Each vertex replaces the one
    // before, so the last stays; an empty list leaves the base's P14.
    ForEachVertex([&](Point3* vertex) { target->m_points[14] = *vertex; });
}

// Copies share the point list, so moving one also moves the vertices the others draw. The same
// holds for the other transforms below.
void CDimensionPolygon::Move(const Point3* offset)
{
    CDimension::Move(offset);
    ForEachVertex([&](Point3* vertex) { MovePoint(vertex, offset); });
}

void CDimensionPolygon::Rotate(const Point3* centre, const Point3* axis, double angle)
{
    CDimension::Rotate(centre, axis, angle);
    ForEachVertex([&](Point3* vertex) { RotatePoint(vertex, centre, axis, angle); });
}

void CDimensionPolygon::Scale(double sx, double sy, double sz)
{
    CDimension::Scale(sx, sy, sz);
    ForEachVertex([&](Point3* vertex) { ScalePoint(vertex, sx, sy, sz); });
}

void CDimensionPolygon::Mirror(const Point3* base, int type)
{
    CDimension::Mirror(base, type);
    ForEachVertex([&](Point3* vertex) { MirrorPoint(vertex, base, type); });
}

void CDimensionPolygon::Transform(int direction, const Csys* frame)
{
    CDimension::Transform(direction, frame);
    ForEachVertex([&](Point3* vertex) { TransformPoint(vertex, direction, frame); });
}

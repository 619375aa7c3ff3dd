#pragma once
// The work plane: a frame (origin and three axes, the z axis its normal) with
// a drawing grid of square cells, half extents along the plane's x and y axes
// and a margin of cells that fitting around a box adds on each side. It
// answers the geometric questions of picking: where a line through a picked
// point meets the plane, snapped to the grid or not, or held to the plane's
// axes; it maps plane coordinates to world points and back, fits itself
// around a box and draws its grid with OpenGL.
//
// The axes are used as they are set; only the y direction of the mapping and
// the projection is rebuilt as the unit cross product of the z and x axes.
// Plane coordinates (u, v, w) of a world point P are the components of
// P - origin along the x, y and z axes.

#include "kernel/foundation/types.h"

class CWorkPlane {
public:
    // Spacing 1, 5 margin cells, half extents 25, the world frame, snapping off.
    CWorkPlane();
    // The same on the given frame.
    explicit CWorkPlane(const Csys& frame);

    void SetFrame(const Csys& frame) { m_frame = frame; }
    void GetFrame(Csys& frame) const { frame = m_frame; }
    // The origin, the x axis and the normal.
    void GetFrameVectors(Point3& origin, Point3& xAxis, Point3& zAxis) const;
    void SetOrigin(const Point3& origin) { m_frame.origin = origin; }
    void GetOrigin(Point3& origin) const { origin = m_frame.origin; }
    void SetOriginZ(double z) { m_frame.origin.z = z; }
    double GetOriginZ() const { return m_frame.origin.z; }

    // True when the spacing, the margin cells, a half extent or any byte of the frame differ; the snap flag
    // is not compared.
    bool operator!=(const CWorkPlane& other) const;

    // Where the line through `point` along `direction` meets the plane; `point` itself when the line is
    // parallel to it. Returns `hit`.
    Point3& IntersectLine(const Point3& direction, const Point3& point, Point3& hit) const;
    // The same hit, rounded to the grid (halves away from zero) and put on the plane when snapping is on.
    Point3& IntersectLineSnapped(const Point3& direction, const Point3& point, Point3& hit) const;
    Point3& PickPoint(const Point3& direction, const Point3& point, Point3& hit) const
    {
        return IntersectLineSnapped(direction, point, hit);
    }
    // The snapped hit into `snapped`, the plain one into `plain`.
    void PickPointBoth(const Point3& direction, const Point3& point, Point3& snapped, Point3& plain) const;
    // The second point's hit moved onto the nearer of the two axis lines through the first point's hit (the
    // y line on a tie).
    Point3& ConstrainToAxes(const Point3& direction, const Point3& first, const Point3& second, Point3& out) const;
    // (u, v, -) in plane coordinates replaced by the world point origin + u x axis + v y direction.
    void MapPlaneToWorld(double uvw[3]) const;
    // The foot of `point` on the plane as plane coordinates (u, v, 0).
    void ProjectPointToPlane(const Point3& point, double uvw[3]) const;
    // Centres the plane on the box with the world axes and, for a box that is not empty, sizes the grid to
    // 25 cells over its larger side plus the margin. A box of zero width and depth keeps the spacing and the
    // half extents.
    void FitToBox(const Box& box);
    // Spacing and half extents times (or divided by) 25.4; margin and frame unchanged.
    void ToMillimetres();
    void ToInches();
    // The grid's extent along the world x and y axes around the origin, flat at the origin's z.
    void GetGridBox(Box& box) const;
    // DrawGrid when the spacing is above 1e-14.
    void Draw() const;
    // The grid in the current OpenGL context (at most a million cells on each side of the origin): the positive halves of the central lines in the document's x-
    // and y-axis colours at width 1.25, every other grid line in its grid colour at width 1. Line width and
    // lighting are restored.
    void DrawGrid() const;

    int m_snap;              // non-zero: IntersectLineSnapped rounds to the grid
    double m_spacing;        // grid cell size
    int m_marginCells;       // cells FitToBox adds on each side
    double m_halfExtentX;    // along the plane's x axis
    double m_halfExtentY;    // along the plane's y axis
    Csys m_frame;            // origin, then the x, y and z axes in rows 0..2

private:
    Point3 axis(int row) const { return {m_frame.axes.m[3 * row], m_frame.axes.m[3 * row + 1], m_frame.axes.m[3 * row + 2]}; }
    // The unit cross product z x x; unnormalised when it is 1e-14 long or less.
    Point3 yDirection() const;
    Point3 toWorld(double u, double v) const;
};

// The identity frame: origin 0, axes (1,0,0), (0,1,0), (0,0,1).
Csys WorldFrame();

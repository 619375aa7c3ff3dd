#pragma once
// A plane with its frame: an origin and three unit axes (x, y and the normal
// z = x × y), and its equation a x + b y + c z + d = 0 with (a, b, c) = z.

#include "platform/opennurbs/ON_3dVector.h"
#include "platform/opennurbs/ON_Xform.h"

class ON_PlaneEquation {
public:
    double x = 0.0, y = 0.0, z = 0.0, d = 0.0;
    // The signed distance of the point from the plane (the equation's normal is a unit vector).
    double ValueAt(const ON_3dPoint& point) const { return x * point.x + y * point.y + z * point.z + d; }
};

class ON_Plane {
public:
    // The world XY plane.
    ON_Plane();
    // Through the origin, the normal made unit; x axis and y axis chosen to complete a right-handed frame.
    ON_Plane(const ON_3dPoint& origin, const ON_3dVector& normal);
    // Through the origin; x along x_dir, y in the plane of x_dir and y_dir. An invalid plane when they are
    // parallel or zero.
    ON_Plane(const ON_3dPoint& origin, const ON_3dVector& x_dir, const ON_3dVector& y_dir);

    bool CreateFromNormal(const ON_3dPoint& origin, const ON_3dVector& normal);
    bool CreateFromFrame(const ON_3dPoint& origin, const ON_3dVector& x_dir, const ON_3dVector& y_dir);
    // Moves the plane; the equation follows.
    void SetOrigin(const ON_3dPoint& origin);
    // Makes the equation agree with the origin and the normal; false for an invalid plane.
    bool UpdateEquation();
    // Unit, mutually perpendicular, right-handed axes, a finite origin and an equation that agrees.
    bool IsValid() const;

    const ON_3dPoint& Origin() const { return origin; }
    const ON_3dVector& Xaxis() const { return xaxis; }
    const ON_3dVector& Yaxis() const { return yaxis; }
    const ON_3dVector& Zaxis() const { return zaxis; }
    const ON_3dVector& Normal() const { return zaxis; }
    // origin + s x axis + t y axis.
    ON_3dPoint PointAt(double s, double t) const;
    // The point's coordinates in the frame (along x, y and z from the origin).
    ON_3dPoint FrameCoordinates(const ON_3dPoint& point) const;
    // The transform taking world coordinates to the frame's.
    ON_Xform WorldToPlane() const;

    ON_3dPoint origin;
    ON_3dVector xaxis;
    ON_3dVector yaxis;
    ON_3dVector zaxis;
    ON_PlaneEquation plane_equation;
};

extern const ON_Plane ON_xy_plane;
extern const ON_Plane ON_yz_plane;
extern const ON_Plane ON_zx_plane;

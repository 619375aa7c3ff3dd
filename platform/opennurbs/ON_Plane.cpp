/*
 * Builds and checks planes held as an origin, three axes and an equation. Both Create methods end
 * in UpdateEquation, which derives the equation from the origin and z axis. The fields are public,
 * so code that changes the origin or z axis directly must call UpdateEquation itself, or IsValid
 * will find the two at odds.
 */
#include "platform/opennurbs/ON_Plane.h"

#include <cmath>
#include <initializer_list>

const ON_Plane ON_xy_plane(ON_3dPoint(0, 0, 0), ON_3dVector(1, 0, 0), ON_3dVector(0, 1, 0));
const ON_Plane ON_yz_plane(ON_3dPoint(0, 0, 0), ON_3dVector(0, 1, 0), ON_3dVector(0, 0, 1));
// The x axis is world z and the y axis world x, in that order so that the normal is +y.
const ON_Plane ON_zx_plane(ON_3dPoint(0, 0, 0), ON_3dVector(0, 0, 1), ON_3dVector(1, 0, 0));

ON_Plane::ON_Plane() : xaxis(1, 0, 0), yaxis(0, 1, 0), zaxis(0, 0, 1) { UpdateEquation(); }

// The result is dropped; after a zero normal the axes are zero and IsValid returns false.
ON_Plane::ON_Plane(const ON_3dPoint& origin_, const ON_3dVector& normal) { CreateFromNormal(origin_, normal); }

ON_Plane::ON_Plane(const ON_3dPoint& origin_, const ON_3dVector& x_dir, const ON_3dVector& y_dir)
{
    CreateFromFrame(origin_, x_dir, y_dir);
}

bool ON_Plane::CreateFromNormal(const ON_3dPoint& origin_, const ON_3dVector& normal)
{
    origin = origin_;
    zaxis = normal;
    if (!zaxis.Unitize()) {
        xaxis = yaxis = zaxis = ON_3dVector();
        plane_equation = ON_PlaneEquation();
        return false;
    }
    // Any perpendicular will do: the world axis least aligned with the normal, made perpendicular.
    const ON_3dVector helper = std::fabs(zaxis.x) <= std::fabs(zaxis.y) && std::fabs(zaxis.x) <= std::fabs(zaxis.z)
                                   ? ON_3dVector(1, 0, 0)
                               : std::fabs(zaxis.y) <= std::fabs(zaxis.z) ? ON_3dVector(0, 1, 0)
                                                                          : ON_3dVector(0, 0, 1);
    // The helper lies along the normal's smallest component, so the cross product cannot vanish.
    // The frame may not be the expected one: normal (0, 0, 1) gives x axis (0, -1, 0) and y axis
    // (1, 0, 0), not the axes of ON_xy_plane.
    xaxis = ON_CrossProduct(helper, zaxis);
    xaxis.Unitize();
    yaxis = ON_CrossProduct(zaxis, xaxis);
    yaxis.Unitize();
    return UpdateEquation();
}

bool ON_Plane::CreateFromFrame(const ON_3dPoint& origin_, const ON_3dVector& x_dir, const ON_3dVector& y_dir)
{
    origin = origin_;
    xaxis = x_dir;
    zaxis = ON_CrossProduct(x_dir, y_dir);
    // Parallel directions give a zero cross product, which cannot be made unit.
    if (!xaxis.Unitize() || !zaxis.Unitize()) {
        xaxis = yaxis = zaxis = ON_3dVector();
        plane_equation = ON_PlaneEquation();
        return false;
    }
    // The y axis is rebuilt because y_dir need not be perpendicular: (2, 0, 0) and (1, 1, 0) give
    // x (1, 0, 0) and y (0, 1, 0).
    yaxis = ON_CrossProduct(zaxis, xaxis);
    yaxis.Unitize();
    return UpdateEquation();
}

void ON_Plane::SetOrigin(const ON_3dPoint& origin_)
{
    origin = origin_;
    UpdateEquation();
}

bool ON_Plane::UpdateEquation()
{
    plane_equation.x = zaxis.x;
    plane_equation.y = zaxis.y;
    plane_equation.z = zaxis.z;
    // With normal (0, 0, 1) and origin (0, 0, 5), d is -5, and the point (0, 0, 7) evaluates to 2.
    plane_equation.d = -(zaxis.x * origin.x + zaxis.y * origin.y + zaxis.z * origin.z);
    return std::isfinite(plane_equation.d) && std::fabs(zaxis.Length() - 1.0) <= 1e-12;
}

bool ON_Plane::IsValid() const
{
    constexpr double tolerance = 1e-12;
    if (!std::isfinite(origin.x) || !std::isfinite(origin.y) || !std::isfinite(origin.z)) return false;
    // The test is written as a negation so that a NaN length fails it too.
    for (const ON_3dVector* axis : {&xaxis, &yaxis, &zaxis})
        if (!(std::fabs(axis->Length() - 1.0) <= tolerance)) return false;
    if (std::fabs(ON_DotProduct(xaxis, yaxis)) > tolerance || std::fabs(ON_DotProduct(yaxis, zaxis)) > tolerance ||
        std::fabs(ON_DotProduct(zaxis, xaxis)) > tolerance)
        return false;
    // A left-handed frame passes the tests above but gives -1 here.
    if (ON_DotProduct(ON_CrossProduct(xaxis, yaxis), zaxis) < 1.0 - tolerance) return false;
    const ON_3dVector normal(plane_equation.x, plane_equation.y, plane_equation.z);
    // Rounding in d grows with the coordinates, so the allowance does too: about 1e-6 for an
    // origin at (1000000, 0, 0).
    const double scale = 1.0 + std::fabs(origin.x) + std::fabs(origin.y) + std::fabs(origin.z);
    return (normal - zaxis).Length() <= tolerance && std::fabs(plane_equation.ValueAt(origin)) <= tolerance * scale;
}

ON_3dPoint ON_Plane::PointAt(double s, double t) const { return origin + xaxis * s + yaxis * t; }

ON_3dPoint ON_Plane::FrameCoordinates(const ON_3dPoint& point) const
{
    const ON_3dVector offset = point - origin;
    return {ON_DotProduct(offset, xaxis), ON_DotProduct(offset, yaxis), ON_DotProduct(offset, zaxis)};
}

ON_Xform ON_Plane::WorldToPlane() const
{
    const ON_3dVector o(origin);
    // Each row dots the point with one axis and subtracts the origin's share, giving the same
    // result as FrameCoordinates.
    const double rows[4][4] = {{xaxis.x, xaxis.y, xaxis.z, -ON_DotProduct(o, xaxis)},
                               {yaxis.x, yaxis.y, yaxis.z, -ON_DotProduct(o, yaxis)},
                               {zaxis.x, zaxis.y, zaxis.z, -ON_DotProduct(o, zaxis)},
                               {0, 0, 0, 1}};
    return ON_Xform(rows);
}

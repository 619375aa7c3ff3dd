#pragma once
// A view's camera and projection: a camera frame (location; x right, y up,
// z pointing back from the direction of view), a frustum in camera
// coordinates (left, right, bottom, top at the near plane, near and far
// distances), and the screen port in pixels. A parallel view's frustum is a
// box; a perspective view's widens from the camera, its angle set by a lens
// length on 35 mm film (the shorter frustum side is 24 mm).

#include "platform/opennurbs/ON.h"
#include "platform/opennurbs/ON_3dPoint.h"
#include "platform/opennurbs/ON_BoundingBox.h"
#include "platform/opennurbs/ON_Xform.h"

class ON_Viewport {
public:
    // A parallel view looking down -z from (0, 0, 100), y up, showing -20..20 on a 640 x 480 port.
    ON_Viewport();

    ON::view_projection Projection() const { return m_projection; }
    bool IsParallelProjection() const { return m_projection == ON::parallel_view; }
    bool IsPerspectiveProjection() const { return m_projection == ON::perspective_view; }
    // Makes the view parallel, keeping the extent seen at the target.
    bool ChangeToParallelProjection();
    // Makes the view perspective with the lens length (mm), its target at the distance from the camera; the
    // frustum stays centred (the target projects to the middle of the port).
    bool ChangeToPerspectiveProjection(double target_distance, double lens_length = 50.0);

    // Places the camera. The direction and up need not be unit; up is made square to the direction. False
    // (unchanged) for a zero or parallel direction and up, or a point that is not finite.
    bool SetCameraLocation(const ON_3dPoint& location);
    bool SetCamera(const ON_3dPoint& location, const ON_3dPoint& direction, const ON_3dPoint& up);
    ON_3dPoint CameraLocation() const { return m_location; }
    // The unit direction of view (-z of the camera frame).
    ON_3dPoint CameraDirection() const;
    // The camera frame's unit axes.
    ON_3dPoint CameraX() const { return m_x; }
    ON_3dPoint CameraY() const { return m_y; }
    ON_3dPoint CameraZ() const { return m_z; }
    // Location and the three axes at once.
    bool GetCameraFrame(ON_3dPoint& location, ON_3dPoint& x, ON_3dPoint& y, ON_3dPoint& z) const;
    // The point the view turns about; set by zooming.
    void SetTargetPoint(const ON_3dPoint& target) { m_target = target; }
    ON_3dPoint TargetPoint() const { return m_target; }

    // The frustum in camera coordinates: left < right, bottom < top, 0 < near < far for a perspective view,
    // near < far for a parallel one. False (unchanged) otherwise.
    bool SetFrustum(double left, double right, double bottom, double top, double near_dist, double far_dist);
    bool GetFrustum(double* left, double* right, double* bottom, double* top, double* near_dist,
                    double* far_dist) const;
    // Moves the near and far planes; a perspective frustum keeps its angles.
    bool SetFrustumNearFar(double near_dist, double far_dist);
    // The lens length (mm) that gives the perspective frustum's angle; 0 for a parallel view.
    double Camera35mmLensLength() const;

    // The port in pixels: left, right, bottom, top (top above bottom on screen means top < bottom), near, far.
    bool SetScreenPort(int left, int right, int bottom, int top, int near_z = 0, int far_z = 1);
    bool GetScreenPort(int* left, int* right, int* bottom, int* top) const;
    // Widens or narrows the frustum's width so that its aspect matches the port's (its height kept).
    bool SetFrustumAspectToScreenPort();

    // The transform from one coordinate system to another; false when the view is not valid.
    bool GetXform(ON::coordinate_system from, ON::coordinate_system to, ON_Xform& xform) const;
    // Pixels per world unit at the point (for a perspective view, at the point's depth); false when the point
    // is behind a perspective camera or the view is not valid.
    bool GetWorldToScreenScale(const ON_3dPoint& point, double* pixels_per_unit) const;
    // Aims the camera, keeping its direction, so that the box fills the view, and sets the target to the
    // box's centre. False (unchanged) for an empty or invalid box.
    bool ZoomExtents(const ON_BoundingBox& box);
    // Sets near and far so that the box lies between them (with a margin); the frustum stays as it is when
    // the box is empty or wholly behind a perspective camera.
    bool SetClippingToBox(const ON_BoundingBox& box);

    // True when the camera frame, frustum and port make a projection.
    bool IsValid() const;

private:
    ON::view_projection m_projection = ON::parallel_view;
    ON_3dPoint m_location;
    ON_3dPoint m_x, m_y, m_z;
    ON_3dPoint m_target;
    double m_left, m_right, m_bottom, m_top, m_near, m_far;
    int m_port_left = 0, m_port_right = 640, m_port_bottom = 480, m_port_top = 0;
    int m_port_near = 0, m_port_far = 1;
};

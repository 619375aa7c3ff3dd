#pragma once
// The camera of one OpenGL window: the window's device and rendering
// contexts, its size and a viewing state (eye, target, up, three Euler
// angles, distance, vertical field of view, parallel or perspective). From
// these it loads the OpenGL projection and modelview matrices, derives clip
// planes from a bounding sphere of the data, places light 0, converts between
// window and world points, and zooms, pans, rotates, shows standard views and
// true scale in document units.
//
// Window coordinates are OpenGL's, in pixels from the lower left. Angles are
// in degrees. The modelview is T(0, 0, −distance) Rz(−rz) Ry(−ry) Rx(−rx)
// T(−target), so the rows of its rotation part R are the camera's x, y and z
// axes in the world and the eye lies at target + distance · Rᵀ(0, 0, 1).
// Matrices are 16 doubles, column-major, as OpenGL hands them out.
//
// Every operation that rebuilds makes the window's context current for its
// length (CGLContextGuard) and leaves no context current afterwards. A camera
// without contexts draws into whatever context is current on the thread.
// SetViewport comes before anything that draws or converts, and Reset, FitBox
// or SetStandardView before navigation.

#include "kernel/foundation/types.h"
#include "platform/win32/gdi.h"
#include "platform/win32/wgl.h"

// Makes a window's context current for the length of a scope. With both handles it makes them current (unless the
// context already is) and on leaving releases the thread's context, even one that was current before; with either
// handle null it does nothing.
class CGLContextGuard {
public:
    CGLContextGuard(HDC dc, HGLRC rc);
    ~CGLContextGuard();
    CGLContextGuard(const CGLContextGuard&) = delete;
    CGLContextGuard& operator=(const CGLContextGuard&) = delete;

private:
    bool m_made; // the guard made the context current and releases it
};

// Selects a matrix stack, pushes it and loads the identity; on leaving pops that stack and selects the mode that
// was in force before.
class CGLMatrixGuard {
public:
    explicit CGLMatrixGuard(int mode);
    ~CGLMatrixGuard();
    CGLMatrixGuard(const CGLMatrixGuard&) = delete;
    CGLMatrixGuard& operator=(const CGLMatrixGuard&) = delete;

private:
    int m_mode;      // the stack pushed
    int m_savedMode; // the mode in force at construction
};

class CGLCamera {
public:
    // Clip planes not computed yet.
    static constexpr double kUnsetClip = -1.2345430026268914e+20;

    CGLCamera();

    // ---- Window ----
    // The window's contexts, not owned; either null: the camera draws into the context current on the thread.
    void SetContexts(HDC dc, HGLRC rc);
    // Stores the window's origin and size and its centre (halves truncated); a height of 0 or less changes nothing.
    void SetViewport(int x, int y, int width, int height);

    // ---- View set-up ----
    // The top view on a data sphere of radius 1000 at the origin: parallel, field of view 45, light along +z.
    void Reset();
    // The top view with the data boxes both `box` (see SetDataBoxes), eye (0, 0, 10) on the origin.
    void FitBox(const Box& box);
    // View 1 top, 2 bottom, 3 left (from −x), 4 right, 5 front (from −y), 6 back, 7 iso, then centred on the data.
    // Any other view changes nothing.
    void SetStandardView(int view);
    // Looks from eye at target with up made square to the view. Eye and target closer than 1e-14, an up vector
    // shorter than 1e-14 or one along the view direction (either way) change nothing.
    void LookAt(const Point3& eye, const Point3& target, const Point3& up);
    // LookAt with the present eye and target.
    void SetUp(const Point3& up);
    // Moves the eye there and the target by the same offset.
    void SetEye(const Point3& eye);
    // Moves the target there and the eye by the same offset.
    void SetTarget(const Point3& target);
    void SetDistance(double distance);
    void SetAngles(double rx, double ry, double rz);
    void SetFieldOfView(double degrees);
    void SetParallel();
    void SetPerspective();
    // Stores the unit vector, in view coordinates; a vector shorter than 1e-6 changes nothing.
    void SetLightDirection(const Point3& direction);
    // Stored, but the rebuild that follows computes both planes afresh from the data sphere.
    void SetNearClip(double value);
    void SetFarClip(double value);
    // The distance below which zooming does not go; no rebuild.
    void SetDistanceOffset(double offset);
    // The data centre and radius from the data box and the bounding radius from both; no rebuild. An unset data
    // box takes the displayable one; with neither set both are −100 to 100 on every axis.
    void SetDataBoxes(const Box& data, const Box& displayable);
    // Target on the data centre, at the distance that shows the data radius in the field of view.
    void CenterOnData();

    // ---- Navigation ----
    // Zoom by the factor towards (in) or away from (out) the distance offset; a factor of 1 or less changes nothing.
    void ZoomIn(double factor);
    void ZoomOut(double factor);
    // The same, keeping the target plane's point under window point (x, y) there.
    void ZoomInAt(int x, int y, double factor);
    void ZoomOutAt(int x, int y, double factor);
    // Fills the window with the rectangle (x0, y0)-(x1, y1); a rectangle of no width or height, or one that would
    // zoom to no distance at all, changes nothing.
    void ZoomWindow(int x0, int y0, int x1, int y1);
    // Moves window point (x, y) to the centre.
    void CenterAt(int x, int y);
    // Moves the world point under (x0, y0) to (x1, y1).
    void Pan(int x0, int y0, int x1, int y1);
    // Turns the camera by the increments about its own x, y and z axes, in that order.
    void Rotate(const Point3& increments);
    // Turns eye and target about the data centre, and up, by the angle about the world z axis.
    void RotateAboutZ(double degrees);

    // ---- Units and scale ----
    // Document units: codes 1 feet, 2 miles, 3 kilometres, 7 inches, 8 millimetres and 10 metres have their
    // exact number per metre; any other code takes `unitsPerMetre`. A result of 0 becomes 1.
    void SetUnits(int unitCode, double unitsPerMetre);
    // Pixels per screen length unit; no rebuild.
    void SetScreenDensity(double density);
    // Millimetres per screen length unit; no rebuild.
    void SetScreenUnitLength(double millimetres);
    // Zooms so that the window shows `scale` document lengths per true length on the screen (1: true size).
    void SetScale(double scale);

    // ---- Queries ----
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    void GetViewportCenter(int& x, int& y) const;
    void GetEye(Point3& eye) const { eye = m_eye; }
    void GetTarget(Point3& target) const { target = m_target; }
    void GetUp(Point3& up) const { up = m_up; }
    void GetAngles(double& rx, double& ry, double& rz) const;
    double GetDistance() const { return m_distance; }
    double GetDistanceOffset() const { return m_distanceOffset; }
    void GetClipPlanes(double& nearPlane, double& farPlane) const;
    void GetUnits(int& unitCode, double& unitsPerMetre) const;
    bool IsParallel() const { return m_perspective == 0; }
    bool IsPerspective() const { return m_perspective != 0; }
    // Document lengths the window shows per true length on the screen.
    double GetScale() const;
    // The view's half extents at the target (single precision): left = −right, bottom = −top.
    void GetFrustumExtents(double& left, double& top, double& right, double& bottom) const;
    // World size of one pixel at the target.
    void GetPixelSize(double& width, double& height) const;
    // Unit vector from eye to target (components rounded to single precision first); KRT_ERR_DEGENERATE when
    // they coincide within the distance tolerance.
    int ViewDirection(Point3& direction) const;
    // Unit vector from target to eye; KRT_ERR_DEGENERATE when they coincide.
    int ReverseViewDirection(Point3& direction) const;
    // Unit direction of the ray through window point (x, y): the view direction in parallel projection.
    int PickDirection(int x, int y, Point3& direction) const;
    // The near-plane point under window point (x, y), through the stored matrices and viewport.
    Point3 UnProject(int x, int y) const;
    // The window point of a world point, each coordinate truncated toward zero; a coordinate within 1e-6 of a
    // whole pixel counts as that pixel, so that a pixel's own near-plane point projects back onto it.
    void Project(const Point3& point, int& x, int& y) const;

    // ---- OpenGL ----
    // The full rebuild: viewport, clip planes, projection and modelview, light 0; the matrices read back.
    void Update();
    // Loads the projection for a w × h viewport and the stored modelview and light, in the current context.
    void ApplyProjection(int width, int height);
    // Pulls what is drawn next towards (a > 0) or away from the eye by `offset` view units.
    void SetDepthOffset(double offset);

    // ---- Steps ----
    void ComputeClipPlanes(double& nearPlane, double& farPlane) const;
    void UpdateEye();
    void UpdateUp();
    void UpdateLightPosition();
    void UpdateHorizontalFov();
    // Moves eye and target so that window point (x, y) comes to the centre; hands out the move; no rebuild.
    Point3 MoveToCenter(int x, int y);
    // The eye, target and up of a standard view 1 to 7; false for any other view.
    static bool StandardViewVectors(int view, Point3& eye, Point3& target, Point3& up);
    // The Euler angles (degrees) of the camera frame with axes x, y and z.
    static void AnglesFromAxes(const Point3& x, const Point3& y, const Point3& z, double& rx, double& ry, double& rz);
    // AnglesFromAxes of the stored modelview's rotation applied to the unit axes.
    void GetAnglesFromModelview(double& rx, double& ry, double& rz) const;
    // acos x in degrees (x held to −1 … 1), negated when `sign` is not positive.
    static double SignedAcos(double x, double sign);

    // ---- 4 × 4 column-major matrices ----
    // m (p, 1), the translation included.
    static Point3 TransformPoint(const double* m, const Point3& p);
    // The rotation part of m times v.
    static Point3 RotateVector(const double* m, const Point3& v);
    // The transposed rotation part of m times v.
    static Point3 InverseRotateVector(const double* m, const Point3& v);
    static void SetIdentity(double* m);
    // Rotations by `degrees` about x, y and z, counter-clockwise seen from the axis tip.
    static void RotationX(double* m, double degrees);
    static void RotationY(double* m, double degrees);
    static void RotationZ(double* m, double degrees);

private:
    // Loads the projection for a w × h viewport: the aspect of the orthographic box from `aspect`.
    void loadProjection(double orthographicAspect, double perspectiveAspect) const;
    // Light 0 at the light position, in the modelview loaded now.
    void placeLight() const;
    // World offset of a pixel offset in perspective: scaled by the pixel size and turned into the world.
    Point3 pixelOffsetInWorld(int dx, int dy) const;
    // The physical window height in metres.
    double windowHeightMetres() const;

    HDC m_hDC;                    // the window's device context; not owned
    HGLRC m_hRC;                  // the window's OpenGL context; not owned
    int m_perspective;            // 1 perspective, 0 parallel
    int m_windowX, m_windowY;     // window origin given to SetViewport; nothing reads them
    int m_width, m_height;        // window size in pixels
    int m_centerX, m_centerY;     // width / 2 and height / 2, truncated
    double m_screenDensity;       // pixels per screen length unit
    double m_screenUnitLength;    // millimetres per screen length unit
    Point3 m_eye;                 // camera position
    Point3 m_target;              // point looked at, centre of zoom and rotation
    Point3 m_up;                  // unit up vector
    Point3 m_lightPosition;       // position of light 0
    Point3 m_lightDirection;      // unit direction from the target to the light, in view coordinates
    double m_rotation[3];         // Euler angles about x, y, z, degrees
    double m_distanceOffset;      // distance below which zooming does not go
    Point3 m_dataCenter;          // centre of the data box
    double m_dataRadius;          // half the data box's diagonal
    double m_boundingRadius;      // radius the clip planes enclose
    double m_near, m_far;         // clip plane distances
    double m_nearDivisor;         // perspective near plane at least √2 · bounding radius / this
    double m_farDivisor;          // perspective far plane at least √2 · bounding radius / this
    double m_fieldOfView;         // vertical, degrees
    double m_horizontalFov;       // degrees, from the vertical one and the aspect
    double m_distance;            // eye to target
    double m_unitsPerMetre;       // document units in one metre
    int m_unitCode;               // UnitCode of the document units
    double m_depthOffsetScale;    // scale of SetDepthOffset
    double m_depthOffset;         // offset last applied by SetDepthOffset
    double m_modelview[16];       // as OpenGL hands it out
    double m_projection[16];      // as OpenGL hands it out
    int m_viewport[4];            // as OpenGL hands it out
};

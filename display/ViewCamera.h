#pragma once
// A parallel-projection camera with a rectangular window. It keeps an eye
// point, a target point and an up vector and derives from them an orthonormal
// view frame: right axis r, up axis s and normal n (pointing from the target
// towards the eye). The window is the part of the view plane shown, in world
// units measured from the eye along r and s; it is shown on a viewport of
// width × height pixels. Pixel rows grow with v: there is no vertical flip.
//
// Record (little-endian, no header, 404 bytes, written and read field by field
// through the kernel stream): valid, reservedA, reservedB, width, height
// (int32 each); umin, umax, vmin, vmax; extUmin, extUmax, extVmin, extVmax;
// eye, target, up (3 doubles each); zoomFactor, reservedC, reservedD;
// viewMatrix, inverseMatrix (9 doubles each, row-major); sphereCentre
// (3 doubles), sphereRadius, paramA, paramB (doubles); paramCount (int32);
// paramPoint (3 doubles); valid again (int32, the value a reader keeps).
//
// Input that would divide by zero is refused and leaves the camera as it was:
// a set-up whose eye equals its target or whose up vector is parallel to the
// viewing direction, a size of zero or less, a zoom factor that is not a
// positive finite number. Angles are in degrees; a matrix is nine doubles,
// row-major.

#include "display/Vec3D.h"
#include "kernel/foundation/fio.h"

class CViewCamera {
public:
    // Bytes of the camera record.
    static constexpr int kRecordBytes = 404;

    CViewCamera() = default;

    // ---- Set-up ----
    // A standard view (kind 1 top, 2 bottom, 3 left, 4 right, 5 and 6 front, 7 iso) on a width × height viewport;
    // window ±5 matched to the aspect, extents empty, sphere at the origin with radius 100. A size of zero or less
    // refuses the set-up; a kind outside 1 to 7 keeps the present eye, target and up.
    void Init(int kind, int width, int height);
    // Init with the kind and the present size.
    void ResetView(int kind);
    // SetView with the three, then the window of Init for the present size, extents empty, defaults set.
    void SetCamera(CVec3D eye, const CVec3D& target, CPoint3D up);
    // Stores eye, target and up and rebuilds the view frame; a degenerate frame is refused.
    void SetView(CVec3D eye, CVec3D target, CPoint3D up);
    void GetCamera(CVec3D* eye, CVec3D* target, CVec3D* up) const;
    int IsValid() const { return valid; }
    // Keeps the window centre and the scale for the new size; a size of zero or less is refused.
    void Resize(int newWidth, int newHeight);

    // ---- Moving and zooming ----
    // Moves eye and target together so that the eye lands on the point.
    void MoveEyeTo(const CVec3D& point);
    // Moves eye and target by p0 - p1.
    void Pan(const CVec3D& p0, const CVec3D& p1);
    // Divides every half-extent of the window by the factor, about the window centre.
    void Zoom(double factor);
    // Shows the window rectangle (ua, va)-(ub, vb); a rectangle narrower than 1e-6 either way changes nothing.
    void ZoomWindow(double ua, double va, double ub, double vb);
    void ZoomWindowWorld(const CVec3D& p0, const CVec3D& p1);
    // Zooms by the factor keeping the centre where it is on the screen.
    void ZoomAbout(const CVec3D& centre, double factor);

    // ---- Extents ----
    void ResetExtents();
    void ExtendExtents(double ua, double va, double ub, double vb);
    void AddPoint(double x, double y, double z);
    // Shows the gathered extents with a 1 % margin, or a default window when nothing was gathered.
    void ZoomExtents();
    // Shows the sphere, or the default window of ZoomExtents for a radius below 1e-14.
    void ZoomSphere();

    // ---- Conversions ----
    void PixelToWindow(int px, int py, double* u, double* v) const;
    // Truncates toward zero; a result outside the int range is held at its end. Returns py.
    int WindowToPixel(double u, double v, int* px, int* py) const;
    void WorldToWindow(const CVec3D& point, double* u, double* v) const;
    void WindowToWorld(double u, double v, CVec3D* point) const;
    void PixelToWorld(int px, int py, CVec3D* point) const;
    int WorldToPixel(const CVec3D& point, int* px, int* py) const;

    // ---- Queries ----
    void GetWindow(double* outUmin, double* outVmin, double* outUmax, double* outVmax) const;
    double* GetZoomFactor(double* out) const;
    // 0.0075 × the smaller side of the window.
    void GetPickSize(double* out) const;
    CVec3D GetEye() const { return eye; }
    void GetEye(double* out) const;
    CVec3D GetTarget() const { return target; }
    void GetTarget(double* out) const;
    void GetViewRight(double* out) const;
    void GetViewNormal(double* out) const;
    void GetViewDirection(CPoint3D* out) const;
    // Eye, r, s, n: twelve doubles in the layout of a frame. Returns out.
    double* GetViewFrame(double* out) const;

    // ---- Turns ----
    // About the eye, around r, s or n.
    void TurnAboutRight(double angle);
    void TurnAboutUp(double angle);
    void TurnAboutNormal(double angle);
    // About a point (three doubles), around r, s or n; an eye or target within 1e-14 of the centre stays put.
    void OrbitAboutRight(const double* centre, double angle);
    void OrbitAboutUp(const double* centre, double angle);
    void OrbitAboutNormal(const double* centre, double angle);
    void OrbitByMatrix(const double* centre, const double* matrix);
    // About a world axis through a point.
    void RotateAboutWorldX(const double* centre, double angle);
    void RotateAboutWorldY(const double* centre, double angle);
    void RotateAboutWorldZ(const double* centre, double angle);
    void TransformCamera(const double* matrix);
    // viewMatrix := M × viewMatrix; eye, target and up unchanged.
    void RotateViewMatrix(const double* matrix);
    // The rotation for a mouse drag of (dx, dy) pixels by the angle.
    void DragRotation(int dx, int dy, double angle, double* out) const;

    // ---- Record ----
    // KRT_OK, or KRT_ERR_WRITE at the first item not written whole.
    int Write(FioHandle stream) const;
    // KRT_OK, or KRT_ERR_READ at the first short read; on failure the camera is unchanged.
    int Read(FioHandle stream);

    // ---- Matrices ----
    static void MatrixFromColumns(const CPoint3D& a, const CPoint3D& b, const CPoint3D& c, double* out);
    static void MatrixFromRows(const CPoint3D& a, const CPoint3D& b, const CPoint3D& c, double* out);
    static void TransformVector(const double* matrix, CPoint3D* v);
    static void TransformPoint(const double* matrix, CVec3D* p);
    // out := a × b; out may be a or b.
    static void MultiplyMatrices(const double* a, const double* b, double* out);
    static void TransposeMatrix(const double* in, double* out);
    static void CopyMatrix(const double* in, double* out);
    // The rotation with cosine co and sine si about the unit axis (x, y, z).
    static void AxisAngleMatrix(double co, double si, double x, double y, double z, double* out);

    int valid = 0;                                             // 1 once a set-up or an extents zoom has run
    int reservedA = 0, reservedB = 0;                          // carried by the record only
    int width = 0, height = 0;                                 // viewport in pixels
    double umin = 0, umax = 0, vmin = 0, vmax = 0;             // the window
    double extUmin = 0, extUmax = 0, extVmin = 0, extVmax = 0; // gathered extents
    CVec3D eye;
    CVec3D target;
    CPoint3D up;                         // the orthonormal up axis after SetView
    double zoomFactor = 0;               // product of the zoom factors since set-up
    double reservedC = 0, reservedD = 0; // carried by the record only
    double viewMatrix[9] = {};           // rows r, s, n
    double inverseMatrix[9] = {};        // its transpose
    CVec3D sphereCentre;
    double sphereRadius = 0;
    double paramA = 0, paramB = 0;   // kept with the camera; nothing reads them
    int paramCount = 0;              // kept with the camera; nothing reads it
    double paramPoint[3] = {};       // kept with the camera; nothing reads it
    CPoint3D spareA, spareB, spareC; // not used, not recorded

private:
    // SetView's work; false, with nothing changed, for a frame that cannot be built.
    bool setFrame(const CVec3D& newEye, const CVec3D& newTarget, const CPoint3D& newUp);
    void setWindowByAspect();
    void setDefaults();
    void defaultWindow();
    void turnAboutEye(int axis, double angle);
    void orbitAboutAxis(const double* centre, int axis, double angle);
    void orbit(const double* centre, const double* rotation, bool turnUp);
    void rotateAboutWorld(const double* centre, int axis, double angle);
};

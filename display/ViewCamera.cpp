/*
 * Keeps a parallel-projection camera's eye, target, up vector, view matrix and window in step
 * while it is set up, moved, zoomed, turned, saved and loaded. Turns work out a new eye, target
 * and up and hand them to SetView, where setFrame rebuilds the matrices or leaves the camera as it
 * was; RotateViewMatrix works on the matrices alone. Zooms change the window bounds and may shift
 * eye and target together, so the view axes stay. Conversions run between pixel, window and world
 * through those bounds and the matrix rows. A viewport size must be set before pixels are
 * converted, since PixelToWindow divides by it.
 */
#include "display/ViewCamera.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "kernel/foundation/status.h"

namespace {

constexpr double kDegreesToRadians = 0.017453292519943295;
// Empty extents have their low bound above their high bound, so the first point gathered replaces
// both. ZoomExtents recognises the empty state by this exact value.
constexpr double kEmptyLow = 1e10;
constexpr double kEmptyHigh = -1e10;
// Distances at or below this are not normalised in the turns, and a sphere radius below it counts
// as no sphere.
constexpr double kTiny = 1e-14;

// The eye is placed for a target at the origin. The up vector need not be perpendicular to the
// sight line, only not parallel to it: setFrame straightens it, as for the last view.
struct StandardView {
    CVec3D eye;
    CPoint3D up;
};

// Kinds 1 to 7; the front view is listed twice, so kinds 5 and 6 agree.
const StandardView kStandardViews[] = {
    {CVec3D(0, 0, 10), CPoint3D(0, 1, 0)},    {CVec3D(0, 0, -10), CPoint3D(0, 1, 0)},
    {CVec3D(-10, 0, 0), CPoint3D(0, 0, 1)},   {CVec3D(10, 0, 0), CPoint3D(0, 0, 1)},
    {CVec3D(0, -10, 0), CPoint3D(0, 0, 1)},   {CVec3D(0, -10, 0), CPoint3D(0, 0, 1)},
    {CVec3D(10, -10, 10), CPoint3D(0, 0, 1)},
};

// Reads three doubles from a, so passing matrix + 3 or matrix + 6 picks the second or third row.
double dot(const double* a, const CPoint3D& b) { return a[0] * b.x + a[1] * b.y + a[2] * b.z; }

CPoint3D rowOf(const double* matrix, int row)
{
    return CPoint3D(matrix[3 * row], matrix[3 * row + 1], matrix[3 * row + 2]);
}

void copyRow(const double* matrix, int row, double* out)
{
    out[0] = matrix[3 * row];
    out[1] = matrix[3 * row + 1];
    out[2] = matrix[3 * row + 2];
}

// The finite test turns away infinity and the comparison turns away NaN as well as zero and
// negatives.
bool positiveFactor(double factor) { return std::isfinite(factor) && factor > 0.0; }

// Rounds toward zero and holds the value inside the int range; NaN gives 0.
int truncatedPixel(double value)
{
    // NaN is the one value unequal to itself. It has to be caught before the cast, because
    // converting NaN or an out-of-range double to int is undefined.
    if (!(value == value)) {
        return 0;
    }
    if (value >= static_cast<double>(INT_MAX)) {
        return INT_MAX;
    }
    if (value <= static_cast<double>(INT_MIN)) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

// The axis must have unit length, as the rows of viewMatrix have after setFrame.
void rotationAbout(const CPoint3D& axis, double angle, double* out)
{
    const double radians = angle * kDegreesToRadians;
    CViewCamera::AxisAngleMatrix(std::cos(radians), std::sin(radians), axis.x, axis.y, axis.z, out);
}

// A positive angle follows the right-hand rule: 90° about axis 2 takes (1, 0, 0) to (0, 1, 0).
void worldRotation(int axis, double angle, double* out)
{
    const double radians = angle * kDegreesToRadians;
    const double co = std::cos(radians);
    const double si = std::sin(radians);
    const double aboutX[9] = {1, 0, 0, 0, co, -si, 0, si, co};
    const double aboutY[9] = {co, 0, si, 0, 1, 0, -si, 0, co};
    const double aboutZ[9] = {co, -si, 0, si, co, 0, 0, 0, 1};
    CViewCamera::CopyMatrix(axis == 0 ? aboutX : (axis == 1 ? aboutY : aboutZ), out);
}

// Writes count items of size bytes; false when fewer were written.
bool put(FioHandle stream, const void* data, size_t size, size_t count = 1)
{
    return FIOWrite(data, size, count, stream) == count;
}

bool get(FioHandle stream, void* data, size_t size, size_t count = 1)
{
    return FIORead(data, size, count, stream) == count;
}

} // namespace

// ---- Set-up ----

void CViewCamera::Init(int kind, int newWidth, int newHeight)
{
    if (newWidth <= 0 || newHeight <= 0) {
        return;
    }
    // The size is stored first because setWindowByAspect below takes its proportions from it.
    width = newWidth;
    height = newHeight;
    if (kind >= 1 && kind <= 7) {
        const StandardView& view = kStandardViews[kind - 1];
        SetView(view.eye, CVec3D(0, 0, 0), view.up);
    }
    setWindowByAspect();
    ResetExtents();
    setDefaults();
    valid = 1;
}

// On a camera that has no size yet, Init refuses the zero width and nothing changes.
void CViewCamera::ResetView(int kind) { Init(kind, width, height); }

void CViewCamera::SetCamera(CVec3D newEye, const CVec3D& newTarget, CPoint3D newUp)
{
    if (!setFrame(newEye, newTarget, newUp)) {
        return;
    }
    setWindowByAspect();
    // The extents are emptied here rather than through ResetExtents, which would also reset the
    // sphere.
    extUmin = kEmptyLow;
    extUmax = kEmptyHigh;
    extVmin = kEmptyLow;
    extVmax = kEmptyHigh;
    setDefaults();
    valid = 1;
}

// The result of setFrame is dropped, so a degenerate frame keeps the previous camera without
// telling the caller.
void CViewCamera::SetView(CVec3D newEye, CVec3D newTarget, CPoint3D newUp) { setFrame(newEye, newTarget, newUp); }

bool CViewCamera::setFrame(const CVec3D& newEye, const CVec3D& newTarget, const CPoint3D& newUp)
{
    CPoint3D n = newEye - newTarget;
    const double nLength = n.Length();
    // Written as a negated comparison so that a NaN length is refused along with zero.
    if (!(nLength > 0.0) || !std::isfinite(nLength)) {
        return false;
    }
    n /= nLength;
    // The cross product vanishes when up is parallel to n, which the length test below catches.
    // For the top view, up (0, 1, 0) and n (0, 0, 1) give r = (1, 0, 0), and n × r gives s = (0,
    // 1, 0).
    CPoint3D r = newUp.Cross(n);
    const double rLength = r.Length();
    if (!(rLength > 0.0) || !std::isfinite(rLength)) {
        return false;
    }
    r /= rLength;
    CPoint3D s = n.Cross(r);
    // n and r are perpendicular unit vectors, so this only takes out rounding.
    s /= s.Length();
    // No member is written before this point, which is what lets a refused frame leave the camera
    // untouched. The up vector kept is the straightened s, not the one passed in.
    eye = newEye;
    target = newTarget;
    up = s;
    MatrixFromRows(r, s, n, viewMatrix);
    // The rows are orthonormal, so the transpose is the inverse.
    TransposeMatrix(viewMatrix, inverseMatrix);
    return true;
}

void CViewCamera::GetCamera(CVec3D* outEye, CVec3D* outTarget, CVec3D* outUp) const
{
    *outEye = eye;
    *outTarget = target;
    *outUp = CVec3D(up);
}

void CViewCamera::Resize(int newWidth, int newHeight)
{
    if (newWidth <= 0 || newHeight <= 0) {
        return;
    }
    if (width > 0 && height > 0) {
        const double cu = 0.5 * (umin + umax);
        const double cv = 0.5 * (vmin + vmax);
        // Scaling the half-extent by the ratio of the sizes keeps the world units per pixel: -5 to
        // 5 on 100 pixels becomes -10 to 10 on 200. Without an earlier size there is no scale to
        // keep, and the window is left alone.
        const double hu = 0.5 * (umax - umin) * newWidth / width;
        const double hv = 0.5 * (vmax - vmin) * newHeight / height;
        umin = cu - hu;
        umax = cu + hu;
        vmin = cv - hv;
        vmax = cv + hv;
    }
    width = newWidth;
    height = newHeight;
}

// ---- Moving and zooming ----

void CViewCamera::MoveEyeTo(const CVec3D& point)
{
    // The target moves first, because the shift is measured from the old eye; after the next line
    // it would be zero.
    target += point - eye;
    eye = point;
}

void CViewCamera::Pan(const CVec3D& p0, const CVec3D& p1)
{
    // Moving the camera by p0 - p1 makes p0 appear where p1 was on the screen.
    const CPoint3D d = p0 - p1;
    eye += d;
    target += d;
}

void CViewCamera::Zoom(double factor)
{
    if (!positiveFactor(factor)) {
        return;
    }
    const double cu = 0.5 * (umin + umax);
    const double cv = 0.5 * (vmin + vmax);
    // A factor of 2 turns a window of -5 to 5 into -2.5 to 2.5; factors below 1 widen it.
    const double hu = 0.5 * (umax - umin) / factor;
    const double hv = 0.5 * (vmax - vmin) / factor;
    umin = cu - hu;
    umax = cu + hu;
    vmin = cv - hv;
    vmax = cv + hv;
    zoomFactor *= factor;
}

void CViewCamera::ZoomWindow(double ua, double va, double ub, double vb)
{
    const double du = std::fabs(ua - ub);
    const double dv = std::fabs(va - vb);
    // Tested before the eye moves, so a refused rectangle changes nothing; the negated form also
    // refuses NaN sides.
    if (!(du >= 1e-6) || !(dv >= 1e-6)) {
        return;
    }
    CVec3D centre;
    // The centre lies in the view plane through the eye, so the move has no part along n.
    WindowToWorld(0.5 * (ua + ub), 0.5 * (va + vb), &centre);
    MoveEyeTo(centre);
    // Fits the side that is relatively longer, so the whole rectangle stays visible. In a 10 × 10
    // window, a 4 × 2 rectangle gives du = 4 against 2 · 10 / 10 = 2, hence factor 10 / 4 = 2.5
    // and a 4 × 4 window.
    const double factor = du > dv * (umax - umin) / (vmax - vmin) ? (umax - umin) / du : (vmax - vmin) / dv;
    Zoom(factor);
}

void CViewCamera::ZoomWindowWorld(const CVec3D& p0, const CVec3D& p1)
{
    double ua = 0, va = 0, ub = 0, vb = 0;
    // Projection drops the depth along n, so the two points may lie at different distances from
    // the eye.
    WorldToWindow(p0, &ua, &va);
    WorldToWindow(p1, &ub, &vb);
    ZoomWindow(ua, va, ub, vb);
}

void CViewCamera::ZoomAbout(const CVec3D& centre, double factor)
{
    // Zoom would refuse a bad factor by itself, but the eye moves around it would still run.
    if (!positiveFactor(factor)) {
        return;
    }
    const CPoint3D d = eye - centre;
    MoveEyeTo(centre);
    Zoom(factor);
    // The offset from centre to eye shrinks by the same factor as the window. A point 4 units from
    // the eye in a window of ±10 is 2 units away in ±5 after factor 2, at 0.4 of the half-width
    // both times.
    MoveEyeTo(centre + d * (1.0 / factor));
}

// ---- Extents ----

void CViewCamera::ResetExtents()
{
    extUmin = kEmptyLow;
    extUmax = kEmptyHigh;
    extVmin = kEmptyLow;
    extVmax = kEmptyHigh;
    sphereCentre.Set(0, 0, 0);
    sphereRadius = 100.0;
}

void CViewCamera::ExtendExtents(double ua, double va, double ub, double vb)
{
    // The corners may come in either order. fmin and fmax return the other operand when one is
    // NaN, so a NaN coordinate leaves the bounds as they were.
    extUmin = std::fmin(extUmin, std::fmin(ua, ub));
    extUmax = std::fmax(extUmax, std::fmax(ua, ub));
    extVmin = std::fmin(extVmin, std::fmin(va, vb));
    extVmax = std::fmax(extVmax, std::fmax(va, vb));
}

void CViewCamera::AddPoint(double x, double y, double z)
{
    double u = 0, v = 0;
    // The coordinates are measured from the present eye along the present axes, so points can be
    // gathered together only while the view frame stays put.
    WorldToWindow(CVec3D(x, y, z), &u, &v);
    ExtendExtents(u, v, u, v);
}

void CViewCamera::ZoomExtents()
{
    if (extVmin == extUmin && extUmin == kEmptyLow) {
        defaultWindow();
    } else {
        // One margin, taken from the longer side, goes on all four sides: extents of 100 × 50 grow
        // by 1 each way to 102 × 52.
        const double margin = 0.01 * std::fmax(extUmax - extUmin, extVmax - extVmin);
        ZoomWindow(extUmin - margin, extVmin - margin, extUmax + margin, extVmax + margin);
    }
    valid = 1;
}

void CViewCamera::ZoomSphere()
{
    if (sphereRadius < kTiny) {
        defaultWindow();
    } else {
        double u = 0, v = 0;
        // In parallel projection a sphere shows as a circle of its own radius, so its bounding
        // square is centred on the projected centre. That square replaces the gathered extents.
        WorldToWindow(sphereCentre, &u, &v);
        extUmin = u - sphereRadius;
        extUmax = u + sphereRadius;
        extVmin = v - sphereRadius;
        extVmax = v + sphereRadius;
        ZoomWindow(extUmin, extVmin, extUmax, extVmax);
    }
    valid = 1;
}

// The rectangle u from -10 to 10 with the viewport's aspect, its v bounds
// taken as integer quotients as the camera always has.
void CViewCamera::defaultWindow()
{
    if (width <= 0) {
        return;
    }
    // The product is formed in 64 bits so that a large height cannot overflow, and the quotient
    // drops its fraction: 600 rows by 800 columns gives -6000 / 800 = -7 here and 7 below.
    const long long q1 = (static_cast<long long>(height) * -10) / width;
    const long long q2 = (static_cast<long long>(height) * 10) / width;
    ZoomWindow(-10.0, static_cast<double>(q1), 10.0, static_cast<double>(q2));
}

void CViewCamera::setWindowByAspect()
{
    if (width <= 0 || height <= 0) {
        return;
    }
    // The shorter side gets ±5 and the longer one grows with the aspect: 800 × 600 gives u about
    // ±6.67 and v ±5. The leading 5.0 keeps the division in floating point.
    if (width > height) {
        umin = -5.0 * width / height;
        umax = -umin;
        vmin = -5.0;
        vmax = 5.0;
    } else {
        umin = -5.0;
        umax = 5.0;
        vmin = -5.0 * height / width;
        vmax = -vmin;
    }
}

void CViewCamera::setDefaults()
{
    // Has to start at 1, because Zoom multiplies into it.
    zoomFactor = 1.0;
    paramA = 0.4;
    paramB = 0.6;
    paramCount = 256;
    paramPoint[0] = paramPoint[1] = paramPoint[2] = 100.0;
    spareA = spareB = spareC = CPoint3D();
}

// ---- Conversions ----

void CViewCamera::PixelToWindow(int px, int py, double* u, double* v) const
{
    *u = umin + (umax - umin) * px / width;
    *v = vmin + (vmax - vmin) * py / height;
}

// Inverts PixelToWindow up to truncation: positions of -0.5 and 0.5 both land on pixel 0.
// truncatedPixel also absorbs the infinity or NaN that a window of no width or height produces.
int CViewCamera::WindowToPixel(double u, double v, int* px, int* py) const
{
    *px = truncatedPixel((u - umin) * width / (umax - umin));
    *py = truncatedPixel((v - vmin) * height / (vmax - vmin));
    return *py;
}

void CViewCamera::WorldToWindow(const CVec3D& point, double* u, double* v) const
{
    // Depth along n is dropped, so points on one line of sight share the same u and v.
    const CPoint3D d = point - eye;
    *u = dot(viewMatrix, d);
    *v = dot(viewMatrix + 3, d);
}

// The result lies in the plane through the eye perpendicular to n. A world point sent through
// WorldToWindow and back therefore returns shifted along n onto that plane.
void CViewCamera::WindowToWorld(double u, double v, CVec3D* point) const
{
    *point = eye + rowOf(viewMatrix, 0) * u + rowOf(viewMatrix, 1) * v;
}

void CViewCamera::PixelToWorld(int px, int py, CVec3D* point) const
{
    double u = 0, v = 0;
    PixelToWindow(px, py, &u, &v);
    WindowToWorld(u, v, point);
}

int CViewCamera::WorldToPixel(const CVec3D& point, int* px, int* py) const
{
    double u = 0, v = 0;
    WorldToWindow(point, &u, &v);
    return WindowToPixel(u, v, px, py);
}

// ---- Queries ----

void CViewCamera::GetWindow(double* outUmin, double* outVmin, double* outUmax, double* outVmax) const
{
    *outUmin = umin;
    *outVmin = vmin;
    *outUmax = umax;
    *outVmax = vmax;
}

double* CViewCamera::GetZoomFactor(double* out) const
{
    *out = zoomFactor;
    return out;
}

void CViewCamera::GetPickSize(double* out) const
{
    *out = 0.0075 * std::fmin(std::fabs(umax - umin), std::fabs(vmax - vmin));
}

void CViewCamera::GetEye(double* out) const
{
    out[0] = eye.x;
    out[1] = eye.y;
    out[2] = eye.z;
}

void CViewCamera::GetTarget(double* out) const
{
    out[0] = target.x;
    out[1] = target.y;
    out[2] = target.z;
}

void CViewCamera::GetViewRight(double* out) const { copyRow(viewMatrix, 0, out); }

void CViewCamera::GetViewNormal(double* out) const { copyRow(viewMatrix, 2, out); }

// This is n, which points from the target towards the eye, opposite to the line of sight.
void CViewCamera::GetViewDirection(CPoint3D* out) const { *out = rowOf(viewMatrix, 2); }

double* CViewCamera::GetViewFrame(double* out) const
{
    GetEye(out);
    for (int row = 0; row < 3; ++row) {
        // Rows 0, 1 and 2 go to out[3], out[6] and out[9], after the eye.
        copyRow(viewMatrix, row, out + 3 + 3 * row);
    }
    return out;
}

// ---- Turns ----

void CViewCamera::TurnAboutRight(double angle) { turnAboutEye(0, angle); }

void CViewCamera::TurnAboutUp(double angle) { turnAboutEye(1, angle); }

void CViewCamera::TurnAboutNormal(double angle) { turnAboutEye(2, angle); }

void CViewCamera::turnAboutEye(int axis, double angle)
{
    double rotation[9];
    rotationAbout(rowOf(viewMatrix, axis), angle, rotation);
    CVec3D newTarget = target;
    // The target lies on the axis of a turn about n, so that turn changes up alone.
    if (axis != 2) {
        CPoint3D d = target - eye;
        const double length = d.Length();
        if (length > kTiny) {
            // The direction is turned as a unit vector and scaled back, which keeps the distance
            // from eye to target.
            d /= length;
            TransformVector(rotation, &d);
            newTarget = eye + d * length;
        }
    }
    CPoint3D newUp = up;
    TransformVector(rotation, &newUp);
    SetView(eye, newTarget, newUp);
}

void CViewCamera::OrbitAboutRight(const double* centre, double angle) { orbitAboutAxis(centre, 0, angle); }

void CViewCamera::OrbitAboutUp(const double* centre, double angle) { orbitAboutAxis(centre, 1, angle); }

void CViewCamera::OrbitAboutNormal(const double* centre, double angle) { orbitAboutAxis(centre, 2, angle); }

// The axis is taken from the view frame as it stands before the turn. From the top view, 90° about
// r through the origin takes the eye from (0, 0, 10) to (0, -10, 0) and up to (0, 0, 1), which is
// the front view.
void CViewCamera::orbitAboutAxis(const double* centre, int axis, double angle)
{
    double rotation[9];
    rotationAbout(rowOf(viewMatrix, axis), angle, rotation);
    // The turn about the up axis leaves the up axis where it is.
    orbit(centre, rotation, axis != 1);
}

// Up is turned too, since nothing is known about the axis of the matrix.
void CViewCamera::OrbitByMatrix(const double* centre, const double* matrix) { orbit(centre, matrix, true); }

void CViewCamera::orbit(const double* centre, const double* rotation, bool turnUp)
{
    const CVec3D c(centre[0], centre[1], centre[2]);
    const auto turned = [&](const CVec3D& point) {
        CPoint3D d = point - c;
        const double length = d.Length();
        if (!(length > kTiny)) {
            return point;
        }
        d /= length;
        TransformVector(rotation, &d);
        return c + d * length;
    };
    // Eye and target are turned separately about the centre, so the target may move as well; up is
    // a direction and the centre does not enter into it.
    const CVec3D newEye = turned(eye);
    const CVec3D newTarget = turned(target);
    CPoint3D newUp = up;
    if (turnUp) {
        TransformVector(rotation, &newUp);
    }
    SetView(newEye, newTarget, newUp);
}

void CViewCamera::RotateAboutWorldX(const double* centre, double angle) { rotateAboutWorld(centre, 0, angle); }

void CViewCamera::RotateAboutWorldY(const double* centre, double angle) { rotateAboutWorld(centre, 1, angle); }

void CViewCamera::RotateAboutWorldZ(const double* centre, double angle) { rotateAboutWorld(centre, 2, angle); }

void CViewCamera::rotateAboutWorld(const double* centre, int axis, double angle)
{
    double rotation[9];
    worldRotation(axis, angle, rotation);
    const CVec3D c(centre[0], centre[1], centre[2]);
    // TransformPoint turns about the origin, so the centre is subtracted first and added back
    // afterwards. Nothing is divided by a length here, so a point at the centre needs no special
    // case.
    CVec3D newEye(eye - c);
    TransformPoint(rotation, &newEye);
    newEye += c;
    CVec3D newTarget(target - c);
    TransformPoint(rotation, &newTarget);
    newTarget += c;
    CPoint3D newUp = up;
    TransformVector(rotation, &newUp);
    SetView(newEye, newTarget, newUp);
}

void CViewCamera::TransformCamera(const double* matrix)
{
    CVec3D newEye = eye;
    CVec3D newTarget = target;
    CPoint3D newUp = up;
    // The matrix has no translation part, so eye and target are mapped about the world origin.
    // SetView then makes the axes orthonormal again, whatever scale the matrix had.
    TransformPoint(matrix, &newEye);
    TransformPoint(matrix, &newTarget);
    TransformVector(matrix, &newUp);
    SetView(newEye, newTarget, newUp);
}

void CViewCamera::RotateViewMatrix(const double* matrix)
{
    // Multiplying from the left applies the matrix in view coordinates, after the world-to-view
    // mapping. The next successful SetView rebuilds viewMatrix from eye, target and up, so this
    // turn does not outlast it.
    MultiplyMatrices(matrix, viewMatrix, viewMatrix);
    TransposeMatrix(viewMatrix, inverseMatrix);
}

void CViewCamera::DragRotation(int dx, int dy, double angle, double* out) const
{
    static const double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    if (dx == 0 && dy == 0) {
        CopyMatrix(kIdentity, out);
        return;
    }
    // The conversion to double comes before the products, so a long drag cannot overflow int.
    const double length = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
    // The columns of inverseMatrix are the view axes in world coordinates: elements 0, 3 and 6
    // make up r, and 1, 4 and 7 make up s.
    const CPoint3D r(inverseMatrix[0], inverseMatrix[3], inverseMatrix[6]);
    const CPoint3D s(inverseMatrix[1], inverseMatrix[4], inverseMatrix[7]);
    // A vertical drag turns about r and a horizontal one about s. For (3, 4) the length is 5 and
    // the axis 0.8 r + 0.6 s; the drag sets the direction, while the amount comes from the angle.
    CPoint3D axis = r * (dy / length);
    axis = CPoint3D(axis.x + s.x * (dx / length), axis.y + s.y * (dx / length), axis.z + s.z * (dx / length));
    const double axisLength = axis.Length();
    // Reached with a zero axis when the matrices are still zero, before a view has been set; the
    // identity then stands for no turn.
    if (!(axisLength > 0.0)) {
        CopyMatrix(kIdentity, out);
        return;
    }
    axis /= axisLength;
    const double radians = angle * 3.141592653589793 / 180.0;
    AxisAngleMatrix(std::cos(radians), std::sin(radians), axis.x, axis.y, axis.z, out);
}

// ---- Record ----

int CViewCamera::Write(FioHandle stream) const
{
    // Item by item, so no structure padding enters the record: 20 bytes here, then 64 + 72 + 24 +
    // 144 + 48 + 4 + 24 + 4 make 404. The order has to match Read.
    const int32_t head[5] = {valid, reservedA, reservedB, width, height};
    bool ok = true;
    for (int32_t word : head) {
        // Once a write fails, ok short-circuits the later ones, so nothing follows the failed
        // item.
        ok = ok && put(stream, &word, sizeof word);
    }
    const double window[8] = {umin, umax, vmin, vmax, extUmin, extUmax, extVmin, extVmax};
    for (double value : window) {
        ok = ok && put(stream, &value, sizeof value);
    }
    const double points[9] = {eye.x, eye.y, eye.z, target.x, target.y, target.z, up.x, up.y, up.z};
    for (double value : points) {
        ok = ok && put(stream, &value, sizeof value);
    }
    for (double value : {zoomFactor, reservedC, reservedD}) {
        ok = ok && put(stream, &value, sizeof value);
    }
    ok = ok && put(stream, viewMatrix, sizeof viewMatrix) && put(stream, inverseMatrix, sizeof inverseMatrix);
    for (double value : {sphereCentre.x, sphereCentre.y, sphereCentre.z, sphereRadius, paramA, paramB}) {
        ok = ok && put(stream, &value, sizeof value);
    }
    const int32_t count = paramCount;
    ok = ok && put(stream, &count, sizeof count);
    for (double value : paramPoint) {
        ok = ok && put(stream, &value, sizeof value);
    }
    const int32_t tail = valid;
    ok = ok && put(stream, &tail, sizeof tail);
    return ok ? KRT_OK : KRT_ERR_WRITE;
}

int CViewCamera::Read(FioHandle stream)
{
    // Read into a copy so that a short record hands nothing out.
    CViewCamera in = *this;
    int32_t head[5] = {};
    double window[8] = {};
    double group[3] = {};
    // Each later step also hangs on ok, so reading stops at the first short item and group is not
    // taken over with stale values.
    bool ok = get(stream, head, sizeof head[0], 5) && get(stream, window, sizeof window[0], 8);
    if (ok) {
        in.valid = head[0];
        in.reservedA = head[1];
        in.reservedB = head[2];
        in.width = head[3];
        in.height = head[4];
        in.umin = window[0];
        in.umax = window[1];
        in.vmin = window[2];
        in.vmax = window[3];
        in.extUmin = window[4];
        in.extUmax = window[5];
        in.extVmin = window[6];
        in.extVmax = window[7];
    }
    // group serves in turn for eye, target, up, the zoom values, the sphere centre and the radius
    // with its two parameters; each load must be stored before the next.
    ok = ok && get(stream, group, sizeof group);
    if (ok) in.eye.Set(group[0], group[1], group[2]);
    ok = ok && get(stream, group, sizeof group);
    if (ok) in.target.Set(group[0], group[1], group[2]);
    ok = ok && get(stream, group, sizeof group);
    if (ok) in.up = CPoint3D(group[0], group[1], group[2]);
    ok = ok && get(stream, group, sizeof group);
    if (ok) {
        in.zoomFactor = group[0];
        in.reservedC = group[1];
        in.reservedD = group[2];
    }
    ok = ok && get(stream, in.viewMatrix, sizeof in.viewMatrix) &&
         get(stream, in.inverseMatrix, sizeof in.inverseMatrix) && get(stream, group, sizeof group);
    if (ok) in.sphereCentre.Set(group[0], group[1], group[2]);
    ok = ok && get(stream, group, sizeof group);
    if (ok) {
        in.sphereRadius = group[0];
        in.paramA = group[1];
        in.paramB = group[2];
    }
    int32_t word = 0;
    ok = ok && get(stream, &word, sizeof word);
    if (ok) in.paramCount = word;
    ok = ok && get(stream, in.paramPoint, sizeof in.paramPoint);
    // The closing flag goes into word, which is free again once paramCount has been stored.
    ok = ok && get(stream, &word, sizeof word);
    if (!ok) {
        return KRT_ERR_READ;
    }
    // The record repeats the flag at its end; the later value is the one kept.
    in.valid = word;
    *this = in;
    return KRT_OK;
}

// ---- Matrices ----

void CViewCamera::MatrixFromColumns(const CPoint3D& a, const CPoint3D& b, const CPoint3D& c, double* out)
{
    const double m[9] = {a.x, b.x, c.x, a.y, b.y, c.y, a.z, b.z, c.z};
    CopyMatrix(m, out);
}

void CViewCamera::MatrixFromRows(const CPoint3D& a, const CPoint3D& b, const CPoint3D& c, double* out)
{
    const double m[9] = {a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z};
    CopyMatrix(m, out);
}

void CViewCamera::TransformVector(const double* matrix, CPoint3D* v)
{
    const CPoint3D in = *v;
    *v = CPoint3D(dot(matrix, in), dot(matrix + 3, in), dot(matrix + 6, in));
}

void CViewCamera::TransformPoint(const double* matrix, CVec3D* p)
{
    const CPoint3D in(p->x, p->y, p->z);
    // The matrix is 3 × 3, so this turns the point about the origin; a turn about another centre
    // has to shift the point first.
    p->Set(dot(matrix, in), dot(matrix + 3, in), dot(matrix + 6, in));
}

void CViewCamera::MultiplyMatrices(const double* a, const double* b, double* out)
{
    // Built apart from out, because out may be one of the factors, as in RotateViewMatrix. Applied
    // to a vector, the product acts as b first and then a.
    double product[9];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            product[3 * i + j] = a[3 * i] * b[j] + a[3 * i + 1] * b[3 + j] + a[3 * i + 2] * b[6 + j];
        }
    }
    CopyMatrix(product, out);
}

void CViewCamera::TransposeMatrix(const double* in, double* out)
{
    // The local copy lets in and out be the same matrix.
    const double t[9] = {in[0], in[3], in[6], in[1], in[4], in[7], in[2], in[5], in[8]};
    CopyMatrix(t, out);
}

void CViewCamera::CopyMatrix(const double* in, double* out)
{
    for (int i = 0; i < 9; ++i) {
        out[i] = in[i];
    }
}

void CViewCamera::AxisAngleMatrix(double co, double si, double x, double y, double z, double* out)
{
    // The axis must have unit length, or the result also scales. About z with co = 0 and si = 1, k
    // is 1 and the rows become (0, -1, 0), (1, 0, 0), (0, 0, 1), the same as worldRotation gives
    // for 90°.
    const double k = 1.0 - co;
    const double m[9] = {co + x * x * k,     x * y * k - z * si, x * z * k + y * si, x * y * k + z * si, co + y * y * k,
                         y * z * k - x * si, x * z * k - y * si, y * z * k + x * si, co + z * z * k};
    CopyMatrix(m, out);
}

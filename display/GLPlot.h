#pragma once
// The two profile plots of the operation pages: small OpenGL child windows
// that draw a profile over a grid and let the user shape it with the mouse.
//
// Both work in plot units equal to window pixels: the projection maps x 0..w
// and y 0..h of a w x h window one to one, and a client point (x, y) is the
// plot point (x, 300 - y). The pages make both windows 300 x 300 pixels; the
// mouse mapping relies on that height. Nothing of OpenGL lives between
// paints: each frame makes its rendering context anew (COGLChildWnd).
// CGLPlot's vertical axis labels stand whole left of the axis: when the
// widest of them needs more room than the origin leaves, the view moves right
// by AxisShift() plot units, and a client point (x, y) is then the plot point
// (x - AxisShift(), 300 - y).
//
// CGLPlot, the sweep's cross-section: its origin is (25, 25) and 250 plot
// units are 1.0 x scale in user units, so one grid cell of 25 is 0.1 x scale.
// Profiles (t from 0 to 1.57 in 10 steps, c the origin):
//   0 line            segment A to B                          handles A, B
//   1 convex arc      (c + r2 cos t, c + r2 sin t)            handle (c + r2, c)
//   2 concave arc     (c + r2 (1 - sin t), c + r2 (1 - cos t)) handle (c + r1, c)
//   3 ellipse         (c + a cos t, c + b sin t)              handles (c + a, c), (c, c + b)
//   4 concave ellipse (c + a (1 - cos t), c + b (1 - sin t))  the same
// A point A slides along the base line and B along the vertical axis; an arc's
// two radii move together when dragged (r1 is the one hit-tested). A drag past
// the origin makes a radius negative and the profile is drawn mirrored. A
// double-click on a handle opens CEnterCoords with the handle's values in user
// units and writes them back on OK.
//
// CGLPuff, the puff's profile, on axes crossing at (150, 150): a circular arc
// from (225, 150) through its handle to (75, 150) (the handle stays between
// y 75 and 225; at 150 the arc is the straight chord), a half ellipse of
// half-axes 75 and (handle y - 150), or a parabola of height (handle y - 150)
// over x 70..230. Each shape keeps its own handle; the ellipse's and the
// parabola's can go below the axis, turning the profile downward.

#include "MFCExtensions/COGLChildWnd.h"
#include "kernel/foundation/array.h"

class CSweptVolumeDlg;
class CPuffVectorDlg;

// The range of a sweep plot's scale (user units per 250 plot units); values outside are refused where they are
// typed, and the spins stop at them.
constexpr double PLOT_SCALE_MIN = 1e-6;
constexpr double PLOT_SCALE_MAX = 1e6;
inline bool PlotScaleUsable(double scale) { return scale >= PLOT_SCALE_MIN && scale <= PLOT_SCALE_MAX; }

class CGLPlot : public COGLChildWnd {
public:
    enum { LINE = 0, CONVEX_ARC = 1, CONCAVE_ARC = 2, ELLIPSE = 3, CONCAVE_ELLIPSE = 4 };
    // Plot units of a handle's hit zone, both plots.
    static constexpr double hitDistance = 10.0;

    CGLPlot();
    ~CGLPlot() override;

    // The type, and a repaint now.
    void SetProfileType(int type);
    // A repaint now.
    void Redraw();
    void SetSweptVolumeDlg(CSweptVolumeDlg* page) { m_pOwner = page; }

    // The axis label of grid line k: (k x scale, as a float) / 10 with "%3.2f", cut to the buffer's size.
    static void LabelText(int k, double scale, char* text, int size);
    // Plot units the view moves right so that the widest vertical axis label fits whole between the plot's left
    // edge (under the edge of its group box) and the axis; 0 while the labels fit, and without the stroke font.
    double AxisShift() const;

    void DrawScene() override;

    int m_profileType = LINE;
    double m_pointA[2] = {150.0, 25.0}; // line end on the base line
    double m_pointB[2] = {25.0, 150.0}; // line end on the vertical axis
    double m_radius1 = 50.0;            // hit-tested; the concave arc's handle; the first stored value
    double m_radius2 = 50.0;            // drawn; the convex arc's handle; the second stored value
    double m_origin = 25.0;
    int m_dragFirst = 0;                // A, the radius, or a
    int m_dragSecond = 0;               // B or b
    CPoint m_pressPoint;
    float m_viewX = 0.0f, m_viewY = 0.0f; // view offset in window sizes; nothing changes it
    double m_scale = 1.0;                 // user units per 250 plot units
    double m_semiA = 50.0;                // ellipse semi-axis along x
    double m_semiB = 100.0;               // along y

protected:
    void OnLButtonDown(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnKillFocus(CWnd* newWindow);
    void OnLButtonDblClk(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    void DrawProfile() const;
    void DrawLabels() const;
    // Plot units across the label of grid line k in the stroke font.
    double LabelWidth(int k) const;

    CSweptVolumeDlg* m_pOwner = nullptr; // not owned
};

class CGLPuff : public COGLChildWnd {
public:
    enum { SPHERICAL = 0, ELLIPSOIDAL = 1, PARABOLOIDAL = 2 };
    // Where the axes cross, both coordinates; the half-width of the spherical and ellipsoidal profiles.
    static constexpr double axis = 150.0;
    static constexpr double halfWidth = 75.0;

    // The arc-point array made (capacity 25, step 25).
    CGLPuff();
    // The arc-point array freed.
    ~CGLPuff() override;

    void Redraw();
    void SetPuffDlg(CPuffVectorDlg* page) { m_pOwner = page; }
    // The handle of `type` (SPHERICAL ... PARABOLOIDAL; any other value the spherical one): its x and y.
    double* Handle(int type);
    // The arc's points as the last paint of the spherical profile left them; null when the array could not be made.
    ElemArray* GetArcPoints() const { return m_arcPoints; }

    void DrawScene() override;

    int m_profileType = SPHERICAL;
    int m_dragging = 0;
    CPoint m_pressPoint;
    double m_sphericalHandle[2] = {150.0, 175.0};
    double m_ellipsoidalHandle[2] = {150.0, 187.5};
    double m_paraboloidalHandle[2] = {150.0, 200.0};
    double m_ellipseRatio = 0.5; // (ellipsoidal handle y - 150) / 75, set by every paint of the ellipse

protected:
    void OnLButtonDown(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    ElemArray* m_arcPoints = nullptr;  // owned
    CPuffVectorDlg* m_pOwner = nullptr; // not owned
};

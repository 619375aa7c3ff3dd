/*
 * Draws two profile plots with OpenGL and lets the mouse edit them: CGLPlot shows a line, arc or
 * ellipse profile against two labelled axes, CGLPuff a dome over a horizontal axis. Shapes are
 * kept as handle positions and lengths in plot units, with y upwards. The mouse handlers flip the
 * window's y through plotHeight, change those values and call Redraw, and DrawScene builds the
 * frame from them. In CGLPlot both drawing and mouse mapping subtract AxisShift; if only one did,
 * presses would miss the handles by that amount. m_scale converts plot units to the user's values
 * for labels, readout and dialog.
 */
#include "display/GLPlot.h"

#include <GL/freeglut.h>
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "MFCExtensions/CEnterCoords.h"
#include "dialogs/SweptVolumeSheet.h"
#include "kernel/curves/arc_stroke.h"
#include "platform/mfc/CDC.h"

namespace {

// Client height the mouse mapping assumes (the pages make both plots this high).
constexpr double plotHeight = 300.0;
// Plot units per 1.0 x scale.
constexpr double unitsPerScale = 250.0;
// The quarter-turn profiles: 10 steps of 0.157.
constexpr int arcSteps = 10;
// Ten steps reach 1.57 radians, just under a quarter turn, so a curve stops marginally short of
// its end: about 0.08 units at a radius of 100.
constexpr double arcStep = 0.157;
// The labels' stroke font is scaled by these into plot units.
constexpr double labelScaleX = 0.05, labelScaleY = 0.07;
// The group box the page stands the plot in draws its edge over the plot's first two columns; a vertical label
// starts right of it, and ends this far left of the axis.
constexpr double frameEdge = 3.0;
constexpr double labelGap = 1.0;

double Distance(double x0, double y0, double x1, double y1) { return std::hypot(x1 - x0, y1 - y0); }

// The limit is inclusive and measured in plot units, so px and py must already be flipped and
// shifted.
bool Near(double px, double py, double hx, double hy) { return Distance(px, py, hx, hy) <= CGLPlot::hitDistance; }

// The grid, the projection and the cleared frame both plots start from.
void BeginFrame(double left, double right, double bottom, double top)
{
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(left, right, bottom, top, -1.0, 1.0);
    // The modelview stack stays selected with the identity on it: vertices are then plain plot
    // units, and DrawLabels can push and scale without selecting a mode.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// One loop draws both directions, so the grid is square. `last` is the highest offset, inclusive,
// and `length` how far the lines run: 25, 500, 1000 gives 21 lines each way. The step must be
// positive; 0 would never end the loop.
void GridLines(int step, int last, int length)
{
    glColor4f(0.8f, 0.8f, 0.8f, 0.5f);
    glBegin(GL_LINES);
    for (int i = 0; i <= last; i += step) {
        glVertex2d(0.0, i);
        glVertex2d(length, i);
        glVertex2d(i, 0.0);
        glVertex2d(i, length);
    }
    glEnd();
}

void HandlePoint(double x, double y)
{
    // The size has to be set before glBegin, because OpenGL rejects the change between glBegin and
    // glEnd.
    glPointSize(5.0f);
    glColor4f(0.0f, 0.0f, 1.0f, 0.9f);
    glBegin(GL_POINTS);
    glVertex2d(x, y);
    glEnd();
}

} // namespace

// ---- CGLPlot ----

BEGIN_MESSAGE_MAP(CGLPlot, COGLChildWnd)
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_KILLFOCUS()
ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

CGLPlot::CGLPlot() = default;
CGLPlot::~CGLPlot() = default;

// Only the type changes. The convex and concave forms share their radii or semi-axes, so switching
// between the two keeps the size.
void CGLPlot::SetProfileType(int type)
{
    m_profileType = type;
    Redraw();
}

void CGLPlot::Redraw() { RenderNow(); }

// Label k stands for k tenths of the scale: k = 11 at a scale of 2.5 gives 27.5 / 10, written
// "2.75". A null buffer or a size of 0 or less writes nothing; a text too long for the buffer is
// cut and still terminated.
void CGLPlot::LabelText(int k, double scale, char* text, int size)
{
    if (text == nullptr || size <= 0) return;
    const float value = static_cast<float>(k * scale);
    std::snprintf(text, static_cast<size_t>(size), "%3.2f", value / 10.0f);
}

// Measures the same text that DrawLabels draws and scales it to plot units, so the result can be
// subtracted from axis positions directly. Needs GLUT initialised; both callers check that first.
double CGLPlot::LabelWidth(int k) const
{
    char text[32];
    LabelText(k, m_scale, text, static_cast<int>(sizeof text));
    return glutStrokeLength(GLUT_STROKE_MONO_ROMAN, reinterpret_cast<const unsigned char*>(text)) * labelScaleX;
}

// How far the view moves right so that the widest vertical label fits between the frame edge and
// the axis. With an origin of 25 and a widest label of 24.3, 3 + 24.3 + 1 − 25 = 3.3 is rounded up
// to 4; a negative result becomes 0. It depends on m_scale, so it is computed afresh for drawing
// and for mouse events.
double CGLPlot::AxisShift() const
{
    // The stroke font needs the process's one glutInit, which the X connection makes; without it no labels.
    if (glutGet(GLUT_INIT_STATE) == 0) return 0.0;
    double widest = 0.0;
    for (int k = 0; k <= 11; ++k) widest = std::max(widest, LabelWidth(k));
    return std::max(0.0, std::ceil(frameEdge + widest + labelGap - m_origin));
}

void CGLPlot::DrawScene()
{
    CRect client;
    GetClientRect(&client);
    const double w = client.Width(), h = client.Height();
    const double shift = AxisShift();
    // The range is exactly one client size wide and high, offset by m_viewX and m_viewY in whole
    // client sizes. Subtracting the shift from both sides moves the picture right without
    // stretching it.
    BeginFrame(w * m_viewX - shift, w * (m_viewX + 1.0f) - shift, h * m_viewY, h * (m_viewY + 1.0f));
    // DrawLabels leaves blending on, so it is switched off here before the grid and profile; their
    // alpha values then have no effect.
    glDisable(GL_BLEND);
    GridLines(25, 500, 1000);
    DrawProfile();
    DrawLabels();
    glFlush();
}

// Strokes the curve from the stored values, then adds the handles after glEnd, since HandlePoint
// opens its own glBegin.
void CGLPlot::DrawProfile() const
{
    const double c = m_origin;
    glColor3f(1.0f, 0.0f, 0.0f);
    glBegin(GL_LINE_STRIP);
    if (m_profileType == LINE) {
        glVertex2d(m_pointA[0], m_pointA[1]);
        glVertex2d(m_pointB[0], m_pointB[1]);
    } else {
        for (int i = 0; i <= arcSteps; ++i) {
            const double t = i * arcStep;
            switch (m_profileType) {
            case CONVEX_ARC:
                glVertex2d(c + m_radius2 * std::cos(t), c + m_radius2 * std::sin(t));
                break;
            case CONCAVE_ARC:
                // The circle's centre is (c + r, c + r), so the curve bends towards the origin: it
                // starts at (c + r, c) and ends near (c, c + r).
                glVertex2d(c + m_radius2 * (1.0 - std::sin(t)), c + m_radius2 * (1.0 - std::cos(t)));
                break;
            case ELLIPSE:
                glVertex2d(c + m_semiA * std::cos(t), c + m_semiB * std::sin(t));
                break;
            case CONCAVE_ELLIPSE:
                // Runs the other way from the concave arc, from (c, c + b) at t = 0 to about (c +
                // a, c).
                glVertex2d(c + m_semiA * (1.0 - std::cos(t)), c + m_semiB * (1.0 - std::sin(t)));
                break;
            default:
                break;
            }
        }
    }
    glEnd();
    switch (m_profileType) {
    case LINE:
        HandlePoint(m_pointA[0], m_pointA[1]);
        HandlePoint(m_pointB[0], m_pointB[1]);
        break;
    case CONVEX_ARC:
        HandlePoint(c + m_radius2, c);
        break;
    case CONCAVE_ARC:
        HandlePoint(c + m_radius1, c);
        break;
    case ELLIPSE:
    case CONCAVE_ELLIPSE:
        HandlePoint(c + m_semiA, c);
        HandlePoint(c, c + m_semiB);
        break;
    default:
        break;
    }
}

void CGLPlot::DrawLabels() const
{
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glLineWidth(1.0f);
    if (glutGet(GLUT_INIT_STATE) == 0) return;
    for (int k = 0; k <= 11; ++k) {
        char text[32];
        LabelText(k, m_scale, text, static_cast<int>(sizeof text));
        // Along the base as they were laid out; along the vertical axis each label ends just left of the axis, so
        // that it stands whole however wide the scale makes it (the view moves right when the widest needs it).
        const double vertical = (m_origin - labelGap - LabelWidth(k)) / labelScaleX;
        // Positions are in font units, since the scaling also applies to the translation. Along
        // the base, label k starts at 15 + 25k plot units, in step with the grid, and odd and even
        // labels sit at heights 3.5 and 12.25 so that neighbours do not collide. Vertical labels
        // rise by 25.2 units.
        const double places[2][2] = {{300.0 + 500.0 * k, k % 2 == 1 ? 50.0 : 175.0}, {vertical, 360.0 + 360.0 * k}};
        for (const auto& at : places) {
            glPushMatrix();
            glScaled(labelScaleX, labelScaleY, 1.0);
            glTranslated(at[0], at[1], 0.0);
            // glutStrokeCharacter moves the modelview matrix on by the character's width, which
            // places the next character; the surrounding push and pop undo this for the next
            // label.
            for (const char* ch = text; *ch != '\0'; ++ch) glutStrokeCharacter(GLUT_STROKE_MONO_ROMAN, *ch);
            glPopMatrix();
        }
    }
}

// Only marks which handles are held; OnMouseMove does the moving. The line's ends are tested
// independently, so when both are within reach one press takes hold of both.
void CGLPlot::OnLButtonDown(UINT, CPoint point)
{
    const double px = point.x - AxisShift(), py = plotHeight - point.y, c = m_origin;
    switch (m_profileType) {
    case LINE:
        if (Near(px, py, m_pointA[0], m_pointA[1])) m_dragFirst = 1;
        if (Near(px, py, m_pointB[0], m_pointB[1])) m_dragSecond = 1;
        break;
    case CONVEX_ARC:
    case CONCAVE_ARC:
        if (Near(px, py, c + m_radius1, c)) m_dragFirst = 1;
        break;
    case ELLIPSE:
    case CONCAVE_ELLIPSE:
        if (Near(px, py, c + m_semiA, c)) m_dragFirst = 1;
        if (Near(px, py, c, c + m_semiB)) m_dragSecond = 1;
        break;
    default:
        break;
    }
    m_pressPoint = point;
}

void CGLPlot::OnMouseMove(UINT, CPoint point)
{
    const double px = point.x - AxisShift(), py = plotHeight - point.y, c = m_origin;
    switch (m_profileType) {
    case LINE:
        // A drag slides the first end horizontally and the second vertically; the other
        // coordinates change only through the dialog.
        if (m_dragFirst != 0) m_pointA[0] = px;
        if (m_dragSecond != 0) m_pointB[1] = py;
        break;
    case CONVEX_ARC:
    case CONCAVE_ARC:
        if (m_dragFirst != 0) m_radius1 = m_radius2 = px - c;
        break;
    case ELLIPSE:
    case CONCAVE_ELLIPSE:
        if (m_dragFirst != 0) m_semiA = px - c;
        if (m_dragSecond != 0) m_semiB = py - c;
        break;
    default:
        break;
    }
    // The readout works without a drag too. At a scale of 1 and no shift, window point (150, 150)
    // gives 125 / 250 = 0.5 on both axes; 275 is plotHeight less the same 25 that is taken from x.
    if (m_pOwner != nullptr)
        m_pOwner->ShowCursorPosition(static_cast<float>((px - 25.0) / unitsPerScale * m_scale),
                                     static_cast<float>((275.0 - point.y) / unitsPerScale * m_scale));
    Redraw();
}

void CGLPlot::OnLButtonUp(UINT, CPoint)
{
    m_dragFirst = 0;
    m_dragSecond = 0;
}

// Ends a drag when the focus goes elsewhere, as the button release may then not reach this window
// and the handle would keep following the mouse.
void CGLPlot::OnKillFocus(CWnd*)
{
    m_dragFirst = 0;
    m_dragSecond = 0;
}

void CGLPlot::OnLButtonDblClk(UINT, CPoint point)
{
    const double px = point.x - AxisShift(), py = plotHeight - point.y, c = m_origin;
    // The plot's scale only ever takes checked values; a broken one would make every written value infinite.
    if (!PlotScaleUsable(m_scale)) return;
    // At a scale of 2, a length of 125 plot units shows as 1.0, and an entry of 1.5 is stored as
    // 187.5.
    const double toUser = m_scale / unitsPerScale, toPlot = unitsPerScale / m_scale;
    CEnterCoords dialog(this);
    if (m_profileType == LINE) {
        // The first end wins when both are within reach. Line ends are positions, so the origin is
        // taken off for the dialog and added back; radii and semi-axes are lengths and need only
        // scaling.
        double* handle = Near(px, py, m_pointA[0], m_pointA[1])   ? m_pointA
                         : Near(px, py, m_pointB[0], m_pointB[1]) ? m_pointB
                                                                  : nullptr;
        if (handle == nullptr) return;
        dialog.m_x = (handle[0] - c) * toUser;
        dialog.m_y = (handle[1] - c) * toUser;
        if (dialog.DoModal() == IDOK) {
            handle[0] = dialog.m_x * toPlot + c;
            handle[1] = dialog.m_y * toPlot + c;
        }
    } else if (m_profileType == CONVEX_ARC || m_profileType == CONCAVE_ARC) {
        if (!Near(px, py, c + m_radius1, c)) return;
        dialog.m_x = m_radius1 * toUser;
        dialog.m_y = m_radius2 * toUser;
        if (dialog.DoModal() == IDOK) {
            m_radius1 = dialog.m_x * toPlot;
            m_radius2 = dialog.m_y * toPlot;
        }
    } else if (m_profileType == ELLIPSE || m_profileType == CONCAVE_ELLIPSE) {
        if (Near(px, py, c + m_semiA, c)) {
            dialog.m_x = m_semiA * toUser;
            dialog.m_y = 0.0;
            // Only the coordinate along this handle's axis is taken back; whatever is entered for
            // the other is ignored.
            if (dialog.DoModal() == IDOK) m_semiA = dialog.m_x * toPlot;
        } else if (Near(px, py, c, c + m_semiB)) {
            dialog.m_x = 0.0;
            dialog.m_y = m_semiB * toUser;
            if (dialog.DoModal() == IDOK) m_semiB = dialog.m_y * toPlot;
        } else {
            return;
        }
    } else {
        return;
    }
    Redraw();
}

// ---- CGLPuff ----

BEGIN_MESSAGE_MAP(CGLPuff, COGLChildWnd)
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CGLPuff::CGLPuff() { ARRCreate(static_cast<int>(sizeof(Point3)), 25, 25, &m_arcPoints); }

CGLPuff::~CGLPuff() { ARRFree(m_arcPoints); }

void CGLPuff::Redraw() { RenderNow(); }

// Each dome type has its own handle, so switching types keeps the others' shapes. An unknown type
// gets the spherical handle, which is why drawing and pressing check the type's range as well.
double* CGLPuff::Handle(int type)
{
    if (type == ELLIPSOIDAL) return m_ellipsoidalHandle;
    if (type == PARABOLOIDAL) return m_paraboloidalHandle;
    return m_sphericalHandle;
}

void CGLPuff::DrawScene()
{
    CRect client;
    GetClientRect(&client);
    BeginFrame(0.0, client.Width(), 0.0, client.Height());
    glLineWidth(1.0f);
    GridLines(30, 300, 300);
    glColor4f(1.0f, 0.5f, 0.0f, 0.5f);
    glBegin(GL_LINES);
    glVertex2d(0.0, axis);
    glVertex2d(300.0, axis);
    glVertex2d(axis, 0.0);
    glVertex2d(axis, 300.0);
    glEnd();

    const double* handle = Handle(m_profileType);
    if (m_profileType == SPHERICAL) {
        if (m_arcPoints != nullptr) {
            // The array is reused from frame to frame, so the previous arc's points are removed
            // first.
            ARRClear(m_arcPoints);
            const Point3 start{axis + halfWidth, axis, 0.0}, top{handle[0], handle[1], 0.0},
                end{axis - halfWidth, axis, 0.0};
            ARCTessellate(0.01, &start, &top, &end, m_arcPoints);
            const auto* points = static_cast<const Point3*>(m_arcPoints->data);
            glColor4f(0.0f, 0.5f, 0.0f, 0.5f);
            glBegin(GL_LINE_STRIP);
            for (int i = 0; i < ARRCount(m_arcPoints); ++i) glVertex2d(points[i].x, points[i].y);
            glEnd();
        }
    } else if (m_profileType == ELLIPSOIDAL) {
        const double b = handle[1] - axis;
        // Set as a side effect of drawing, so it follows the handle as of the last ellipsoidal
        // frame drawn. It is negative when the handle lies below the axis.
        m_ellipseRatio = b / halfWidth;
        glColor3f(0.0f, 0.5f, 0.0f);
        glBegin(GL_LINE_STRIP);
        for (int i = 0; i <= 20; ++i) {
            // Twenty steps of 0.157 make 3.14, a half turn from the right end over the handle's
            // height to the left end.
            const double t = i * 0.157;
            glVertex2d(axis + halfWidth * std::cos(t), axis + b * std::sin(t));
        }
        glEnd();
    } else if (m_profileType == PARABOLOIDAL) {
        const double f = handle[1] - axis;
        glColor3f(0.0f, 0.5f, 0.0f);
        glBegin(GL_LINES);
        // Separate unit-wide segments from −80 to 80; 6400 is 80², so the height is f in the
        // middle, 0.75 f at ±40 and 0 at both ends.
        for (int i = -80; i <= 79; ++i) {
            glVertex2d(axis + i, axis + f * (1.0 - i * i / 6400.0));
            glVertex2d(axis + 1 + i, axis + f * (1.0 - (i + 1) * (i + 1) / 6400.0));
        }
        glEnd();
    }
    if (m_profileType >= SPHERICAL && m_profileType <= PARABOLOIDAL) HandlePoint(handle[0], handle[1]);
    glFlush();
}

void CGLPuff::OnLButtonDown(UINT, CPoint point)
{
    const double* handle = Handle(m_profileType);
    if (m_profileType >= SPHERICAL && m_profileType <= PARABOLOIDAL &&
        Distance(point.x, plotHeight - point.y, handle[0], handle[1]) <= CGLPlot::hitDistance) {
        m_dragging = 1;
        m_pressPoint = point;
    }
}

// Moves the handle only vertically. An unknown type cannot get here with m_dragging set by a
// press, because OnLButtonDown checks the range.
void CGLPuff::OnMouseMove(UINT, CPoint point)
{
    const double py = plotHeight - point.y;
    if (m_dragging != 0) {
        double* handle = Handle(m_profileType);
        if (m_profileType == SPHERICAL) {
            // Heights beyond halfWidth from the axis are ignored, not clamped, so the handle stays
            // at its last accepted height. With the handle above the middle, this keeps the arc
            // within a half circle.
            if (py >= axis - halfWidth && py <= axis + halfWidth) handle[1] = py;
        } else {
            handle[1] = py;
        }
        m_pressPoint = point;
    }
    Redraw();
}

void CGLPuff::OnLButtonUp(UINT, CPoint)
{
    if (m_profileType >= SPHERICAL && m_profileType <= PARABOLOIDAL) m_dragging = 0;
}

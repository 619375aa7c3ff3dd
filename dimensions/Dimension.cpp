/*
 * Holds a dimension's points, frame and label, and turns them into line and arrow objects and
 * value texts. UpdateAll drives a rebuild: it drops the old objects, computes the value, adds the
 * two arrow heads and then the remaining graphics. The arrow heads read fixed slots of m_points,
 * so those must be filled before they are made. The graphics lists own their objects until
 * FreeGraphics deletes them. Sizes and number formats come from Style, and the plane helpers work
 * on m_frame.
 */
#include "dimensions/Dimension.h"

#include <cmath>
#include <cstdlib>

#include "database/MCurve.h"
#include "database/MDataBase.h"
#include "database/MSurface.h"
#include "dimensions/DimensionStyle.h"
#include "display/MDBaseViewInterface.h"
#include "framework/AppServices.h"
#include "framework/KdrDoc.h"
#include "framework/PlaneMan.h"
#include "framework/WorkPlane.h"
#include "kernel/contours/geomobj.h"
#include "kernel/curves/trace_convert.h"
#include "kernel/foundation/report.h"
#include "kernel/curves/trace_list.h"
#include "kernel/mesh/stock_mesh.h"
#include "kernel/shapes/trace_shapes.h"

namespace {

constexpr double kTiny = 1e-14;

// Decimals of a precision index, held to 1..6.
int ClampDecimals(int precisionIndex)
{
    // Index 0 gives 1, index 2 gives 3, and index 8 would give 9 but is held to 6. The result also
    // serves as the power of two for fractions, which keeps denominators between 2 and 64.
    int d = precisionIndex + 1;
    return d < 1 ? 1 : (d > 6 ? 6 : d);
}

bool Normalise(Point3& v)
{
    double len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // Written as a negated comparison so that a NaN length is refused too. On false v is left as
    // it was.
    if (!(len > kTiny))
        return false;
    v.x /= len;
    v.y /= len;
    v.z /= len;
    return true;
}

} // namespace

// m_dataBase has to be set before InitTextSettings, which reads the style through it. The work
// plane's frame is taken once, here.
CDimension::CDimension(MDataBase* dataBase) : m_frame(WorldFrame())
{
    SetTypeFlags(DIM_TYPE_WORD);
    CKdrDoc* doc = GetDoc();
    m_dataBase = dataBase ? dataBase : (doc ? doc->GetDataBase() : nullptr);
    AllocTextBlock();
    InitTextSettings();
    if (CPlaneMan* planes = GetPlaneMan())
        planes->GetWorkPlane()->GetFrame(m_frame);
}

CDimension::~CDimension()
{
    FreeGraphics();
    std::free(m_textBlock);
}

void CDimension::FreeGraphics()
{
    for (CObList* list : {&m_curves, &m_arrows}) {
        for (POSITION pos = list->GetHeadPosition(); pos;)
            delete list->GetNext(pos);
        list->RemoveAll();
    }
}

void CDimension::AllocTextBlock()
{
    // Zero-filled so that its id, type and stamp stay 0; on failure the pointer stays null.
    m_textBlock = static_cast<GeomObj*>(std::calloc(1, sizeof(GeomObj)));
}

// The database's current style or, failing that, a small preset made on first use and shared from
// then on. Callers ask again each time, so a change of current style shows in the next text or
// arrow head made.
const DimensionStyle& CDimension::Style() const
{
    if (m_dataBase && m_dataBase->GetCurrentDimensionStyle())
        return *m_dataBase->GetCurrentDimensionStyle();
    static const DimensionStyle fallback = [] {
        DimensionStyle s;
        s.SetPreset(DIMSTYLE_PRESET_SMALL);
        return s;
    }();
    return fallback;
}

void CDimension::InitTextSettings()
{
    const DimensionStyle& style = Style();
    m_text.mode = 2;
    m_text.textHeight = style.m_textHeight;
    m_text.extentX = m_text.extentY = 1000000.0;
    m_text.optionA = m_text.optionC = -1;
    m_text.textStyle.Empty();
    CAppServices* services = GetAppServices();
    int alignment = -1;
    if (services) {
        services->GetDimensionTextStyle(m_text.textStyle);
        services->GetDimensionPlane(m_text.plane);
        alignment = services->GetDimensionTextAlignment();
        // The mask keeps one byte, so a -1 from the services arrives as 255; the -1 set above
        // survives only when there are no services.
        m_text.optionA = services->GetDimensionOptionA() & 0xff;
        m_text.optionB = services->GetDimensionOptionB() & 0xff;
        m_text.optionC = services->GetDimensionOptionC() & 0xff;
    }
    m_text.extentX = m_text.extentY = 2.0 * m_text.textHeight;
    m_labelWidth = EstimateLabelWidth();
    // The services' alignment codes are mapped to the text's own. Any other value, including the
    // -1 kept when there are no services, leaves m_text.alignment alone.
    switch (alignment) {
    case 0: m_text.alignment = 6; break;
    case 1: m_text.alignment = 0; break;
    case 2: m_text.alignment = 2; break;
    case 3: m_text.alignment = 8; break;
    default: break;
    }
}

double CDimension::EstimateLabelWidth() const
{
    // Each character counts as two thirds of the text height: nine characters at height 3 give 18.
    return m_label.GetLength() * Style().m_textHeight * 2.0 / 3.0;
}

CString CDimension::UnitText() const
{
    CKdrDoc* doc = GetDoc();
    return (doc && doc->m_metricUnits) ? CString(L"mm") : CString(L"in");
}

bool CDimension::UpdateAll()
{
    // Each update replaces the objects the one before made.
    FreeGraphics();
    if (!ComputeValue())
        return false;
    // The result is not looked at: the other graphics are still built when an arrow head cannot be
    // made.
    AddArrowHeads();
    return BuildGraphics();
}

void CDimension::Draw(ColorRGB*, int, int) {}

// Only stores the input; the graphics stay as they are until UpdateAll. p3to5 points to three
// points in a row, and points 13 and 14 come before 6 in the parameter list. No pointer may be
// null.
void CDimension::SetGeometry(int kind, const CString& label, const Point3* p0, const Point3* p1, const Point3* p2,
                             const Point3* p3to5, const Point3* p13, const Point3* p14, const Point3* p6,
                             const Point3* p7, const Point3* p8, const Point3* p9, const Point3* p10,
                             const Point3* p11, const Point3* p12)
{
    m_kind = kind;
    m_label = label;
    Point3* p = m_points;
    p[0] = *p0;
    p[1] = *p1;
    p[2] = *p2;
    p[3] = p3to5[0];
    p[4] = p3to5[1];
    p[5] = p3to5[2];
    p[13] = *p13;
    p[14] = *p14;
    p[6] = *p6;
    p[7] = *p7;
    p[8] = *p8;
    p[9] = *p9;
    p[10] = *p10;
    p[11] = *p11;
    p[12] = *p12;
}

// With base (0,0,0), direction (2,0,0) and p (3,4,0), t is 3, the foot (3,0,0) and the offset the
// unit vector (0,1,0). A direction of no length returns false with nothing written. When p lies on
// the line, *foot is p itself and *offset keeps its old value.
bool CDimension::ProjectToLine(const Point3& base, const Point3& direction, const Point3& p, Point3* foot,
                               Point3* unitDirection, Point3* offset, bool* onLine)
{
    Point3 d = direction;
    if (!Normalise(d))
        return false;
    const Point3 v{p.x - base.x, p.y - base.y, p.z - base.z};
    const double t = v.x * d.x + v.y * d.y + v.z * d.z;
    const Point3 f{base.x + t * d.x, base.y + t * d.y, base.z + t * d.z};
    Point3 n{p.x - f.x, p.y - f.y, p.z - f.z};
    *onLine = !Normalise(n);
    *foot = *onLine ? p : f;
    *unitDirection = d;
    if (!*onLine)
        *offset = n;
    return true;
}

// ---- Point transforms ----

void CDimension::MovePoint(Point3* p, const Point3* d)
{
    if (d->x == 0.0 && d->y == 0.0 && d->z == 0.0)
        return;
    p->x += d->x;
    p->y += d->y;
    p->z += d->z;
}

// Builds the rotation matrix for an axis through the centre, right-handed and in radians: (1,0,0)
// turned by pi/2 about z lands on (0,1,0). The axis is used as given and must be of unit length,
// or the point is distorted as well as turned.
void CDimension::RotatePoint(Point3* p, const Point3* centre, const Point3* axis, double angle)
{
    if (angle == 0.0)
        return;
    const double x = axis->x, y = axis->y, z = axis->z;
    const double c = std::cos(angle), s = std::sin(angle), t = 1.0 - c;
    const double r[3][3] = {{c + t * x * x, t * x * y - s * z, t * x * z + s * y},
                            {t * x * y + s * z, c + t * y * y, t * y * z - s * x},
                            {t * x * z - s * y, t * y * z + s * x, c + t * z * z}};
    Point3 o = *centre;
    if (std::sqrt(o.x * o.x + o.y * o.y + o.z * o.z) <= kTiny)
        o = Point3{0.0, 0.0, 0.0};
    const double v[3] = {p->x - o.x, p->y - o.y, p->z - o.z};
    for (int i = 0; i < 3; ++i)
        (*p)[i] = o[i] + r[i][0] * v[0] + r[i][1] * v[1] + r[i][2] * v[2];
}

void CDimension::ScalePoint(Point3* p, double sx, double sy, double sz)
{
    const double f[3] = {sx, sy, sz};
    for (int i = 0; i < 3; ++i) {
        // Factors of zero or below, and 1, leave the coordinate alone. A scaled coordinate is
        // rounded to float, about seven digits, while an untouched one keeps its double precision.
        if (f[i] > 0.0 && f[i] != 1.0)
            (*p)[i] = static_cast<float>((*p)[i] * f[i]);
    }
}

void CDimension::MirrorPoint(Point3* p, const Point3* base, int type)
{
    // Reflects one coordinate in the plane through base: type 0 takes z, 1 takes y, 2 takes x.
    // With base 5, a coordinate of 8 becomes 5 - 3 = 2. Any other type changes nothing.
    int axis;
    switch (type) {
    case 0: axis = 2; break;
    case 1: axis = 1; break;
    case 2: axis = 0; break;
    default: return;
    }
    (*p)[axis] = (*base)[axis] - ((*p)[axis] - (*base)[axis]);
}

// A nonzero direction goes from frame coordinates to world, zero goes back. The axes are the rows
// of the matrix: with origin (10,0,0) and x axis (0,1,0), the point (2,0,0) becomes (10,2,0). The
// way back uses dot products, which undo the first only for unit axes at right angles.
void CDimension::TransformPoint(Point3* p, int direction, const Csys* frame)
{
    const Point3& o = frame->origin;
    const double* a = frame->axes.m;
    Point3 q;
    if (direction) {
        for (int i = 0; i < 3; ++i)
            q[i] = o[i] + p->x * a[i] + p->y * a[3 + i] + p->z * a[6 + i];
    } else {
        const double v[3] = {p->x - o.x, p->y - o.y, p->z - o.z};
        for (int r = 0; r < 3; ++r)
            q[r] = v[0] * a[3 * r] + v[1] * a[3 * r + 1] + v[2] * a[3 * r + 2];
    }
    *p = q;
}

// Changes target's points, not this object's. The offset must not point into target's own array,
// as the loop would change it midway.
void CDimension::MovePoints(const Point3* offset, CDimension* target)
{
    for (Point3& p : target->m_points)
        MovePoint(&p, offset);
}

void CDimension::RotatePoints(const Point3* centre, const Point3* axis, double angle, CDimension* target)
{
    for (Point3& p : target->m_points)
        RotatePoint(&p, centre, axis, angle);
}

void CDimension::ScalePoints(double sx, double sy, double sz, CDimension* target)
{
    for (Point3& p : target->m_points)
        ScalePoint(&p, sx, sy, sz);
}

void CDimension::MirrorPoints(const Point3* base, int type, CDimension* target)
{
    for (Point3& p : target->m_points)
        MirrorPoint(&p, base, type);
}

void CDimension::TransformPoints(int direction, const Csys* frame, CDimension* target)
{
    for (Point3& p : target->m_points)
        TransformPoint(&p, direction, frame);
}

void CDimension::CopyPoints(const CDimension* source, CDimension* target)
{
    for (int i = 0; i < POINT_COUNT; ++i)
        target->m_points[i] = source->m_points[i];
}

// The objects in the graphics lists are not copied, since each dimension deletes its own; target
// needs an UpdateAll to show the new values. Database, text settings and text block also stay
// target's own.
void CDimension::CopyTo(CDimension* target)
{
    target->m_kind = m_kind;
    target->m_label = m_label;
    target->m_value = m_value;
    target->m_frame = m_frame;
    target->m_labelWidth = m_labelWidth;
    CopyPoints(this, target);
}

// ---- Value texts ----

void CDimension::FormatValue(int kind, double value, const double centre[3], const CString& unitText,
                             CString& unitOut, CString& label) const
{
    // kind is a set of bits, and the first family that matches decides the text; with none
    // matching, label is left as it came.
    const DimensionStyle& style = Style();
    const int format = style.m_numberFormat;
    const int d = ClampDecimals(style.m_linearPrecision);
    const int e = ClampDecimals(style.m_angularPrecision);
    const int denominator = format > 0 ? (1 << d) : 64;
    unitOut = unitText;

    auto lengthText = [&](double v) {
        CString number;
        if (format == 1)
            FormatFraction(v, denominator, number);
        else if (format == 2)
            FormatFeetInches(v, number);
        else
            number.Format(L"%.*f", d, v);
        return number;
    };

    if (kind & (DIM_LINEAR_HORIZONTAL | DIM_LINEAR_VERTICAL | DIM_LINEAR_ALIGNED)) {
        label = lengthText(value) + L" " + unitOut;
    } else if (kind & (DIM_ARC_RADIUS | DIM_ARC_DIAMETER | DIM_ARC_RADIUS_CENTRE | DIM_ARC_DIAMETER_CENTRE)) {
        const bool radius = (kind & (DIM_ARC_RADIUS | DIM_ARC_RADIUS_CENTRE)) != 0;
        const bool diameter = (kind & (DIM_ARC_DIAMETER | DIM_ARC_DIAMETER_CENTRE)) != 0;
        const CString prefix = radius ? L"R" : L"D";
        // value is the radius in both forms: 12.5 with one decimal in mm reads "R 12.5 mm" or "D
        // 25.0 mm".
        const CString number = lengthText(diameter ? 2.0 * value : value);
        label = prefix + L" " + number + L" " + unitOut;
        if (kind & (DIM_ARC_RADIUS_CENTRE | DIM_ARC_DIAMETER_CENTRE)) {
            CString centreText;
            centreText.Format(L"Center: %.*f, %.*f, %.*f", d, centre[0], d, centre[1], d, centre[2]);
            label += L" " + centreText;
        }
    } else if (kind & (DIM_ANGLE | DIM_ANGLE_WITH_LEGS)) {
        CString number;
        if (format == 0)
            number.Format(L"%.*f", e, value);
        else if (format == 1)
            FormatFraction(value, denominator, number);
        unitOut = L"deg";
        label = number + L" " + unitOut;
    }
}

// Writes the whole part and a rounded number of 1/denominator steps: 2.75 in eighths gives "2
// 6/8", and 0.25 gives "1/4". Zero gives an empty text.
void CDimension::FormatFraction(double x, int denominator, CString& text)
{
    const int w = static_cast<int>(x);
    const double f = x - w;
    // With a power of two as denominator, which FormatValue and FormatFeetInches pass, this
    // scaling is exact, so the test for a whole q below can use ==.
    const double q = f / (1.0 / denominator);
    int n = static_cast<int>(q);
    // Exactly half stays down: 0.3125 in eighths gives q = 2.5, n = 2 and the text "2/8".
    if (q - n > 0.5)
        ++n;
    int numerator = n, lower = denominator;
    // Written as 1/k only when q itself is whole: a rounded-up q such as 0.8 quarters would otherwise turn
    // 4 / 0.8 into the text 1/5, a value that is no multiple of 1/N.
    if (n > 0 && q == n) {
        const double k = denominator / q;
        if (k == std::floor(k)) {
            numerator = 1;
            lower = static_cast<int>(k);
        }
    }
    if (w >= 1) {
        if (n > 0)
            text.Format(L"%d %d/%d", w, numerator, lower);
        else
            text.Format(L"%d", w);
    } else if (n > 0) {
        text.Format(L"%d/%d", numerator, lower);
    } else {
        text.Empty();
    }
}

void CDimension::FormatFeetInches(double x, CString& text) const
{
    const int denominator = 1 << ClampDecimals(Style().m_linearPrecision);
    text.Empty();
    double inches = x;
    // Exactly 12 stays in inches. With halves, 30.5 gives 2 feet and 6.5 inches, so the text is
    // "2ft 6 1/2"; FormatValue adds the unit after it.
    if (x > 12.0) {
        const int feet = static_cast<int>(x / 12.0);
        text.Format(L"%d", feet);
        text += L"ft";
        inches = (x / 12.0 - feet) * 12.0;
    }
    if (inches > 0.0) {
        const int whole = static_cast<int>(inches);
        if (whole != 0)
            text.AppendFormat(L" %d", whole);
        const double rest = inches - whole;
        if (rest > 0.0) {
            CString fraction;
            FormatFraction(rest, denominator, fraction);
            text += L" " + fraction;
        }
    }
}

// ---- Arrow heads ----

bool CDimension::MakeArrowTriangle(const Point3* tip, const Point3* direction, const Point3* side,
                                   Point3 out[3]) const
{
    Point3 a = *direction, b = *side;
    if (!Normalise(a) || !Normalise(b))
        return false;
    const DimensionStyle& style = Style();
    const double length = style.m_arrowLength * style.m_scale;
    const double width = style.m_arrowWidth * style.m_scale;
    out[0] = *tip;
    for (int i = 0; i < 3; ++i) {
        // The two rear corners lie one length behind the tip, half a width to either side. Tip
        // (0,0,0), direction (1,0,0), side (0,1,0), length 4 and width 2 give (-4,-1,0) and
        // (-4,1,0).
        out[1][i] = (*tip)[i] - a[i] * length - b[i] * width / 2.0;
        out[2][i] = out[1][i] + b[i] * width;
    }
    return true;
}

bool CDimension::AddArrowHead(const Point3* tip, const Point3* direction, const Point3* side)
{
    Point3 triangle[3];
    if (!MakeArrowTriangle(tip, direction, side, triangle))
        return false;
    Mesh* mesh = nullptr;
    const int status = STOCKCreateTriangleMesh(triangle, &m_points[12], &mesh);
    if (status != 0) {
        KRTReportError(status);
        return false;
    }
    MSurface* surface = new MSurface(mesh, m_dataBase);
    surface->AddTypeFlags(0x400);
    m_arrows.AddTail(surface);
    return true;
}

bool CDimension::AddArrowHeads()
{
    // Slots 3 and 4 are the tips, 6 and 7 the directions, 8 and 9 the sides; AddArrowHead reads
    // slot 12 itself for both heads.
    return AddArrowHeadPair(&m_points[3], &m_points[4], &m_points[6], &m_points[7], &m_points[8], &m_points[9]);
}

bool CDimension::AddArrowHeadPair(const Point3* tip1, const Point3* tip2, const Point3* dir1, const Point3* dir2,
                                  const Point3* side1, const Point3* side2)
{
    // Both heads are tried before the results are joined; a && between the calls would skip the
    // second after a failed first.
    const bool first = AddArrowHead(tip1, dir1, side1);
    const bool second = AddArrowHead(tip2, dir2, side2);
    return first && second;
}

bool CDimension::AddLineObject(const Point3* a, const Point3* b)
{
    TraceNode* list = nullptr;
    int status = 0;
    // Failure can come back as the return value or through status, so the two are folded into one.
    // Success without a list is reported as KRT_ERR_FAIL.
    int result = SHAPEMakeLineTraceList(a, b, &list, &status);
    if (result == 0)
        result = status;
    if (result != 0 || !list) {
        TRACEListFree(&list);
        KRTReportError(result != 0 ? result : KRT_ERR_FAIL);
        return false;
    }
    MCurve* curve = new MCurve(list->trace, m_dataBase);
    list->trace = nullptr; // the curve owns the trace now
    TRACEListFree(&list);
    curve->AddTypeFlags(0x40);
    m_curves.AddTail(curve);
    return true;
}

// ---- Hit tests ----

bool CDimension::HitTestElement(int elementKind, const Point3* p1, const Point3* p2, const Point3* p3,
                                const CString&, const Point3*, const void* pick, double* distance) const
{
    // Without a database or a view there is nothing to test against: the answer is no hit, and
    // *distance is not written.
    MDBaseViewInterface* view = m_dataBase ? m_dataBase->GetViewInterface() : nullptr;
    if (!view)
        return false;
    return view->HitTestArc(elementKind, p1, p2, p3, 0, pick, distance);
}

bool CDimension::HitTestPoints(int elementKind, const Point3* p1, const Point3* p2, const Point3* p3,
                               const CString&, const Point3*, Trace* region) const
{
    MDBaseViewInterface* view = m_dataBase ? m_dataBase->GetViewInterface() : nullptr;
    if (!view)
        return false;
    // The view interface may work on the points in place: it gets copies.
    Point3 a = *p1, b = *p2, c = *p3;
    return view->HitTestPoints(elementKind, &a, &b, &c, 0, region);
}

// ---- Frame ----

void CDimension::SetFrameAxes(const Point3* origin, const Point3* x, const Point3* y, const Point3* z)
{
    // The vectors become the rows of the matrix, the layout TransformPoint reads, and are stored
    // as given, without normalising.
    m_frame.origin = *origin;
    const Point3* axes[3] = {x, y, z};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m_frame.axes.m[3 * r + c] = (*axes[r])[c];
}

Point3& CDimension::IntersectLineWithPlane(const Point3* direction, const Point3* point, Point3& hit) const
{
    CWorkPlane plane(m_frame);
    Point3 origin, x, z;
    plane.GetFrameVectors(origin, x, z);
    return plane.IntersectLine(*direction, *point, hit);
}

void CDimension::GetPlaneVectors(Point3* origin, Point3* xAxis, Point3* zAxis) const
{
    CWorkPlane(m_frame).GetFrameVectors(*origin, *xAxis, *zAxis);
}

void CDimension::MapPointToPlane(double uvw[3]) const { CWorkPlane(m_frame).MapPlaneToWorld(uvw); }

void CDimension::ProjectPointToPlane(const Point3* point, double uvw[3]) const
{
    CWorkPlane(m_frame).ProjectPointToPlane(*point, uvw);
}

void CDimension::PlaceTextTraces(TraceList list, const Point3* anchor) const
{
    double uvw[3];
    // The anchor is turned into plane coordinates, the traces are shifted by these, and m_frame
    // then carries them into the world. Shifting after that last transform would apply uvw along
    // the world axes.
    ProjectPointToPlane(anchor, uvw);
    Csys at = WorldFrame();
    at.origin = Point3{uvw[0], uvw[1], uvw[2]};
    TRACEListTransformCsys(1, &at, list);
    TRACEListTransformCsys(1, &m_frame, list);
}

CKdrDoc* CDimension::GetDoc() const
{
    CAppServices* services = GetAppServices();
    return services ? services->GetDoc() : nullptr;
}

CAppServices* CDimension::GetAppServices() const { return CAppServices::GetInstance(); }

CPlaneMan* CDimension::GetPlaneMan() const
{
    CKdrDoc* doc = GetDoc();
    return doc ? doc->GetPlaneMan() : nullptr;
}

#pragma once
// The base of the measuring annotations. A dimension keeps fifteen points in
// a plane frame, a kind, a measured value and its label; each kind derives
// the drawing points, the value and the label from its definition points,
// draws through the model database's view interface and can turn its lines
// and arrow heads into database objects. Sizes and number formats come from
// the database's current dimension style at every call.

#include "kernel/curves/trace.h"
#include "kernel/foundation/array.h"
#include "kernel/foundation/types.h"
#include "platform/mfc/CObList.h"
#include "platform/mfc/CString.h"
#include "platform/opennurbs/ON_Plane.h"

class CAppServices;
class CKdrDoc;
class CPlaneMan;
class DimensionStyle;
class MDataBase;
struct ColorRGB;
struct GeomObj;

// What a dimension measures and how it is drawn; one value per dimension, the bits also tested singly.
enum DimensionKind : int {
    DIM_LINEAR_HORIZONTAL = 0x1,
    DIM_LINEAR_VERTICAL = 0x2,
    DIM_LINEAR_ALIGNED = 0x4,
    DIM_ARC_RADIUS = 0x8,
    DIM_ARC_DIAMETER = 0x10,
    DIM_ARC_RADIUS_CENTRE = 0x20,
    DIM_ARC_DIAMETER_CENTRE = 0x40,
    DIM_ANGLE = 0x100,
    DIM_ANGLE_WITH_LEGS = 0x200,
    DIM_NOTE_TEXT = 0x400,
    DIM_NOTE_STROKE = 0x800,
    DIM_LEADER = 0x1000,
};

// Draw flag: the label only.
enum : int { DIM_DRAW_LABEL_ONLY = 0x4000 };

// The type word of every dimension.
enum : unsigned { DIM_TYPE_WORD = 0x3f000 };

// The one-operation base of displayable command objects.
class CCommandDisplayObj {
public:
    CCommandDisplayObj() = default;
    virtual void Draw() {}
    unsigned GetTypeFlags() const { return m_typeFlags; }
    void SetTypeFlags(unsigned flags) { m_typeFlags = flags; }

protected:
    // Derived objects are destroyed through their own class.
    ~CCommandDisplayObj() = default;

private:
    unsigned m_typeFlags = 0;
};

// The label's text settings, from the style and the application services.
struct DimensionTextAttributes {
    int mode = 2;
    CString textStyle;
    int optionC = -1;
    int optionA = -1;
    int optionB = 0;
    double textHeight = 0.0;
    double extentX = 1000000.0;
    double extentY = 1000000.0;
    CString fontName;
    int alignment = 0; // kept when the services give no alignment
    ON_Plane plane;
};

class CDimension : public CCommandDisplayObj {
public:
    enum { POINT_COUNT = 15 };

    // Frame from the document's work plane (the world frame without a work-plane manager); the database is
    // the given one, else the document's. A dimension without a database reads the small preset's style.
    explicit CDimension(MDataBase* dataBase = nullptr);
    // Frees the text block and the curve and arrow objects Update made.
    virtual ~CDimension();
    CDimension(const CDimension&) = delete;
    CDimension& operator=(const CDimension&) = delete;

    // ---- Kind operations; the base's draw, update, layout and value do nothing ----
    virtual void Draw(ColorRGB* colour, int mode, int flags);
    virtual bool Update() { return true; }
    virtual bool ComputeLayout() { return true; }
    virtual bool ComputeValue() { return true; }
    virtual bool BuildGraphics() { return true; }

    // Stores kind and label, then the points in argument order: P0, P1, P2, P3-P5 (three consecutive
    // points), P13, P14, P6, P7, P8, P9, P10, P11, P12.
    void SetGeometry(int kind, const CString& label, const Point3* p0, const Point3* p1, const Point3* p2,
                     const Point3* p3to5, const Point3* p13, const Point3* p14, const Point3* p6,
                     const Point3* p7, const Point3* p8, const Point3* p9, const Point3* p10,
                     const Point3* p11, const Point3* p12);

    // ---- Point transforms: the single form on one point; the plural on all fifteen points of the target ----
    static void MovePoint(Point3* p, const Point3* offset);
    static void RotatePoint(Point3* p, const Point3* centre, const Point3* axis, double angle);
    static void ScalePoint(Point3* p, double sx, double sy, double sz);
    // Type 0 negates z, 1 y, 2 x about the base point; other types change nothing.
    static void MirrorPoint(Point3* p, const Point3* base, int type);
    // Flag non-zero maps out of the frame, zero into it.
    static void TransformPoint(Point3* p, int direction, const Csys* frame);
    virtual void MovePoints(const Point3* offset, CDimension* target);
    virtual void RotatePoints(const Point3* centre, const Point3* axis, double angle, CDimension* target);
    virtual void ScalePoints(double sx, double sy, double sz, CDimension* target);
    virtual void MirrorPoints(const Point3* base, int type, CDimension* target);
    virtual void TransformPoints(int direction, const Csys* frame, CDimension* target);
    virtual void CopyPoints(const CDimension* source, CDimension* target);

    // ---- Added by every kind ----
    // Kind, label, value, frame and the fifteen points into the target; each kind adds its borrowed inputs.
    virtual void CopyTo(CDimension* target);
    virtual void Move(const Point3* offset) { MovePoints(offset, this); }
    virtual void Rotate(const Point3* centre, const Point3* axis, double angle)
    {
        RotatePoints(centre, axis, angle, this);
    }
    virtual void Scale(double sx, double sy, double sz) { ScalePoints(sx, sy, sz, this); }
    virtual void Mirror(const Point3* base, int type) { MirrorPoints(base, type, this); }
    virtual void Transform(int direction, const Csys* frame) { TransformPoints(direction, frame, this); }
    virtual void ReleaseGeometry() {}
    virtual bool Pick(const void* pick, double* distance) = 0;
    virtual bool IsInRegion(Trace* region) = 0;
    virtual bool GetBoundingBox(int spare, Box* box) = 0;

    // ---- Value texts ----
    // The label of a value by kind; kinds outside the known ones leave the label unchanged.
    void FormatValue(int kind, double value, const double centre[3], const CString& unitText, CString& unitOut,
                     CString& label) const;
    static void FormatFraction(double value, int denominator, CString& text);
    void FormatFeetInches(double value, CString& text) const;

    // ---- Arrow heads ----
    // Tip, base corner and far base corner; false for a direction or side vector not longer than 1e-14.
    bool MakeArrowTriangle(const Point3* tip, const Point3* direction, const Point3* side, Point3 out[3]) const;
    // A triangle mesh surface on the database appended to the arrow list; false on failure (kernel failures
    // reported).
    bool AddArrowHead(const Point3* tip, const Point3* direction, const Point3* side);
    // At P3 (direction P6, side P8), then at P4 (P7, P9).
    bool AddArrowHeads();
    bool AddArrowHeadPair(const Point3* tip1, const Point3* tip2, const Point3* dir1, const Point3* dir2,
                          const Point3* side1, const Point3* side2);

    // ---- Hit tests through the view interface (false without one) ----
    bool HitTestElement(int elementKind, const Point3* p1, const Point3* p2, const Point3* p3, const CString& label,
                        const Point3* anchor, const void* pick, double* distance) const;
    bool HitTestPoints(int elementKind, const Point3* p1, const Point3* p2, const Point3* p3, const CString& label,
                       const Point3* anchor, Trace* region) const;

    // ---- Frame ----
    void GetFrame(Csys* frame) const { *frame = m_frame; }
    void SetFrame(const Csys* frame) { m_frame = *frame; }
    void SetFrameOrigin(const Point3* origin) { m_frame.origin = *origin; }
    void SetFrameAxes(const Point3* origin, const Point3* x, const Point3* y, const Point3* z);
    Point3& IntersectLineWithPlane(const Point3* direction, const Point3* point, Point3& hit) const;
    void GetPlaneVectors(Point3* origin, Point3* xAxis, Point3* zAxis) const;
    void MapPointToPlane(double uvw[3]) const;
    void ProjectPointToPlane(const Point3* point, double uvw[3]) const;
    // Every trace of the list moved out of a frame at the anchor's foot on the plane, then out of this frame.
    void PlaceTextTraces(TraceList list, const Point3* anchor) const;

    CKdrDoc* GetDoc() const;
    CAppServices* GetAppServices() const;
    CPlaneMan* GetPlaneMan() const;
    void AttachDataBase(MDataBase*) {}
    MDataBase* GetDataBase() const { return m_dataBase; }
    // The database's current style; the small preset without a database.
    const DimensionStyle& Style() const;

    // ---- Fields ----
    Csys m_frame;
    int m_kind = DIM_LINEAR_ALIGNED;
    Point3 m_points[POINT_COUNT] = {};
    ElemArray* m_pointList = nullptr; // not owned
    double m_labelWidth = 0.0;
    double m_value = 0.0;
    CString m_label;
    DimensionTextAttributes m_text;
    GeomObj* m_textBlock = nullptr;
    CObList m_curves{10};
    CObList m_arrows{10};
    MDataBase* m_dataBase = nullptr;
    int m_orientation = 1;

protected:
    // The foot of `p` on the infinite line through `base` along `direction`, the unit direction and the unit
    // offset from the foot to `p`. The foot is taken relative to the base, so that far line ends cost no
    // precision. False, nothing written, for a direction not longer than 1e-14; a point on the line (within
    // 1e-14) is its own foot, with the offset left as it was and `onLine` set.
    static bool ProjectToLine(const Point3& base, const Point3& direction, const Point3& p, Point3* foot,
                              Point3* unitDirection, Point3* offset, bool* onLine);
    // A line curve object a-b on the database (shape flag 0x40) appended to the curve list; a kernel failure is
    // reported and gives false.
    bool AddLineObject(const Point3* a, const Point3* b);
    void AllocTextBlock();
    void InitTextSettings();
    // Deletes the objects in the curve and arrow lists and empties them.
    void FreeGraphics();
    // Characters x text height x 2/3.
    double EstimateLabelWidth() const;
    // "in", or "mm" in a millimetre document.
    CString UnitText() const;
    // Frees earlier graphics, then value, arrows and graphics: the update of every kind.
    bool UpdateAll();
};

#pragma once
// The arc dimension: the radius (kinds 8, 0x20) or diameter (0x10, 0x40) of
// an arc or circle, with the centre's coordinates for 0x20 and 0x40. It finds
// the centre and radius from a source curve's stored values or from a closed
// trace, puts an arrow head on the circle towards the leader point P2, and
// draws the leader arc point - P2, a landing (shoulder) P2 - P14 and the label
// at P13. The centre kinds also draw the circle through P0, P1, P2 and a mark
// at the centre.

#include "dimensions/Dimension.h"

class MCurve;

class CDimensionArc : public CDimension {
public:
    // Kind 4, label "TEST".
    CDimensionArc();
    // On the given database; kind and label are left as the base made them.
    explicit CDimensionArc(MDataBase* dataBase);

    bool Update() override;
    // Frame axes into P10 and P11, the value, then the arc point, arrow and landing; false when P2 lies at the
    // centre or on the arc point, or no side vector can be made (nothing after that step changes).
    bool ComputeLayout() override;
    // "NO VALUE", then centre and radius from the source curve (arc or circle flags) or the closed trace.
    bool ComputeValue() override;
    // Line objects arc point - P2 and P2 - P14.
    bool BuildGraphics() override;
    void Draw(ColorRGB* colour, int mode, int flags) override;
    // The leader, the circle and centre mark of the centre kinds, then the landing.
    bool Pick(const void* pick, double* distance) override;
    bool IsInRegion(Trace* region) override;
    bool GetBoundingBox(int spare, Box* box) override;
    // The base's copy, then the trace, source curve, centre, arc point and radius.
    void CopyTo(CDimension* target) override;

    bool HasCentreMark() const { return (m_kind & (DIM_ARC_RADIUS_CENTRE | DIM_ARC_DIAMETER_CENTRE)) != 0; }

    // ---- Fields (inputs: the trace and the source curve, neither owned) ----
    Trace* m_trace = nullptr;
    Point3 m_centre{0, 0, 0};
    Point3 m_arcPoint{0, 0, 0};
    double m_radius = 0.0;
    MCurve* m_sourceCurve = nullptr;
};

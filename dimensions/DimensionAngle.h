#pragma once
// The angle dimension: the angle between two legs (kernel traces, not owned)
// drawn as an arc between two arrow heads with a label in degrees on the
// bisector; kind 0x200 also draws the legs P0 - P2 - P1.
//
// Points: P0, P1 ends of the measuring arc on the legs; P2 fixes radius and
// side; P3, P4 the drawn arc's ends and arrow tips, P5 a point of it between
// them, P6, P7 the arrow directions (these five as given); P8, P9 the unit leg
// directions, also the arrow sides; P10, P11 the text axes; P12 the arrow
// normal; P13 the label anchor.

#include "dimensions/Dimension.h"

class CDimensionAngle : public CDimension {
public:
    // Kind 4, label "TEST".
    explicit CDimensionAngle(MDataBase* dataBase = nullptr);

    // Leg ends and tangents, the vertex where the lines through the legs meet, then value, arrow heads and
    // the arc object. Without both legs, or for parallel legs, false and nothing changes.
    bool Update() override;
    // "NO VALUE", then the angle of the legs seen from P13; false when P13 lies at the vertex.
    bool ComputeValue() override;
    // P13 = P2, the value, then P0, P1, the label anchor and text axes; false when P2 lies at the vertex or a
    // direction degenerates.
    bool ComputeLayout() override;
    // The arc object through P0, P2 and P1 with the radius and centre of the arc through P3, P4 and P5.
    bool BuildGraphics() override;
    void Draw(ColorRGB* colour, int mode, int flags) override;
    bool Pick(const void* pick, double* distance) override;
    bool IsInRegion(Trace* region) override;
    bool GetBoundingBox(int spare, Box* box) override;
    // The base's copy, then the leg traces, their ends and tangents, the vertex and the radius.
    void CopyTo(CDimension* target) override;
    // The angle P4 - P3 - P5 in degrees, 0 to 360 about their own normal; false for degenerate directions.
    bool ComputeValueFromPoints();

    // ---- Fields ----
    Trace* m_legA = nullptr; // not owned
    int m_legAPick[2] = {0, 0};
    Trace* m_legB = nullptr; // not owned
    int m_legBPick[2] = {0, 0};
    Point3 m_startA{0, 0, 0}, m_startB{0, 0, 0}, m_endA{0, 0, 0}, m_endB{0, 0, 0};
    Point3 m_vertex{0, 0, 0};
    double m_radius = 0.0;
    Point3 m_tangentA{0, 0, 0}, m_tangentB{0, 0, 0};
};

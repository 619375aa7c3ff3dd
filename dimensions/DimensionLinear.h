#pragma once
// The linear dimension: the distance of two points horizontally (kind 1),
// vertically (kind 2) or along the line joining them (kind 4), drawn as two
// extension lines, a dimension line with an arrow head at each end and a
// stroke-character label.
//
// Points: P0, P1 measured points (kinds 1 and 2 replace them by their feet on
// the measuring line), P2 a point of the dimension line, P3 and P4 its ends,
// P5 a copy of the label anchor P13, P6 and P7 the arrow directions, P8 and P9
// the arrow sides, P10 the measuring direction, P11 the unit offset from the
// measured points to the dimension line, P12 the arrow-head normal.

#include "dimensions/Dimension.h"

class CDimensionLinear : public CDimension {
public:
    // Kind 1, label "TEST".
    explicit CDimensionLinear(MDataBase* dataBase = nullptr);

    // The value and label, the arrow heads at P3 and P4, then the line objects; replaces the objects an
    // earlier update made. The layout is not run.
    bool Update() override;
    // P3, P4, P5 to P11 and P13 from P0, P1 and P2; false for a degenerate line or offset.
    bool ComputeLayout() override;
    // Value = distance of the (projected) measured points; label in the document's unit.
    bool ComputeValue() override;
    // Line objects P0-P3, P3-P4, P4-P1 on the database, appended to the curve list.
    bool BuildGraphics() override;
    // Colour, mode and flags go unchanged to every drawing call; flags 0x4000 draw the label only.
    void Draw(ColorRGB* colour, int mode, int flags) override;

    // The dimension line, then the two extension lines, through the view interface.
    bool Pick(const void* pick, double* distance) override;
    bool IsInRegion(Trace* region) override;
    // The box of P0-P3, P3-P4 and P4-P1; the first argument is not read.
    bool GetBoundingBox(int spare, Box* box) override;

    // Extension line of the measured point `from` and the dimension-line end `to`, as drawn.
    void ExtensionLine(const Point3& from, const Point3& to, Point3* start, Point3* end) const;
    // The anchor Draw places the label at.
    Point3 DrawAnchor() const;
};

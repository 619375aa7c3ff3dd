#pragma once
// The annotation without a measured value: a leader (kind 0x1000, a polyline
// through the vertices of the borrowed point list with an arrow head at P3)
// or a text note drawn as plain text (0x400) or in stroke characters (0x800).
//
// Points: P3 the arrow tip, P6 its direction, P8 its side, P12 the normal;
// P13 the label anchor, P10 one character's advance, P11 one line up; P0 and
// P1 receive the corners of the label box.

#include "dimensions/Dimension.h"

class CDimensionPolygon : public CDimension {
public:
    // Neither kind nor label is set.
    explicit CDimensionPolygon(MDataBase* dataBase = nullptr);

    void Draw(ColorRGB* colour, int mode, int flags) override;
    // A plain note by its label box, other kinds by the point list.
    bool Pick(const void* pick, double* distance) override;
    bool IsInRegion(Trace* region) override;
    // A leader's vertices, a note's label box; the first argument is not read.
    bool GetBoundingBox(int spare, Box* box) override;
    // Kind, label, value, frame and points, and the point list (borrowed, like this one's); P14 ends as the last
    // vertex.
    void CopyTo(CDimension* target) override;
    // The fifteen points, then every vertex of the point list in place.
    void Move(const Point3* offset) override;
    void Rotate(const Point3* centre, const Point3* axis, double angle) override;
    void Scale(double sx, double sy, double sz) override;
    void Mirror(const Point3* base, int type) override;
    void Transform(int direction, const Csys* frame) override;

    // P0 = P13 - P10 - P11 / 2, P1 = P13 + n P10 + 1.5 P11 for a label of n characters.
    void ComputeLabelBox();

private:
    template <typename Apply>
    void ForEachVertex(Apply apply);
};

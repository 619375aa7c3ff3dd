#pragma once
// Exact extents of NURBS curves and surfaces. Each is cut into its Bezier
// spans (knot insertion); a span lies inside the box of its control points
// (weights above 0), and its corner points lie on the geometry. A span whose
// control box reaches past the farthest geometry point found so far by more
// than the tolerance is halved (de Casteljau) until none does, so the box
// found holds the geometry and exceeds its extents by at most the tolerance:
// 1e-12 of the control box's largest side (at least 1e-300). Spans with a
// weight at or below 0 fall back to their control boxes.

#include <vector>

#include "platform/opennurbs/ON_BoundingBox.h"

namespace on_detail {

// The tight box of a NURBS given by homogeneous control points (x w, y w, z w, w), count0 x count1 of them,
// point (i, j) at (i * count1 + j) * 4, with full knot sequences (cv count + order values each) per direction.
// A curve has count1 = 1, order1 = 1 and knots1 empty.
ON_BoundingBox tightNurbsBox(std::vector<double> cv, int count0, int count1, int order0, int order1,
                             std::vector<double> knots0, std::vector<double> knots1);

} // namespace on_detail

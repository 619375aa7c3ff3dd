#pragma once
// What the offset tests share: the turn and area of a trace, the 10 by 10
// square, and a ring written as a line of the Shapely reference's input.

#include <sstream>
#include <vector>

#include "kernel/curves/contour_utils.h"
#include "kernel/curves/trace_area.h"
#include "tests/kernel/kernel_test_support.h"

namespace kestrova_test {

// The turn of a closed trace: 1 counter-clockwise, -1 clockwise.
inline int senseOf(Trace* trace)
{
    int sense = 0;
    G3DTraceTurn(trace, &sense);
    return sense;
}

inline double areaOf(Trace* trace)
{
    double area = 0;
    TRACEGetArea(trace, &area);
    return area;
}

// The square (0, 0) to (10, 10), counter-clockwise.
inline std::vector<TP> square10() { return {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}; }

// One ring as "TAG x y x y ...", the reference script's input line.
inline void writeRing(std::ostringstream& out, char tag, const std::vector<Point3>& ring)
{
    out << tag;
    for (const Point3& p : ring) out << " " << p.x << " " << p.y;
    out << "\n";
}

} // namespace kestrova_test

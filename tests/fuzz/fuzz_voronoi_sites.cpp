// Fuzz target: the Voronoi kit on arbitrary sets of sites - crossing,
// overlapping and repeated segments, lone points, arcs, coordinates from the
// tiny to beyond the kit's bound - then the bridge's read-back and medial axis
// on what it computed. Every computation must give a result or a status; the
// tables must name only nodes, sites and elements that exist, with finite
// values; every offset trace must be closed.
//
// Input: byte 0 picks the frame factor (bits 0-1), byte 1 the unit (2^(b/2),
// b signed), byte 2 the offset distance in units; then records, each a tag
// byte and its operands: tag % 8 = 0-3 a segment (four int16), 4 a point (two
// int16), 5 an arc (start, end, centre as int16 pairs, orientation byte,
// tolerance byte), 6 a segment of four coordinate codes (extreme values), 7
// the previous segment again (reversed when tag bit 3 is set).

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "kernel/contours/voronoi_bridge.h"
#include "kernel/curves/trace_list.h"
#include "kernel/foundation/status.h"
#include "platform/voronoi/voronoi_kit.h"

namespace {

void Check(bool holds)
{
    if (!holds) std::abort();
}

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool has(size_t n) const { return at + n <= size; }
    uint8_t byte() { return data[at++]; }
    int16_t i16()
    {
        int16_t v = 0;
        std::memcpy(&v, data + at, 2);
        at += 2;
        return v;
    }
};

double extreme(uint8_t code)
{
    static const double values[] = {0.0, 1e151, -1e151, 1e200, NAN, INFINITY, 1e-300, 2147483648.0};
    return values[code % 8];
}

bool validSite(const VDTables& t, const VDSiteRef& s)
{
    if (s.index == -1) return true;
    if (s.kind == VD_SITE_POINT) return s.index >= 0 && static_cast<size_t>(s.index) < t.points.size();
    if (s.kind == VD_SITE_SEGMENT) return s.index >= 0 && static_cast<size_t>(s.index) < t.segments.size();
    return false; // the kit makes no arc cells
}

void CheckDiagram(const VDTables& t)
{
    Check(t.edges.size() >= 4 && t.nodes.size() >= 4);
    Check(std::isfinite(t.scale) && t.scale > 0);
    for (const VDNode& n : t.nodes) Check(std::isfinite(n.x) && std::isfinite(n.y) && n.r >= 0);
    for (const VDEdge& e : t.edges) {
        Check(e.start >= 0 && static_cast<size_t>(e.start) < t.nodes.size());
        Check(e.end >= 0 && static_cast<size_t>(e.end) < t.nodes.size());
        Check(validSite(t, e.site1) && validSite(t, e.site2));
    }
}

void CheckOffsets(const VDTables& t)
{
    for (const VDOffsetCurve& c : t.curves) {
        Check(c.first >= 0 && c.first <= c.last && static_cast<size_t>(c.last) < t.elements.size());
        for (int i = c.first; i <= c.last; ++i) {
            const VDOffsetElement& e = t.elements[static_cast<size_t>(i)];
            Check(std::isfinite(e.x) && std::isfinite(e.y));
            if (e.kind == VD_OFF_POINT_ARC)
                Check(e.site >= 0 && static_cast<size_t>(e.site) < t.points.size());
            else
                Check(e.kind == VD_OFF_LINE && e.site >= -1 && e.site < static_cast<int>(t.segments.size()));
        }
    }
}

void CheckClosed(TraceNode* list)
{
    LSTForEachNode(list, [](TraceNode* node) {
        Check(node->trace && node->trace->head);
        const TracePt* first = TRACEPointOf(node->trace->head);
        const TracePt* last = TRACEPointOf(node->trace->head->prev);
        Check(first->pos.x == last->pos.x && first->pos.y == last->pos.y);
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader in{data, size};
    if (!in.has(3)) return 0;
    const double frames[4] = {0.0, 0.5, 1.0, 2.0};
    const double frame = frames[in.byte() & 3];
    const double unit = std::ldexp(1.0, static_cast<int8_t>(in.byte()) / 2);
    const double distance = unit * (in.byte() * 64 + 1);

    API_ResetInput();
    API_CheckThresholds();
    double last[4] = {0, 0, 1, 0};
    while (in.has(1)) {
        const uint8_t tag = in.byte();
        switch (tag % 8) {
        case 4: {
            if (!in.has(4)) break;
            const double x = unit * in.i16();
            const double y = unit * in.i16();
            API_AddPointSite(x, y);
            break;
        }
        case 5: {
            if (!in.has(14)) break;
            double v[6];
            for (double& x : v) x = unit * in.i16();
            const int orientation = in.byte() & 1 ? 1 : -1;
            const double radius = std::hypot(v[0] - v[4], v[1] - v[5]);
            // At least a ten-thousandth of the radius: a few hundred chords at most.
            const double tol = std::max(unit * (in.byte() + 1) * 16, radius * 1e-4);
            API_AddArcSite(v[0], v[1], v[2], v[3], v[4], v[5], orientation, tol);
            break;
        }
        case 6:
            if (!in.has(4)) break;
            for (double& x : last) x = extreme(in.byte());
            API_AddSegmentSite(last[0], last[1], last[2], last[3]);
            break;
        case 7:
            if (tag & 8)
                API_AddSegmentSite(last[2], last[3], last[0], last[1]);
            else
                API_AddSegmentSite(last[0], last[1], last[2], last[3]);
            break;
        default:
            if (!in.has(8)) break;
            for (double& x : last) x = unit * in.i16();
            API_AddSegmentSite(last[0], last[1], last[2], last[3]);
            break;
        }
    }

    const int status = API_ComputeDiagram(frame);
    Check(status == VD_OK || status == VD_ERR_ARG || status == VD_ERR_DEGENERATE || status == VD_ERR_EMPTY ||
          status == VD_ERR_NOMEM);
    const VDTables& t = *API_Tables();
    if (status != VD_OK) {
        Check(t.edges.empty() && t.nodes.empty());
        Check(API_ComputeOff(distance, 1, 1) == VD_ERR_EMPTY);
        API_FreeAll();
        return 0;
    }
    CheckDiagram(t);
    for (int side = 0; side < 3; ++side) {
        const int off = API_ComputeOff(distance, side != 1, side != 0);
        Check(off == VD_OK || (off == VD_ERR_ARG && distance * t.scale > std::ldexp(1.0, 100)));
        CheckOffsets(t);
        TraceNode* traces = nullptr;
        Check(VDOFFReadOffsets(0.0, &traces) == KRT_OK);
        CheckClosed(traces);
        TRACEListFree(&traces);
    }
    TraceNode* axis = nullptr;
    Check(VDOFFMedialAxis(unit * 256, &axis) == KRT_OK);
    TRACEListFree(&axis);
    API_FreeAll();
    return 0;
}

/*
 * Cuts a face outline into triangles by the angles at its nodes, and turns recorded slivers to
 * agree with their faces. Triangulate computes the angles, runs three passes that address nodes
 * and candidates by one shared index, then sorts the candidates and keeps cutting the first.
 * Angles are measured in node indices, so heights and cell size do not affect the cuts. An outline
 * of n points, three or more, yields n - 2 ears.
 */
#include "decimation/EarClipper.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr double kAngleTol = 1e-8;
// Five degrees either side of straight.
constexpr double kNearStraightLow = 3.0543261909900763;
constexpr double kNearStraightHigh = 3.2288591161895095;

} // namespace

// Both stores get their full size here and do not grow later, so the pointers between nodes and
// candidates stay valid; cutting erases pointers from the working lists, not the records.
CEarClipper::CEarClipper(const std::vector<CIndexPair>& outline, int first)
    : m_nodeStore(outline.size()), m_candidateStore(outline.size()), m_first(first)
{
    m_nodes.reserve(outline.size());
    m_candidates.reserve(outline.size());
    for (std::size_t k = 0; k < outline.size(); ++k) {
        CEarNode& node = m_nodeStore[k];
        node.i = outline[k].i;
        node.j = outline[k].j;
        node.position = static_cast<int>(k);
        node.candidate = &m_candidateStore[k];
        m_candidateStore[k].node = &node;
        m_nodes.push_back(&node);
        m_candidates.push_back(&m_candidateStore[k]);
    }
}

double CEarClipper::AngleAt(int k) const
{
    const int n = static_cast<int>(m_nodes.size());
    const CEarNode* here = m_nodes[k];
    const CEarNode* next = m_nodes[k == n - 1 ? 0 : k + 1];
    const CEarNode* prev = m_nodes[k == 0 ? n - 1 : k - 1];
    const CVec3d a(next->i - here->i, next->j - here->j, 0.0);
    const CVec3d b(prev->i - here->i, prev->j - here->j, 0.0);
    double angle = 0.0;
    // Distinct nodes are at least one unit apart, so this fails only for coinciding neighbours,
    // which count as angle 0.
    if (!DECAngleBetween(a, b, &angle)) return 0.0;
    // A negative cross product of next and previous directions means a reflex node on a
    // counter-clockwise outline: next (0, 1) and previous (1, 0) give 3 pi / 2 instead of pi / 2.
    if (b.y * a.x - b.x * a.y < 0) angle = 2.0 * M_PI - angle;
    return angle;
}

void CEarClipper::SortCandidates()
{
    const int n = static_cast<int>(m_nodeStore.size());
    // Positions refer to the full outline, so n is its original size. With n = 5 and first = 1,
    // position 1 ranks 0 and position 0 ranks 4. Ranks differ, so equal angles still sort in one
    // fixed order.
    auto rank = [&](const CEarCandidate* c) { return (c->node->position - m_first + n) % n; };
    std::sort(m_candidates.begin(), m_candidates.end(), [&](const CEarCandidate* a, const CEarCandidate* b) {
        if (a->angle != b->angle) return a->angle < b->angle;
        return rank(a) < rank(b);
    });
}

void CEarClipper::ClipEar(int e, int next, int prev, int c, bool resort)
{
    m_ears.push_back({m_nodes[prev]->position, m_nodes[e]->position, m_nodes[next]->position});
    if (m_nodes.size() < 4) return;
    m_nodes.erase(m_nodes.begin() + e);
    m_candidates.erase(m_candidates.begin() + c);
    const int n = static_cast<int>(m_nodes.size());
    // After the erase, index e names the former next node, wrapping at the end: cutting node 5 of
    // six leaves n = 5, before = 4 and after = 0.
    const int before = (e - 1 + n) % n, after = e % n;
    m_nodes[before]->candidate->angle = AngleAt(before);
    m_nodes[after]->candidate->angle = AngleAt(after);
    if (resort) SortCandidates();
}

bool CEarClipper::IsStraight(int k) const { return std::fabs(m_nodes[k]->candidate->angle - M_PI) <= kAngleTol; }

void CEarClipper::ClipRightAngles(bool bothNeighbours)
{
    // Before the first sort the candidates run in node order, so an index serves both lists.
    while (m_nodes.size() > 3) {
        bool cut = false;
        const int n = static_cast<int>(m_nodes.size());
        for (int k = 0; k < n && !cut; ++k) {
            if (std::fabs(m_candidates[k]->angle - M_PI / 2) > kAngleTol) continue;
            const int prev = (k - 1 + n) % n, next = (k + 1) % n;
            const bool prevStraight = IsStraight(prev), nextStraight = IsStraight(next);
            // Cutting such a corner uses up the side point: on a 2 by 1 rectangle with a point
            // midway along the bottom, cutting the lower left corner turns that point from 180 to
            // 135 degrees.
            if (bothNeighbours ? prevStraight && nextStraight : prevStraight || nextStraight) {
                ClipEar(k, next, prev, k, false);
                cut = true;
            }
        }
        // Each cut shifts indices and changes two angles, so the scan restarts from the first node
        // until a full round cuts nothing.
        if (!cut) break;
    }
}

void CEarClipper::ClipNearStraight()
{
    while (m_candidates.size() >= 4) {
        bool cut = false;
        const int n = static_cast<int>(m_nodes.size());
        for (int k = 0; k < n && !cut; ++k) {
            const double angle = m_candidates[k]->angle;
            if (!(angle > kNearStraightLow && angle < kNearStraightHigh)) continue;
            // The previous neighbour is tried first; one above the lower bound is passed over, as
            // it is itself nearly straight or reflex.
            for (int nb : {(k - 1 + n) % n, (k + 1) % n}) {
                if (m_candidates[nb]->angle > kNearStraightLow) continue;
                ClipEar(nb, (nb + 1) % n, (nb - 1 + n) % n, nb, false);
                cut = true;
                break;
            }
        }
        if (!cut) break;
    }
}

bool CEarClipper::Triangulate()
{
    for (int k = 0; k < static_cast<int>(m_nodes.size()); ++k) m_candidates[k]->angle = AngleAt(k);
    ClipRightAngles(true);
    ClipRightAngles(false);
    ClipNearStraight();
    // Sorting ends the index match between the two lists, so the passes above must come first and
    // the node is looked up by pointer below.
    SortCandidates();
    while (m_nodes.size() > 3) {
        if (m_candidates.empty()) return false;
        const CEarNode* node = m_candidates.front()->node;
        const int e = static_cast<int>(std::find(m_nodes.begin(), m_nodes.end(), node) - m_nodes.begin());
        const int n = static_cast<int>(m_nodes.size());
        ClipEar(e, (e + 1) % n, (e - 1 + n) % n, 0, true);
    }
    // An outline of fewer than three points arrives here with no ear cut.
    if (m_nodes.size() != 3) return false;
    m_ears.push_back({m_nodes[0]->position, m_nodes[1]->position, m_nodes[2]->position});
    return true;
}

void CSliverList::Add(CDecimatorTriangle* triangle, CDecimatorFace* face, int index)
{
    m_triangles.push_back(triangle);
    m_faces.push_back(face);
    m_indices.push_back(index);
}

void CSliverList::Reorient(const CDecimatorGrid& grid, std::vector<int>* indices)
{
    for (std::size_t k = 0; k < m_triangles.size(); ++k) {
        CVec3d up;
        if (!m_faces[k]->GetUpNormal(grid, &up)) continue;
        CDecimatorPoint** c = m_triangles[k]->corner;
        const CVec3d p0 = grid.LocalPoint(c[0]->i, c[0]->j);
        // A triangle flat in plan has a horizontal normal, so the tilt of its face decides; over a
        // level face the dot product is 0 and the order stays.
        const CVec3d n = (grid.LocalPoint(c[1]->i, c[1]->j) - p0).Cross(grid.LocalPoint(c[2]->i, c[2]->j) - p0);
        // Compared as a cosine, so that the test does not depend on the cell size.
        if (!(n.Dot(up) < -1e-8 * n.Length() * up.Length())) continue;
        std::swap(c[1], c[2]);
        // Record and index list are exchanged together to keep them matching; triangle 4 starts at
        // entry 12, so entries 13 and 14 swap.
        int* ids = indices->data() + 3 * static_cast<std::size_t>(m_indices[k]);
        std::swap(ids[1], ids[2]);
    }
}

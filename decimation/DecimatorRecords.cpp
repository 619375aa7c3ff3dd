/*
 * Maintains the links between points, edges and faces while rectangles are joined and their sides
 * split. An edge can be reached from its two points, from the sides of its faces and from the map
 * of its grid line, and a change has to keep these routes in step. Split does so for one edge: it
 * takes the edge out of the map and the faces, replaces it by two pieces and files those again.
 * Faces and points borrow edges; UnlinkAndDelete and DECDeleteEdges free them.
 */
#include "decimation/DecimatorRecords.h"

#include <algorithm>

#include "decimation/DecimatorGrid.h"

CDecimatorEdge* CDecimatorEdge::Connect(CDecimatorPoint* start, CDecimatorPoint* end, int dir)
{
    // Links the two points only; the caller still sets the face pointers and files the edge in its
    // map.
    auto* edge = new CDecimatorEdge(start, end);
    if (dir == DEC_ALONG_X) {
        start->rightOut = edge;
        end->rightIn = edge;
    } else {
        start->upOut = edge;
        end->upIn = edge;
    }
    return edge;
}

// A link is cleared only while it still names this edge, so one already moved to another edge
// survives. Map entries and face sides are not touched and must be dropped separately.
void CDecimatorEdge::UnlinkAndDelete(CDecimatorEdge* edge)
{
    if (edge->Direction() == DEC_ALONG_X) {
        if (edge->start->rightOut == edge) edge->start->rightOut = nullptr;
        if (edge->end->rightIn == edge) edge->end->rightIn = nullptr;
    } else {
        if (edge->start->upOut == edge) edge->start->upOut = nullptr;
        if (edge->end->upIn == edge) edge->end->upIn = nullptr;
    }
    delete edge;
}

// For an edge from 2 to 5 on the same line, index 3 gives 0, 2 gives 2, 5 gives 3 and 6 gives 1.
int CDecimatorEdge::Locate(const CDecimatorPoint& p, const CDecimatorEdge& edge, int dir)
{
    if (p.Line(dir) != edge.start->Line(dir)) return 1;
    const int at = p.Along(dir), s = edge.start->Along(dir), e = edge.end->Along(dir);
    if (s < at && at < e) return 0;
    if (at == s) return 2;
    if (at == e) return 3;
    return 1;
}

CDecimatorPoint* CDecimatorEdge::Split(CDecimatorEdge* edge, CDecimatorPoint* n, int dir, int key,
                                       CDecimatorEdgeMap& map, std::vector<CDecimatorFace*>* touched)
{
    // Must come before the deletion below, because the map entry is found through the edge's start
    // point.
    DECRemoveEdge(map, key, edge);
    CDecimatorFace* faces[2] = {edge->highFace, edge->lowFace};
    int side[2] = {-1, -1}, position[2] = {-1, -1};
    // A face whose sides do not hold the edge is left out of the refill, yet the pieces still
    // inherit its pointer.
    for (int k = 0; k < 2; ++k)
        if (faces[k] && !faces[k]->RemoveEdge(edge, &side[k], &position[k])) faces[k] = nullptr;
    // Ends and faces are copied out here because the edge is gone after UnlinkAndDelete.
    CDecimatorPoint* start = edge->start;
    CDecimatorPoint* end = edge->end;
    CDecimatorFace* high = edge->highFace;
    CDecimatorFace* low = edge->lowFace;
    UnlinkAndDelete(edge);
    CDecimatorEdge* e1 = Connect(start, n, dir);
    CDecimatorEdge* e2 = Connect(n, end, dir);
    for (int k = 0; k < 2; ++k) {
        if (!faces[k]) continue;
        // Both pieces go in where the old edge stood, which keeps the side in order: {a, edge, b}
        // with position 1 becomes {a, e1, e2, b}.
        faces[k]->InsertEdges(side[k], position[k], {e1, e2});
        if (touched) touched->push_back(faces[k]);
    }
    e1->highFace = e2->highFace = high;
    e1->lowFace = e2->lowFace = low;
    DECAddEdges(map, key, {e1, e2});
    return n;
}

std::vector<CDecimatorEdge*>& CDecimatorFace::Side(int side)
{
    switch (side) {
    case DEC_SIDE_LEFT: return left;
    case DEC_SIDE_BOTTOM: return bottom;
    case DEC_SIDE_RIGHT: return right;
    default: return top;
    }
}

const std::vector<CDecimatorEdge*>& CDecimatorFace::Side(int side) const
{
    return const_cast<CDecimatorFace*>(this)->Side(side);
}

// The position reported is the one before erasure, so InsertEdges can put replacements into the
// same gap. On false, side and position stay as the caller set them.
bool CDecimatorFace::RemoveEdge(const CDecimatorEdge* edge, int* side, int* position)
{
    for (int s : {DEC_SIDE_LEFT, DEC_SIDE_RIGHT, DEC_SIDE_BOTTOM, DEC_SIDE_TOP}) {
        std::vector<CDecimatorEdge*>& edges = Side(s);
        auto it = std::find(edges.begin(), edges.end(), edge);
        if (it == edges.end()) continue;
        *side = s;
        *position = static_cast<int>(it - edges.begin());
        edges.erase(it);
        return true;
    }
    return false;
}

void CDecimatorFace::InsertEdges(int side, int position, const std::vector<CDecimatorEdge*>& edges)
{
    std::vector<CDecimatorEdge*>& target = Side(side);
    target.insert(target.begin() + position, edges.begin(), edges.end());
}

// Top and left are stored along +x and +y, so they are walked backwards and give their starts.
// Every side needs at least one edge. With one edge each the result is four points; a bottom side
// in two pieces makes it five.
std::vector<CDecimatorPoint*> CDecimatorFace::GetOutline() const
{
    std::vector<CDecimatorPoint*> outline;
    outline.reserve(bottom.size() + right.size() + top.size() + left.size());
    outline.push_back(bottom.front()->start);
    for (const CDecimatorEdge* e : bottom) outline.push_back(e->end);
    for (const CDecimatorEdge* e : right) outline.push_back(e->end);
    for (auto it = top.rbegin(); it != top.rend(); ++it) outline.push_back((*it)->start);
    // The first left edge starts at (i0, j0), which opened the outline.
    for (auto it = left.rbegin(); it + 1 < left.rend(); ++it) outline.push_back((*it)->start);
    return outline;
}

void CDecimatorFace::Unlink()
{
    for (int s = DEC_SIDE_LEFT; s <= DEC_SIDE_TOP; ++s)
        for (CDecimatorEdge* e : Side(s)) {
            // Only pointers to this face are cleared, so a neighbour sharing the edge keeps its
            // own.
            if (e->lowFace == this) e->lowFace = nullptr;
            if (e->highFace == this) e->highFace = nullptr;
        }
}

bool CDecimatorFace::GetUpNormal(const CDecimatorGrid& grid, CVec3d* normal) const
{
    const CDecimatorPoint* a = left.front()->start;
    const CDecimatorPoint* b = left.back()->end;
    const CDecimatorPoint* c = right.back()->end;
    const CVec3d pa = grid.LocalPoint(a->i, a->j);
    const CVec3d n = (grid.LocalPoint(b->i, b->j) - pa).Cross(grid.LocalPoint(c->i, c->j) - pa);
    // With a positive cell size the z part is negative before the turn: a face 2 by 3 unit cells
    // gives -6, and the normal is negated.
    if (n.z == 0) return false;
    *normal = n.z > 0 ? n : -n;
    return true;
}

void DECAddEdges(CDecimatorEdgeMap& map, int key, const std::vector<CDecimatorEdge*>& edges)
{
    CDecimatorEdgeLine& line = map[key];
    // An edge already filed at the same start is replaced in the map, not deleted.
    for (CDecimatorEdge* e : edges) line[e->start->Along(e->Direction())] = e;
}

bool DECRemoveEdge(CDecimatorEdgeMap& map, int key, const CDecimatorEdge* edge)
{
    auto line = map.find(key);
    if (line == map.end()) return false;
    auto it = line->second.find(edge->start->Along(edge->Direction()));
    // The pointer is compared too, so a different edge that starts at the same index stays filed.
    if (it == line->second.end() || it->second != edge) return false;
    line->second.erase(it);
    return true;
}

CDecimatorEdge* DECEdgeHolding(const CDecimatorEdgeMap& map, int key, const CDecimatorPoint& p, int dir)
{
    auto line = map.find(key);
    if (line == map.end()) return nullptr;
    // The edge starting at or before p is the only one that can hold it: edges of a line never overlap.
    auto it = line->second.upper_bound(p.Along(dir));
    if (it == line->second.begin()) return nullptr;
    // With starts 0, 4 and 9, index 6 finds 9 and steps back to 4. Index 4 does the same, so at a
    // joint the edge starting there is returned; Locate then rejects a point in a gap.
    --it;
    CDecimatorEdge* e = it->second;
    return CDecimatorEdge::Locate(p, *e, dir) != 1 ? e : nullptr;
}

// Points and faces keep their pointers to the deleted edges, so these must not be followed
// afterwards.
void DECDeleteEdges(CDecimatorEdgeMap& map)
{
    for (auto& [key, line] : map)
        for (auto& [at, edge] : line) delete edge;
    map.clear();
}

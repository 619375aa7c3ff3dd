#include "decimation/RectangleBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "kernel/foundation/status.h"

CRectangleBuilder::CRectangleBuilder(CDecimatorGrid* grid, double aspectRatio, double limitingLength,
                                     double chordalDeviation, std::vector<CDecimatorPoint*>* points,
                                     CDecimatorEdgeMap* columnEdges, CDecimatorEdgeMap* rowEdges)
    : m_grid(grid), m_aspectRatio(aspectRatio), m_limitingLength(limitingLength), m_chordalDeviation(chordalDeviation),
      m_lastColumn(grid->GetNx() - 1), m_lastRow(grid->GetNy() - 1), m_points(points), m_columnEdges(columnEdges),
      m_rowEdges(rowEdges)
{
    if (m_lastColumn > 0 && m_lastRow > 0)
        m_cellTaken.assign(static_cast<std::size_t>(m_lastColumn) * m_lastRow, false);
    Queue(NewPoint(0, 0));
}

// ---- Entry points ----

int CRectangleBuilder::Run(std::vector<CDecimatorFace*>* faces, const std::function<bool()>& abort)
{
    // The work list grows while it is walked: seeds are taken breadth first.
    for (std::size_t k = 0; k < m_work.size(); ++k) {
        if (abort && abort()) return KRT_ERR_ABORTED;
        CDecimatorPoint* seed = m_work[k];
        // Already the lower-left corner of a face: the cell above and to the right is taken.
        const bool taken = seed->upOut ? seed->upOut->lowFace != nullptr
                                       : seed->rightOut != nullptr && seed->rightOut->lowFace != nullptr;
        if (taken || seed->i == m_lastColumn || seed->j == m_lastRow) continue;
        const bool relief = m_grid->IsRelief(seed->i, seed->j);
        const bool boundary = !relief && m_grid->IsBoundary(seed->i, seed->j);
        GrowRectangle(seed, relief, boundary);
        if (!KeepOffFaces()) continue;
        if (m_i1 == m_i0 || m_j1 == m_j0) {
            // The one cell passes every test: a one-cell rectangle is within the length and has no node to measure.
            m_success = false;
            m_i1 = m_i0 + 1;
            m_j1 = m_j0 + 1;
        }
        CDecimatorPoint* c10 = CornerAlong(seed, m_columnCorner, m_i1, DEC_ALONG_X);
        CDecimatorPoint* c01 = c10 ? CornerAlong(seed, m_rowCorner, m_j1, DEC_ALONG_Y) : nullptr;
        CDecimatorPoint* c11 = c01 ? GetNodePoint(m_i1, m_j1) : nullptr;
        if (!c11) return KRT_ERR_EMPTY;
        CDecimatorFace* face = CreateFace(seed, c10, c11, c01, relief ? 1 : 0);
        faces->push_back(face);
        Queue(c01);
        Queue(c10);
        CoverRectangle(m_i0, m_j0, m_i1, m_j1);
        MarkBoundary(face, relief);
    }
    m_touched.clear();
    return KRT_OK;
}

std::vector<CDecimatorFace*> CRectangleBuilder::TakeTouchedFaces()
{
    std::vector<CDecimatorFace*> touched;
    touched.swap(m_touched);
    return touched;
}

int CRectangleBuilder::SplitFace(CDecimatorFace* face, int iw, int jw, std::vector<CDecimatorFace*>* pieces)
{
    const int i0 = face->LowerLeft()->i, j0 = face->LowerLeft()->j;
    const int i1 = face->UpperRight()->i, j1 = face->UpperRight()->j;
    const int w = i1 - i0, h = j1 - j0;
    // A node on a side is cured only by a point at it, so cut through it; an inner node, across the longer side.
    bool acrossColumns = w >= h;
    if ((iw == i0 || iw == i1) && h >= 2)
        acrossColumns = false;
    else if ((jw == j0 || jw == j1) && w >= 2)
        acrossColumns = true;
    if (acrossColumns && w < 2) acrossColumns = false;
    if (!acrossColumns && h < 2) return KRT_OK; // a single cell has no node to cure
    const int at = acrossColumns ? CutPosition(i0, i1, iw, h) : CutPosition(j0, j1, jw, w);
    CDecimatorFace *a = nullptr, *b = nullptr;
    int status = CutFace(face, acrossColumns, at, &a, &b);
    if (status != KRT_OK) return status; // the face is untouched
    // Pieces that break the aspect ratio are halved across their longer side until they hold it. Whatever
    // happens, every live piece ends in pieces.
    std::vector<CDecimatorFace*> work{a, b};
    while (!work.empty()) {
        CDecimatorFace* f = work.back();
        const int fw = f->UpperRight()->i - f->LowerLeft()->i, fh = f->UpperRight()->j - f->LowerLeft()->j;
        if (status == KRT_OK && !AspectHolds(fw, fh)) {
            const bool across = fw >= fh;
            const int mid = across ? f->LowerLeft()->i + fw / 2 : f->LowerLeft()->j + fh / 2;
            status = CutFace(f, across, mid, &a, &b);
            if (status == KRT_OK) {
                work.back() = a;
                work.push_back(b);
                continue;
            }
        }
        pieces->push_back(f);
        work.pop_back();
    }
    return status;
}

// The cut nearest the worst node's line, moved toward the middle until both pieces hold the aspect ratio.
int CRectangleBuilder::CutPosition(int lo, int hi, int worst, int across) const
{
    const int mid = (lo + hi) / 2;
    int at = std::clamp(worst, lo + 1, hi - 1);
    const int toward = at < mid ? 1 : -1;
    for (; at != mid; at += toward)
        if (AspectHolds(at - lo, across) && AspectHolds(hi - at, across)) return at;
    return mid;
}

int CRectangleBuilder::CutFace(CDecimatorFace* face, bool acrossColumns, int at, CDecimatorFace** first,
                               CDecimatorFace** second)
{
    CDecimatorPoint* ll = face->LowerLeft();
    CDecimatorPoint* lr = face->LowerRight();
    CDecimatorPoint* ur = face->UpperRight();
    CDecimatorPoint* ul = face->UpperLeft();
    const unsigned char kind = face->kind;
    CDecimatorPoint* b0 = acrossColumns ? GetNodePoint(at, ll->j) : GetNodePoint(ll->i, at);
    CDecimatorPoint* b1 = !b0 ? nullptr : acrossColumns ? GetNodePoint(at, ur->j) : GetNodePoint(ur->i, at);
    if (!b1) return KRT_ERR_EMPTY;
    m_touched.erase(std::remove(m_touched.begin(), m_touched.end(), face), m_touched.end());
    face->Unlink();
    delete face;
    if (acrossColumns) {
        *first = CreateFace(ll, b0, b1, ul, kind);
        *second = CreateFace(b0, lr, ur, b1, kind);
    } else {
        *first = CreateFace(ll, lr, b1, b0, kind);
        *second = CreateFace(b0, b1, ur, ul, kind);
    }
    return KRT_OK;
}

// ---- Topology ----

CDecimatorPoint* CRectangleBuilder::NewPoint(int i, int j)
{
    auto point = std::make_unique<CDecimatorPoint>(m_grid->NodePoint(i, j), m_nextId, i, j);
    m_points->push_back(point.get());
    m_queued.push_back(0);
    ++m_nextId;
    return point.release();
}

void CRectangleBuilder::Queue(CDecimatorPoint* p)
{
    if (m_queued[p->id]) return;
    m_queued[p->id] = 1;
    m_work.push_back(p);
}

CDecimatorEdge* CRectangleBuilder::FindEdgeAt(const CDecimatorPoint& p, int dir) const
{
    return DECEdgeHolding(dir == DEC_ALONG_Y ? *m_columnEdges : *m_rowEdges, p.Line(dir), p, dir);
}

CDecimatorPoint* CRectangleBuilder::GetNodePoint(int i, int j)
{
    if (!m_grid->IsCovered(i, j)) return NewPoint(i, j);
    const CDecimatorPoint probe(0.0f, 0.0f, 0.0f, -1, i, j);
    for (int dir : {DEC_ALONG_Y, DEC_ALONG_X}) {
        CDecimatorEdge* edge = FindEdgeAt(probe, dir);
        if (!edge) continue;
        switch (CDecimatorEdge::Locate(probe, *edge, dir)) {
        case 2: return edge->start;
        case 3: return edge->end;
        default: break;
        }
        CDecimatorEdgeMap& map = dir == DEC_ALONG_Y ? *m_columnEdges : *m_rowEdges;
        return CDecimatorEdge::Split(edge, NewPoint(i, j), dir, probe.Line(dir), map, &m_touched);
    }
    return nullptr;
}

std::vector<CDecimatorEdge*> CRectangleBuilder::BuildSide(CDecimatorPoint* a, CDecimatorPoint* b, int dir)
{
    CDecimatorEdgeMap& map = dir == DEC_ALONG_Y ? *m_columnEdges : *m_rowEdges;
    const int key = a->Line(dir), from = a->Along(dir), to = b->Along(dir);
    std::vector<CDecimatorEdge*> side, fresh;
    CDecimatorPoint* cur = a;
    auto bridge = [&](CDecimatorPoint* next) {
        CDecimatorEdge* e = CDecimatorEdge::Connect(cur, next, dir);
        side.push_back(e);
        fresh.push_back(e);
    };
    auto line = map.find(key);
    if (line != map.end()) {
        // The line's edges are kept by start, so the ones between a and b come in order.
        for (auto it = line->second.lower_bound(from); it != line->second.end() && it->first < to; ++it) {
            CDecimatorEdge* e = it->second;
            if (e->end->Along(dir) > to) break;
            if (cur->Along(dir) != e->start->Along(dir)) bridge(e->start);
            side.push_back(e);
            cur = e->end;
        }
    }
    if (cur->Along(dir) != to) bridge(b);
    DECAddEdges(map, key, fresh);
    return side;
}

CDecimatorFace* CRectangleBuilder::CreateFace(CDecimatorPoint* seed, CDecimatorPoint* c10, CDecimatorPoint* c11,
                                              CDecimatorPoint* c01, unsigned char kind)
{
    auto* face = new CDecimatorFace;
    face->kind = kind;
    face->bottom = BuildSide(seed, c10, DEC_ALONG_X);
    for (CDecimatorEdge* e : face->bottom) e->lowFace = face;
    face->left = BuildSide(seed, c01, DEC_ALONG_Y);
    for (CDecimatorEdge* e : face->left) e->lowFace = face;
    face->top = BuildSide(c01, c11, DEC_ALONG_X);
    for (CDecimatorEdge* e : face->top) e->highFace = face;
    face->right = BuildSide(c10, c11, DEC_ALONG_Y);
    for (CDecimatorEdge* e : face->right) e->highFace = face;
    return face;
}

// The corner on the seed's line at `target`: the chain's corner when the rectangle reached it, else the point of
// the out chain at target, else the node's point (which may split an edge).
CDecimatorPoint* CRectangleBuilder::CornerAlong(CDecimatorPoint* seed, CDecimatorPoint* corner, int target, int dir)
{
    if (corner && corner->Along(dir) == target) return corner;
    for (CDecimatorPoint* p = seed;;) {
        CDecimatorEdge* e = dir == DEC_ALONG_X ? p->rightOut : p->upOut;
        if (!e) break;
        p = e->end;
        if (p->Along(dir) == target) return p;
        if (p->Along(dir) > target) break;
    }
    return dir == DEC_ALONG_X ? GetNodePoint(target, seed->j) : GetNodePoint(seed->i, target);
}

void CRectangleBuilder::CoverRectangle(int i0, int j0, int i1, int j1)
{
    for (int i = i0; i <= i1; ++i)
        for (int j = j0; j <= j1; ++j) m_grid->SetCovered(i, j);
    for (int i = i0; i < i1; ++i)
        for (int j = j0; j < j1; ++j) m_cellTaken[static_cast<std::size_t>(i) * m_lastRow + j] = true;
}

// Withdraws the far lines of the grown rectangle until none of its cells lies inside a face: all columns from the
// first taken cell's column on, or all rows from the first taken cell's row on, whichever keeps more cells; the
// smaller rectangle is tested again. False when the seed's own cell is taken (nothing can grow from it).
bool CRectangleBuilder::KeepOffFaces()
{
    if (m_cellTaken[static_cast<std::size_t>(m_i0) * m_lastRow + m_j0]) return false;
    for (;;) {
        int firstColumn = m_i1, firstRow = m_j1;
        for (int i = m_i0; i < m_i1; ++i)
            for (int j = m_j0; j < m_j1; ++j)
                if (m_cellTaken[static_cast<std::size_t>(i) * m_lastRow + j]) {
                    firstColumn = std::min(firstColumn, i);
                    firstRow = std::min(firstRow, j);
                }
        if (firstColumn == m_i1 && firstRow == m_j1) return true;
        if ((firstColumn - m_i0) * (m_j1 - m_j0) >= (m_i1 - m_i0) * (firstRow - m_j0))
            m_i1 = firstColumn;
        else
            m_j1 = firstRow;
        RetestAfterShrink();
    }
}

// ---- Growth ----

bool CRectangleBuilder::AspectHolds(int w, int h) const
{
    if (h < w && double(h) / w < m_aspectRatio) return false;
    if (w < h && double(w) / h < m_aspectRatio) return false;
    return true;
}

void CRectangleBuilder::GrowRectangle(CDecimatorPoint* seed, bool relief, bool boundary)
{
    m_i0 = m_i1 = seed->i;
    m_j0 = m_j1 = seed->j;
    m_growColumns = m_growRows = true;
    m_columnLimit = m_rowLimit = m_columnStop = m_rowStop = -1;
    m_columnHit = m_rowHit = false;
    m_reliefSeed = relief;
    m_boundarySeed = boundary;
    m_testedI1 = m_testedJ1 = -1;
    m_columnCorner = m_rowCorner = nullptr;
    // An existing chain along row j0 ends where a face above it begins (its first point with a y-edge upward).
    if (seed->rightOut) {
        CDecimatorPoint* p = seed->rightOut->end;
        while (!p->upOut && p->rightOut) p = p->rightOut->end;
        if (p->upOut) m_columnCorner = p;
        m_columnLimit = p->i - m_i0;
    }
    if (seed->upOut) {
        CDecimatorPoint* p = seed->upOut->end;
        while (!p->rightOut && p->upOut) p = p->upOut->end;
        if (p->rightOut) m_rowCorner = p;
        m_rowLimit = p->j - m_j0;
    }
    const bool flat = !relief && !boundary;
    for (int step = 1; m_growColumns || m_growRows; ++step) {
        m_columnHit = m_rowHit = false;
        ExtendColumn(step, m_columnCorner);
        ExtendRow(step, m_rowCorner);
        if ((m_columnStop >= 0 || m_rowStop >= 0) && m_growColumns && m_growRows) {
            if (m_columnStop < 0) {
                m_growRows = false;
            } else if (m_rowStop < 0) {
                m_growColumns = false;
            } else if (m_rowStop > m_columnStop) {
                m_growColumns = false;
                if (relief) m_i1 = m_i0 + m_rowStop;
            } else if (m_rowStop < m_columnStop) {
                m_growRows = false;
                if (relief) m_j1 = m_j0 + m_columnStop;
            } else {
                if (m_columnStop < m_i1 - m_i0) m_growColumns = false;
                m_growRows = false;
            }
            if (flat && m_columnHit) {
                --m_i1;
                m_growColumns = false;
            }
            if (flat && m_rowHit) {
                --m_j1;
                m_growRows = false;
            }
        }
        if (m_growColumns && m_growRows) continue;
        if (!AspectHolds(m_i1 - m_i0, m_j1 - m_j0)) {
            while (m_i1 > m_i0 && m_j1 > m_j0 && !AspectHolds(m_i1 - m_i0, m_j1 - m_j0))
                m_i1 - m_i0 >= m_j1 - m_j0 ? --m_i1 : --m_j1;
            m_growColumns = m_growRows = false;
        }
    }
    RetestAfterShrink();
}

// A rectangle made smaller after its last test (a withdrawn line, a resolved stop) is tested again, and made
// smaller still, its longer side first, until it passes.
void CRectangleBuilder::RetestAfterShrink()
{
    for (;;) {
        const int w = m_i1 - m_i0, h = m_j1 - m_j0;
        if (w <= 0 || h <= 0) return;
        if (AspectHolds(w, h) && ((m_i1 == m_testedI1 && m_j1 == m_testedJ1) || CheckCurrent())) return;
        w >= h ? --m_i1 : --m_j1;
    }
}

// Whether node (i, j) ends a scan by its kind; *hit is set when a flat seed meets a relief node.
bool CRectangleBuilder::KindStops(int i, int j, bool* hit) const
{
    const bool relief = m_grid->IsRelief(i, j);
    if (m_reliefSeed) return !relief;
    if (m_boundarySeed) return !relief && !m_grid->IsBoundary(i, j);
    if (relief) *hit = true;
    return relief;
}

void CRectangleBuilder::ExtendColumn(int step, const CDecimatorPoint* columnCorner)
{
    ExtendLine(true, step, columnCorner);
}

void CRectangleBuilder::ExtendRow(int step, const CDecimatorPoint* rowCorner) { ExtendLine(false, step, rowCorner); }

// When rows stop growing, a column stop below the final top row ends the columns too.
void CRectangleBuilder::SettleColumns()
{
    if (!m_growColumns || m_columnStop < 0 || m_columnStop >= m_j1 - m_j0) return;
    m_growColumns = false;
    if (m_columnHit) {
        --m_i1;
        m_columnHit = false;
    }
}

// One step across columns (the new column scanned upward from row j0) or rows (the new row scanned rightward from
// column i0): mirror images, except that rows stopping in the scan also settle the columns. "Along" is the
// growing direction, "across" the other one.
void CRectangleBuilder::ExtendLine(bool columns, int step, const CDecimatorPoint* corner)
{
    bool& grow = columns ? m_growColumns : m_growRows;
    const bool& acrossGrows = columns ? m_growRows : m_growColumns;
    int& far = columns ? m_i1 : m_j1;
    const int acrossStart = columns ? m_j0 : m_i0, acrossFar = columns ? m_j1 : m_i1;
    const int last = columns ? m_lastColumn : m_lastRow, acrossLast = columns ? m_lastRow : m_lastColumn;
    int& stop = columns ? m_columnStop : m_rowStop;
    const int limit = columns ? m_columnLimit : m_rowLimit;
    bool& hit = columns ? m_columnHit : m_rowHit;
    auto node = [columns](int along, int across) {
        return columns ? CIndexPair{along, across} : CIndexPair{across, along};
    };
    auto settle = [&] {
        if (!columns) SettleColumns();
    };
    if (!grow) return;
    if (far == last) {
        grow = false;
        return;
    }
    ++far;
    if (step == limit && corner) {
        // The rectangle reached the face that begins beyond the chain: the line stays, unscanned.
        grow = false;
        settle();
        return;
    }
    if (!m_reliefSeed && !m_boundarySeed)
        for (int b = acrossStart; b <= acrossFar; ++b) {
            const CIndexPair n = node(far, b);
            if (m_grid->IsRelief(n.i, n.j)) {
                --far;
                grow = false;
                return;
            }
        }
    bool tested = false;
    for (int k = 0; k <= step; ++k) {
        const int b = acrossStart + k;
        if (b > acrossLast || (!acrossGrows && b > acrossFar)) break;
        const CIndexPair n = node(far, b);
        if (KindStops(n.i, n.j, &hit)) {
            stop = k;
            break;
        }
        if (m_grid->IsCovered(n.i, n.j)) {
            if (step > limit) {
                if (!IsPassable(n.i, n.j, columns ? DEC_ALONG_Y : DEC_ALONG_X)) {
                    stop = k;
                    grow = false;
                    settle();
                    break;
                }
            } else if (k > 0) {
                stop = k;
                break;
            }
        }
        // The rectangle test does not depend on the node: once per scan.
        if (!tested) {
            tested = true;
            if (!CheckCurrent()) {
                --far;
                grow = false;
                settle();
                break;
            }
        }
    }
    if (!acrossGrows && grow) {
        if (stop >= 0 && stop < acrossFar - acrossStart) grow = false;
        if (hit) {
            --far;
            grow = false;
            hit = false;
        }
    }
}

bool CRectangleBuilder::IsPassable(int i, int j, int dir) const
{
    const CDecimatorPoint probe(0.0f, 0.0f, 0.0f, -1, i, j);
    const CDecimatorEdge* edge = FindEdgeAt(probe, dir);
    if (!edge) return true;
    const int where = CDecimatorEdge::Locate(probe, *edge, dir);
    return where != 0 && where != 2;
}

bool CRectangleBuilder::CheckCurrent() { return CheckRectangle(m_i0, m_j0, m_i1, m_j1); }

bool CRectangleBuilder::CheckRectangle(int i0, int j0, int i1, int j1)
{
    const int w = i1 - i0, h = j1 - j0;
    if (w > 1 || h > 1) {
        const double dx = w * m_grid->GetCell(), dy = h * m_grid->GetCell();
        if (dx * dx + dy * dy > m_limitingLength * m_limitingLength) return false;
    }
    const CVec3d p00 = m_grid->LocalPoint(i0, j0), p10 = m_grid->LocalPoint(i1, j0);
    const CVec3d p01 = m_grid->LocalPoint(i0, j1), p11 = m_grid->LocalPoint(i1, j1);
    const bool pass = CheckChord(p00, p10, DEC_ALONG_X, j0, i0 + 1, i1 - 1) &&
                      CheckChord(p01, p11, DEC_ALONG_X, j1, i0 + 1, i1 - 1) &&
                      CheckChord(p00, p01, DEC_ALONG_Y, i0, j0 + 1, j1 - 1) &&
                      CheckChord(p10, p11, DEC_ALONG_Y, i1, j0 + 1, j1 - 1) &&
                      (i0 == i1 || CheckInterior(i0, j0, i1, j1));
    if (pass && i0 == m_i0 && j0 == m_j0) {
        m_testedI1 = i1;
        m_testedJ1 = j1;
    }
    return pass;
}

bool CRectangleBuilder::CheckChord(const CVec3d& a, const CVec3d& b, int dir, int line, int from, int to) const
{
    if (from > to) return true;
    // In the line's vertical plane (s along the line, z up) the chord's normal is (-dz, ds).
    const double ds = dir == DEC_ALONG_X ? b.x - a.x : b.y - a.y;
    double ns = -(b.z - a.z), nz = ds;
    const double len = std::hypot(ns, nz);
    if (len > 0) {
        ns /= len;
        nz /= len;
    }
    for (int k = from; k <= to; ++k) {
        const CVec3d n = dir == DEC_ALONG_X ? m_grid->LocalPoint(k, line) : m_grid->LocalPoint(line, k);
        const double s = dir == DEC_ALONG_X ? n.x - a.x : n.y - a.y;
        if (std::fabs(ns * s + nz * (n.z - a.z)) > m_chordalDeviation) return false;
    }
    return true;
}

// Smallest and largest height of the rectangle. Growth adds one column or row at a time, so the range of the
// previous rectangle is extended by the new line instead of measured again.
void CRectangleBuilder::HeightRange(int i0, int j0, int i1, int j1, float* lo, float* hi)
{
    RangeCache& c = m_range;
    const bool same = c.i0 == i0 && c.j0 == j0;
    auto scan = [&](int a0, int b0, int a1, int b1) {
        for (int i = a0; i <= a1; ++i)
            for (int j = b0; j <= b1; ++j) {
                const float z = m_grid->Z(i, j);
                c.lo = std::min(c.lo, z);
                c.hi = std::max(c.hi, z);
            }
    };
    if (same && c.i1 == i1 && c.j1 == j1) {
    } else if (same && c.j1 == j1 && c.i1 + 1 == i1) {
        scan(i1, j0, i1, j1);
    } else if (same && c.i1 == i1 && c.j1 + 1 == j1) {
        scan(i0, j1, i1, j1);
    } else {
        c.lo = c.hi = m_grid->Z(i0, j0);
        scan(i0, j0, i1, j1);
    }
    c.i0 = i0;
    c.j0 = j0;
    c.i1 = i1;
    c.j1 = j1;
    *lo = c.lo;
    *hi = c.hi;
}

bool CRectangleBuilder::CheckInterior(int i0, int j0, int i1, int j1)
{
    if (j0 == j1) return true;
    const CVec3d p00 = m_grid->LocalPoint(i0, j0), p10 = m_grid->LocalPoint(i1, j0);
    const CVec3d p01 = m_grid->LocalPoint(i0, j1), p11 = m_grid->LocalPoint(i1, j1);
    CPlane3d upperLeft = CPlane3d::FromThreePoints(p00, p01, p11);
    CPlane3d lowerRight = CPlane3d::FromThreePoints(p00, p11, p10);
    upperLeft.normal.NormalizeAbove(0.0);
    lowerRight.normal.NormalizeAbove(0.0);
    const float zmin =
        std::min(std::min(m_grid->Z(i0, j0), m_grid->Z(i1, j0)), std::min(m_grid->Z(i0, j1), m_grid->Z(i1, j1)));
    const float zmax =
        std::max(std::max(m_grid->Z(i0, j0), m_grid->Z(i1, j0)), std::max(m_grid->Z(i0, j1), m_grid->Z(i1, j1)));
    // Nearly flat: a node between the lowest and highest corner is nearer than their difference to either plane.
    const bool flat = double(zmax) - zmin < m_chordalDeviation;
    if (flat) {
        float lo = 0, hi = 0;
        HeightRange(i0, j0, i1, j1, &lo, &hi);
        if (lo >= zmin && hi <= zmax) return true;
    }
    const long long w = i1 - i0, h = j1 - j0;
    for (int i = i0; i <= i1; ++i)
        for (int j = j0; j <= j1; ++j) {
            if ((i == i0 || i == i1) && (j == j0 || j == j1)) continue;
            const float z = m_grid->Z(i, j);
            if (flat && zmin <= z && z <= zmax) continue;
            const CVec3d n = m_grid->LocalPoint(i, j) - p00;
            // Above the diagonal (i0, j0)-(i1, j1) the upper-left triangle holds the node, below it the lower-right
            // one; a node on the diagonal lies on the edge both share.
            const long long side = (j - j0) * w - h * (i - i0);
            if (side >= 0 && std::fabs(upperLeft.normal.Dot(n)) > m_chordalDeviation) return false;
            if (side <= 0 && std::fabs(lowerRight.normal.Dot(n)) > m_chordalDeviation) return false;
        }
    return true;
}

void CRectangleBuilder::MarkBoundary(const CDecimatorFace* face, bool relief)
{
    CDecimatorPoint* c01 = face->UpperLeft();
    CDecimatorPoint* c10 = face->LowerRight();
    if (relief) {
        if (!m_grid->IsRelief(c01->i, c01->j)) m_grid->SetBoundary(c01->i, c01->j);
        if (!m_grid->IsRelief(c10->i, c10->j)) m_grid->SetBoundary(c10->i, c10->j);
        return;
    }
    const int i0 = c01->i, j1 = c01->j, i1 = c10->i, j0 = c10->j;
    if (!m_grid->IsRelief(i0, j1) && j1 + 1 <= m_lastRow &&
        (m_grid->IsRelief(i0, j1 + 1) || m_grid->IsRelief(i0 + 1, j1 + 1) || m_grid->IsRelief(i0 + 1, j1))) {
        m_grid->SetBoundary(i0, j1);
        MarkAlongChains(c01);
    }
    if (!m_grid->IsRelief(i1, j0) && i1 + 1 <= m_lastColumn &&
        (m_grid->IsRelief(i1 + 1, j0) || m_grid->IsRelief(i1 + 1, j0 + 1) || m_grid->IsRelief(i1, j0 + 1))) {
        m_grid->SetBoundary(i1, j0);
        MarkAlongChains(c10);
    }
}

// Flat nodes along the two chains leaving a boundary corner that have a relief node above (right chain) or to
// the right (up chain) become boundary nodes; each chain ends at its first point that starts an edge the other way.
void CRectangleBuilder::MarkAlongChains(const CDecimatorPoint* corner)
{
    const int ic = corner->i, jc = corner->j;
    const CDecimatorPoint* p = corner;
    while (p->rightOut) {
        p = p->rightOut->end;
        if (p->upOut) break;
    }
    if (jc + 1 <= m_lastRow)
        for (int i = ic + 1; i <= p->i; ++i)
            if (!m_grid->IsRelief(i, jc) && m_grid->IsRelief(i, jc + 1)) m_grid->SetBoundary(i, jc);
    p = corner;
    while (p->upOut) {
        p = p->upOut->end;
        if (p->rightOut) break;
    }
    if (ic + 1 <= m_lastColumn)
        for (int j = jc + 1; j <= p->j; ++j)
            if (!m_grid->IsRelief(ic, j) && m_grid->IsRelief(ic + 1, j)) m_grid->SetBoundary(ic, j);
}

/*
 * Turns a quadtree over a surface's (u, v) domain into a triangle mesh by balancing the tree,
 * numbering its corners, cutting the leaves into triangles and evaluating the surface at each
 * numbered pair. The order matters: the triangle step rejects a side with more than two
 * neighbours, and it reads the vertex ids that numbering stored in the leaves themselves, taking
 * corners from the leaf and side middles from its neighbours. Those ids also index the (u, v)
 * array from which the vertex table is built. A tree split after numbering therefore has to be
 * numbered again. A separate brute-force route meshes leaf by leaf without balancing or ids.
 */
#include "kernel/mesh/quad_mesh.h"

#include <cstdlib>

#include "kernel/foundation/nlib_data.h"
#include "kernel/foundation/ring.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/triangle_query.h"
#include "kernel/mesh/indexed_mesh.h"
#include "kernel/mesh/mesh_finalize.h"
#include "platform/nlib/nlib_query.h"

namespace {

int countSide(int side, const QuadNode* leaf)
{
    int count = 0;
    FACETQuadCountSideLeaves(side, leaf, &count);
    return count;
}

// The four side lists of a leaf; freed by the caller whatever the status.
int sideLists(const QuadNode* leaf, QuadRingNode* lists[4])
{
    for (int d = 0; d < 4; ++d) {
        const int status = FACETQuadSideLeaves(d, leaf, &lists[d]);
        // Lists after the failing side keep whatever the caller put there, so callers start from
        // an array of nulls and can free all four in one go.
        if (status != KRT_OK) return status;
    }
    return KRT_OK;
}

void freeSideLists(QuadRingNode* lists[4])
{
    for (int d = 0; d < 4; ++d) LSTNodeFreeAll(&lists[d]);
}

// Evaluates the surface at (u, v), snapping onto the domain first when the pair lies outside.
int evaluate(const NlibSurface* surface, double u, double v, MeshVertex* vertex)
{
    NlibPoint p{};
    if (N_surevn(surface, u, v, 1, 2, &p) != 0) {
        // u and v are local copies, so the snap leaves the caller's pair as it was; only the
        // second evaluation sees the moved values.
        const int status = NLIBSnapToSurfaceDomain(surface, &u, &v);
        if (status != KRT_OK) return status;
        N_surevn(surface, u, v, 1, 2, &p);
    }
    vertex->x = p.x;
    vertex->y = p.y;
    vertex->z = p.z;
    return KRT_OK;
}

} // namespace

// ---- Balance and numbering ----

int FACETQuadLeafOkSouthNorth(const QuadNode* leaf) { return countSide(0, leaf) < 3 && countSide(2, leaf) < 3; }

// Two neighbours still pass, here and in the south-north test, because a cell type has room for
// one middle vertex per side; a third would leave a corner on the side that no fan could use.
int FACETQuadLeafOkEastWest(const QuadNode* leaf) { return countSide(1, leaf) < 3 && countSide(3, leaf) < 3; }

int FACETQuadBalance(QuadNode* root)
{
    if (!root) return KRT_ERR_ARG;
    bool splitAny = true;
    // Splitting a leaf gives its neighbours more leaves along their sides, including neighbours
    // already checked in this pass. The tree is therefore listed afresh until a whole pass splits
    // nothing.
    while (splitAny) {
        splitAny = false;
        QuadRingNode* pending = nullptr;
        int status = FACETQuadListLeaves(root, &pending);
        while (status == KRT_OK && pending) {
            QuadRingNode* head = nullptr;
            LSTNodePop(&pending, &head);
            QuadNode* leaf = head->cell;
            std::free(head);
            const int okSouthNorth = FACETQuadLeafOkSouthNorth(leaf);
            const int okEastWest = FACETQuadLeafOkEastWest(leaf);
            if (okSouthNorth && okEastWest) continue;
            // 1 cuts in u for south or north, 2 cuts in v for east or west, 3 does both. If the
            // south neighbours span 1/2, 1/4 and 1/4 of the leaf, kind 1 leaves one half touching
            // one of them and the other half touching two.
            const int kind = !okSouthNorth && !okEastWest ? 3 : (!okSouthNorth ? 1 : 2);
            status = FACETQuadSplitLeaf(kind, leaf, &pending);
            splitAny = true;
        }
        // Empty after a full pass; after a failed split it still holds the leaves not yet visited.
        LSTNodeFreeAll(&pending);
        if (status != KRT_OK) return status;
    }
    return KRT_OK;
}

int FACETQuadNumberVertices(QuadNode* root, int* count, ElemArray** uv)
{
    if (!root || !count || !uv) return KRT_ERR_ARG;
    QuadRingNode* leaves = nullptr;
    int status = FACETQuadListLeaves(root, &leaves);
    const int leafCount = LSTNodeCount(leaves);
    // -1 stands for "no id yet". Clearing every leaf first keeps ids from an earlier numbering
    // from being taken for shared ones.
    LSTForEachNode(leaves, [](QuadRingNode* n) {
        for (int& id : n->cell->cornerIds) id = -1;
    });
    ElemArray* values = nullptr;
    if (status == KRT_OK) status = ARRCreate(sizeof(double), 2 * leafCount, 2 * leafCount, &values);
    int next = 0;
    if (status == KRT_OK) {
        status = LSTForEachNodeWhileOk(leaves, [&](QuadRingNode* n) {
            QuadNode* leaf = n->cell;
            QuadRingNode* lists[4] = {};
            int s = sideLists(leaf, lists);
            for (int k = 0; k < 4 && s == KRT_OK; ++k) {
                QuadRingNode* lastOfP = nullptr;
                // Corner k lies between side k + 3 and side k (mod 4), and the neighbours nearest
                // to it are the last on the former and the first on the latter. For k = 0, the
                // south-west corner, these are the last western leaf, which meets it with its
                // corner 1, and the first southern leaf, which meets it with its corner 3.
                LSTNodeLast(lists[(k + 3) % 4], &lastOfP);
                QuadNode* before = lastOfP ? lastOfP->cell : nullptr;
                QuadNode* after = lists[k] ? lists[k]->cell : nullptr;
                int32_t* beforeId = before ? &before->cornerIds[(k + 1) % 4] : nullptr;
                int32_t* afterId = after ? &after->cornerIds[(k + 3) % 4] : nullptr;
                int32_t& id = leaf->cornerIds[k];
                if (id == -1 && beforeId && *beforeId != -1) id = *beforeId;
                if (id == -1 && afterId && *afterId != -1) id = *afterId;
                // Neither neighbour has an id, so the corner is new. Its u and v are appended just
                // as next is taken, which keeps vertex id at elements 2 * id and 2 * id + 1.
                if (id == -1) {
                    Point3 corner{};
                    FACETQuadCorner(k, leaf, &corner);
                    s = ARRAppend(&corner.x, values);
                    if (s == KRT_OK) s = ARRAppend(&corner.y, values);
                    id = next++;
                }
                // Writing the id into both neighbours is what lets them reuse it when their own
                // turn comes, instead of making a second vertex at the same place.
                if (beforeId) *beforeId = id;
                if (afterId) *afterId = id;
            }
            freeSideLists(lists);
            return s;
        });
    }
    LSTNodeFreeAll(&leaves);
    if (status != KRT_OK) {
        // Ids already written stay in the leaves, but without the array they mean nothing; the
        // next numbering resets them.
        ARRFree(values);
        return status;
    }
    *count = next;
    *uv = values;
    return KRT_OK;
}

// ---- Cells ----

int FACETQuadCellType(const QuadNode* leaf, int* type, int middle[4])
{
    if (!leaf || !FACETQuadIsLeaf(leaf) || !type || !middle) return KRT_ERR_ARG;
    QuadRingNode* lists[4] = {};
    int status = sideLists(leaf, lists);
    int mask = 0;
    for (int d = 0; d < 4 && status == KRT_OK; ++d) {
        const int n = LSTNodeCount(lists[d]);
        middle[d] = -1;
        // A third neighbour means the tree was not balanced. The loop ends here and *type stays
        // unset, though middle may be partly filled.
        if (n > 2) status = KRT_ERR_ARG;
        if (n == 2) {
            mask |= 1 << d;
            // The first neighbour's corner diagonal to d sits at the middle of the side: for south
            // (d = 0) that is the north-east corner (2) of the western neighbour. The id is right
            // only after numbering. Two neighbours on both south and north give mask 1 + 4 = 5.
            middle[d] = lists[d]->cell->cornerIds[(d + 2) % 4];
        }
    }
    freeSideLists(lists);
    if (status == KRT_OK) *type = mask;
    return status;
}

int FACETQuadSideMidPoint(int side, const QuadNode* leaf, Point3* out)
{
    if (!leaf || !FACETQuadIsLeaf(leaf) || !out || side < 0 || side > 3) return KRT_ERR_ARG;
    QuadRingNode* list = nullptr;
    int status = FACETQuadSideLeaves(side, leaf, &list);
    if (status == KRT_OK && LSTNodeCount(list) != 2) status = KRT_ERR_ARG;
    // Picks the same corner as the cell type does, but takes its coordinates, so this works on a
    // tree that has not been numbered.
    if (status == KRT_OK) status = FACETQuadCorner((side + 2) % 4, list->cell, out);
    LSTNodeFreeAll(&list);
    return status;
}

int FACETQuadCellTriangles(const QuadNode* leaf, int* count, ElemArray* indices)
{
    if (!FACETQuadIsLeaf(leaf) || !count || !indices) return KRT_ERR_ARG;
    int type = 0, middle[4] = {};
    int status = FACETQuadCellType(leaf, &type, middle);
    if (status != KRT_OK) return status;
    // Slots 0 to 3 are the corners and slot 4 + d is the middle of side d. A slot whose side has
    // no middle holds -1, so the fan for a type may name only the middles whose bits are set in
    // it.
    const int ids[8] = {leaf->cornerIds[0], leaf->cornerIds[1], leaf->cornerIds[2], leaf->cornerIds[3],
                        middle[0],          middle[1],          middle[2],          middle[3]};
    const QuadFan& fan = kQuadFans[type];
    for (int t = 0; t < fan.count && status == KRT_OK; ++t)
        for (int k = 0; k < 3 && status == KRT_OK; ++k) status = ARRAppend(&ids[fan.ids[t][k]], indices);
    // On failure, indices appended so far stay in the array; FACETQuadTriangles then drops the
    // whole array.
    if (status == KRT_OK) *count = fan.count;
    return status;
}

int FACETQuadTriangles(const QuadNode* root, int* count, ElemArray** indices)
{
    if (!root || !count || !indices) return KRT_ERR_ARG;
    int nodes = 0;
    FACETQuadNodeCount(root, &nodes);
    ElemArray* array = nullptr;
    int status = ARRCreate(sizeof(int), 6 * nodes, nodes, &array);
    if (status != KRT_OK) return status;
    QuadRingNode* leaves = nullptr;
    status = FACETQuadListLeaves(root, &leaves);
    int total = 0;
    if (status == KRT_OK) {
        status = LSTForEachNodeWhileOk(leaves, [&](QuadRingNode* n) {
            int added = 0;
            const int s = FACETQuadCellTriangles(n->cell, &added, array);
            total += added;
            return s;
        });
    }
    LSTNodeFreeAll(&leaves);
    if (status != KRT_OK) {
        ARRFree(array);
        return status;
    }
    *count = total;
    *indices = array;
    return KRT_OK;
}

// ---- Meshes ----

int FACETMeshUntrimmedQuadtree(const wchar_t* name, const KdrSurface* surface, QuadNode* root, Mesh** out)
{
    if (!surface || !surface->surface || !root || !out) return KRT_ERR_ARG;
    int status = FACETQuadBalance(root);
    int vertexCount = 0;
    ElemArray* uv = nullptr;
    if (status == KRT_OK) status = FACETQuadNumberVertices(root, &vertexCount, &uv);
    // A failed numbering hands out no array, so there is nothing to free yet.
    if (status != KRT_OK) return status;
    ElemArray* indices = nullptr;
    int triangles = 0;
    status = FACETQuadTriangles(root, &triangles, &indices);
    if (status == KRT_OK) status = FACETMeshFromUv(name, surface, uv, vertexCount, indices, out);
    ARRFree(uv);
    ARRFree(indices);
    return status;
}

int FACETMeshFromUv(const wchar_t* name, const KdrSurface* surface, const ElemArray* uv, int vertexCount,
                    const ElemArray* indices, Mesh** out)
{
    if (!surface || !surface->surface || !uv || !indices || !out || uv->count < 2 * vertexCount) return KRT_ERR_ARG;
    int status = KRT_OK;
    // At least one element is requested because calloc may return null for a size of zero, which
    // would look like running out of memory.
    auto* table = static_cast<MeshVertex*>(std::calloc(vertexCount > 0 ? vertexCount : 1, sizeof(MeshVertex)));
    if (!table) status = KRT_ERR_NOMEM;
    const auto* values = static_cast<const double*>(uv->data);
    for (int k = 0; k < vertexCount && status == KRT_OK; ++k)
        status = evaluate(surface->surface, values[2 * k], values[2 * k + 1], &table[k]);
    Mesh* mesh = nullptr;
    if (status == KRT_OK) status = MESHCreateFromVertexTable(name, indices, vertexCount, &table, &mesh);
    std::free(table); // null once the mesh took it over
    if (status == KRT_OK) *out = mesh;
    return status;
}

// The tree is neither balanced nor changed: each leaf uses only its own four corners, so where
// leaves of different size meet, the larger one ignores the corner on its side and a gap can show.
int FACETBruteForceMesh(const KdrSurface* surface, const QuadNode* root, Mesh** out)
{
    // Tested before the other arguments, so a missing tree succeeds and leaves *out untouched; a
    // caller has to set *out beforehand to tell the cases apart.
    if (!root) return KRT_OK;
    if (!surface || !surface->surface || !out) return KRT_ERR_ARG;
    int nodes = 0;
    FACETQuadNodeCount(root, &nodes);
    const int32_t capacity = 2 * nodes;
    Mesh* mesh = nullptr;
    int status = MESHCreate(L"BFMesh", &capacity, &mesh);
    if (status != KRT_OK) return status;
    QuadRingNode* leaves = nullptr;
    status = FACETQuadListLeaves(root, &leaves);
    if (status == KRT_OK) {
        LSTForEachNode(leaves, [&](QuadRingNode* n) {
            Point3 at[4];
            for (int c = 0; c < 4; ++c) {
                Point3 uv{};
                FACETQuadCorner(c, n->cell, &uv);
                NlibPoint p{};
                N_surevn(surface->surface, uv.x, uv.y, 1, 2, &p);
                at[c] = {p.x, p.y, p.z};
            }
            // Both halves share the diagonal from corner 0 to corner 2 and run the same way round.
            const int halves[2][3] = {{0, 1, 2}, {2, 3, 0}};
            for (const auto& half : halves) {
                const Point3 corners[3] = {at[half[0]], at[half[1]], at[half[2]]};
                Point3 normal{};
                // A half without a normal is left out, while the other half of the leaf is still
                // tried.
                if (!G3DTriangleNormal(&corners[0], &corners[1], &corners[2], &normal)) continue;
                MESHAddTriangle(corners, &normal, mesh);
            }
        });
    }
    LSTNodeFreeAll(&leaves);
    if (status == KRT_OK) status = MESHFinalize(mesh);
    if (status != KRT_OK) {
        MESHFree(&mesh);
        return status;
    }
    *out = mesh;
    return KRT_OK;
}

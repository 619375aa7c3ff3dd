// Part transforms, array copies, stock parts and statistics.

#include "kernel/mesh/part_transform.h"

#include <cwchar>

#include "kernel/curves/nlib_records.h"
#include "kernel/foundation/box.h"
#include "kernel/foundation/report.h"
#include "kernel/foundation/run_state.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/tolerance.h"
#include "kernel/foundation/vector.h"
#include "kernel/mesh/mesh_query.h"
#include "kernel/mesh/mesh_transform.h"
#include "kernel/mesh/stock_mesh.h"

namespace {

// Tells whether there is anything to transform; PARTRotate and PARTMirror use it to leave box and
// stamp alone on a part without meshes.
bool hasMeshes(const PartGeom* part) { return part && part->meshes && part->meshes->head; }

bool listHoldsMeshes(const PartGeom* part, const Ring* list) { return part && part->meshes && list && list->head; }

// Calls fn(mesh) on the meshes of the first `count` nodes of the list, so that nodes appended meanwhile are not
// reached; the first non-zero status ends the walk and is returned.
template <typename Fn>
int forFirstMeshes(Ring* list, int count, Fn fn)
{
    // An empty list has no node to start from, and the loop below reads node->data without a
    // check.
    if (!list || !list->head) return KRT_OK;
    RNode* node = list->head;
    // The count, not a return to the head, ends the walk. In a ring of 3 nodes that grows to 6
    // while fn adds copies, just the first 3 are visited.
    for (int k = 0; k < count; ++k, node = node->next) {
        const int status = fn(*static_cast<Mesh**>(node->data));
        if (status != KRT_OK) return status;
    }
    return KRT_OK;
}

// The same over the nodes the list holds when the walk starts.
template <typename Fn>
int forListedMeshes(Ring* list, Fn fn)
{
    // LSTCount runs before the first call of fn, which fixes the number of nodes even when fn adds
    // to this same ring.
    return list && list->head ? forFirstMeshes(list, LSTCount(list), fn) : KRT_OK;
}

// Transforms every mesh while folding their new boxes into the part's, then renews the stamp.
template <typename Fn>
void foldTransform(PartGeom* part, Fn transform)
{
    // The old box has to be emptied first, since a union can only grow and would keep the space
    // the meshes have left. It also means a part without meshes ends with an empty box.
    BOXInit(&part->box);
    NLIBForEachSlot<Mesh>(part->meshes, [&](Mesh*& mesh) {
        transform(mesh);
        // Reads the mesh's own box after the transform, so the transform passed in must leave
        // mesh->box up to date.
        BOXUnion(&part->box, &mesh->box, &part->box);
    });
    part->stamp = KRTNextId();
}

// Transforms the listed meshes, then recomputes the box and renews the stamp.
template <typename Fn>
void listedTransform(PartGeom* part, Ring* list, Fn transform)
{
    // Returning here keeps the stamp unchanged when there is nothing to transform.
    if (!listHoldsMeshes(part, list)) return;
    forListedMeshes(list, [&](Mesh* mesh) -> int {
        transform(mesh);
        return KRT_OK;
    });
    // The list may be a subset, so folding its boxes alone would lose the meshes that stayed put;
    // the box is rebuilt from the whole part.
    PARTUpdateBox(part);
    part->stamp = KRTNextId();
}

// Copies the mesh, transforms the copy and hands it to the part; the copy is freed when the part refuses it.
template <typename Fn>
int addTransformedCopy(const Mesh* mesh, PartGeom* part, Fn transform)
{
    // The source mesh is const and stays as it is. Once PARTAddMesh succeeds the copy belongs to
    // the part and must not be freed here.
    Mesh* copy = nullptr;
    int status = MESHCopy(mesh, &copy);
    if (status != KRT_OK) return status;
    transform(copy);
    status = PARTAddMesh(copy, part);
    if (status != KRT_OK) MESHFree(&copy);
    return status;
}

// `count` rounds of copies of the listed meshes, round k transformed by step k.
template <typename Fn>
int copyRounds(int count, PartGeom* part, Ring* list, Fn transformBy)
{
    // Counted once before the first round, because the list may be the part's own ring and grow
    // with each round. With 2 meshes and 3 rounds this adds 6 copies, giving 8 meshes; a fresh
    // count per round would double the ring each time and give 16.
    const int listed = list->head ? LSTCount(list) : 0;
    for (int k = 1; k <= count; ++k) {
        const int status = forFirstMeshes(list, listed, [&](Mesh* mesh) {
            // Each copy is made from the listed mesh and not from the previous round's copy, so k
            // must carry the whole step and rounding does not build up from round to round.
            return addTransformedCopy(mesh, part, [&](Mesh* copy) { transformBy(copy, k); });
        });
        if (status != KRT_OK) return status;
    }
    return KRT_OK;
}

// Hands out a new part of the type holding the built mesh; on any failure the mesh and the part are freed.
int partHolding(int buildStatus, Mesh* mesh, int type, PartGeom** out)
{
    // Takes over the mesh whatever the build status is, so the stock functions can pass both on
    // without any cleanup of their own.
    if (buildStatus != KRT_OK) {
        MESHFree(&mesh);
        return buildStatus;
    }
    PartGeom* part = nullptr;
    int status = PARTCreate(0, type, &part);
    if (status == KRT_OK) status = PARTAddMesh(mesh, part);
    if (status != KRT_OK) {
        // Adding is the last step that can fail, so at this point the mesh is not yet the part's
        // and the two are freed separately.
        MESHFree(&mesh);
        PARTFree(&part);
        return status;
    }
    *out = part;
    return KRT_OK;
}

// Checks the first `axes` sides, x then y then z, each with its margin added once. A side of 10
// with a margin of -10 comes to 0 and is refused, while a negative margin that leaves enough
// length passes.
bool sidesAtLeast(const Box* box, const double margins[3], int axes)
{
    for (int k = 0; k < axes; ++k)
        if (box->v[k + 3] - box->v[k] + margins[k] < PART_STOCK_MIN_SIDE) return false;
    return true;
}

} // namespace

// Shifts the box along with the meshes instead of folding it, as a translation keeps its size.
void PARTTranslate(PartGeom* part, const Point3* vector)
{
    if (!part || !vector) return;
    NLIBForEachSlot<Mesh>(part->meshes, [vector](Mesh*& mesh) { MESHTranslate(mesh, vector); });
    // An unset box has no real extents, and adding an offset to its limits would be meaningless.
    if (BOXIsSet(&part->box)) {
        for (int k = 0; k < 3; ++k) {
            part->box.v[k] += (*vector)[k];
            part->box.v[k + 3] += (*vector)[k];
        }
    }
    part->stamp = KRTNextId();
}

// The check for meshes matters because the fold starts by emptying the box, which would otherwise
// be lost on a part without any.
void PARTRotate(PartGeom* part, const Point3* point, const Point3* axis, double angle)
{
    if (!hasMeshes(part)) return;
    foldTransform(part, [&](Mesh* mesh) { MESHRotate(mesh, point, axis, angle); });
}

// The unit-factor test comes before the fold, so neither the box nor the stamp is touched when
// nothing would change.
void PARTScale(PartGeom* part, double factor)
{
    if (!part || TOLEqual(factor, 1.0)) return;
    foldTransform(part, [factor](Mesh* mesh) { MESHScaleUniform(mesh, factor); });
}

void PARTScaleXYZ(PartGeom* part, double fx, double fy, double fz)
{
    if (!part) return;
    foldTransform(part, [&](Mesh* mesh) { MESHScale(mesh, fx, fy, fz); });
}

void PARTTransformByFrame(int outOfFrame, PartGeom* part, const Csys* frame)
{
    if (!part || !frame) return;
    foldTransform(part, [&](Mesh* mesh) { MESHTransformByFrame(outOfFrame, mesh, frame); });
}

int PARTTransformToAxes(PartGeom* part, const Point3* origin, const Point3* xDir, const Point3* yDir)
{
    if (!part || !origin || !xDir || !yDir) return KRT_ERR_ARG;
    Csys frame{*origin, {}};
    // Degenerate directions would give an all-zero frame that collapses every mesh onto one point.
    const int status = FRAMEFromXY(xDir, yDir, &frame.axes);
    if (status != KRT_OK) return status;
    // The 0 selects the way into the frame. With origin (5, 0, 0) and axes along the world's, a
    // point at (7, 1, 0) ends at (2, 1, 0).
    PARTTransformByFrame(0, part, &frame);
    return KRT_OK;
}

// Passes the part's own ring as the list; the bounded walk in forFirstMeshes keeps the new mirror
// images from being mirrored again.
int PARTMirror(int copy, PartGeom* part, int plane, const Point3* point)
{
    if (!hasMeshes(part)) return KRT_OK;
    return PARTMirrorMeshes(copy, part, plane, point, part->meshes);
}

// Picks a point of the box and translates by its negative. For a box from (0, 0, 2) to (10, 20,
// 8), the lower right anchor with bottom set gives (10, 0, 2), so the part moves by (-10, 0, -2).
void PARTMoveToOrigin(PartGeom* part, int bottom, int anchor)
{
    if (!part) return;
    const Box& b = part->box;
    Point3 at{};
    switch (anchor) {
    case PART_ANCHOR_CENTRE: at = {(b.v[0] + b.v[3]) * 0.5, (b.v[1] + b.v[4]) * 0.5, 0}; break;
    case PART_ANCHOR_LOWER_LEFT: at = {b.v[0], b.v[1], 0}; break;
    case PART_ANCHOR_LOWER_RIGHT: at = {b.v[3], b.v[1], 0}; break;
    case PART_ANCHOR_UPPER_RIGHT: at = {b.v[3], b.v[4], 0}; break;
    case PART_ANCHOR_UPPER_LEFT: at = {b.v[0], b.v[4], 0}; break;
    default: return;
    }
    at.z = bottom ? b.v[2] : b.v[5];
    // The anchor is held by value in `at`, which matters because b refers to the part's box and
    // PARTTranslate changes that box.
    const Point3 vector{-at.x, -at.y, -at.z};
    PARTTranslate(part, &vector);
}

void PARTTranslateMeshes(PartGeom* part, const Point3* vector, Ring* list)
{
    if (!vector) return;
    listedTransform(part, list, [vector](Mesh* mesh) { MESHTranslate(mesh, vector); });
}

void PARTRotateMeshes(PartGeom* part, const Point3* point, const Point3* axis, double angle, Ring* list)
{
    listedTransform(part, list, [&](Mesh* mesh) { MESHRotate(mesh, point, axis, angle); });
}

void PARTScaleMeshes(PartGeom* part, double factor, Ring* list)
{
    if (TOLEqual(factor, 1.0)) return;
    listedTransform(part, list, [factor](Mesh* mesh) { MESHScaleUniform(mesh, factor); });
}

void PARTScaleMeshesXYZ(PartGeom* part, double fx, double fy, double fz, Ring* list)
{
    listedTransform(part, list, [&](Mesh* mesh) { MESHScale(mesh, fx, fy, fz); });
}

int PARTMirrorMeshes(int copy, PartGeom* part, int plane, const Point3* point, Ring* list)
{
    if (!listHoldsMeshes(part, list)) return KRT_OK;
    // One mirror step serves both modes: applied to the listed mesh itself, or to a copy before
    // the part receives it.
    const auto mirror = [&](Mesh* mesh) { MESHMirror(mesh, plane, point); };
    const int status = forListedMeshes(list, [&](Mesh* mesh) -> int {
        if (copy) return addTransformedCopy(mesh, part, mirror);
        mirror(mesh);
        return KRT_OK;
    });
    if (status != KRT_OK) return status;
    // Needed in both modes, as copies widen the part and mirroring in place moves it; a failure
    // returns before this point.
    PARTUpdateBox(part);
    part->stamp = KRTNextId();
    return KRT_OK;
}

int PARTCopyTranslated(int count, PartGeom* part, const Point3* vector, Ring* list)
{
    if (!part || !list || !vector || count < 0) return KRT_ERR_ARG;
    // A count of 0 moves the listed meshes themselves and adds nothing, unlike 1, which leaves
    // them and adds one moved copy of each.
    if (count == 0) {
        PARTTranslateMeshes(part, vector, list);
        return KRT_OK;
    }
    return copyRounds(count, part, list, [vector](Mesh* copy, int k) {
        // With the vector (10, 0, 0), round 3 places its copies at an offset of (30, 0, 0) from
        // the originals.
        const Point3 offset{k * vector->x, k * vector->y, k * vector->z};
        MESHTranslate(copy, &offset);
    });
}

int PARTCopyRotated(int count, PartGeom* part, const Point3* point, const Point3* axis, double angle, Ring* list)
{
    if (!part || !list || count < 0) return KRT_ERR_ARG;
    if (count == 0) {
        PARTRotateMeshes(part, point, axis, angle, list);
        return KRT_OK;
    }
    // Angles are taken from the original position: a count of 3 with a quarter turn gives copies
    // at 90, 180 and 270 degrees, which together with the original fill the circle.
    return copyRounds(count, part, list, [&](Mesh* copy, int k) { MESHRotate(copy, point, axis, k * angle); });
}

int PARTCreateBoxStock(const Box* box, const Point3* margin, PartGeom** out)
{
    if (!box || !margin || !out) return KRT_ERR_ARG;
    const double margins[3] = {margin->x, margin->y, margin->z};
    // Checked before the builder runs, so a refused box allocates nothing.
    if (!sidesAtLeast(box, margins, 3)) return KRT_ERR_ARG;
    Mesh* mesh = nullptr;
    const int status = STOCKCreateBoxMesh(box, margin, &mesh);
    return partHolding(status, mesh, PART_TYPE_SHAPE, out);
}

int PARTCreatePartingPlane(const Box* box, PartGeom** out)
{
    if (!box || !out) return KRT_ERR_ARG;
    const double margins[3] = {0, 0, 0};
    // Two axes are checked, so a box that is flat in z is accepted.
    if (!sidesAtLeast(box, margins, 2)) return KRT_ERR_ARG;
    Mesh* mesh = nullptr;
    const int status = STOCKCreatePartingPlaneMesh(box, &mesh);
    return partHolding(status, mesh, PART_TYPE_SHAPE, out);
}

int PARTCreateCylinderStock(const Point3* centre, const Point3* xDir, const Point3* axis, double height, double radius,
                            PartGeom** out)
{
    if (!out) return KRT_ERR_ARG;
    Mesh* mesh = nullptr;
    // The dimensions are not checked here; a refusal by the builder comes back through
    // partHolding.
    const int status = STOCKCreateCylinderMesh(centre, xDir, axis, height, radius, &mesh);
    return partHolding(status, mesh, PART_TYPE_VOLUME, out);
}

int PARTCreateRectStock(const Box* box, double marginX, double marginY, PartGeom** out)
{
    if (!box || !out) return KRT_ERR_ARG;
    // The z margin is a filler, as the check below stops after x and y.
    const double margins[3] = {marginX, marginY, 0};
    if (!sidesAtLeast(box, margins, 2)) return KRT_ERR_ARG;
    Mesh* mesh = nullptr;
    const int status = STOCKCreateRectMesh(box, marginX, marginY, &mesh);
    return partHolding(status, mesh, PART_TYPE_SHAPE, out);
}

int PARTGetTriangleStats(const PartGeom* part, int32_t* total, int32_t* facingDown, int32_t* flagged)
{
    // Clears whichever outputs were given before the argument check, so a caller that ignores the
    // error still reads zeros.
    for (int32_t* count : {total, facingDown, flagged})
        if (count) *count = 0;
    if (!part || !total || !facingDown || !flagged) return KRT_ERR_ARG;
    NLIBForEachSlot<Mesh>(part->meshes, [&](Mesh*& mesh) {
        int32_t t = 0, d = 0, f = 0;
        // Skips this mesh alone: its counts are left out and the walk goes on, with KRT_OK still
        // returned at the end. The local counters keep a failed call's values out of the sums.
        if (MESHGetTriangleStats(mesh, &t, &d, &f) != KRT_OK) return;
        *total += t;
        *facingDown += d;
        *flagged += f;
    });
    return KRT_OK;
}

int PARTSumMeshMemory(const PartGeom*, int64_t*) { return KRT_OK; }

void PARTPrintStatistics(const PartGeom* part)
{
    if (!part) return;
    // Room for the longest name plus the fixed text around it.
    wchar_t line[PART_NAME_UNITS + 64];
    // swprintf takes its limit in wide characters, not bytes, hence the division.
    std::swprintf(line, sizeof line / sizeof line[0], L"Part Geometry Statistics: %ls", part->name);
    KRTLog(line);
    int64_t bytes = 0;
    NLIBForEachSlot<Mesh>(part->meshes, [&bytes](Mesh*& mesh) {
        // Summed in 64 bits so that large meshes cannot overflow the total. It is an estimate from
        // the record counts and not a measurement of the allocator.
        bytes += static_cast<int64_t>(sizeof(Mesh*)) + static_cast<int64_t>(sizeof(Mesh)) +
                 static_cast<int64_t>(mesh->trianglecount) * static_cast<int64_t>(sizeof(MeshTriangle)) +
                 static_cast<int64_t>(mesh->edgecount) * static_cast<int64_t>(sizeof(MeshEdge)) +
                 static_cast<int64_t>(mesh->vertexcount) * static_cast<int64_t>(sizeof(MeshVertex)) +
                 static_cast<int64_t>(mesh->edgepoolsize) * static_cast<int64_t>(sizeof(MeshEdge*));
    });
    std::swprintf(line, sizeof line / sizeof line[0], L"Total Memory for %d meshes:  %lld Kb", PARTCountMeshes(part),
                  static_cast<long long>(bytes / 1024));
    KRTLog(line);
}

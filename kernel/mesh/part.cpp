// Part geometry: creation, meshes, breps and faces, merging, boxes, release.

#include "kernel/mesh/part.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "kernel/curves/nlib_records.h"
#include "kernel/foundation/box.h"
#include "kernel/foundation/nlib_data.h"
#include "kernel/foundation/report.h"
#include "kernel/foundation/run_state.h"
#include "kernel/foundation/status.h"
#include "kernel/mesh/mesh_finalize.h"
#include "kernel/mesh/stock_mesh.h"

// Only the mesh list is made at once. The brep and face lists and the NLib stack start null from
// calloc and appear when first needed, so other code has to allow for their absence.
int PARTCreate(int units, int type, PartGeom** out)
{
    if (!out) return KRT_ERR_ARG;
    PartGeom* part = static_cast<PartGeom*>(std::calloc(1, sizeof(PartGeom)));
    if (!part) return KRT_ERR_NOMEM;
    part->type = type;
    part->units = units;
    BOXInit(&part->box);
    if (LSTCreate(sizeof(Mesh*), &part->meshes) != KRT_OK) {
        PARTFree(&part);
        return KRT_ERR_NOMEM;
    }
    part->stamp = KRTNextId();
    *out = part;
    return KRT_OK;
}

// The part owns its meshes and breps and frees them before their lists. Of the faces only the list
// goes, not the faces it points to. The NLib stack is released last, because brep data can live on
// it.
void PARTFree(PartGeom** part)
{
    if (!part || !*part) return;
    PartGeom* p = *part;
    NLIBForEachSlot<Mesh>(p->meshes, [](Mesh*& mesh) { MESHFree(&mesh); });
    LSTDestroy(&p->meshes);
    NLIBForEachSlot<NlibBrep>(p->breps, [](NlibBrep*& brep) {
        NLIBFreeBrep(brep);
        brep = nullptr;
    });
    LSTDestroy(&p->breps);
    LSTDestroy(&p->faces);
    if (p->nlibStack) {
        NLIBReleaseStack(p->nlibStack);
        std::free(p->nlibStack);
    }
    std::free(p);
    *part = nullptr;
}

int PARTAddMesh(Mesh* mesh, PartGeom* part)
{
    if (!part) return KRT_ERR_ARG;
    // A null mesh is accepted and changes nothing, not even the stamp.
    if (!mesh) return KRT_OK;
    // The list stores the pointer, not a copy, so from here on the part owns the mesh. When the
    // append fails, the mesh still belongs to the caller.
    const int status = LSTAppend(part->meshes, &mesh);
    if (status != KRT_OK) return status;
    // The box is only widened by the mesh's own box, which must therefore be up to date before the
    // mesh is added.
    BOXUnion(&part->box, &mesh->box, &part->box);
    part->stamp = KRTNextId();
    return KRT_OK;
}

int PARTCountMeshes(const PartGeom* part) { return part && part->meshes ? LSTCount(part->meshes) : 0; }

namespace {

// The node at a 0-based position of the live ring; null past its end, for a negative position or no ring.
RNode* nodeAt(Ring* ring, int position)
{
    // The list is a ring with no null at its end, so coming back to the head is what shows that
    // the position is too large. With three nodes, position 2 gives the last one, while position 3
    // wraps to the head and gives null.
    if (!ring || !ring->head || position < 0) return nullptr;
    RNode* node = ring->head;
    for (int k = 0; k < position; ++k) {
        node = node->next;
        if (node == ring->head) return nullptr;
    }
    return node;
}

template <typename T>
T* elementOf(RNode* node)
{
    // A node's data is a slot that holds the element's pointer, hence the extra dereference.
    return *static_cast<T**>(node->data);
}

// Takes the source ring over: it becomes the target's, or its nodes go to the end of the target's.
int takeRing(Ring** from, Ring** to)
{
    if (!*from) return KRT_OK;
    // With no target ring the whole ring changes owner, and the source pointer is cleared so that
    // freeing the source part cannot destroy it.
    if (!*to) {
        *to = *from;
        *from = nullptr;
        return KRT_OK;
    }
    return LSTMergeInto(from, to);
}

} // namespace

int PARTRemoveMesh(Mesh* mesh, PartGeom* part)
{
    if (!part) return KRT_OK;
    if (part->meshes && part->meshes->head) {
        RNode* node = part->meshes->head;
        do {
            // The mesh is found by its address, not its content. A mesh that is not in the list is
            // left alone and not freed.
            if (elementOf<Mesh>(node) == mesh) {
                Mesh* held = mesh;
                MESHFree(&held);
                LSTRemove(node, part->meshes);
                // The loop has to stop here, since the node has just been removed and its next
                // pointer must not be followed.
                break;
            }
            node = node->next;
        } while (node != part->meshes->head);
    }
    // A union can only grow, so the box is rebuilt from the remaining meshes. This and the new
    // stamp happen even when the mesh was not found.
    PARTUpdateBox(part);
    part->stamp = KRTNextId();
    return KRT_OK;
}

int PARTRemoveAt(int position, PartGeom* part)
{
    if (!part) return KRT_OK;
    // The position is applied to the mesh list and the brep list separately: position 2 removes
    // the third mesh and also the third brep, where they exist. A list that is too short is left
    // as it is.
    if (RNode* node = nodeAt(part->meshes, position)) {
        Mesh* mesh = elementOf<Mesh>(node);
        MESHFree(&mesh);
        LSTRemove(node, part->meshes);
    }
    if (RNode* node = nodeAt(part->breps, position)) {
        NLIBFreeBrep(elementOf<NlibBrep>(node));
        LSTRemove(node, part->breps);
    }
    part->stamp = KRTNextId();
    return KRT_OK;
}

int PARTMerge(PartGeom** source, PartGeom** target)
{
    if (!source || !*source || !target) return KRT_ERR_ARG;
    // A part merged into itself would be freed under its own pointer.
    if (*source == *target) return KRT_ERR_ARG;
    // Without a target the source part itself becomes the target, with its stamp unchanged.
    if (!*target) {
        *target = *source;
        *source = nullptr;
        return KRT_OK;
    }
    PartGeom* from = *source;
    PartGeom* to = *target;
    // The lists move one after another. If one step fails, what has already moved stays in the
    // target, and the source part remains with the caller holding the rest.
    int status = takeRing(&from->breps, &to->breps);
    if (status == KRT_OK) status = takeRing(&from->meshes, &to->meshes);
    if (status == KRT_OK) status = takeRing(&from->faces, &to->faces);
    if (status != KRT_OK) return status;
    // The stack must follow the breps whose data is on it, and before PARTFree, which would
    // otherwise release it along with the source.
    NLIBTakeStack(&from->nlibStack, &to->nlibStack);
    BOXUnion(&to->box, &from->box, &to->box);
    PARTFree(source);
    to->stamp = KRTNextId();
    return KRT_OK;
}

int PARTCreateNlibStack(PartGeom* part) { return NLIBCreateStack(&part->nlibStack); }

int PARTAddBrep(NlibBrep* brep, PartGeom* part)
{
    if (!part) return KRT_ERR_ARG;
    if (!brep) return KRT_OK;
    // Remembers whether this call made the list, so that a failed append destroys only a new,
    // empty list and never one that holds earlier breps.
    Ring* made = nullptr;
    if (!part->breps) {
        const int status = LSTCreate(sizeof(NlibBrep*), &made);
        if (status != KRT_OK) return status;
        part->breps = made;
    }
    const int status = LSTAppend(part->breps, &brep);
    if (status != KRT_OK) {
        if (made) LSTDestroy(&part->breps);
        return status;
    }
    part->stamp = KRTNextId();
    return KRT_OK;
}

int PARTAddFaces(Ring** breps, Ring** faces, PartGeom* part)
{
    if (!part) return KRT_ERR_ARG;
    // Breps and faces are taken together: if either list is missing, neither is touched and the
    // call still succeeds.
    if (!breps || !*breps || !faces || !*faces) return KRT_OK;
    // A ring taken over directly leaves the caller's pointer null, so ownership has visibly passed
    // to the part. If taking the faces then fails, the breps stay with the part.
    int status = takeRing(breps, &part->breps);
    if (status == KRT_OK) status = takeRing(faces, &part->faces);
    if (status != KRT_OK) return status;
    part->stamp = KRTNextId();
    return KRT_OK;
}

// Starts from a fresh box and joins the stored boxes of the meshes; breps and faces add nothing.
// Without a mesh list the old box is kept.
void PARTUpdateBox(PartGeom* part)
{
    if (!part || !part->meshes) return;
    BOXInit(&part->box);
    NLIBForEachSlot<Mesh>(part->meshes, [part](Mesh*& mesh) { BOXUnion(&part->box, &mesh->box, &part->box); });
}

int PARTGetBox(const PartGeom* part, Box* box)
{
    // Hands out the stored box as the last union or update left it, without recomputing it.
    if (!part || !box) return KRT_ERR_ARG;
    *box = part->box;
    return KRT_OK;
}

void PARTGetFrameBox(const Csys* frame, PartGeom* part, Box* box)
{
    if (!part || !part->meshes || !box) return;
    BOXInit(box);
    NLIBForEachSlot<Mesh>(part->meshes, [frame, box](Mesh*& mesh) {
        Box meshBox;
        // A mesh whose box cannot be had is left out, and the result covers the others. With no
        // mesh at all, the box stays as BOXInit sets it.
        if (MESHGetFrameBox(frame, mesh, &meshBox) == KRT_OK) BOXUnion(box, &meshBox, box);
    });
}

void PARTGetBoundingSphere(const PartGeom* part, Point3* centre, double* radius)
{
    // The sphere encloses the part's box, not the meshes themselves, so it can be larger than
    // needed. A box from (0,0,0) to (2,4,4) has a diagonal of 6, giving centre (1,2,2) and radius
    // 3.
    const Point3 lo = part->box.minCorner(), hi = part->box.maxCorner();
    *centre = {(lo.x + hi.x) * 0.5, (lo.y + hi.y) * 0.5, (lo.z + hi.z) * 0.5};
    const double dx = hi.x - lo.x, dy = hi.y - lo.y, dz = hi.z - lo.z;
    *radius = 0.5 * std::sqrt(dx * dx + dy * dy + dz * dz);
}

int PARTResetVisitStamps(PartGeom* part)
{
    if (!part) return KRT_OK;
    // The meshes' stamps are reset together with the part's counter. Restarting the counter alone
    // would let marks from earlier queries match the new numbers.
    NLIBForEachSlot<Mesh>(part->meshes, [](Mesh*& mesh) { MESHResetVisitStamps(mesh); });
    part->queryStamp = 1;
    return KRT_OK;
}

int PARTCreateForFile(const wchar_t* fileName, PartGeom** out)
{
    if (!fileName || !out) return KRT_ERR_ARG;
    // The file is opened only to find out whether it can be read, and closed at once; none of its
    // content is used, so the new part is empty.
    std::FILE* file = std::fopen(KRTUtf8(fileName).c_str(), "rb");
    if (!file) return KRT_ERR_NOFILE;
    std::fclose(file);
    return PARTCreate(0, PART_TYPE_FILE, out);
}

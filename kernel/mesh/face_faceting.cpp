// The faces are meshed one by one, each with a scratch NLib stack of its own
// that is released when its turn ends, whatever happened in it.

#include "kernel/mesh/face_faceting.h"

#include "kernel/curves/quadtree.h"
#include "kernel/curves/trace_list.h"
#include "kernel/foundation/progress_bar.h"
#include "kernel/foundation/run_state.h"
#include "kernel/foundation/status.h"
#include "kernel/mesh/nlib_tessellate.h"
#include "kernel/mesh/quad_mesh.h"
#include "kernel/mesh/trimmed_mesh.h"
#include "kernel/shapes/face_loops.h"
#include "platform/nlib/nlib_alloc.h"

namespace {

const wchar_t* const MESH_NAME = L"TestMesh";

// The working records of one face, freed when its turn ends.
struct FaceTurn {
    NlibStack scratch{};
    TraceNode* loops = nullptr;
    QuadNode* tree = nullptr;
    Mesh* mesh = nullptr;

    FaceTurn() { N_inurbs(&scratch); }
    ~FaceTurn()
    {
        // Adoption sets the pointer to null, so a mesh that the part has taken is not freed here;
        // one left over from a failure is.
        MESHFree(&mesh);
        FACETFreeQuadtree(&tree);
        TRACEListFree(&loops);
        N_enurbs(&scratch);
    }
};

// The face's mesh into turn.mesh: *meshed 0 when a trimmed face could not be meshed either way.
int meshFace(double tolerance, NlibFace* face, FaceTurn& turn, int* meshed)
{
    *meshed = 1;
    int status = KRT_OK;
    if (!face->untrimmed) status = FACETFaceLoopsToTraces(tolerance, face, &turn.loops);
    if (status != KRT_OK) return status;
    // A trimmed face whose conversion succeeds but yields no loops is meshed over its whole
    // surface, like an untrimmed one.
    if (face->untrimmed || !turn.loops) {
        status = FACETBuildUntrimmedQuadtree(tolerance, face->surface, &turn.tree);
        if (status == KRT_OK) status = FACETMeshUntrimmedQuadtree(MESH_NAME, face->surface, turn.tree, &turn.mesh);
        return status;
    }
    status = FACETStrokeLoops(tolerance, turn.loops);
    if (status == KRT_OK) status = FACETBuildTrimmedQuadtree(tolerance, face->surface, turn.loops, &turn.tree);
    if (status != KRT_OK) return status;
    // The status of this attempt is dropped on purpose of the fallback: any failure leads to the
    // NLib tessellation of the same face.
    if (FACETMeshTrimmedQuadtree(MESH_NAME, face->surface, turn.loops, turn.tree, &turn.mesh) == KRT_OK) return KRT_OK;
    if (FACETTessellateFaceNlib(tolerance, face, &turn.mesh) != KRT_OK) {
        // With a null mesh the caller skips adoption, and the KRT_OK below lets the remaining
        // faces go on; the face shows up in the unmeshed count instead.
        turn.mesh = nullptr;
        *meshed = 0;
    }
    return KRT_OK;
}

} // namespace

int FACETFacetPartFaces(double tolerance, PartGeom* part, int* unmeshed)
{
    if (unmeshed) *unmeshed = 0;
    if (!part || !part->faces) return KRT_OK;
    KRTBeginOperation();
    KRTProgressCreate(nullptr, 100, 5000, 0, 0);
    KRTProgressSetRange(0, LSTCount(part->faces), 1);
    KRTProgressSetPos(0);
    KRTProgressSetText(L"Faceting Faces");
    int status = KRT_OK;
    // The list is a ring, so the walk ends when the next node is the head again.
    for (RNode* node = part->faces->head; node && status == KRT_OK;
         node = node->next == part->faces->head ? nullptr : node->next) {
        NlibFace* face = *static_cast<NlibFace**>(node->data);
        // Declared inside the loop body, so its destructor also runs on the break and the continue
        // below.
        FaceTurn turn;
        KRTProgressStep();
        // An abort takes effect between faces; meshes adopted before it stay in the part.
        if (KRTIsAborted()) {
            status = KRT_ERR_ABORTED;
            break;
        }
        KRTStepProgress();
        if (!face) continue;
        int meshed = 0;
        status = meshFace(tolerance, face, turn, &meshed);
        if (status == KRT_OK && turn.mesh) status = FACETAdoptFaceMesh(&turn.mesh, face, part);
        if (status == KRT_OK && !meshed && unmeshed) ++*unmeshed;
    }
    // The loop is left by break or by its condition, not by return, so the operation and the
    // progress bar are closed on failure and abort too.
    KRTEndOperation();
    KRTProgressDestroy();
    return status;
}

int FACETFacetFace(double tolerance, NlibFace* face, Mesh** out, PartGeom* part)
{
    if (!face) return KRT_OK;
    if (!out) return KRT_ERR_ARG;
    QuadNode* tree = nullptr;
    Mesh* mesh = nullptr;
    // The face's trimming is not consulted: the mesh covers the whole surface.
    int status = FACETBuildUntrimmedQuadtree(tolerance, face->surface, &tree);
    if (status == KRT_OK) status = FACETMeshUntrimmedQuadtree(MESH_NAME, face->surface, tree, &mesh);
    // Without a part the mesh belongs to no list, and the caller holds it through *out and the
    // face.
    if (status == KRT_OK && part) status = PARTAddMesh(mesh, part);
    FACETFreeQuadtree(&tree);
    if (status != KRT_OK) {
        MESHFree(&mesh);
        return status;
    }
    // The links are set after the last step that can fail, so the face does not point at a freed
    // mesh.
    face->mesh = mesh;
    mesh->face = face;
    *out = mesh;
    return KRT_OK;
}

int FACETAdoptFaceMesh(Mesh** mesh, NlibFace* face, PartGeom* part)
{
    if (!mesh || !*mesh || !face) return KRT_ERR_ARG;
    const int status = PARTAddMesh(*mesh, part);
    // On failure *mesh is left set, and freeing it remains the caller's task.
    if (status != KRT_OK) return status;
    face->mesh = *mesh;
    (*mesh)->face = face;
    *mesh = nullptr;
    return KRT_OK;
}

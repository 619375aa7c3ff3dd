// Part geometry: creation, meshes, release.

#include "kernel/mesh/part.h"

#include <cstdlib>

#include "kernel/curves/nlib_records.h"
#include "kernel/foundation/box.h"
#include "kernel/foundation/nlib_data.h"
#include "kernel/foundation/run_state.h"
#include "kernel/foundation/status.h"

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
    if (!mesh) return KRT_OK;
    const int status = LSTAppend(part->meshes, &mesh);
    if (status != KRT_OK) return status;
    BOXUnion(&part->box, &mesh->box, &part->box);
    part->stamp = KRTNextId();
    return KRT_OK;
}

int PARTCountMeshes(const PartGeom* part) { return part && part->meshes ? LSTCount(part->meshes) : 0; }

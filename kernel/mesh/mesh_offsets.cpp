// The tool offsets' release.

#include "kernel/mesh/mesh_offsets.h"

#include <cstdlib>

void MOFFFree(MeshOffsets** offsets)
{
    if (!offsets || !*offsets) return;
    ARRChunkFree((*offsets)->triangleOffsets);
    ARRChunkFree((*offsets)->edgeOffsets);
    ARRChunkFree((*offsets)->vertexOffsets);
    std::free(*offsets);
    *offsets = nullptr;
}

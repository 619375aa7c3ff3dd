#pragma once
// Operations made for a test with the block their kind carries: the workspace
// 2 x 2 at two nodes a unit, the other kinds' blocks named as the operation.

#include <cwchar>

#include <gtest/gtest.h>

#include "kernel/foundation/status.h"
#include "project/Rop.h"

namespace rop_blocks {

// An operation of the kind with its block (a workspace 2 x 2, two nodes a unit); null when Rop::Create refuses,
// which fails the test.
inline Rop* MakeOperation(int type, const wchar_t* name)
{
    RopWorkspaceParams workspace{};
    workspace.length = 2;
    workspace.width = 2;
    workspace.resolution = 2;
    RopReliefParams relief{};
    RopRasVecParams rasVec{};
    RopSweepParams sweep{};
    RopPuffParams puff{};
    std::wcsncpy(relief.name, name, ROP_NAME_CHARS - 1);
    std::wcsncpy(rasVec.name, name, ROP_NAME_CHARS - 1);
    std::wcsncpy(sweep.name, name, ROP_NAME_CHARS - 1);
    std::wcsncpy(puff.name, name, ROP_NAME_CHARS - 1);
    Rop* rop = nullptr;
    EXPECT_EQ(Rop::Create(type, name, type == ROP_WORKSPACE ? &workspace : nullptr,
                          type == ROP_RELIEF ? &relief : nullptr, type == ROP_RASTER_TO_VECTOR ? &rasVec : nullptr,
                          type == ROP_SWEEP ? &sweep : nullptr, type == ROP_PUFF ? &puff : nullptr, &rop),
              KRT_OK);
    return rop;
}

} // namespace rop_blocks

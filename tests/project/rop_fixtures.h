#pragma once
// Helpers of the operation tests: records released however a test ends,
// small grids, and a fresh command handler for each test.

#include <gtest/gtest.h>

#include <cstdlib>

#include "kernel/foundation/status.h"
#include "kernel/heightgrid/gbuff.h"
#include "plugin/KestrovaCmdHandler.h"
#include "project/ROpman.h"
#include "project/Rop.h"

namespace rop_test {

// A record released with everything it owns when the test ends, however it ends.
struct OwnedRop {
    Rop* rop = nullptr;
    OwnedRop() = default;
    OwnedRop(const OwnedRop&) = delete;
    OwnedRop& operator=(const OwnedRop&) = delete;
    ~OwnedRop() { Release(); }
    void Release()
    {
        if (!rop) return;
        EXPECT_EQ(rop->FreeData(), KRT_OK);
        std::free(rop);
        rop = nullptr;
    }
    Rop* operator->() const { return rop; }
};

// A grid of nx x ny nodes at cell 1 from the origin; heights 0.5 k + 0.25 for node k, every flag marked.
inline GBuff* MarkedGrid(int nx, int ny)
{
    const Box box{{0.0, 0.0, 0.0, nx - 1.0, ny - 1.0, 0.0}};
    GBuff* grid = nullptr;
    EXPECT_EQ(GBUFFBuildExactRangeBuff(&box, Point3{0, 0, 0}, 0.002, 1.0, nx - 1.0, ny - 1.0, &grid), KRT_OK);
    if (!grid) return nullptr;
    for (int k = 0; k < grid->nnodes; ++k) {
        grid->heights[k] = 0.5f * k + 0.25f;
        grid->flags[k] = GBUFF_MARK | GBUFF_OUTSIDE;
    }
    return grid;
}

// A grid of nx x ny nodes at cell 1 from the origin, every height `height`.
inline GBuff* FlatGrid(int nx, int ny, float height)
{
    GBuff* grid = MarkedGrid(nx, ny);
    if (!grid) return nullptr;
    for (int k = 0; k < grid->nnodes; ++k) grid->heights[k] = height;
    return grid;
}

// A new record of the kind without blocks.
inline Rop* NewRop(int type, const wchar_t* name = nullptr)
{
    Rop* rop = nullptr;
    EXPECT_EQ(Rop::Create(type, name, nullptr, nullptr, nullptr, nullptr, nullptr, &rop), KRT_OK);
    return rop;
}

// A test with the handler and its operations manager, released afterwards so that the next test starts
// from the construction defaults.
class HandlerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        handler = CKestrovaCmdHandler::GetInstance();
        ASSERT_NE(handler, nullptr);
        opman = handler->opman;
    }
    void TearDown() override { CKestrovaCmdHandler::ReleaseInstance(); }

    CKestrovaCmdHandler* handler = nullptr;
    CROpman* opman = nullptr;
};

} // namespace rop_test

// The host's unit table and the release of arrays of host objects.

#include <gtest/gtest.h>

#include "kernel/foundation/array.h"
#include "kernel/foundation/host_units.h"
#include "kernel/foundation/status.h"
#include "platform/opennurbs/ON_Object.h"

namespace {

// The outputs are prefilled with 99, which no row expects, so an output that the call leaves
// unwritten fails. Scales are compared exactly: within system 1, code 4 is 1000 times code 2, and
// within system 0, code 9 is 12 times code 8. Codes outside 1 to 10 must give system -1 and scale
// 1.
TEST(HostUnits, TableOfEveryCode)
{
    struct Row {
        int code, system;
        double scale;
    };
    const Row rows[] = {
        {0, -1, 1.0},      {1, 1, 0.001}, {2, 1, 1.0},   {3, 1, 10.0},    {4, 1, 1000.0},
        {5, 1, 1000000.0}, {6, 0, 1e-6},  {7, 0, 0.001}, {8, 0, 1.0},     {9, 0, 12.0},
        {10, 0, 63360.0},  {11, -1, 1.0}, {-1, -1, 1.0}, {1000, -1, 1.0},
    };
    for (const Row& r : rows) {
        int system = 99;
        double scale = 99.0;
        ONCONVUnitSystemScale(r.code, &system, &scale);
        EXPECT_EQ(system, r.system) << r.code;
        EXPECT_EQ(scale, r.scale) << r.code;
    }
}

// An object that counts its deletions.
struct Counted : ON_Object {
    // The counter is borrowed, so it has to outlive each object that points to it.
    explicit Counted(int* deleted) : deleted_(deleted) {}
    ~Counted() override { ++*deleted_; }
    int* deleted_;
};

TEST(HostUnits, FreeingAnArrayDeletesItsObjectsAndSkipsNulls)
{
    using FreeFn = int (*)(PtrArray**);
    // The casts give both functions one pointer type, so the same steps run for each.
    for (FreeFn freeArray : {FreeFn(ONCONVFreeAttributesArray), FreeFn(ONCONVFreeObjectsArray)}) {
        int deleted = 0;
        PtrArray* array = nullptr;
        ASSERT_EQ(ARRPtrCreate(2, 2, &array), KRT_OK);
        ARRPtrAppend(new Counted(&deleted), array);
        ARRPtrAppend(nullptr, array);
        // Two more objects follow the null, so a release that stopped there would count 1 instead
        // of 3.
        ARRPtrAppend(new Counted(&deleted), array);
        ARRPtrAppend(new Counted(&deleted), array);
        EXPECT_EQ(freeArray(&array), KRT_OK);
        EXPECT_EQ(array, nullptr);
        EXPECT_EQ(deleted, 3);
        EXPECT_EQ(freeArray(&array), KRT_OK); // a null array
        EXPECT_EQ(freeArray(nullptr), KRT_OK);
    }
}

} // namespace

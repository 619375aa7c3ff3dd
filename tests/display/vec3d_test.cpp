// The two value classes of space: three doubles and nothing else, zero by default, indexed x, y and z with z
// for every index past 1 or below 0, and an assignment that survives being given the object itself.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <type_traits>

#include "display/Vec3D.h"

namespace {

template <typename T>
class SpaceValue : public ::testing::Test {};

using SpaceTypes = ::testing::Types<CVec3D, CPoint3D>;
TYPED_TEST_SUITE(SpaceValue, SpaceTypes);

// Read as three consecutive doubles by the camera and view-state code.
static_assert(sizeof(CVec3D) == 3 * sizeof(double) && sizeof(CPoint3D) == 3 * sizeof(double));
static_assert(std::is_standard_layout_v<CVec3D> && std::is_standard_layout_v<CPoint3D>);
static_assert(!std::is_polymorphic_v<CVec3D> && !std::is_polymorphic_v<CPoint3D>);
static_assert(offsetof(CVec3D, x) == 0 && offsetof(CVec3D, y) == 8 && offsetof(CVec3D, z) == 16);
static_assert(offsetof(CPoint3D, x) == 0 && offsetof(CPoint3D, y) == 8 && offsetof(CPoint3D, z) == 16);
static_assert(!std::is_same_v<CVec3D, CPoint3D>);
// A position is never taken for a direction without saying so.
static_assert(!std::is_convertible_v<CPoint3D, CVec3D>);

TYPED_TEST(SpaceValue, DefaultIsZeroAndIndexesReachXYThenZ)
{
    TypeParam value;
    EXPECT_EQ(value.x, 0.0);
    EXPECT_EQ(value.y, 0.0);
    EXPECT_EQ(value.z, 0.0);

    value = TypeParam(1.5, -2.5, 3.5);
    struct Case {
        int index;
        double* expected;
    };
    const Case cases[] = {{0, &value.x}, {1, &value.y}, {2, &value.z}, {3, &value.z}, {-1, &value.z},
                          {1000, &value.z}, {-1000, &value.z}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(&value[c.index], c.expected);
        const TypeParam& constant = value;
        EXPECT_EQ(constant[c.index], *c.expected);
    }
    // Writing through an index changes that member alone.
    value[-1] = 9.0;
    value[0] = 7.0;
    EXPECT_EQ(value.x, 7.0);
    EXPECT_EQ(value.y, -2.5);
    EXPECT_EQ(value.z, 9.0);
}

TYPED_TEST(SpaceValue, AssignmentCopiesAndSelfAssignmentKeepsTheValue)
{
    TypeParam value(1.0, 2.0, 3.0);
    TypeParam& alias = value;
    TypeParam& result = (value = alias);
    EXPECT_EQ(&result, &value);
    EXPECT_EQ(value.x, 1.0);
    EXPECT_EQ(value.y, 2.0);
    EXPECT_EQ(value.z, 3.0);

    TypeParam other(-4.0, 5.0, -6.0);
    TypeParam& answered = (value = other);
    EXPECT_EQ(&answered, &value);
    EXPECT_EQ(std::memcmp(&value, &other, sizeof value), 0);
    const TypeParam copy(other);
    EXPECT_EQ(std::memcmp(&copy, &other, sizeof copy), 0);
}

} // namespace

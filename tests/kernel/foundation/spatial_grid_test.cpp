// The point hash: bucket indexes, finding points within 1e-6 per axis,
// compacting a vertex table in place, refusals and release.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "kernel/foundation/spatial_grid.h"
#include "kernel/foundation/status.h"

namespace {

// Owns a hash for the length of a test.
struct OwnedHash {
    SpatialGrid* h = nullptr;
    // A constructor cannot use ASSERT macros, so a refusal is recorded and the test goes on with h
    // still null. SGRIDFree accepts that in the destructor.
    explicit OwnedHash(int buckets) { EXPECT_EQ(SGRIDCreateHash(buckets, &h), KRT_OK); }
    ~OwnedHash() { SGRIDFree(&h); }
};

// Equal single-precision coordinates guarantee the same bucket, because the hash works on the
// float patterns. Zeros of either sign compare equal here, just as they hash alike.
bool sameFloats(const Point3& a, const Point3& b)
{
    return static_cast<float>(a.x) == static_cast<float>(b.x) && static_cast<float>(a.y) == static_cast<float>(b.y) &&
           static_cast<float>(a.z) == static_cast<float>(b.z);
}

} // namespace

TEST(PointHash, BucketIndexes)
{
    struct Case {
        Point3 p;
        unsigned bucket;
    };
    // Floats near 1 lie about 1.2e-7 apart, so 1 + 1e-12 rounds to 1 and must land in the bucket
    // of the first case.
    const Case cases[] = {
        {{1, 2, 3}, 70506}, // patterns 0x3F800000, 0x40000000, 0x40400000: 81950247 + 97612893 + 153990875
        {{0, 0, 0}, 0},          {{-0.0, 0, 0}, 0},          // negative zero hashes as zero
        {{-0.0, -0.0, -0.0}, 0}, {{1 + 1e-12, 2, 3}, 70506}, // the same single-precision value
    };
    for (const Case& c : cases)
        EXPECT_EQ(SGRIDHashPoint(SGRID_HASH_BUCKETS, &c.p), c.bucket) << c.p.x << " " << c.p.y << " " << c.p.z;
    // The coordinates are close to the float limit of about 3.4e38 but still finite, and two are
    // negative, so their patterns have the sign bit set. The index must stay in range all the
    // same. With zero buckets the answer is 0 rather than a division by zero.
    const Point3 big{-3.0e38, 3.0e38, -1.0e-30};
    EXPECT_LT(SGRIDHashPoint(SGRID_HASH_BUCKETS, &big), static_cast<unsigned>(SGRID_HASH_BUCKETS));
    EXPECT_EQ(SGRIDHashPoint(0, &big), 0u);
}

TEST(PointHash, CreateRefusesBadCountsAndKeepsThePointer)
{
    // A marker address that is never followed: if a refused call wrote to the output, even a null,
    // the comparison below would fail.
    SpatialGrid* h = reinterpret_cast<SpatialGrid*>(0x1);
    EXPECT_EQ(SGRIDCreateHash(0, &h), KRT_ERR_ARG);
    EXPECT_EQ(SGRIDCreateHash(-5, &h), KRT_ERR_ARG);
    EXPECT_EQ(h, reinterpret_cast<SpatialGrid*>(0x1));
    EXPECT_EQ(SGRIDCreateHash(10, nullptr), KRT_ERR_ARG);

    OwnedHash hash(SGRID_HASH_BUCKETS);
    ASSERT_NE(hash.h, nullptr);
    EXPECT_EQ(hash.h->kinds, 0);
    EXPECT_EQ(hash.h->part, nullptr);
    EXPECT_EQ(hash.h->nx, 0);
    EXPECT_EQ(hash.h->ny, 0);
    EXPECT_EQ(hash.h->ncells, SGRID_HASH_BUCKETS);
    for (int i = 0; i < SGRID_HASH_BUCKETS; ++i)
        for (ChunkPtrArray* list : hash.h->cells[i].lists) ASSERT_EQ(list, nullptr);
    OwnedHash second(3);
    // Stamps rise with creation, so the later hash has the larger one, whatever its bucket count.
    EXPECT_GT(second.h->stamp, hash.h->stamp);
}

TEST(PointHash, FindsPointsOfTheSameBucketWithin1e6PerAxis)
{
    OwnedHash hash(SGRID_HASH_BUCKETS);
    std::mt19937 rng(7);
    // The nudge stops 1e-9 short of the tolerance. Doubles near 5000 are about 9e-13 apart, so
    // rounding in the sums below cannot push a nudged point past 1e-6.
    std::uniform_real_distribution<double> coord(-5000, 5000), nudge(-0.999e-6, 0.999e-6);
    // SGRIDFindOrAddPoint is not told how large the table is, so the caller must leave room for
    // every point that may be added.
    std::vector<MeshVertex> table(600);
    int count = 0;
    int nearbyChecked = 0;
    for (int i = 0; i < 200; ++i) {
        const Point3 p{coord(rng), coord(rng), coord(rng)};
        MeshVertex* first = nullptr;
        ASSERT_EQ(SGRIDFindOrAddPoint(hash.h, SGRID_HASH_BUCKETS, table.data(), &count, &p, &first), KRT_OK);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->x, p.x);
        const int before = count;
        const Point3 q{p.x + nudge(rng), p.y + nudge(rng), p.z + nudge(rng)};
        // Floats near 5000 are about 0.0005 apart, so a nudge below 1e-6 seldom changes the
        // rounded value. The count checked after the loop makes sure that this skip has not
        // emptied the test.
        if (!sameFloats(p, q)) continue; // a different bucket may keep its own entry
        ++nearbyChecked;
        MeshVertex* again = nullptr;
        ASSERT_EQ(SGRIDFindOrAddPoint(hash.h, SGRID_HASH_BUCKETS, table.data(), &count, &q, &again), KRT_OK);
        EXPECT_EQ(again, first);
        EXPECT_EQ(count, before);
    }
    EXPECT_GT(nearbyChecked, 100);
}

TEST(PointHash, ToleranceBoundaryAndZeros)
{
    // One bucket puts every point in the same list, so that only the tolerance decides.
    OwnedHash hash(1);
    std::vector<MeshVertex> table(8);
    int count = 0;
    MeshVertex* a = nullptr;
    MeshVertex* b = nullptr;
    const Point3 origin{0, 0, 0};
    ASSERT_EQ(SGRIDFindOrAddPoint(hash.h, 1, table.data(), &count, &origin, &a), KRT_OK);
    struct Case {
        Point3 p;
        bool same;
    };
    const Case cases[] = {
        {{1e-6, 0, 0}, true}, // exactly the tolerance still matches
        {{0, -1e-6, 1e-6}, true},
        {{1.0000001e-6, 0, 0}, false},
        {{0, 0, -1.0000001e-6}, false},
    };
    for (const Case& c : cases) {
        const int before = count;
        ASSERT_EQ(SGRIDFindOrAddPoint(hash.h, 1, table.data(), &count, &c.p, &b), KRT_OK);
        EXPECT_EQ(b == a, c.same) << c.p.x << " " << c.p.y << " " << c.p.z;
        EXPECT_EQ(count, before + (c.same ? 0 : 1));
    }

    // In a full-size hash both zeros share a bucket and so are found as one point.
    OwnedHash full(SGRID_HASH_BUCKETS);
    // The new hash has no entries, so the table can be filled again from slot 0. The first hash
    // still refers to the old contents and must not be searched after this.
    count = 0;
    const Point3 negZero{-0.0, 0.0, -0.0};
    ASSERT_EQ(SGRIDFindOrAddPoint(full.h, SGRID_HASH_BUCKETS, table.data(), &count, &origin, &a), KRT_OK);
    ASSERT_EQ(SGRIDFindOrAddPoint(full.h, SGRID_HASH_BUCKETS, table.data(), &count, &negZero, &b), KRT_OK);
    EXPECT_EQ(a, b);
    EXPECT_EQ(count, 1);
}

TEST(PointHash, CompactsAVertexTableInPlace)
{
    // Corners read from the table being compacted: the written entry is never past the one being read.
    std::vector<MeshVertex> table(5);
    // Point 2 is not the same float as point 0, since 1 + 4e-7 rounds to three float steps above
    // 1, yet it is expected to find entry 0. Equal floats are enough to share a bucket, but not
    // required.
    const Point3 pts[] = {{1, 1, 0}, {2, 1, 0}, {1 + 4e-7, 1, 0}, {5, 5, 5}, {2, 1, 0}};
    for (int i = 0; i < 5; ++i) {
        table[i].x = pts[i].x;
        table[i].y = pts[i].y;
        table[i].z = pts[i].z;
        table[i].flags = 100 + i;
    }
    OwnedHash hash(SGRID_HASH_BUCKETS);
    int count = 0;
    std::vector<int> index;
    for (int i = 0; i < 5; ++i) {
        MeshVertex* found = nullptr;
        // Reading a vertex as a Point3 relies on x, y and z lying together in the same layout. The
        // pointer leads into the table being written: corners 0 and 1 are written onto themselves,
        // and corner 3 goes into slot 2, which has been read by then.
        const Point3* read = reinterpret_cast<const Point3*>(&table[i].x);
        ASSERT_EQ(SGRIDFindOrAddPoint(hash.h, SGRID_HASH_BUCKETS, table.data(), &count, read, &found), KRT_OK);
        index.push_back(static_cast<int>(found - table.data()));
    }
    EXPECT_EQ(count, 3);
    EXPECT_EQ(index, (std::vector<int>{0, 1, 0, 2, 1}));
    EXPECT_EQ(table[0].x, 1.0);
    EXPECT_EQ(table[1].x, 2.0);
    EXPECT_EQ(table[2].x, 5.0);
    EXPECT_EQ(table[2].z, 5.0);
    // Slot 2 now has the position of corner 3 but keeps its own 100 + 2, not 103. A caller that
    // needs the other fields has to move them itself.
    EXPECT_EQ(table[2].flags, 102u); // only the position is written into an entry
}

TEST(PointHash, RefusesMissingArgumentsAndAForeignBucketCount)
{
    OwnedHash hash(11);
    std::vector<MeshVertex> table(2);
    int count = 0;
    const Point3 p{1, 2, 3};
    MeshVertex* found = reinterpret_cast<MeshVertex*>(0x1);
    // The count passed must be the one the hash was created with. With 12, a point could be given
    // index 11, past the last of the 11 buckets. The output is nulled on this refusal, which the
    // marker address makes visible.
    EXPECT_EQ(SGRIDFindOrAddPoint(hash.h, 12, table.data(), &count, &p, &found), KRT_ERR_ARG);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(SGRIDFindOrAddPoint(nullptr, 11, table.data(), &count, &p, &found), KRT_ERR_ARG);
    EXPECT_EQ(SGRIDFindOrAddPoint(hash.h, 11, nullptr, &count, &p, &found), KRT_ERR_ARG);
    EXPECT_EQ(SGRIDFindOrAddPoint(hash.h, 11, table.data(), nullptr, &p, &found), KRT_ERR_ARG);
    EXPECT_EQ(SGRIDFindOrAddPoint(hash.h, 11, table.data(), &count, nullptr, &found), KRT_ERR_ARG);
    EXPECT_EQ(count, 0);
}

TEST(PointHash, FreeReleasesEveryBucketListAndNullsThePointer)
{
    // The sanitizer build reports any bucket list left behind.
    SpatialGrid* h = nullptr;
    ASSERT_EQ(SGRIDCreateHash(SGRID_HASH_BUCKETS, &h), KRT_OK);
    std::vector<MeshVertex> table(1000);
    int count = 0;
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> coord(-100, 100);
    for (int i = 0; i < 1000; ++i) {
        const Point3 p{coord(rng), coord(rng), coord(rng)};
        MeshVertex* found = nullptr;
        ASSERT_EQ(SGRIDFindOrAddPoint(h, SGRID_HASH_BUCKETS, table.data(), &count, &p, &found), KRT_OK);
    }
    // Counts the buckets in use, which falls below 1000 where points share one. More than 900
    // shows that the release below has many separate lists to free.
    int lists = 0;
    for (int i = 0; i < SGRID_HASH_BUCKETS; ++i) lists += h->cells[i].lists[0] != nullptr;
    EXPECT_GT(lists, 900);
    SGRIDFree(&h);
    EXPECT_EQ(h, nullptr);
    // The first release nulled the pointer, so a repeated one does nothing, and a null argument is
    // accepted as well.
    SGRIDFree(&h);
    SGRIDFree(nullptr);

    // A hash that never received a point has no bucket lists, and its release must cope with that
    // too.
    SpatialGrid* empty = nullptr;
    ASSERT_EQ(SGRIDCreateHash(5, &empty), KRT_OK);
    SGRIDFree(&empty);
    EXPECT_EQ(empty, nullptr);
}

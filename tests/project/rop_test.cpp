// The operation record: deep copies that share nothing with their source,
// release of what a record owns, creation taking blocks over, the labels of
// the projects tree and the chord tolerance by kind.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <initializer_list>
#include <string>
#include <vector>

#include "kernel/curves/trace_list.h"
#include "kernel/curves/trace_measure.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/tolerance.h"
#include "kernel/shapes/trace_shapes.h"
#include "platform/cximage/picture_tools.h"
#include "project/RasterImage.h"
#include "project/Rop.h"
#include "project/rop_fixtures.h"

using rop_test::MarkedGrid;
using rop_test::OwnedRop;

namespace {

// An object-reference record whose list holds `objects` (none: no list) and, with `withIds`, one host id.
RopObjectRefs* Refs(std::initializer_list<void*> objects, bool withIds)
{
    // calloc leaves both pointers null, so whatever the arguments leave out stays null. The result
    // is handed to a parameter block, and Rop::Create then takes it over with the block's other
    // pointers, so the tests don't free it.
    RopObjectRefs* refs = static_cast<RopObjectRefs*>(std::calloc(1, sizeof(RopObjectRefs)));
    if (objects.size() > 0) {
        // EXPECT and not ASSERT, because a function that returns a value can't use gtest's ASSERT
        // macros. The list's elements are the pointers themselves, which is why the append below
        // passes the address of the loop variable.
        EXPECT_EQ(LSTCreate(sizeof(void*), &refs->objects), KRT_OK);
        for (void* object : objects) EXPECT_EQ(LSTAppend(refs->objects, &object), KRT_OK);
    }
    if (withIds) {
        const unsigned char id[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
        EXPECT_EQ(ARRCreate(16, 1, 0, &refs->hostIds), KRT_OK);
        // The element comes first and the array second here, the reverse of LSTAppend. The sixteen
        // bytes of `id` fill one element of the size given to ARRCreate.
        EXPECT_EQ(ARRAppend(id, refs->hostIds), KRT_OK);
    }
    return refs;
}

// The elements of a list of pointers, in order.
std::vector<void*> Elements(Ring* ring)
{
    std::vector<void*> items;
    // A null list and an empty one both give an empty vector, so a test that must tell them apart
    // checks the pointer itself.
    if (!ring) return items;
    for (int k = 0; k < LSTCount(ring); ++k) {
        void* item = nullptr;
        std::memcpy(&item, LSTGetAt(ring, k), sizeof(item));
        items.push_back(item);
    }
    return items;
}

// The pattern depends only on size and seed, so a test can generate the same picture again and
// compare a copy with it after the source has been freed. The caller owns the result until a
// record takes it over.
CRasterImage* SeededPicture(DWORD width, DWORD height, unsigned seed)
{
    CRasterImage* picture = new CRasterImage();
    picture->Copy(picture_test::Pattern24(width, height, seed));
    return picture;
}

// What a copied grid must keep of its source, taken before the source goes.
struct GridFacts {
    int32_t nx, ny, nnodes;
    double cell, dx, dy, tol, basez, floorz;
    double range[6];
    // A copy of the values, not a pointer into the grid, so it outlives the source. The flags
    // aren't recorded because a copy isn't expected to repeat them.
    std::vector<float> heights;
};

// Needs a grid whose `heights` holds at least `nnodes` floats. It has to be called before the
// source is released.
GridFacts FactsOf(const GBuff& grid)
{
    // The values are matched to the members by position, so this order must follow the declaration
    // of GridFacts. The empty braces stand for `range`, since an array can't be initialised from
    // another array; the memcpy below fills it.
    GridFacts facts{grid.nx,
                    grid.ny,
                    grid.nnodes,
                    grid.cell,
                    grid.dx,
                    grid.dy,
                    grid.tol,
                    grid.basez,
                    grid.floorz,
                    {},
                    std::vector<float>(grid.heights, grid.heights + grid.nnodes)};
    std::memcpy(facts.range, grid.range, sizeof(facts.range));
    return facts;
}

// A failed ASSERT in here leaves this helper only, not the test that called it. The tests call it
// as their last step, so nothing after it relies on a grid that failed the check.
void ExpectGridCopy(const GBuff* grid, const GridFacts& source)
{
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->nx, source.nx);
    EXPECT_EQ(grid->ny, source.ny);
    EXPECT_EQ(grid->nnodes, source.nnodes);
    // Doubles are compared exactly, here and below, because a copy repeats the stored values and
    // computes nothing.
    EXPECT_EQ(grid->cell, source.cell);
    EXPECT_EQ(grid->dx, source.dx);
    EXPECT_EQ(grid->dy, source.dy);
    EXPECT_EQ(grid->tol, source.tol);
    EXPECT_EQ(grid->basez, source.basez);
    EXPECT_EQ(grid->floorz, source.floorz);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(grid->range[k], source.range[k]) << k;
    ASSERT_NE(grid->heights, nullptr);
    EXPECT_EQ(std::vector<float>(grid->heights, grid->heights + grid->nnodes), source.heights);
    ASSERT_NE(grid->flags, nullptr);
    // The flags of a copied grid start at zero, whatever the source's flags held.
    for (int k = 0; k < grid->nnodes; ++k) EXPECT_EQ(grid->flags[k], 0u) << "flag " << k;
}

std::wstring Text(const CString& text) { return std::wstring(text.GetString()); }

} // namespace

TEST(RopClone, ReliefCopySharesNoPictureListOrGridWithItsSource)
{
    // Only the addresses of these two matter. They lie on the stack, so a record that tried to
    // free the objects it lists would fail at once.
    int objectA = 0, objectB = 0;
    RopReliefParams block{};
    block.combineMode = COMBINE_SUBTRACT;
    block.weightRed = 200;
    block.height = 2.5;
    block.filterCount = 2;
    block.filterFlags[0] = 1;
    // With the value initialisation above, the slots hold 1, 0, -1, -1 and so on. Slot 2 lies past
    // filterCount, which is 2, and the check on the first three slots shows that it is copied all
    // the same.
    for (int k = 2; k < ROP_FILTER_FLAGS; ++k) block.filterFlags[k] = -1;
    std::wcscpy(block.imagePath, L"/pictures/coin.bmp");
    block.image = SeededPicture(5, 4, 3);
    block.curves = Refs({&objectA, &objectB}, true);

    OwnedRop source;
    // The blocks are passed in a fixed order: workspace, relief, raster to vector, sweep, puff.
    // Once this succeeds, the picture and the curves belong to the record, though `block` still
    // points at them.
    ASSERT_EQ(Rop::Create(ROP_RELIEF, L"Coin", nullptr, &block, nullptr, nullptr, nullptr, &source.rop), KRT_OK);
    // Create takes no grid and no computed state, so both are set on the finished record.
    source->grid = MarkedGrid(4, 3);
    source->computed = 1;
    const GridFacts grid = FactsOf(*source->grid);

    OwnedRop copy;
    ASSERT_EQ(source->Clone(&copy.rop), KRT_OK);
    source.Release(); // ASan reports any use of what the copy still shared

    ASSERT_NE(copy.rop, nullptr);
    EXPECT_EQ(copy->type, ROP_RELIEF);
    EXPECT_STREQ(copy->name, L"Coin");
    EXPECT_EQ(copy->computed, 1);
    ASSERT_NE(copy->relief, nullptr);
    EXPECT_EQ(copy->relief->combineMode, COMBINE_SUBTRACT);
    EXPECT_EQ(copy->relief->weightRed, 200);
    EXPECT_EQ(copy->relief->height, 2.5);
    EXPECT_EQ(std::vector<int32_t>(copy->relief->filterFlags, copy->relief->filterFlags + 3),
              (std::vector<int32_t>{1, 0, -1}));
    EXPECT_STREQ(copy->relief->imagePath, L"/pictures/coin.bmp");
    ASSERT_NE(copy->relief->image, nullptr);
    EXPECT_EQ(picture_test::FirstDifference(*copy->relief->image, picture_test::Pattern24(5, 4, 3)), "");
    ASSERT_NE(copy->relief->curves, nullptr);
    // The list is new but its elements are the same addresses: the copy refers to the source's
    // objects and does not duplicate them.
    EXPECT_EQ(Elements(copy->relief->curves->objects), (std::vector<void*>{&objectA, &objectB}));
    EXPECT_EQ(copy->relief->curves->hostIds, nullptr); // ids were rebound into the list; they are not copied
    EXPECT_EQ(copy->traces, nullptr);
    ExpectGridCopy(copy->grid, grid);
}

TEST(RopClone, WorkspaceCopyKeepsItsDisplayArraysWhenTheSourceIsRebuilt)
{
    RopWorkspaceParams block{};
    block.unitIndex = 1;
    block.length = 20.0;
    block.width = 30.0;
    block.resolution = 4;
    block.corner2 = Point3{30.0, 20.0, 0.0};
    block.meshVertices = new std::vector<double>{0, 0, 1, 1, 0, 2};
    block.meshIndices = new std::vector<int32_t>{0, 1, 0};
    block.meshNormals = new std::vector<double>{0, 0, 1, 0, 0, 1};
    block.meshColors = nullptr; // an array never built stays unbuilt in the copy

    OwnedRop source;
    ASSERT_EQ(Rop::Create(ROP_WORKSPACE, L"Project", &block, nullptr, nullptr, nullptr, nullptr, &source.rop), KRT_OK);
    source->grid = MarkedGrid(2, 1);
    const GridFacts grid = FactsOf(*source->grid);

    OwnedRop copy;
    ASSERT_EQ(source->Clone(&copy.rop), KRT_OK);
    // The source's mesh is rebuilt: the copy's arrays stay as they were.
    source->workspace->meshVertices->assign(9, 7.0);
    (*source->workspace->meshNormals)[2] = -1.0;
    // Both edits come before the release. One turns six values into nine, the other changes a
    // value in place from 1 to -1, so a shared array would show up as wrong values and not only as
    // a use after free.
    source.Release();

    ASSERT_NE(copy->workspace, nullptr);
    EXPECT_EQ(copy->workspace->unitIndex, 1);
    EXPECT_EQ(copy->workspace->length, 20.0);
    EXPECT_EQ(copy->workspace->width, 30.0);
    EXPECT_EQ(copy->workspace->resolution, 4);
    EXPECT_EQ(copy->workspace->corner2.x, 30.0);
    ASSERT_NE(copy->workspace->meshVertices, nullptr);
    EXPECT_EQ(*copy->workspace->meshVertices, (std::vector<double>{0, 0, 1, 1, 0, 2}));
    EXPECT_EQ(*copy->workspace->meshIndices, (std::vector<int32_t>{0, 1, 0}));
    EXPECT_EQ(*copy->workspace->meshNormals, (std::vector<double>{0, 0, 1, 0, 0, 1}));
    EXPECT_EQ(copy->workspace->meshColors, nullptr);
    // The source was never marked as computed and its copy isn't either, although it has a grid.
    // The relief test covers the value 1.
    EXPECT_EQ(copy->computed, 0);
    ExpectGridCopy(copy->grid, grid);
}

TEST(RopClone, CurveRecordsAreCopiedOnlyWhereTheSourceHasAList)
{
    int rail = 0, border = 0, detail = 0;

    // A sweep whose rails are listed, a sweep whose rails are only stored ids, a puff without detail
    // curves, and a relief without containment curves.
    RopSweepParams listed{};
    listed.section = SECTION_ELLIPTICAL_ARC;
    listed.secPt1 = Point3{0.05, 0.0, 0.0};
    listed.rails = Refs({&rail}, false);
    RopSweepParams idsOnly{};
    idsOnly.rails = Refs({}, true);
    RopPuffParams puff{};
    puff.shape = PUFF_PARABOLOIDAL;
    // `detail` is just the second element of the border list here, which gives the copy an order
    // to keep. The puff's own detailCurves stays null.
    puff.borderCurves = Refs({&border, &detail}, true);
    RopReliefParams relief{};

    OwnedRop sources[4];
    ASSERT_EQ(Rop::Create(ROP_SWEEP, L"S1", nullptr, nullptr, nullptr, &listed, nullptr, &sources[0].rop), KRT_OK);
    ASSERT_EQ(Rop::Create(ROP_SWEEP, L"S2", nullptr, nullptr, nullptr, &idsOnly, nullptr, &sources[1].rop), KRT_OK);
    ASSERT_EQ(Rop::Create(ROP_PUFF, L"P", nullptr, nullptr, nullptr, nullptr, &puff, &sources[2].rop), KRT_OK);
    ASSERT_EQ(Rop::Create(ROP_RELIEF, L"R", nullptr, &relief, nullptr, nullptr, nullptr, &sources[3].rop), KRT_OK);

    OwnedRop copies[4];
    for (int k = 0; k < 4; ++k) ASSERT_EQ(sources[k]->Clone(&copies[k].rop), KRT_OK) << k;
    for (OwnedRop& source : sources) source.Release();

    EXPECT_EQ(copies[0]->sweep->section, SECTION_ELLIPTICAL_ARC);
    EXPECT_EQ(copies[0]->sweep->secPt1.x, 0.05);
    ASSERT_NE(copies[0]->sweep->rails, nullptr);
    EXPECT_EQ(Elements(copies[0]->sweep->rails->objects), std::vector<void*>{&rail});
    // The stored ids aren't copied and there was no list, so the copy gets no rails record at all,
    // unlike a relief.
    EXPECT_EQ(copies[1]->sweep->rails, nullptr);
    EXPECT_EQ(copies[2]->puff->shape, PUFF_PARABOLOIDAL);
    ASSERT_NE(copies[2]->puff->borderCurves, nullptr);
    EXPECT_EQ(Elements(copies[2]->puff->borderCurves->objects), (std::vector<void*>{&border, &detail}));
    EXPECT_EQ(copies[2]->puff->borderCurves->hostIds, nullptr);
    EXPECT_EQ(copies[2]->puff->detailCurves, nullptr);
    // A relief's copy always has a containment record, empty when the source had no curves.
    ASSERT_NE(copies[3]->relief->curves, nullptr);
    EXPECT_EQ(copies[3]->relief->curves->objects, nullptr);
    EXPECT_EQ(copies[3]->relief->image, nullptr);
    // None of the sources had a grid, so Clone must also cope with a null one.
    for (const OwnedRop& copy : copies) EXPECT_EQ(copy->grid, nullptr);
}

TEST(RopClone, RasterToVectorCopyHasItsOwnPictureAndTracedCurves)
{
    RopRasVecParams block{};
    block.threshold = 77;
    block.resolution = 50;
    block.image = SeededPicture(6, 2, 11);
    std::wcscpy(block.imagePath, L"/pictures/logo.gif");

    OwnedRop source;
    ASSERT_EQ(Rop::Create(ROP_RASTER_TO_VECTOR, L"Logo", nullptr, nullptr, &block, nullptr, nullptr, &source.rop),
              KRT_OK);
    // The first line runs from (0,0) to (3,4) and is 5 long, the second from (3,4) to (3,0) and is
    // 4 long. The different lengths let the checks below tell the two curves apart and see their
    // order.
    const Point3 ends[3] = {{0, 0, 0}, {3, 4, 0}, {3, 0, 0}};
    TraceNode* second = nullptr;
    int status = 0;
    ASSERT_EQ(SHAPEMakeLineTraceList(&ends[0], &ends[1], &source->traces, &status), KRT_OK);
    ASSERT_EQ(SHAPEMakeLineTraceList(&ends[1], &ends[2], &second, &status), KRT_OK);
    // The second line now hangs behind the first in the record's own list, so it is released with
    // the record and `second` must not be freed separately.
    ASSERT_EQ(LSTNodeConcat(second, &source->traces), KRT_OK);
    source->grid = MarkedGrid(3, 3);
    const GridFacts grid = FactsOf(*source->grid);

    OwnedRop copy;
    ASSERT_EQ(source->Clone(&copy.rop), KRT_OK);
    source.Release();

    EXPECT_EQ(copy->rasVec->threshold, 77);
    EXPECT_STREQ(copy->rasVec->imagePath, L"/pictures/logo.gif");
    ASSERT_NE(copy->rasVec->image, nullptr);
    EXPECT_EQ(picture_test::FirstDifference(*copy->rasVec->image, picture_test::Pattern24(6, 2, 11)), "");
    // An ASSERT, because the lines below follow `next` and would dereference null if a curve were
    // missing.
    ASSERT_EQ(TRACEListCount(copy->traces), 2);
    double first = 0.0, last = 0.0;
    EXPECT_EQ(TRACEGetLength(copy->traces->trace, &first), KRT_OK);
    EXPECT_EQ(TRACEGetLength(copy->traces->next->trace, &last), KRT_OK);
    // Lengths are calculated from the points, so a few units of rounding are allowed here, unlike
    // for the copied fields.
    EXPECT_DOUBLE_EQ(first, 5.0);
    EXPECT_DOUBLE_EQ(last, 4.0);
    ExpectGridCopy(copy->grid, grid);
}

TEST(RopFreeData, EmptyRecordGivesZeroAndStaysReusable)
{
    OwnedRop rop;
    // A record may be created without its block; `workspace` is then null and FreeData has nothing
    // to release.
    ASSERT_EQ(Rop::Create(ROP_WORKSPACE, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &rop.rop), KRT_OK);
    EXPECT_EQ(rop->FreeData(), KRT_OK);
    // The second call works only if the first left no pointer to freed memory behind.
    EXPECT_EQ(rop->FreeData(), KRT_OK);

    // Used again: given a block and a grid, released again, and every pointer is null afterwards.
    rop->workspace = static_cast<RopWorkspaceParams*>(std::calloc(1, sizeof(RopWorkspaceParams)));
    // The block comes from calloc but its array from new, so FreeData has to release each in its
    // own way. The arrays that aren't set are null thanks to calloc.
    rop->workspace->meshColors = new std::vector<float>(12, 0.5f);
    rop->grid = MarkedGrid(2, 2);
    EXPECT_EQ(rop->FreeData(), KRT_OK);
    // The pointers must be null and not merely freed, or the next release of this record would
    // free them a second time.
    EXPECT_EQ(rop->workspace, nullptr);
    EXPECT_EQ(rop->grid, nullptr);
    EXPECT_EQ(rop->relief, nullptr);
    EXPECT_EQ(rop->traces, nullptr);
}

TEST(RopCreate, CopiesBlocksTakesTheirPicturesOverAndCutsTheName)
{
    RopReliefParams relief{};
    relief.image = SeededPicture(2, 2, 1);
    relief.curves = Refs({}, true);
    relief.smoothing = 4;
    // Longer than the name field: of the 300 characters the first 255 are kept, and 45 are
    // dropped.
    const std::wstring longName(300, L'n');

    OwnedRop rop;
    ASSERT_EQ(Rop::Create(ROP_RELIEF, longName.c_str(), nullptr, &relief, nullptr, nullptr, nullptr, &rop.rop), KRT_OK);
    // The block itself is copied, so the local one may go out of scope, while the pointers inside
    // it are passed on unchanged. The caller must not free them afterwards.
    EXPECT_NE(rop->relief, &relief);
    EXPECT_EQ(rop->relief->image, relief.image); // taken over: the record frees it
    EXPECT_EQ(rop->relief->curves, relief.curves);
    EXPECT_EQ(rop->relief->smoothing, 4);
    EXPECT_EQ(std::wstring(rop->name), longName.substr(0, 255));
    EXPECT_EQ(rop->workspace, nullptr);
    EXPECT_EQ(rop->GetType(), ROP_RELIEF);

    // What is refused here is the null output pointer; missing blocks and a missing name are
    // accepted elsewhere.
    EXPECT_EQ(Rop::Create(ROP_RELIEF, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), KRT_ERR_ARG);
    // SetParams makes new records only.
    Rop* existing = rop.rop;
    // The output pointer already holds a record, so the call is refused and the pointer is left as
    // it was. Overwriting it would lose the record.
    EXPECT_EQ(Rop::SetParams(ROP_PUFF, L"x", nullptr, nullptr, nullptr, nullptr, nullptr, &existing), KRT_ERR_ARG);
    EXPECT_EQ(existing, rop.rop);
    OwnedRop made;
    EXPECT_EQ(Rop::SetParams(ROP_PUFF, L"Made", nullptr, nullptr, nullptr, nullptr, nullptr, &made.rop), KRT_OK);
    ASSERT_NE(made.rop, nullptr);
    EXPECT_EQ(made->type, ROP_PUFF);
    EXPECT_STREQ(made->name, L"Made");
}

TEST(RopLabels, EveryModeSectionAndShapeInTheProjectsTree)
{
    struct Case {
        int type;
        int mode;    // combine mode
        int variant; // section or shape
        const wchar_t* expected;
    };
    // An unknown mode, section or shape leaves its part of the label empty but keeps the
    // separators: a sweep with mode -1 and section 4 gives "Sweep--". An unknown type, such as 6,
    // gives an empty label. A workspace shows its name alone.
    const Case cases[] = {
        {ROP_RELIEF, COMBINE_CREATE, 0, L"3D Relief -Create-/p/a.bmp"},
        {ROP_RELIEF, COMBINE_UNITE, 0, L"3D Relief -Unite-/p/a.bmp"},
        {ROP_RELIEF, COMBINE_SUBTRACT, 0, L"3D Relief -Subtract-/p/a.bmp"},
        {ROP_RELIEF, COMBINE_INTERSECT, 0, L"3D Relief -Intersect-/p/a.bmp"},
        {ROP_RELIEF, 4, 0, L"3D Relief --/p/a.bmp"},
        {ROP_RASTER_TO_VECTOR, 0, 0, L" Raster To Vector -/p/a.bmp"},
        {ROP_SWEEP, COMBINE_UNITE, SECTION_LINEAR, L"Sweep-Unite-Linear"},
        {ROP_SWEEP, COMBINE_CREATE, SECTION_CONVEX_ARC, L"Sweep-Create-Convex Arc"},
        {ROP_SWEEP, COMBINE_SUBTRACT, SECTION_CONCAVE_ARC, L"Sweep-Subtract-Concave Arc"},
        {ROP_SWEEP, COMBINE_INTERSECT, SECTION_ELLIPTICAL_ARC, L"Sweep-Intersect-Elliptical Arc"},
        {ROP_SWEEP, -1, 4, L"Sweep--"},
        {ROP_PUFF, COMBINE_CREATE, PUFF_SPHERICAL, L"Puff-Create-Spherical"},
        {ROP_PUFF, COMBINE_UNITE, PUFF_ELLIPSOIDAL, L"Puff-Unite-Ellipsoidal"},
        {ROP_PUFF, COMBINE_INTERSECT, PUFF_PARABOLOIDAL, L"Puff-Intersect-Paraboloidal"},
        {ROP_PUFF, COMBINE_SUBTRACT, 3, L"Puff-Subtract-"},
        {ROP_WORKSPACE, 0, 0, L"Project A"},
        {6, 0, 0, L""},
    };
    for (const Case& c : cases) {
        RopWorkspaceParams workspace{};
        RopReliefParams relief{};
        RopRasVecParams rasVec{};
        RopSweepParams sweep{};
        RopPuffParams puff{};
        relief.combineMode = sweep.combineMode = puff.combineMode = c.mode;
        sweep.section = puff.shape = c.variant;
        std::wcscpy(relief.imagePath, L"/p/a.bmp");
        std::wcscpy(rasVec.imagePath, L"/p/a.bmp");
        OwnedRop rop;
        // All five blocks are given each time, so it is the type alone that decides which one the
        // label is read from. Their pointers are null, so the record takes nothing over from these
        // locals.
        ASSERT_EQ(Rop::Create(c.type, L"Project A", &workspace, &relief, &rasVec, &sweep, &puff, &rop.rop), KRT_OK);
        EXPECT_EQ(Text(rop->GetDisplayText()), c.expected) << c.type << " " << c.mode << " " << c.variant;
    }
    EXPECT_EQ(Text(Rop::GetCombineModeText(COMBINE_UNITE)), L"Unite");
    EXPECT_EQ(Text(Rop::GetCombineModeText(4)), L"");

    // A path that fills its field without a terminator is shown whole, and nothing past it.
    RopRasVecParams full{};
    std::wmemset(full.imagePath, L'x', ROP_NAME_CHARS);
    OwnedRop rop;
    ASSERT_EQ(Rop::Create(ROP_RASTER_TO_VECTOR, nullptr, nullptr, nullptr, &full, nullptr, nullptr, &rop.rop), KRT_OK);
    // Every character of the field belongs to the path here, so reading it must stop at the
    // field's size and can't wait for a terminator.
    EXPECT_EQ(Text(rop->GetDisplayText()), L" Raster To Vector -" + std::wstring(ROP_NAME_CHARS, L'x'));
    // A kind whose block is missing has no label.
    rop->type = ROP_SWEEP;
    // Only the raster block was given to Create, so the sweep block is null and must be checked
    // before its section is read.
    EXPECT_EQ(Text(rop->GetDisplayText()), L"");
}

TEST(RopChordTolerance, ArcToleranceForTheKindsThatStrokeCurves)
{
    // The preset is shared by the whole process, so it is noted here and restored at the end for
    // the tests that run later.
    const int before = TOLGetPreset();
    for (const int preset : {0, 1}) {
        TOLLoadPreset(preset);
        double arc = 0.0;
        // Read again after each load, because the expected value is the one of the preset now in
        // force.
        ASSERT_EQ(TOLGet(TOL_ARC, &arc), KRT_OK);
        // Without this the test below would prove little: an arc tolerance of zero looks the same
        // as the answer for the other kinds.
        EXPECT_GT(arc, 0.0);
        // An empty record is enough, since the answer depends on the type and not on a block or a
        // grid.
        Rop rop{};
        for (int type = 0; type <= 6; ++type) {
            rop.type = type;
            // The range test relies on the kinds from ROP_RELIEF to ROP_PUFF having consecutive
            // values. The loop also runs past both ends of that range, where the expected answer
            // is 0.
            EXPECT_EQ(rop.GetChordTolerance(), type >= ROP_RELIEF && type <= ROP_PUFF ? arc : 0.0) << type;
        }
    }
    TOLLoadPreset(before);
}

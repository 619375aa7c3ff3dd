// The command handler's defaults as blocks take and give them back, the phantom box of an operation, curve
// collection and the two grid cell helpers.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "database/CPhantomBoundingBox.h"
#include "database/MDataBase.h"
#include "database/model_fixtures.h"
#include "kernel/foundation/ring.h"
#include "kernel/foundation/status.h"
#include "kernel/heightgrid/gbuff.h"
#include "platform/rhino/rhino_test_support.h"
#include "plugin/KestrovaCmdHandler.h"
#include "plugin/handler_members.h"
#include "project/ROpman.h"
#include "project/Rop.h"
#include "project/rop_fixtures.h"

using handler_test::Members;
using rop_test::OwnedRop;

namespace {

// A fresh document of the given units and a fresh handler for each test.
class HandlerDocumentTest : public rhino_test::DocumentTest {
protected:
    void SetUp() override
    {
        // The document is set up before the handler is fetched, and TearDown undoes the two in
        // reverse order.
        DocumentTest::SetUp();
        handler = CKestrovaCmdHandler::GetInstance();
        ASSERT_NE(handler, nullptr);
    }
    void TearDown() override
    {
        // The handler goes while the document still exists, and the next test's GetInstance then
        // starts from a new one with its default values.
        CKestrovaCmdHandler::ReleaseInstance();
        DocumentTest::TearDown();
    }
    void SetUnits(ON::unit_system units)
    {
        // The whole settings block is read, changed in one field and written back, so the
        // document's tolerances keep their values. Tests may call this repeatedly, as the
        // handler's answers follow the document's units at the time of each call.
        ON_3dmUnitsAndTolerances u = doc().Properties().UnitsAndTolerances();
        u.m_unit_system = units;
        doc().Properties().SetUnitsAndTolerances(u);
    }
    // The phantom box in the document, or null.
    const CPhantomBoundingBox* Phantom()
    {
        // The id is looked up on every call, so a phantom replaced by an update is still found.
        // The cast yields null both when no object has the id and when the object is of another
        // type.
        return dynamic_cast<const CPhantomBoundingBox*>(doc().LookupObject(MDataBaseRHINO::GetPhantomId()));
    }
    // A listed workspace of that size at that corner.
    Rop* AddWorkspace(double length, double width, Point3 corner)
    {
        // Both corners are the same point, so the plan size comes from length and width alone.
        RopWorkspaceParams block{};
        block.length = length;
        block.width = width;
        block.resolution = 2;
        block.corner1 = corner;
        block.corner2 = corner;
        Rop* rop = nullptr;
        // EXPECT is used since gtest's ASSERT macros need a function returning void. The manager
        // holds the operation once it is added, so callers do not delete the returned pointer.
        EXPECT_EQ(Rop::Create(ROP_WORKSPACE, L"Project", &block, nullptr, nullptr, nullptr, nullptr, &rop), KRT_OK);
        EXPECT_EQ(handler->opman->AddOperation(rop), KRT_OK);
        return rop;
    }

    CKestrovaCmdHandler* handler = nullptr;
};

// Comparing the raw array with a literal would compare addresses; a wstring compares the
// characters. The field must be terminated.
std::wstring Text(const wchar_t* field) { return std::wstring(field); }

// A point as text, so that a difference shows the coordinates.
std::string P(const ON_3dPoint& p)
{
    // to_string writes six decimals, so differences well below a millionth do not count in these
    // comparisons.
    return std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z);
}

} // namespace

// ---- Units and defaults ----

TEST_F(HandlerDocumentTest, TheUnitsIndexIsOneForMillimetresOnly)
{
    // Metres and feet share index 0 with inches here. The setup block follows another rule and
    // takes index 1 for metres, as NewBlocksTakeTheDefaultsOfTheDocumentsUnits checks.
    const struct {
        ON::unit_system units;
        int index;
    } cases[] = {{ON::millimeters, 1}, {ON::inches, 0}, {ON::meters, 0}, {ON::feet, 0}};
    for (const auto& c : cases) {
        SetUnits(c.units);
        EXPECT_EQ(handler->GetUnitsIndex(), c.index) << int(c.units);
    }
}

// A new sweep's section stands half-way along the profile plot's sides at whatever plot scale the defaults hold (the
// sheet draws it 125 of its 250 plot units out): a scale stored by an earlier session keeps the section it was
// stored with, rather than shrinking the first one's 0.05 at 0.1 to a sliver.
TEST_F(HandlerDocumentTest, ANewSweepsSectionStandsHalfWayAtTheStoredPlotScale)
{
    // Half-way means a section coordinate of half the scale: 0.05 at 0.1, 0.75 at 1.5 and 10 at
    // 20. Each gives 125 when multiplied by 250 and divided by the scale.
    for (double scale : {0.1, 1.5, 20.0}) {
        SCOPED_TRACE(scale);
        handler->sweepCsScale = scale;
        RopSweepParams sweep{};
        EXPECT_EQ(handler->FillSweepDefaults(&sweep), 1);
        EXPECT_EQ(sweep.sectionScale, scale);
        // The scale is expected back exactly, while these products may round, so they are compared
        // with gtest's tolerance of a few units in the last place.
        EXPECT_DOUBLE_EQ(sweep.secPt1.x * 250 / sweep.sectionScale, 125.0);
        EXPECT_DOUBLE_EQ(sweep.secPt2.z * 250 / sweep.sectionScale, 125.0);
        // The first section point lies on the x axis and the second on the z axis, so the other
        // coordinate of each is zero.
        EXPECT_EQ(sweep.secPt1.z, 0.0);
        EXPECT_EQ(sweep.secPt2.x, 0.0);
    }
}

TEST_F(HandlerDocumentTest, NewBlocksTakeTheDefaultsOfTheDocumentsUnits)
{
    // The two elements of each pair differ, so a fill that reads the wrong unit's element fails in
    // at least one pass of the loop.
    handler->reliefHeight[0] = 0.5;
    handler->reliefHeight[1] = 7.0;
    handler->sweepEditScale[0] = 0.2;
    handler->sweepEditScale[1] = 12.0;
    handler->puffMaxHt[0] = 0.3;
    handler->puffMaxHt[1] = 9.0;
    handler->rasvecResolution[0] = 11;
    handler->rasvecResolution[1] = 22;
    for (int u : {0, 1}) {
        SCOPED_TRACE(u);
        SetUnits(u == 1 ? ON::millimeters : ON::inches);
        RopReliefParams relief{};
        relief.sizeX = relief.sizeY = 3.0; // filled blocks start with no size
        EXPECT_EQ(handler->FillReliefDefaults(&relief), 1);
        EXPECT_EQ(Text(relief.name), L"Relief Operation");
        EXPECT_EQ(relief.height, handler->reliefHeight[u]);
        EXPECT_EQ(relief.weightRed, 255);
        EXPECT_EQ(relief.smoothing, 3);
        EXPECT_EQ(relief.sizeX, 0.0);
        RopSweepParams sweep{};
        EXPECT_EQ(handler->FillSweepDefaults(&sweep), 1);
        EXPECT_EQ(Text(sweep.name), L"Sweep Operation");
        EXPECT_EQ(sweep.scale, handler->sweepEditScale[u]);
        EXPECT_EQ(sweep.section, 1);
        // 0.05 is half of a section scale of 0.1, by the half-way rule tested above.
        EXPECT_EQ(sweep.secPt1.x, 0.05);
        EXPECT_EQ(sweep.secPt2.z, 0.05);
        RopPuffParams puff{};
        EXPECT_EQ(handler->FillPuffDefaults(&puff), 1);
        EXPECT_EQ(Text(puff.name), L"Puff Operation");
        EXPECT_EQ(puff.maxHeight, handler->puffMaxHt[u]);
        EXPECT_EQ(puff.profileH, 50.0);
        EXPECT_EQ(puff.profileR, 25.0);
        EXPECT_EQ(puff.smooth, 1);
        RopRasVecParams rasVec{};
        EXPECT_EQ(handler->FillVectorDefaults(&rasVec), 1);
        EXPECT_EQ(Text(rasVec.name), L"Raster To Vector Operation");
        EXPECT_EQ(rasVec.resolution, handler->rasvecResolution[u]);
        EXPECT_EQ(rasVec.threshold, 128);
        // The setup block takes inches only for an inch document, millimetres for every other unit.
        RopWorkspaceParams setup{};
        EXPECT_EQ(handler->FillSetupDefaults(&setup), 1);
        EXPECT_EQ(setup.unitIndex, u);
        // The project sizes were not set in this test, so these lines compare the block with the
        // handler's own starting values for that unit.
        EXPECT_EQ(setup.length, handler->projectLength[u]);
        EXPECT_EQ(setup.resolution, handler->projectXSize[u]);
    }
    // Metres tell the two unit rules apart: GetUnitsIndex gives 0 for them, but the setup block
    // must get 1.
    SetUnits(ON::meters);
    RopWorkspaceParams setup{};
    handler->FillSetupDefaults(&setup);
    EXPECT_EQ(setup.unitIndex, 1);
}

TEST_F(HandlerDocumentTest, StoringInAMillimetreDocumentChangesElementOneOnly)
{
    SetUnits(ON::millimeters);
    // The snapshot is taken before the fill, so a fill that altered the handler would show up as a
    // change too.
    const std::vector<std::wstring> before = Members(*handler);
    RopReliefParams relief{};
    // Filling first loads the block with the current defaults. Storing it then writes the same
    // values back except for the one edited below, so a second changed line would mean a value
    // lost or written to the wrong element.
    handler->FillReliefDefaults(&relief);
    relief.height = 8.5;
    EXPECT_EQ(handler->StoreReliefDefaults(&relief), 1);
    std::vector<std::wstring> after = Members(*handler);
    std::vector<std::wstring> changed;
    // Matching by index works because Members lists its lines in a fixed order.
    for (size_t k = 0; k < after.size(); ++k)
        if (after[k] != before[k]) changed.push_back(after[k]);
    ASSERT_EQ(changed.size(), 1u);
    // The expected text is built by the same Line function that made the snapshot, so number
    // formatting cannot cause a mismatch.
    EXPECT_EQ(changed[0], handler_test::Line(L"reliefHeight[1]", 8.5));
}

TEST_F(HandlerDocumentTest, StoredDefaultsComeBackInTheNextFilledBlock)
{
    SetUnits(ON::inches);
    RopSweepParams sweep{};
    // Each block is filled before it is edited, so that storing it does not write zeros over the
    // defaults the test leaves alone.
    handler->FillSweepDefaults(&sweep);
    std::wcscpy(sweep.name, L"Ridge");
    sweep.combineMode = COMBINE_SUBTRACT;
    sweep.scale = 3.5;
    sweep.fill = 1;
    handler->StoreSweepDefaults(&sweep);
    RopPuffParams puff{};
    handler->FillPuffDefaults(&puff);
    puff.shape = PUFF_PARABOLOIDAL;
    puff.maxHeight = 1.25;
    std::wcscpy(puff.name, L"Cushion");
    handler->StorePuffDefaults(&puff);
    RopRasVecParams rasVec{};
    handler->FillVectorDefaults(&rasVec);
    rasVec.sizeX = 4.0;
    rasVec.sizeY = 2.0;
    handler->StoreVectorDefaults(&rasVec);
    EXPECT_EQ(handler->rasvecSizeX[0], 4.0);
    EXPECT_EQ(handler->rasvecSizeY[0], 2.0);
    // The millimetre element keeps its default of 10, since the document was in inches when the
    // block was stored.
    EXPECT_EQ(handler->rasvecSizeX[1], 10.0);

    // A zeroed block receives the values, so what it holds afterwards came from the handler and
    // not from the block stored above.
    RopSweepParams sweepAgain{};
    handler->FillSweepDefaults(&sweepAgain);
    // Every value comes back but the name, which was its operation's own: a new one is named after its kind.
    EXPECT_EQ(Text(sweepAgain.name), L"Sweep Operation");
    EXPECT_EQ(sweepAgain.combineMode, COMBINE_SUBTRACT);
    EXPECT_EQ(sweepAgain.scale, 3.5);
    EXPECT_EQ(sweepAgain.fill, 1);
    RopPuffParams puffAgain{};
    handler->FillPuffDefaults(&puffAgain);
    EXPECT_EQ(puffAgain.shape, PUFF_PARABOLOIDAL);
    EXPECT_EQ(puffAgain.maxHeight, 1.25);
    EXPECT_EQ(Text(puffAgain.name), L"Puff Operation");
    // In a millimetre document the inch values stay where they were stored.
    SetUnits(ON::millimeters);
    RopSweepParams metric{};
    handler->FillSweepDefaults(&metric);
    // 10 is the millimetre default; 3.5 here would mean that the store had reached both elements
    // or that the fill had read element 0.
    EXPECT_EQ(metric.scale, 10.0);
}

TEST_F(HandlerDocumentTest, SetupDefaultsFollowTheBlocksOwnUnitIndex)
{
    SetUnits(ON::millimeters);
    RopWorkspaceParams setup{};
    // The document says millimetres and the block says inches, so the two possible sources of the
    // index disagree and the checks below show which one the store uses.
    setup.unitIndex = 0; // made in an inch document, switched since
    setup.length = 3.0;
    setup.width = 4.0;
    setup.resolution = 60;
    handler->StoreSetupDefaults(&setup);
    EXPECT_EQ(handler->projectLength[0], 3.0);
    EXPECT_EQ(handler->projectWidth[0], 4.0);
    EXPECT_EQ(handler->projectXSize[0], 60);
    // The millimetre length stays at its default of 50. Had the document's units chosen the
    // element, it would now be 3.
    EXPECT_EQ(handler->projectLength[1], 50.0);
}

TEST_F(HandlerDocumentTest, LongNamesAreCutToTheBlocksField)
{
    // 300 characters exceed the block's field, so the fill has to cut the name and keep the last
    // place for the terminator.
    handler->reliefOpName = CString(std::wstring(300, L'n').c_str());
    RopReliefParams relief{};
    handler->FillReliefDefaults(&relief);
    EXPECT_EQ(std::wcslen(relief.name), size_t(ROP_NAME_CHARS - 1));
    // A stored block's name, even one filling the field without a terminator, is never read back.
    for (wchar_t& c : relief.name) c = L'm';
    // The field now has no terminator, so reading it as a string would run past its end. The
    // handler's 300 characters must survive the store unchanged.
    handler->StoreReliefDefaults(&relief);
    EXPECT_EQ(handler->reliefOpName, CString(std::wstring(300, L'n').c_str()));
}

// ---- The phantom box ----

TEST_F(HandlerDocumentTest, ThePhantomBoxIsTheProjectsSquarePlanUpToTheLargestSum)
{
    // The side of the square is the larger of length and width, and it is added to all three
    // corner coordinates. The top takes the largest of the three sums: a side of 10 at (5, 2, 0)
    // gives 15, 12 and 10, so the top is 15. A side of 30 at (-100, -40, 0) gives -70, -10 and 30,
    // so the top is 30, where -70 or -10 would lie below the base at 0.
    const struct {
        double length, width;
        Point3 corner;
        double min[3], max[3];
    } cases[] = {
        {50, 20, {0, 0, 0}, {0, 0, 0}, {50, 50, 50}},
        {20, 50, {0, 0, 0}, {0, 0, 0}, {50, 50, 50}},
        {10, 10, {5, 2, 0}, {5, 2, 0}, {15, 12, 15}},
        // A negative origin: the smaller sums would put the top below the base.
        {30, 10, {-100, -40, 0}, {-100, -40, 0}, {-70, -10, 30}},
        {10, 10, {-50, -50, -50}, {-50, -50, -50}, {-40, -40, -40}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << " x " << c.width << " at " << c.corner.x);
        // The previous case's project is removed first, so the manager lists just the one under
        // test.
        handler->opman->ClearOperations();
        Rop* project = AddWorkspace(c.length, c.width, c.corner);
        handler->UpdatePhantomBoundingBox(project);
        // The phantom is fetched again after the update, since a pointer from an earlier case need
        // not refer to the current object.
        const CPhantomBoundingBox* phantom = Phantom();
        ASSERT_NE(phantom, nullptr);
        const ON_BoundingBox box = phantom->GetBox();
        EXPECT_EQ(P(box.Min()), P(ON_3dPoint(c.min[0], c.min[1], c.min[2])));
        EXPECT_EQ(P(box.Max()), P(ON_3dPoint(c.max[0], c.max[1], c.max[2])));
        EXPECT_LE(box.Min().z, box.Max().z);
    }
}

TEST_F(HandlerDocumentTest, ARasterToVectorPhantomTopsAtATenthAndAnOperationWithoutProjectChangesNothing)
{
    // This operation is never added to the manager, so no project is listed during the whole test.
    // The box has to come from the block's own corners.
    OwnedRop vectors;
    RopRasVecParams block{};
    block.corner1 = Point3{1, 2, 3};
    // Neither corner has a z of 0.1, so the expected top cannot have been taken from the block; x
    // and y do come from this corner.
    block.corner2 = Point3{5, 6, 7};
    ASSERT_EQ(Rop::Create(ROP_RASTER_TO_VECTOR, L"v", nullptr, nullptr, &block, nullptr, nullptr, &vectors.rop), KRT_OK);
    handler->UpdatePhantomBoundingBox(vectors.rop);
    ASSERT_NE(Phantom(), nullptr);
    EXPECT_EQ(P(Phantom()->GetBox().Min()), P(ON_3dPoint(1, 2, 3)));
    EXPECT_EQ(P(Phantom()->GetBox().Max()), P(ON_3dPoint(5, 6, 0.1)));

    // The id and the box are both compared: an equal id shows that the object was not replaced,
    // and the equal corner shows that its size was left alone.
    const ON_UUID before = MDataBaseRHINO::GetPhantomId();
    OwnedRop sweep;
    sweep.rop = rop_test::NewRop(ROP_SWEEP, L"s");
    handler->UpdatePhantomBoundingBox(sweep.rop);
    EXPECT_EQ(MDataBaseRHINO::GetPhantomId(), before);
    EXPECT_EQ(P(Phantom()->GetBox().Max()), P(ON_3dPoint(5, 6, 0.1)));
}

// ---- Curves ----

TEST_F(HandlerDocumentTest, CollectCurvesPutsLiveCurvesIntoTheRecordsList)
{
    MDataBase& db = *handler->GetModelDataBase();
    model_test::ObjectList made{};
    // The host curve becomes a model object that is entered both in the database's lists and in
    // the caller's list, which is how the test gets hold of it.
    db.AddHostObject(doc().AddCurveObject(ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0))), &made);
    const std::vector<CObject*> curves = model_test::entriesOf(made);
    ASSERT_EQ(curves.size(), 1u);
    // The zeroed record starts with a null list, which the two calls with nothing to collect must
    // leave null. It lives on the heap because RopFreeObjectRefs below disposes of the record
    // through its address.
    RopObjectRefs* refs = static_cast<RopObjectRefs*>(std::calloc(1, sizeof(RopObjectRefs)));
    // Nothing for no or an empty list: the record keeps no list.
    handler->CollectCurves(refs, nullptr);
    model_test::ObjectList empty{};
    handler->CollectCurves(refs, &empty);
    EXPECT_EQ(refs->objects, nullptr);
    handler->CollectCurves(refs, &made);
    ASSERT_NE(refs->objects, nullptr);
    ASSERT_EQ(LSTCount(refs->objects), 1);
    // The list holds the address of the model curve itself, not of a copy. RopFromNode types it as
    // an operation, so the cast serves only to compare addresses and nothing is read through it.
    EXPECT_EQ(RopFromNode(refs->objects->head), reinterpret_cast<Rop*>(curves[0]));
    // The record goes while the curves still exist. It does not own them, as the test deletes them
    // itself further down.
    RopFreeObjectRefs(&refs);
    // The database's lists are emptied before the curves are deleted, or they would keep pointers
    // to freed objects.
    db.m_curveList.RemoveAll();
    db.m_curveSelection.RemoveAll();
    for (CObject* object : curves) delete object;
}

// ---- Grid cell helpers ----

TEST(HandlerGridHelpers, ZeroCrossingsBetweenTwoNodes)
{
    GBuff* grid = rop_test::FlatGrid(3, 3, 0.0f);
    ASSERT_NE(grid, nullptr);
    // The expected results follow the sign of the product of the two heights: zero or less is a
    // crossing, so -1 and 1 count, as do 0 and 2, while -1 and -2 do not. The last two rows show
    // that the flag suppresses a crossing when both nodes carry it, but not when one does.
    const struct {
        float a, b;
        bool flagA, flagB;
        bool crossing;
    } cases[] = {
        {-1.0f, 1.0f, false, false, true}, {1.0f, -1.0f, false, false, true}, {0.0f, 0.0f, false, false, true},
        {0.0f, 2.0f, false, false, true},  {1.0f, 2.0f, false, false, false}, {-1.0f, -2.0f, false, false, false},
        {-1.0f, 1.0f, true, false, true},  {-1.0f, 1.0f, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " " << c.b << " " << c.flagA << c.flagB);
        // Nodes (1, 0) and (1, 2): index i * ny + j.
        grid->heights[3] = c.a;
        // With three nodes along y, node (1, 2) is at 1 * 3 + 2 = 5 and node (1, 0) is at 3. They
        // are two steps apart, so the helper is not limited to neighbours.
        grid->heights[5] = c.b;
        // Both flags are written in each pass, so a bit set by one case does not carry over to the
        // next.
        grid->flags[3] = c.flagA ? 0x8 : 0;
        grid->flags[5] = c.flagB ? 0x8 : 0;
        EXPECT_EQ(CKestrovaCmdHandler::IsZeroCrossing(grid, 1, 0, 1, 2), c.crossing);
    }
    // A node outside the grid is no crossing.
    EXPECT_FALSE(CKestrovaCmdHandler::IsZeroCrossing(grid, 3, 0, 0, 0));
    GBUFFFree(&grid);
}

TEST(HandlerGridHelpers, CellSidePointsAreTheCellsCornersInTurn)
{
    GBuff* grid = rop_test::FlatGrid(4, 4, 0.0f);
    ASSERT_NE(grid, nullptr);
    Trace* trace = nullptr;
    // For cell (1, 2) the sides run from the cell's own node (1, 2) to (2, 2), then (2, 3) and (1,
    // 3), around the cell and not row by row.
    const struct {
        int side;
        double x, y;
    } sides[] = {{1, 1, 2}, {2, 2, 2}, {3, 2, 3}, {4, 1, 3}};
    // The trace starts as null and is passed by address, so the first added point also creates the
    // list.
    for (const auto& s : sides) EXPECT_EQ(CKestrovaCmdHandler::AddCellSidePoint(grid, 1, 2, s.side, &trace), 1);
    // A side outside 1 to 4 returns 0 and adds no point; the count of four below would reveal a
    // stray one.
    for (int bad : {0, 5, -1}) EXPECT_EQ(CKestrovaCmdHandler::AddCellSidePoint(grid, 1, 2, bad, &trace), 0);
    ASSERT_NE(trace, nullptr);
    ASSERT_EQ(LSTCount(trace), 4);
    RNode* node = trace->head;
    // Walking from the head in table order also checks that points are appended at the end.
    for (const auto& s : sides) {
        const TracePt* p = static_cast<const TracePt*>(static_cast<void*>(node->data));
        // The grid's range holds the lower x bound at index 0 and the lower y bound at index 2.
        // The offsets equal the node indices, as this grid's nodes are one unit apart.
        EXPECT_EQ(p->pos.x, grid->range[0] + s.x) << s.side;
        EXPECT_EQ(p->pos.y, grid->range[2] + s.y) << s.side;
        EXPECT_EQ(p->pos.z, 0.0);
        EXPECT_EQ(p->flags, 0);
        node = node->next;
    }
    LSTDestroy(&trace);
    GBUFFFree(&grid);
}

// ---- The document's state ----

TEST_F(HandlerDocumentTest, SelectionWorkGeometryAndResetReachTheDatabaseAndTheManager)
{
    MDataBase& db = *handler->GetModelDataBase();
    model_test::ObjectList made{};
    db.AddHostObject(doc().AddCurveObject(ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(2, 0, 0))), &made);
    db.AddHostObject(doc().AddCurveObject(ON_LineCurve(ON_3dPoint(0, 1, 0), ON_3dPoint(2, 1, 0))), &made);
    const std::vector<CObject*> curves = model_test::entriesOf(made);
    ASSERT_EQ(curves.size(), 2u);
    // Two curves exist but one is selected, so a result taken from the whole curve list would have
    // two entries and fail.
    model_test::ObjectList first{curves[0]};
    db.SelectCurveList(&first);
    RopObjectRefs* selected = handler->GetSelectedCurveRefs();
    // The handler returns its own record and not a new one, so the test must not free it.
    ASSERT_EQ(selected, handler->selectedCurveRefs);
    ASSERT_NE(selected->objects, nullptr);
    ASSERT_EQ(LSTCount(selected->objects), 1);
    EXPECT_EQ(RopFromNode(selected->objects->head), reinterpret_cast<Rop*>(curves[0]));
    handler->ClearCurveSelection();
    EXPECT_EQ(db.m_curveSelection.GetCount(), 0);

    // A new change stamp after the work geometry is built again.
    const int stamp = db.GetChangeStamp();
    EXPECT_EQ(handler->RebuildWorkGeometry(0.001), KRT_OK);
    EXPECT_NE(db.GetChangeStamp(), stamp);

    // Every operation goes, and none stays current.
    RopWorkspaceParams block{};
    Rop* project = nullptr;
    ASSERT_EQ(Rop::Create(ROP_WORKSPACE, L"p", &block, nullptr, nullptr, nullptr, nullptr, &project), KRT_OK);
    ASSERT_EQ(handler->opman->AddOperation(project), KRT_OK);
    // Making the project current first gives the reset something to clear; without it, the null
    // check below would prove little.
    handler->SetCurrentOperation(project);
    handler->ResetOperations();
    EXPECT_EQ(LSTCount(handler->GetOperationList()), 0);
    EXPECT_EQ(handler->GetCurrentOperation(), nullptr);
    // This runs with no operations left, so it covers the empty case, which must count as success.
    EXPECT_EQ(handler->RebindObjectIds(), KRT_OK);

    // The handler's release leaves the database's list of the selection to the database (no double free).
    db.m_curveList.RemoveAll();
    db.m_curveSelection.RemoveAll();
    // The curves are deleted last, once neither database list refers to them, and before TearDown
    // releases the handler.
    for (CObject* object : curves) delete object;
}

// The command handler: one instance with its construction defaults, and the
// set of current operations.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "database/MDataBase.h"
#include "kernel/foundation/ring.h"
#include "kernel/foundation/status.h"
#include "plugin/KestrovaCmdHandler.h"
#include "plugin/handler_members.h"
#include "project/ROpman.h"
#include "project/Rop.h"
#include "project/rop_fixtures.h"

using handler_test::Line;
using handler_test::Members;
using rop_test::NewRop;
using rop_test::OwnedRop;

namespace {

using CmdHandlerTest = rop_test::HandlerTest;

} // namespace

// Members flattens the handler into lines of text and Line builds the expected ones, so a single
// loop can compare fields of every type. The comparison goes by position: a default added, removed
// or moved in Members needs the same change at the same place in this list.
TEST_F(CmdHandlerTest, ConstructionDefaults)
{
    const std::vector<std::wstring> expected = {
        Line(L"gettingStarted", 1),
        Line(L"modelUnits", 1),
        Line(L"projectLength[0]", 1.0),
        Line(L"projectLength[1]", 50.0),
        Line(L"projectWidth[0]", 1.0),
        Line(L"projectWidth[1]", 50.0),
        Line(L"projectXSize[0]", 50),
        Line(L"projectXSize[1]", 4),
        Line(L"reliefOpName", L"Relief Operation"),
        Line(L"reliefOpType", 0),
        Line(L"reliefEditRed", 255),
        Line(L"reliefEditGreen", 255),
        Line(L"reliefEditBlue", 255),
        Line(L"reliefInvertColor", 0),
        Line(L"reliefEditSmoothing", 3),
        Line(L"reliefHeight[0]", 0.25),
        Line(L"reliefHeight[1]", 5.0),
        Line(L"rasvecOpName", L"Raster To Vector Operation"),
        Line(L"rasvecBooleanOpType", 0),
        Line(L"rasvecMaintainAspect", 1),
        Line(L"rasvecFitArc", 1),
        Line(L"rasvecSizeX[0]", 1.0),
        Line(L"rasvecSizeX[1]", 10.0),
        Line(L"rasvecSizeY[0]", 1.0),
        Line(L"rasvecSizeY[1]", 10.0),
        Line(L"rasvecTolerance[0]", 0.001),
        Line(L"rasvecTolerance[1]", 0.1),
        Line(L"rasvecEditThreshold", 128),
        Line(L"rasvecCheckArcFitting", 0),
        Line(L"rasvecArcFitTol[0]", 0.001),
        Line(L"rasvecArcFitTol[1]", 0.01),
        Line(L"rasvecResolution[0]", 50),
        Line(L"rasvecResolution[1]", 5),
        Line(L"sweepOpName", L"Sweep Operation"),
        Line(L"sweepBooleanOpType", 0),
        Line(L"sweepCrossSectionType", 1),
        Line(L"sweepCsScale", 0.1),
        Line(L"sweepEditScale[0]", 0.1),
        Line(L"sweepEditScale[1]", 10.0),
        Line(L"sweepCheckFill", 0),
        Line(L"puffH", 50.0),
        Line(L"puffR", 25.0),
        Line(L"puffOpName", L"Puff Operation"),
        Line(L"puffEditSmooth", 3),
        Line(L"puffCheckSmooth", 1),
        Line(L"puffMaxHt[0]", 0.25),
        Line(L"puffMaxHt[1]", 5.0),
        Line(L"puffSelectionType", 1),
        Line(L"puffBoolOpType", 0),
        Line(L"colorBase", 0xC0C0C0),
        Line(L"colorRelief", 0xC0C000),
        Line(L"baseZHeight", 0.001),
        Line(L"regenOnLoad", 0),
        Line(L"memoryShare", 50),
        Line(L"reliefDisplayType", 0),
        Line(L"meshSingle", 0),
        Line(L"decimateCheck", 0),
        Line(L"decimateAspectRatio", 0.25f),
        Line(L"decimateLimitingLength", 0.5f),
        Line(L"decimateChordalDeviation", 0.001f),
    };
    const std::vector<std::wstring> actual = Members(*handler);
    // The sizes must match before the loop runs, because it indexes both vectors with the count of
    // expected. With fewer actual lines it would read past the end, so this is an ASSERT that ends
    // the test, while a differing value only fails its own line.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) EXPECT_EQ(actual[k], expected[k]);

    // What the handler owns: an empty manager that knows its owner, an empty model database, an empty
    // current set, a blank spare record, no registry key yet.
    ASSERT_NE(handler->opman, nullptr);
    EXPECT_EQ(handler->opman->handler, handler);
    ASSERT_NE(handler->GetOperationList(), nullptr);
    EXPECT_EQ(LSTCount(handler->GetOperationList()), 0);
    ASSERT_NE(handler->currentOps, nullptr);
    EXPECT_EQ(LSTCount(handler->currentOps), 0);
    ASSERT_NE(handler->selectedCurveRefs, nullptr);
    const RopObjectRefs blank{};
    // Comparing raw bytes against a value-initialised record covers the whole structure, so a
    // field added to RopObjectRefs later is checked without a change here.
    EXPECT_EQ(std::memcmp(handler->selectedCurveRefs, &blank, sizeof(blank)), 0);
    EXPECT_TRUE(handler->settingsKey.IsEmpty());
    MDataBase* db = handler->GetModelDataBase();
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db, handler->dataBase);
    // The owner of the database is the database itself, not the handler, unlike the manager above,
    // whose back pointer leads to the handler.
    EXPECT_EQ(db->m_owner, db);
    EXPECT_TRUE(db->GetCurveList()->IsEmpty());
    EXPECT_TRUE(db->GetSurfaceList()->IsEmpty());
    EXPECT_EQ(db->GetCurveList()->GetKind(), 2);
}

// Values that differ from the defaults are planted in the first handler and must be gone from the
// second. Comparing the two addresses would prove nothing, since a new object may be placed where
// the freed one was.
TEST_F(CmdHandlerTest, OneHandlerUntilReleasedThenAFreshOne)
{
    EXPECT_EQ(CKestrovaCmdHandler::GetInstance(), handler);
    MDataBase* first = handler->GetModelDataBase();
    // 41 marks the first database: a stamp of 0 at the end shows that the second handler did not
    // take it over.
    first->SetChangeStamp(41);
    handler->gettingStarted = 0;
    handler->reliefOpName = L"Changed";
    CKestrovaCmdHandler::ReleaseInstance();
    // ReleaseInstance leaves the fixture's pointer stale, so it is fetched again before anything
    // else uses it.
    handler = CKestrovaCmdHandler::GetInstance();
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->gettingStarted, 1);
    EXPECT_EQ(handler->reliefOpName, L"Relief Operation");
    // The released handler took its database with it (the sanitizer run sees any leak); the new one has its own.
    ASSERT_NE(handler->GetModelDataBase(), nullptr);
    EXPECT_EQ(handler->GetModelDataBase()->GetChangeStamp(), 0);
}

// The set goes through none, one, a replacement, two and none again. GetCurrentOperation answers
// only for a count of one, while IsCurrentOperation looks for membership whatever the count.
TEST_F(CmdHandlerTest, CurrentOperationIsSetOnlyWhenExactlyOneIsCurrent)
{
    OwnedRop a, b;
    a.rop = NewRop(ROP_WORKSPACE, L"A");
    b.rop = NewRop(ROP_RELIEF, L"B");

    // Nothing current: the set is absent and "current or all" means all.
    EXPECT_EQ(handler->SetCurrentOperation(nullptr), KRT_OK);
    EXPECT_EQ(handler->GetCurrentOperation(), nullptr);
    // The ring itself exists from construction, yet an empty one is reported as null, so callers
    // have to test the result before walking it.
    EXPECT_EQ(handler->GetCurrentOperations(), nullptr);
    // The pointers are compared: the fallback hands out the handler's own operation list, not a
    // copy of it.
    EXPECT_EQ(handler->GetCurrentOrAllOperations(), handler->GetOperationList());
    EXPECT_FALSE(handler->IsCurrentOperation(a.rop));

    EXPECT_EQ(handler->SetCurrentOperation(a.rop), KRT_OK);
    // Setting the same operation again must not add a second entry. With a count of 2
    // GetCurrentOperation would return null, although only one operation is meant.
    EXPECT_EQ(handler->SetCurrentOperation(a.rop), KRT_OK);
    EXPECT_EQ(LSTCount(handler->currentOps), 1);
    EXPECT_EQ(handler->GetCurrentOperation(), a.rop);
    EXPECT_TRUE(handler->IsCurrentOperation(a.rop));
    EXPECT_FALSE(handler->IsCurrentOperation(b.rop));

    // Setting another operation replaces the set instead of adding to it: b is the single current
    // one and a is no longer in it.
    EXPECT_EQ(handler->SetCurrentOperation(b.rop), KRT_OK);
    EXPECT_EQ(handler->GetCurrentOperation(), b.rop);
    EXPECT_FALSE(handler->IsCurrentOperation(a.rop));

    // Two current operations, as the trees make them: no single one, but both are current.
    Rop* second = a.rop;
    // The append goes straight to the ring because SetCurrentOperation leaves at most one entry.
    // The ring already holds b, so a makes two. The elements are Rop pointers, hence the address
    // of a pointer variable is passed.
    ASSERT_EQ(LSTAppend(handler->currentOps, &second), KRT_OK);
    EXPECT_EQ(handler->GetCurrentOperation(), nullptr);
    EXPECT_EQ(handler->GetCurrentOperations(), handler->currentOps);
    EXPECT_EQ(handler->GetCurrentOrAllOperations(), handler->currentOps);
    EXPECT_TRUE(handler->IsCurrentOperation(a.rop));
    EXPECT_TRUE(handler->IsCurrentOperation(b.rop));

    // Null empties the set from two entries as well, and the ring stays allocated with a count of
    // 0, so the fallback to the whole list applies again.
    EXPECT_EQ(handler->SetCurrentOperation(nullptr), KRT_OK);
    EXPECT_EQ(LSTCount(handler->currentOps), 0);
    EXPECT_EQ(handler->GetCurrentOrAllOperations(), handler->GetOperationList());
}

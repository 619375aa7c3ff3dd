// The handler's commands beside the operations: the unit switch, the host document's objects made model objects
// when the browser opens, and the web link.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "database/MDataBase.h"
#include "database/host_fixtures.h"
#include "kernel/foundation/ring.h"
#include "kernel/foundation/tolerance.h"
#include "platform/rhino/rhino_test_support.h"
#include "plugin/KestrovaCmdHandler.h"
#include "project/ROpman.h"
#include "project/rop_fixtures.h"

namespace {

class HandlerCommandsTest : public rhino_test::DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        handler = CKestrovaCmdHandler::GetInstance();
        ASSERT_NE(handler, nullptr);
    }
    void TearDown() override
    {
        TOLLoadPreset(0);
        // The database frees no model object it lists: they go first, before the document's host objects.
        MDataBase& db = *handler->GetModelDataBase();
        std::set<CObject*> objects;
        for (CMObList* list : {&db.m_curveList, &db.m_surfaceList, &db.m_otherList})
            for (POSITION at = list->GetHeadPosition(); at != nullptr;) objects.insert(list->GetNext(at));
        for (CMObList* list : {&db.m_curveList, &db.m_curveSelection, &db.m_surfaceList, &db.m_surfaceSelection,
                               &db.m_otherList, &db.m_otherSelection})
            list->RemoveAll();
        for (CObject* object : objects) delete object;
        CKestrovaCmdHandler::ReleaseInstance();
        DocumentTest::TearDown();
    }
    // A line from (x0, 0, 0) to (x0 + 1, 0, 0), as a host object the bridge takes.
    CRhinoObject* curve(double x0) { return const_cast<CRhinoCurveObject*>(addLine(x0)); }
    CKestrovaCmdHandler* handler = nullptr;
};

TEST_F(HandlerCommandsTest, AUnitSwitchFreesEveryOperationAndLoadsThatUnitsTolerances)
{
    struct Case {
        const char* name;
        int startUnits;
        bool toInches;
        int preset;
        double distance; // the distance tolerance of the preset
    };
    const Case cases[] = {
        {"millimetres to inches", 1, true, 0, 1e-6},
        {"inches to millimetres", 0, false, 1, 1e-5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        handler->modelUnits = c.startUnits;
        TOLLoadPreset(c.startUnits);
        Rop* project = rop_test::NewRop(ROP_WORKSPACE, L"Project");
        Rop* relief = rop_test::NewRop(ROP_RELIEF, L"Relief");
        ASSERT_EQ(handler->opman->AddOperation(project), 0);
        ASSERT_EQ(handler->opman->AddOperation(relief), 0);
        ASSERT_EQ(handler->SetCurrentOperation(relief), 0);
        if (c.toInches)
            handler->SetUnitsInches();
        else
            handler->SetUnitsMillimetres();
        EXPECT_EQ(handler->modelUnits, 1 - c.startUnits);
        EXPECT_EQ(LSTCount(handler->GetOperationList()), 0);
        EXPECT_EQ(handler->GetCurrentOperations(), nullptr);
        EXPECT_EQ(handler->GetCurrentOperation(), nullptr);
        EXPECT_EQ(TOLGetPreset(), c.preset);
        double distance = 0.0;
        ASSERT_EQ(TOLGet(TOL_DIST, &distance), 0);
        EXPECT_NEAR(distance, c.distance, c.distance * 0.02);
        // EnsureProject sees no project afterwards.
        EXPECT_EQ(handler->opman->FindProject(nullptr), nullptr);
    }
}

TEST_F(HandlerCommandsTest, LoadHostObjectsMakesModelObjectsAndCarriesTheHostSelection)
{
    CRhinoObject* selectedA = curve(0);
    CRhinoObject* selectedB = curve(2);
    CRhinoObject* brep = doc().AddBrepObject(bridge_test::squaresBrep(1));
    CRhinoObject* mesh = doc().AddMeshObject(bridge_test::boxMesh(0, 0, 0, 1, 1, 1));
    CRhinoObject* hidden = curve(4);
    ASSERT_TRUE(selectedA && selectedB && brep && mesh && hidden);
    selectedA->Select(true);
    selectedB->Select(true);
    ASSERT_TRUE(doc().HideObject(CRhinoObjRef(hidden)));

    CObList made;
    handler->LoadHostObjects(&made);
    MDataBase* db = handler->GetModelDataBase();
    // The iterator passes normal and locked objects: the hidden curve gives nothing.
    EXPECT_EQ(made.GetCount(), 4);
    EXPECT_EQ(db->m_curveList.GetCount(), 2);
    EXPECT_EQ(db->m_surfaceList.GetCount(), 2);
    EXPECT_EQ(db->GetSelectedCurveCount(), 2);
    EXPECT_EQ(db->GetSelectedSurfaceCount(), 0);
    // The model objects of the two selected curves are the ones selected.
    for (POSITION at = db->GetCurveSelection()->GetHeadPosition(); at != nullptr;) {
        CObject* object = db->GetCurveSelection()->GetNext(at);
        bool found = false;
        for (POSITION m = db->m_curveList.GetHeadPosition(); m != nullptr;)
            if (db->m_curveList.GetNext(m) == object) found = true;
        EXPECT_TRUE(found);
    }

    // AddHostObject of one more curve appends to the caller's list, which is never emptied.
    CObList more;
    handler->AddHostObject(curve(6), &more);
    EXPECT_EQ(more.GetCount(), 1);
    EXPECT_EQ(db->m_curveList.GetCount(), 3);
}

} // namespace

// The model database: a new database, the state moves, the purge by state,
// the reset with objects in every state, the interface's own answers, the
// clipboard, the selection clears and what the database answers without a
// view interface.

#include <gtest/gtest.h>

#include <cfloat>
#include <set>
#include <vector>

#include "database/MDBaseMopsInterface.h"
#include "database/MDataBaseClipBoard.h"
#include "database/model_fixtures.h"
#include "display/MDBaseViewInterface.h"
#include "display/ViewState.h"
#include "kernel/contours/geomobj.h"
#include "kernel/foundation/box.h"
#include "kernel/mesh/part.h"

using model_test::CountedGraphic;
using model_test::curveOf;
using model_test::entriesOf;
using model_test::surfaceOf;

namespace {

// An empty box is stored inside out: slots 0 to 2 hold the minimum corner at DBL_MAX and slots 3
// to 5 the maximum corner at -DBL_MAX. Joined to a real box it changes nothing, because any real
// minimum is smaller and any real maximum larger. A zero-filled box fails this check, since it is
// a point at the origin.
bool isEmptyBox(const Box& box)
{
    for (int k = 0; k < 3; ++k)
        if (box.v[k] != DBL_MAX || box.v[k + 3] != -DBL_MAX) return false;
    return true;
}

// Counts entries by address, so an object listed twice gives 2. The move test needs this because a
// plain search would not notice a second entry.
int countOf(const CObList& list, const CObject* object)
{
    int n = 0;
    for (CObject* entry : entriesOf(list)) n += entry == object ? 1 : 0;
    return n;
}

} // namespace

TEST(ModelDataBase, NewDatabase)
{
    MDataBase db;
    const CMObList* lists[] = {&db.m_curveList,        &db.m_surfaceList,      &db.m_otherList,
                               &db.m_scratchCurveList, &db.m_deletedCurveList, &db.m_deletedSurfaceList,
                               &db.m_deletedOtherList, &db.m_curveSelection,   &db.m_surfaceSelection,
                               &db.m_otherSelection};
    // Runs parallel to the array above, so both must change together: 2 for the three master
    // lists, 0 for the scratch curves, 4 for the deleted lists and 1 for the selections. The 1 and
    // 2 match the state words an object has while selected or normal.
    const int kinds[] = {2, 2, 2, 0, 4, 4, 4, 1, 1, 1};
    for (int k = 0; k < 10; ++k) {
        EXPECT_EQ(lists[k]->GetKind(), kinds[k]) << k;
        EXPECT_TRUE(lists[k]->IsEmpty()) << k;
    }
    EXPECT_EQ(db.GetCurveList(), &db.m_curveList);
    EXPECT_EQ(db.GetSurfaceList(), &db.m_surfaceList);
    EXPECT_EQ(db.GetSurfaceSelection(), &db.m_surfaceSelection);
    EXPECT_TRUE(isEmptyBox(db.m_box));

    // Work geometry: zero-filled records with empty boxes; the work part's mesh list and the curve pointer
    // ring exist and are empty; no spare nodes yet.
    ASSERT_NE(db.m_workPart, nullptr);
    ASSERT_NE(db.m_workCurves, nullptr);
    ASSERT_NE(db.m_spareGeometry, nullptr);
    ASSERT_NE(db.m_allCurvesGeometry, nullptr);
    EXPECT_TRUE(isEmptyBox(db.m_workPart->box));
    for (const GeomObj* object : {db.m_workCurves, db.m_spareGeometry, db.m_allCurvesGeometry}) {
        EXPECT_TRUE(isEmptyBox(object->box));
        EXPECT_EQ(object->traces, nullptr);
        EXPECT_EQ(object->stamp, 0);
    }
    // The list must exist even when empty, because the reset test appends a mesh to it without
    // creating it first.
    ASSERT_NE(db.m_workPart->meshes, nullptr);
    EXPECT_EQ(LSTCount(db.m_workPart->meshes), 0);
    ASSERT_NE(db.m_curvePointerRing, nullptr);
    EXPECT_EQ(LSTCount(db.m_curvePointerRing), 0);
    // The pool begins as a null ring and gains nodes when a reset takes them back from the work
    // curves.
    EXPECT_EQ(db.m_traceNodePool, nullptr);

    // Six reports of three distinct empty lists each.
    std::set<CObList*> reportLists;
    for (const SelectionChange* report :
         {&db.m_surfaceSelectionChange, &db.m_curveSelectionChange, &db.m_otherSelectionChange, &db.m_surfaceCopyReport,
          &db.m_curveCopyReport, &db.m_otherCopyReport})
        for (CObList* list : {report->left, report->stayed, report->added}) {
            ASSERT_NE(list, nullptr);
            EXPECT_TRUE(list->IsEmpty());
            reportLists.insert(list);
        }
    // The set drops repeated pointers, so 6 reports times 3 lists gives 18 only if no two reports
    // share a list. A shared list would let one report's change show up in another.
    EXPECT_EQ(reportLists.size(), 18u);

    ASSERT_NE(db.m_clipBoard, nullptr);
    EXPECT_TRUE(db.m_clipBoard->m_curves.IsEmpty());
    ASSERT_NE(db.GetMopsInterface(), nullptr);
    ASSERT_NE(db.GetViewInterface(), nullptr);
    EXPECT_EQ(db.GetViewInterface()->m_viewState, CViewState::GetInstance());
    EXPECT_TRUE(db.m_curveIntersections.IsEmpty());
    EXPECT_EQ(db.m_owner, &db);
    EXPECT_EQ(db.GetChangeStamp(), 0);
    EXPECT_EQ(db.m_layerColor.red + db.m_layerColor.green + db.m_layerColor.blue, 0);
    EXPECT_EQ(db.GetRuntimeClass(), RUNTIME_CLASS(MDataBase));

    // Both dimension styles hold their presets, every field; preset 0 is current.
    ASSERT_EQ(db.GetCurrentDimensionStyle(), &db.m_dimensionStyles[0]);
    // Each stored style is compared with a fresh one given the same preset, so the sizes can be
    // compared exactly. A field added to the style needs its own line here, or a difference in it
    // goes unnoticed.
    for (int preset : {0, 1}) {
        SCOPED_TRACE(preset);
        DimensionStyle want;
        want.SetPreset(preset);
        const DimensionStyle& got = db.m_dimensionStyles[preset];
        EXPECT_EQ(got.m_fontName, want.m_fontName);
        EXPECT_EQ(got.m_linearPrecision, want.m_linearPrecision);
        EXPECT_EQ(got.m_angularPrecision, want.m_angularPrecision);
        EXPECT_EQ(got.m_numberFormat, want.m_numberFormat);
        const double gotSizes[] = {got.m_scale,           got.m_textHeight,    got.m_extensionOvershoot,
                                   got.m_extensionOffset, got.m_arrowLength,   got.m_arrowWidth,
                                   got.m_textGap,         got.m_shoulderLength};
        const double wantSizes[] = {want.m_scale,           want.m_textHeight,    want.m_extensionOvershoot,
                                    want.m_extensionOffset, want.m_arrowLength,   want.m_arrowWidth,
                                    want.m_textGap,         want.m_shoulderLength};
        for (int k = 0; k < 8; ++k) EXPECT_EQ(gotSizes[k], wantSizes[k]) << k;
    }
    // The loop above compares presets only with SetPreset itself and would pass if both presets
    // were alike. These two literal heights pin the presets to known, different values.
    EXPECT_EQ(db.m_dimensionStyles[0].m_textHeight, 0.5);
    EXPECT_EQ(db.m_dimensionStyles[1].m_textHeight, 1.0);
    db.SetCurrentDimensionStyle(1);
    EXPECT_EQ(db.GetCurrentDimensionStyle(), &db.m_dimensionStyles[1]);
    // Only indexes 0 and 1 have a style. Index 2 is ignored and the style chosen before, number 1,
    // stays current.
    db.SetCurrentDimensionStyle(2);
    EXPECT_EQ(db.GetCurrentDimensionStyle(), &db.m_dimensionStyles[1]);

    // The constructor with two values keeps them as given and still does the usual setup, sampled
    // here by the interface and the kind of one selection list.
    MDataBase kept(7, 9);
    EXPECT_EQ(kept.m_contextValue, 7);
    EXPECT_EQ(kept.m_viewStateValue, 9);
    EXPECT_NE(kept.GetMopsInterface(), nullptr);
    EXPECT_EQ(kept.m_curveSelection.GetKind(), 1);
}

TEST(ModelDataBase, MoveObjectKeepsStateWordAndListsTogether)
{
    // The database is declared before the curves and so is destroyed after them. Its lists must
    // let go of the curves before the test ends, or they would still name freed objects when the
    // database is torn down.
    MDataBase db;
    auto curve = curveOf({{0, 0}, {1, 0}});
    auto other = curveOf({{0, 1}, {1, 1}});
    db.AddCurve(curve.get());
    db.AddCurve(other.get());

    // Into the selection: stays in the master list, state 1, appended once.
    EXPECT_TRUE(db.MoveObject(&db.m_curveList, curve.get(), &db.m_curveSelection));
    EXPECT_EQ(curve->GetState(), MSTATE_SELECTED);
    // The count stays 2 because a selection is an extra listing: the selected curve keeps its
    // place in the master list.
    EXPECT_EQ(db.m_curveList.GetCount(), 2);
    EXPECT_EQ(countOf(db.m_curveSelection, curve.get()), 1);
    EXPECT_EQ(db.IsObjectSelected(curve.get()), 1);

    // Back: leaves the selection, state 2, no second master entry.
    EXPECT_TRUE(db.MoveObject(&db.m_curveSelection, curve.get(), &db.m_curveList));
    EXPECT_EQ(curve->GetState(), MSTATE_NORMAL);
    EXPECT_TRUE(db.m_curveSelection.IsEmpty());
    // Moving back to the master list must not append, since the curve never left it. An append
    // here would give a count of 2.
    EXPECT_EQ(countOf(db.m_curveList, curve.get()), 1);
    EXPECT_EQ(db.IsObjectSelected(curve.get()), 0);

    // To the deleted list and back.
    EXPECT_TRUE(db.MoveObject(&db.m_curveList, curve.get(), &db.m_deletedCurveList));
    EXPECT_EQ(curve->GetState(), MSTATE_DELETED);
    EXPECT_FALSE(curve->IsLive());
    EXPECT_TRUE(db.MoveObject(&db.m_deletedCurveList, curve.get(), &db.m_curveList));
    EXPECT_TRUE(db.m_deletedCurveList.IsEmpty());
    EXPECT_EQ(curve->GetState(), MSTATE_NORMAL);

    // Refused moves change nothing.
    struct Case {
        const char* name;
        CMObList* from;
        MObject* object;
        CMObList* to;
    };
    // The stranger is never added to the database, so it keeps the state 0 it was made with.
    // AddCurve is what brings a curve to the normal state.
    auto stranger = curveOf({{5, 5}, {6, 6}});
    // Each row breaks one condition of a move: the source list must hold the object, and both
    // object and target must be given. In the second row the curve is in the database but not in
    // the selection named as its source, which is enough to refuse.
    const Case refused[] = {
        {"not in the list", &db.m_curveList, stranger.get(), &db.m_curveSelection},
        {"empty list", &db.m_curveSelection, curve.get(), &db.m_curveList},
        {"no target", &db.m_curveList, curve.get(), nullptr},
        {"no object", &db.m_curveList, nullptr, &db.m_curveSelection},
    };
    // Everything is checked again after each row, so a refusal that had already changed a list or
    // a state word before giving up would be caught in its own row.
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(db.MoveObject(c.from, c.object, c.to));
        EXPECT_TRUE(db.m_curveSelection.IsEmpty());
        EXPECT_EQ(db.m_curveList.GetCount(), 2);
        EXPECT_EQ(curve->GetState(), MSTATE_NORMAL);
        EXPECT_EQ(stranger->GetState(), 0);
    }
    db.m_curveList.RemoveAll(); // the test owns the curves
}

TEST(ModelDataBase, SelectionClearsAndMembership)
{
    MDataBase db;
    auto curve = curveOf({{0, 0}, {1, 0}});
    auto surface = surfaceOf(meshtest::kUnitSquare, &db);
    db.AddCurve(curve.get());
    db.AddSurface(surface.get());
    db.ClearCurveSelection(); // empty: nothing happens
    EXPECT_EQ(curve->GetState(), MSTATE_NORMAL);

    db.MoveObject(&db.m_curveList, curve.get(), &db.m_curveSelection);
    db.MoveObject(&db.m_surfaceList, surface.get(), &db.m_surfaceSelection);
    EXPECT_EQ(db.IsObjectSelected(surface.get()), 1);
    db.ClearCurveSelection();
    // Clearing one selection returns its objects to the normal state and leaves the other groups
    // alone, so the surface is still selected until its own clear below.
    EXPECT_TRUE(db.m_curveSelection.IsEmpty());
    EXPECT_EQ(curve->GetState(), MSTATE_NORMAL);
    EXPECT_EQ(surface->GetState(), MSTATE_SELECTED);
    db.ClearSurfaceSelection();
    EXPECT_EQ(surface->GetState(), MSTATE_NORMAL);
    EXPECT_EQ(db.m_surfaceList.GetCount(), 1);

    // Selected means listed in a selection, whatever the state word says.
    curve->SetState(MSTATE_SELECTED);
    // The state word was set by hand and no selection lists the curve, so the answer is 0. Code
    // that changes the word without the list leaves the two disagreeing, which is why moves go
    // through MoveObject.
    EXPECT_EQ(db.IsObjectSelected(curve.get()), 0);
    // A curve put in the selection for other objects is still found, so the search is not narrowed
    // by the object's type. Clearing that selection also resets the state word forced above.
    db.m_otherSelection.AddTail(curve.get());
    EXPECT_EQ(db.IsObjectSelected(curve.get()), 1);
    db.ClearOtherSelection();
    EXPECT_EQ(curve->GetState(), MSTATE_NORMAL);
    EXPECT_EQ(db.IsObjectSelected(curve.get()), 0);

    // Highlighting asks the owner whether the object is selected; without a view nothing is drawn.
    curve->SetOwner(&db);
    curve->DrawHighlighted();
    curve->DrawUnhighlighted();
    // The curve and the surface belong to the test and are freed before the database, so both
    // master lists are emptied first. RemoveAll drops the entries without deleting the objects.
    db.m_curveList.RemoveAll();
    db.m_surfaceList.RemoveAll();
}

TEST(ModelDataBase, DeleteByStateFreesMatchingObjectsOnce)
{
    MDataBase db;
    // Each graphic adds one to this counter when destroyed, which lets the test tell an object
    // that was freed from one merely taken off the list.
    int destroyed = 0;
    auto* selected = new CountedGraphic(&destroyed);
    auto* normal = new CountedGraphic(&destroyed);
    auto* deleted = new CountedGraphic(&destroyed);
    selected->SetState(MSTATE_SELECTED);
    normal->SetState(MSTATE_NORMAL);
    deleted->SetState(MSTATE_DELETED);
    CObList list(10);
    // The list reads selected, normal, deleted, normal. The second listing of the normal object is
    // the hard case: once it has been freed, the later entry must be dropped without being
    // touched.
    for (CObject* object : {static_cast<CObject*>(selected), static_cast<CObject*>(normal),
                            static_cast<CObject*>(deleted), static_cast<CObject*>(normal)})
        list.AddTail(object);
    // The first argument works as a mask of states. 0x73 has the bits 1 and 2 set, so it takes the
    // selected and the normal object, while the deleted one does not match. Of four entries three
    // go, but only two objects are destroyed.
    db.DeleteObjectsByState(0x73, &list, 1);
    EXPECT_EQ(destroyed, 2); // the twice-listed object is freed once
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetHead(), deleted);
    db.DeleteObjectsByState(MSTATE_DELETED, &list, 1);
    EXPECT_EQ(destroyed, 3);
    EXPECT_TRUE(list.IsEmpty());
    // A null list is accepted and nothing happens.
    db.DeleteObjectsByState(0x73, nullptr, 1);
}

TEST(ModelDataBase, ResetDestroysNormalAndSelectedObjectsAndKeepsDeletedOnes)
{
    MDataBase db;
    // Takes the objects that survive the reset: the deleted curves, the deleted surface and the
    // scratch curve. It is destroyed before the database, hence the RemoveAll calls at the end.
    // The normal and selected objects are not added, because the reset frees them and a second
    // owner would free them again.
    model_test::OwnedObjects owned; // what the reset leaves behind
    // The normal curve and the deleted one are the diagonals of a square of side 4 and meet at
    // (2,2). The second deleted curve runs along x = 2 and passes through the same point. The
    // selected curve lies apart and crosses nothing.
    MCurve* normal = curveOf({{0, 0}, {4, 4}}, &db).release();
    MCurve* selected = curveOf({{10, 0}, {11, 0}}, &db).release();
    MCurve* deleted = curveOf({{0, 4}, {4, 0}}, &db).release();
    MCurve* deletedToo = curveOf({{2, -1}, {2, 5}}, &db).release();
    MSurface* surface = surfaceOf(meshtest::kUnitSquare, &db).release();
    MSurface* deletedSurface = surfaceOf(meshtest::kUnitSquare, &db).release();
    for (MCurve* curve : {normal, selected, deleted, deletedToo}) db.AddCurve(curve);
    for (MSurface* each : {surface, deletedSurface}) db.AddSurface(each);
    db.MoveObject(&db.m_curveList, selected, &db.m_curveSelection);
    db.MoveObject(&db.m_curveList, deleted, &db.m_deletedCurveList);
    db.MoveObject(&db.m_curveList, deletedToo, &db.m_deletedCurveList);
    db.MoveObject(&db.m_surfaceList, surface, &db.m_surfaceSelection);
    db.MoveObject(&db.m_surfaceList, deletedSurface, &db.m_deletedSurfaceList);
    owned.add(deleted);
    owned.add(deletedToo);
    owned.add(deletedSurface);

    // Crossings: the normal curve with a deleted one (the normal curve goes), two deleted curves (both stay).
    normal->FindIntersections(deleted, &db.m_curveIntersections);
    deleted->FindIntersections(deletedToo, &db.m_curveIntersections);
    ASSERT_EQ(db.m_curveIntersections.GetCount(), 2);
    // The middle curve takes part in both records, so it holds one item for each. This is the
    // curve that could be left naming a freed record.
    ASSERT_EQ(deleted->GetIntersectionItems().GetCount(), 2);

    // The clipboard's copies, a scratch curve, the work curves naming the normal curve's trace, the work
    // part naming the surface's mesh.
    db.m_clipBoard->m_curves.AddTail(normal->Clone());
    db.m_clipBoard->m_surfaces.AddTail(surface->Clone());
    MCurve* scratch = owned.add(curveOf({{0, 0}, {0, 1}}, &db).release());
    db.m_scratchCurveList.AddTail(scratch);
    // A single node must be linked to itself to be a valid ring. It names a trace of the normal
    // curve, which the reset destroys, so the node may go to the pool only with that pointer
    // cleared.
    TraceNode* node = static_cast<TraceNode*>(std::calloc(1, sizeof(TraceNode)));
    node->next = node->prev = node;
    node->trace = normal->GetKernelObject();
    db.m_workCurves->traces = node;
    Mesh* mesh = surface->GetKernelObject();
    ASSERT_EQ(LSTAppend(db.m_workPart->meshes, &mesh), KRT_OK);
    const Box box{{0, 0, 0, 1, 1, 1}};
    // The database box starts empty, so the union makes it the unit box. Without this step the
    // check for an empty box after the reset would pass even if the reset left the box alone.
    BOXUnion(&box, &db.m_box, &db.m_box);

    db.ResetContents(true);

    EXPECT_TRUE(db.m_curveSelection.IsEmpty());
    EXPECT_TRUE(db.m_surfaceSelection.IsEmpty());
    // The deleted curves appear in both the master and the deleted list, in the order they were
    // added. After this point the pointers to the normal curve, the selected curve, the surface
    // and its mesh are dangling and must not be used.
    EXPECT_EQ(entriesOf(db.m_curveList), (std::vector<CObject*>{deleted, deletedToo}));
    EXPECT_EQ(entriesOf(db.m_deletedCurveList), (std::vector<CObject*>{deleted, deletedToo}));
    EXPECT_EQ(entriesOf(db.m_surfaceList), std::vector<CObject*>{deletedSurface});
    EXPECT_EQ(entriesOf(db.m_deletedSurfaceList), std::vector<CObject*>{deletedSurface});
    for (MObject* kept :
         {static_cast<MObject*>(deleted), static_cast<MObject*>(deletedToo), static_cast<MObject*>(deletedSurface)})
        EXPECT_EQ(kept->GetState(), MSTATE_DELETED);
    // No record is left and no kept curve names one.
    EXPECT_TRUE(db.m_curveIntersections.IsEmpty());
    EXPECT_TRUE(deleted->GetIntersectionItems().IsEmpty());
    EXPECT_TRUE(deletedToo->GetIntersectionItems().IsEmpty());
    EXPECT_TRUE(db.m_clipBoard->m_curves.IsEmpty());
    EXPECT_TRUE(db.m_clipBoard->m_surfaces.IsEmpty());
    EXPECT_EQ(entriesOf(db.m_scratchCurveList), std::vector<CObject*>{scratch});
    // The work curves' node went to the pool and forgot the freed trace; the work part's list is empty.
    EXPECT_EQ(db.m_workCurves->traces, nullptr);
    ASSERT_NE(db.m_traceNodePool, nullptr);
    EXPECT_EQ(LSTNodeCount(db.m_traceNodePool), 1);
    EXPECT_EQ(db.m_traceNodePool->trace, nullptr);
    EXPECT_EQ(LSTCount(db.m_workPart->meshes), 0);
    EXPECT_TRUE(isEmptyBox(db.m_box));

    // A second reset has nothing more to free.
    db.ResetContents(true);
    EXPECT_EQ(db.m_curveList.GetCount(), 2);
    db.m_curveList.RemoveAll();
    db.m_deletedCurveList.RemoveAll();
    db.m_surfaceList.RemoveAll();
    db.m_deletedSurfaceList.RemoveAll();
    db.m_scratchCurveList.RemoveAll();
}

TEST(ModelDataBase, ResetMovesWorkCurveNodesOntoAPoolThatHoldsSome)
{
    MDataBase db;
    // The first node goes to the pool and the other two to the work curves, so the reset has to
    // join two rings that both hold nodes. The result must be 1 + 2 = 3; replacing the pool
    // instead of joining would give 2.
    for (int k = 0; k < 3; ++k) {
        TraceNode* node = static_cast<TraceNode*>(std::calloc(1, sizeof(TraceNode)));
        node->next = node->prev = node;
        LSTNodeAppend(node, k == 0 ? &db.m_traceNodePool : &db.m_workCurves->traces);
    }
    db.ResetContents(true);
    EXPECT_EQ(db.m_workCurves->traces, nullptr);
    EXPECT_EQ(LSTNodeCount(db.m_traceNodePool), 3);
}

TEST(ModelDataBase, InterfacesOwnAnswers)
{
    MDataBase db;
    // The qualified calls below run the base class's own versions and bypass the overrides in
    // MDataBase. A plain call to AddCurve through this reference could reach the database's
    // override and really add the curve.
    MDataBaseRHINO& bridge = db;
    auto curve = curveOf({{0, 0}, {1, 0}}, &db);
    CObList list(10);
    list.AddTail(curve.get());
    // Both pointers are noted before the setters are called with null, so the test can show that
    // the base versions leave the work geometry in place.
    PartGeom* part = db.m_workPart;
    GeomObj* curves = db.m_workCurves;

    EXPECT_EQ(bridge.MDataBaseRHINO::AddSurface(curve.get()), -1);
    EXPECT_EQ(bridge.MDataBaseRHINO::AddCurve(curve.get()), -1);
    EXPECT_EQ(bridge.MDataBaseRHINO::CreateSurfacesWithAttributes(nullptr, nullptr), nullptr);
    EXPECT_EQ(bridge.MDataBaseRHINO::CreateSurfaces(nullptr), nullptr);
    EXPECT_EQ(bridge.MDataBaseRHINO::CreateSurface(nullptr), nullptr);
    EXPECT_EQ(bridge.MDataBaseRHINO::CreateCurve(curve->GetKernelObject()), nullptr);
    EXPECT_EQ(bridge.MDataBaseRHINO::CreateCurvesWithAttributes(nullptr, nullptr), nullptr);
    EXPECT_EQ(bridge.MDataBaseRHINO::CreateCurves(nullptr), nullptr);
    bridge.MDataBaseRHINO::SetWorkPart(nullptr);
    bridge.MDataBaseRHINO::SetWorkCurves(nullptr);
    bridge.MDataBaseRHINO::AddSurfacesWithAttributes(&list, nullptr);
    bridge.MDataBaseRHINO::AddSurfaces(&list);
    bridge.MDataBaseRHINO::AddCurvesWithAttributes(&list, nullptr);
    bridge.MDataBaseRHINO::AddCurves(&list);
    bridge.SelectObjectsInHost(&list, 0, 2005);
    bridge.SelectObjectsInHost(nullptr, 0, 2006);
    // Nothing was added, replaced or selected.
    EXPECT_EQ(db.m_workPart, part);
    EXPECT_EQ(db.m_workCurves, curves);
    EXPECT_TRUE(db.m_curveList.IsEmpty());
    EXPECT_TRUE(db.m_surfaceList.IsEmpty());
    // State 0 shows that the curve was never taken in, since adding it to the database would have
    // made it normal.
    EXPECT_EQ(curve->GetState(), 0);
    EXPECT_EQ(bridge.m_owner, &db);
}

TEST(ModelDataBase, ClipboardEmptyDestroysEveryCopy)
{
    MDataBaseClipBoard clipboard;
    clipboard.Empty(); // empty: nothing happens
    int destroyed = 0;
    clipboard.m_curves.AddTail(new CountedGraphic(&destroyed));
    clipboard.m_curves.AddTail(new CountedGraphic(&destroyed));
    clipboard.m_surfaces.AddTail(new CountedGraphic(&destroyed, MTYPE_SURFACE));
    clipboard.m_others.AddTail(new CountedGraphic(&destroyed, 0));
    clipboard.Empty();
    // Two curves, one surface and one other object make 4. The count matters because just clearing
    // the three lists would also leave them empty, but with the copies still allocated.
    EXPECT_EQ(destroyed, 4);
    EXPECT_TRUE(clipboard.m_curves.IsEmpty());
    EXPECT_TRUE(clipboard.m_surfaces.IsEmpty());
    EXPECT_TRUE(clipboard.m_others.IsEmpty());
}

TEST(ModelDataBase, SnapOptionsAndTypeNamesWithoutAView)
{
    MDataBase db;
    // The starting values 7, 7 and -1 differ from the expected answers, so the checks pass only if
    // all three outputs are really written.
    BYTE start = 7, arrow = 7;
    double tolerance = -1;
    db.GetSnapOptions(&start, &arrow, &tolerance);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(arrow, 0);
    EXPECT_EQ(tolerance, 0.1);
    CString name(L"stale");
    // The type word combines a class bit with a shape bit, and for an arc the shape decides the
    // name. The old text is replaced, not added to.
    db.GetObjectTypeName(name, MTYPE_CURVE | MTYPE_SHAPE_ARC);
    EXPECT_EQ(name, L"Arc");
    // The name still holds "Arc" here, so an unknown type has to clear the string; leaving it
    // untouched would fail the check.
    db.GetObjectTypeName(name, 0);
    EXPECT_TRUE(name.IsEmpty());
}

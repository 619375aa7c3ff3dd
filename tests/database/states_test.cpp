// Object states: select, deselect, delete, undelete and purge as one table
// of steps, each checked against every list and state word; transfers of
// whole lists; freeing objects whose geometry lives on; stamps; selection
// by the objects' own pick and region answers.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "database/model_fixtures.h"
#include "kernel/foundation/ring.h"
#include "project/rop_fixtures.h"

using model_test::curveOf;
using model_test::entriesOf;
using model_test::ObjectList;
using model_test::OwnedObjects;
using model_test::ProbeGraphic;
using model_test::refsOf;
using model_test::surfaceOf;

namespace {

// Names of the test's objects, for lists and states written as text.
using NameMap = std::map<const CObject*, std::string>;

// An entry missing from names prints as "?", so an unexpected object shows up in the comparison
// instead of being dropped. The lookup goes by pointer value alone. An empty list gives empty
// text, hence "sel[]" in the expected strings.
std::string listedNames(const CObList& list, const NameMap& names)
{
    std::string text;
    for (CObject* entry : entriesOf(list)) {
        if (!text.empty()) text += ' ';
        const auto found = names.find(entry);
        text += found != names.end() ? found->second : "?";
    }
    return text;
}

// "curves[..] sel[..] del[..] | surfaces[..] sel[..] del[..]"
std::string listsOf(const MDataBase& db, const NameMap& names)
{
    return "curves[" + listedNames(db.m_curveList, names) + "] sel[" + listedNames(db.m_curveSelection, names) + "] del[" +
           listedNames(db.m_deletedCurveList, names) + "] | surfaces[" + listedNames(db.m_surfaceList, names) + "] sel[" +
           listedNames(db.m_surfaceSelection, names) + "] del[" + listedNames(db.m_deletedSurfaceList, names) + "]";
}

// "a1 b2 ..." for the objects still named.
std::string statesOf(const std::vector<MObject*>& objects, const NameMap& names)
{
    std::string text;
    for (const MObject* object : objects) {
        // This check must come before GetState: the caller's vector may still hold the pointer of
        // a freed object, and erasing its name is what keeps it from being dereferenced.
        if (!names.count(object)) continue;
        if (!text.empty()) text += ' ';
        text += names.at(object) + std::to_string(object->GetState());
    }
    return text;
}

} // namespace

// For the tests that register a sweep with opman, so that an object counts as used by an
// operation.
class ObjectStates : public rop_test::HandlerTest {};

TEST_F(ObjectStates, EveryStepKeepsListsAndStateWordsTogether)
{
    MDataBase db;
    OwnedObjects owned;
    MCurve* a = owned.add(curveOf({{0, 0}, {1, 0}}).release());
    MCurve* b = owned.add(curveOf({{0, 1}, {1, 1}}).release());
    MCurve* c = owned.add(curveOf({{0, 2}, {1, 2}}).release());
    MSurface* s = owned.add(surfaceOf(meshtest::kUnitSquare, &db).release());
    // Not const: the purge step erases a from it once that object is freed, while the vector below
    // keeps the stale pointer.
    NameMap names{{a, "a"}, {b, "b"}, {c, "c"}, {s, "s"}};
    const std::vector<MObject*> all{a, b, c, s};
    for (MCurve* curve : {a, b, c}) db.AddCurve(curve);
    db.AddSurface(s);
    // One curve is deleted before the table starts, so the deleted list has an entry whose order
    // against later ones can be seen: deleting a then gives del[c a].
    ASSERT_TRUE(db.DeleteCurve(c, 1));

    // A sweep keeps b as its rail.
    Rop* sweep = rop_test::NewRop(ROP_SWEEP);
    ASSERT_EQ(opman->AddOperation(sweep), KRT_OK);
    // Zeroed memory leaves every field but the rails at zero.
    sweep->sweep = static_cast<RopSweepParams*>(std::calloc(1, sizeof(RopSweepParams)));
    sweep->sweep->rails = refsOf({b});

    // Used by two steps, once while a is normal and once while it is deleted; only the first may
    // select it.
    ObjectList onlyA{a};
    // One row of the table. The action is a callable, so it runs inside the loop and not while the
    // table is built. Each row starts from what the row before it left, so rows can't be reordered
    // or dropped alone. The state words read 1 for selected, 2 for normal and 4 for deleted; the
    // live counts leave out state 4, so "a1 b2 c4 s2" means two live curves and one live surface.
    struct Step {
        const char* action;
        std::function<bool()> run;
        bool result;
        const char* lists;
        const char* states;
        int liveCurves;
        int liveSurfaces;
    };
    // The master lists keep their entries through select, delete and undelete; only the purge
    // shortens one. Deleting the selected a takes it out of the selection, and undeleting brings
    // it back as 2, not as 1. A step refused with false must leave lists and states as they were.
    // In the select steps the comma operator discards what the call gives and answers true, so
    // only the lists and states test them.
    const Step steps[] = {
        {"select a", [&] { return db.SelectCurveList(&onlyA), true; }, true,
         "curves[a b c] sel[a] del[c] | surfaces[s] sel[] del[]", "a1 b2 c4 s2", 2, 1},
        {"select a again", [&] { return db.MoveObject(&db.m_curveList, a, &db.m_curveSelection); }, false,
         "curves[a b c] sel[a] del[c] | surfaces[s] sel[] del[]", "a1 b2 c4 s2", 2, 1},
        {"deselect b, not selected", [&] { return db.DeselectCurve(b); }, false,
         "curves[a b c] sel[a] del[c] | surfaces[s] sel[] del[]", "a1 b2 c4 s2", 2, 1},
        {"delete a, selected", [&] { return db.DeleteCurve(a, 0); }, true,
         "curves[a b c] sel[] del[c a] | surfaces[s] sel[] del[]", "a4 b2 c4 s2", 1, 1},
        {"delete a again", [&] { return db.DeleteCurve(a, 1); }, false,
         "curves[a b c] sel[] del[c a] | surfaces[s] sel[] del[]", "a4 b2 c4 s2", 1, 1},
        {"select a, deleted", [&] { return db.SelectCurveList(&onlyA), true; }, true,
         "curves[a b c] sel[] del[c a] | surfaces[s] sel[] del[]", "a4 b2 c4 s2", 1, 1},
        {"undelete a", [&] { return db.UndeleteCurve(a); }, true,
         "curves[a b c] sel[] del[c] | surfaces[s] sel[] del[]", "a2 b2 c4 s2", 2, 1},
        {"undelete a again", [&] { return db.UndeleteCurve(a); }, false,
         "curves[a b c] sel[] del[c] | surfaces[s] sel[] del[]", "a2 b2 c4 s2", 2, 1},
        {"delete b, used by the sweep", [&] { return db.DeleteCurve(b, 0); }, false,
         "curves[a b c] sel[] del[c] | surfaces[s] sel[] del[]", "a2 b2 c4 s2", 2, 1},
        {"delete b, forced", [&] { return db.DeleteCurve(b, 1); }, true,
         "curves[a b c] sel[] del[c b] | surfaces[s] sel[] del[]", "a2 b4 c4 s2", 1, 1},
        {"undelete b", [&] { return db.UndeleteCurve(b); }, true,
         "curves[a b c] sel[] del[c] | surfaces[s] sel[] del[]", "a2 b2 c4 s2", 2, 1},
        {"delete s as a curve", [&] { return db.DeleteCurve(s, 1); }, false,
         "curves[a b c] sel[] del[c] | surfaces[s] sel[] del[]", "a2 b2 c4 s2", 2, 1},
        {"delete s, unforced", [&] { return db.DeleteSurface(s, 0); }, false,
         "curves[a b c] sel[] del[c] | surfaces[s] sel[] del[]", "a2 b2 c4 s2", 2, 1},
        {"delete s, forced", [&] { return db.DeleteSurface(s, 1); }, true,
         "curves[a b c] sel[] del[c] | surfaces[s] sel[] del[s]", "a2 b2 c4 s4", 2, 0},
        {"undelete s", [&] { return db.UndeleteSurface(s); }, true,
         "curves[a b c] sel[] del[c] | surfaces[s] sel[] del[]", "a2 b2 c4 s2", 2, 1},
        {"purge the curve list with 0x73, unforced",
         [&] {
             // Of the three curves only a goes: b is just as normal but still a rail of the sweep
             // and the purge is unforced, and c stays in its deleted state 4.
             db.DeleteObjectsByState(0x73, &db.m_curveList, 0);
             // The database has freed a already; owned must give up its pointer or it would free
             // the object a second time.
             owned.forget(a); // freed: normal and unused
             // With the name gone, statesOf skips the dangling pointer, and a leftover list entry
             // would print as "?" and fail the comparison.
             names.erase(a);
             return true;
         },
         true, "curves[b c] sel[] del[c] | surfaces[s] sel[] del[]", "b2 c4 s2", 1, 1},
    };
    // Expectations don't stop the loop, so one wrong step can make later rows fail too; the first
    // traced action is the one to look at.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.action);
        EXPECT_EQ(step.run(), step.result);
        EXPECT_EQ(listsOf(db, names), step.lists);
        EXPECT_EQ(statesOf(all, names), step.states);
        EXPECT_EQ(db.GetCurveCount(), step.liveCurves);
        EXPECT_EQ(db.GetSurfaceCount(), step.liveSurfaces);
    }
    // The locals are destroyed in reverse order, owned before db, so the lists are emptied first.
    // The three not named here are already empty after the last step.
    for (CMObList* list : {&db.m_curveList, &db.m_deletedCurveList, &db.m_surfaceList}) list->RemoveAll();
}

TEST(ObjectStateLists, SelectAllClearAndTransfers)
{
    MDataBase db;
    OwnedObjects owned;
    std::vector<ProbeGraphic*> curves;
    for (int k = 0; k < 4; ++k) curves.push_back(owned.add(new ProbeGraphic()));
    for (ProbeGraphic* curve : curves) db.AddCurve(curve);
    db.DeleteCurve(curves[3], 1);
    // MoveObject adds to the selection and sets the state but keeps the master entry, unlike
    // TransferObject further down.
    db.MoveObject(&db.m_curveList, curves[1], &db.m_curveSelection);

    // Every live curve once, in master-list order after the one already selected; the deleted one stays out.
    db.SelectAllCurves();
    EXPECT_EQ(entriesOf(db.m_curveSelection), (std::vector<CObject*>{curves[1], curves[0], curves[2]}));
    db.ClearCurveSelection();
    for (int k = 0; k < 3; ++k) EXPECT_EQ(curves[k]->GetState(), MSTATE_NORMAL) << k;
    EXPECT_EQ(curves[3]->GetState(), MSTATE_DELETED);

    // Transfer from the master list into the deleted list: master entries stay, the one already deleted is
    // not listed twice nor reported as moved.
    CObList moved(10);
    // The argument 1 forces the transfer; with 0, as in UnforcedTransferLeavesWhatIsInUse, objects
    // that an operation uses stay behind.
    db.TransferObjects(&db.m_curveList, &db.m_deletedCurveList, 1, &moved, 0x2000);
    EXPECT_EQ(entriesOf(moved), (std::vector<CObject*>{curves[0], curves[1], curves[2]}));
    EXPECT_EQ(entriesOf(db.m_deletedCurveList), (std::vector<CObject*>{curves[3], curves[0], curves[1], curves[2]}));
    // GetCount counts entries and GetCurveCount live curves: all four are still listed, yet none
    // is live.
    EXPECT_EQ(db.m_curveList.GetCount(), 4);
    EXPECT_EQ(db.GetCurveCount(), 0);

    // Back out of the deleted list: its entries go, states become 2.
    moved.RemoveAll();
    db.TransferObjects(&db.m_deletedCurveList, &db.m_curveList, 1, &moved, 0x1000);
    EXPECT_TRUE(db.m_deletedCurveList.IsEmpty());
    EXPECT_EQ(moved.GetCount(), 4);
    EXPECT_EQ(db.GetCurveCount(), 4);
    // Still 4 and not 8, since objects the master list already holds are not added again.
    EXPECT_EQ(db.m_curveList.GetCount(), 4);

    // One entry moved without its state word; refused when the target holds it already.
    EXPECT_TRUE(db.TransferObject(&db.m_curveList, curves[0], &db.m_scratchCurveList));
    EXPECT_EQ(db.m_curveList.GetCount(), 3);
    EXPECT_EQ(curves[0]->GetState(), MSTATE_NORMAL);
    EXPECT_FALSE(db.TransferObject(&db.m_curveList, curves[0], &db.m_scratchCurveList)); // gone from the source
    // Put back into the source so that the next refusal can only come from the target.
    db.m_curveList.AddTail(curves[0]);
    EXPECT_FALSE(db.TransferObject(&db.m_curveList, curves[0], &db.m_scratchCurveList)); // target holds it
    EXPECT_EQ(db.m_scratchCurveList.GetCount(), 1);
    // A refused transfer leaves the source entry where it was.
    EXPECT_EQ(db.m_curveList.GetCount(), 4);

    // Stamps: every object of the curve selection gets a new, distinct one.
    db.SelectAllCurves();
    // Zeroed first, so a stamp other than 0 proves that the renewal reached the object.
    for (ProbeGraphic* curve : curves) curve->SetStamp(0);
    db.RenewCurveSelectionStamps();
    EXPECT_NE(curves[0]->GetStamp(), 0);
    EXPECT_NE(curves[0]->GetStamp(), curves[1]->GetStamp());
    db.ClearCurveSelection();
    db.m_curveList.RemoveAll();
    db.m_scratchCurveList.RemoveAll();
}

TEST_F(ObjectStates, UnforcedTransferLeavesWhatIsInUse)
{
    MDataBase db;
    OwnedObjects owned;
    MCurve* rail = owned.add(curveOf({{0, 0}, {1, 0}}).release());
    MCurve* loose = owned.add(curveOf({{0, 1}, {1, 1}}).release());
    db.AddCurve(rail);
    db.AddCurve(loose);
    Rop* sweep = rop_test::NewRop(ROP_SWEEP);
    ASSERT_EQ(opman->AddOperation(sweep), KRT_OK);
    sweep->sweep = static_cast<RopSweepParams*>(std::calloc(1, sizeof(RopSweepParams)));
    sweep->sweep->rails = refsOf({rail});
    db.SelectAllCurves();
    CObList moved(10);
    // Being in use is judged object by object: the rail stays selected while the loose curve still
    // goes through, and moved reports only the latter.
    db.TransferObjects(&db.m_curveSelection, &db.m_deletedCurveList, 0, &moved, 0x1000);
    EXPECT_EQ(entriesOf(moved), std::vector<CObject*>{loose});
    EXPECT_EQ(entriesOf(db.m_curveSelection), std::vector<CObject*>{rail});
    EXPECT_EQ(rail->GetState(), MSTATE_SELECTED);
    EXPECT_EQ(loose->GetState(), MSTATE_DELETED);
    // The selection still holds the rail, so it has to be emptied as well.
    for (CMObList* list : {&db.m_curveList, &db.m_curveSelection, &db.m_deletedCurveList}) list->RemoveAll();
}

TEST(ObjectStateLists, DeletingObjectsKeepsTheirKernelRecords)
{
    MDataBase db;
    Trace* trace = kestrova_test::makeTrace({{0, 0}, {3, 0}});
    Mesh* mesh = meshtest::fromArrays(meshtest::kUnitSquare);
    // Not given to an OwnedObjects, because the call under test deletes both objects itself.
    auto* curve = new MCurve(trace, &db);
    auto* surface = new MSurface(mesh, &db);
    CObList list(10);
    // The curve is listed twice on purpose: deleting entry by entry without looking for duplicates
    // would free it twice.
    for (CObject* object : {static_cast<CObject*>(curve), static_cast<CObject*>(surface), static_cast<CObject*>(curve)})
        list.AddTail(object);
    db.DeleteObjectsKeepGeometry(&list); // each object deleted once; the list holds no freed entry
    EXPECT_TRUE(list.IsEmpty());
    // The records outlive their objects (ASan would report a use after free here).
    EXPECT_EQ(LSTCount(trace), 2);
    EXPECT_EQ(mesh->box.v[3], 1.0);
    // The records have outlived their objects, so the test has to free them itself.
    LSTDestroy(&trace);
    MESHFree(&mesh);
}

TEST(ObjectStateLists, PickAndRegionSelectionKeepTheProtocol)
{
    MDataBase db;
    OwnedObjects owned;
    // Builds a probe with preset answers; hits serves for both the pick and the region test.
    auto probe = [&](bool hits, double distance, int flags = MTYPE_CURVE) {
        ProbeGraphic* object = owned.add(new ProbeGraphic(flags));
        object->hits = hits;
        object->inRegion = hits;
        object->distance = distance;
        return object;
    };
    ProbeGraphic* near = probe(true, 5.0);
    ProbeGraphic* missed = probe(false, 0.0);
    ProbeGraphic* far = probe(true, 20000.0);
    // It would answer with a hit, so its absence from the selection shows that its deleted state
    // kept it out.
    ProbeGraphic* deleted = probe(true, 1.0);
    ProbeGraphic* selected = probe(true, 1.0);
    for (ProbeGraphic* object : {near, missed, far, deleted, selected}) db.AddCurve(object);
    const kestrova_test::OwnedTrace region({{0, 0}, {9, 0}, {9, 9}, {0, 0}});
    db.DeleteCurve(deleted, 1);
    db.MoveObject(&db.m_curveList, selected, &db.m_curveSelection);

    // A near hit goes to the head, a far one to the tail; the deleted one is not asked; the one already
    // selected keeps its single entry. Every hit stays in the master list with state 1.
    EXPECT_TRUE(db.PickCurvesIntoSelection(nullptr));
    EXPECT_EQ(entriesOf(db.m_curveSelection), (std::vector<CObject*>{near, selected, far}));
    EXPECT_EQ(db.m_curveList.GetCount(), 5);
    for (ProbeGraphic* object : {near, far, selected}) EXPECT_EQ(object->GetState(), MSTATE_SELECTED);
    EXPECT_EQ(missed->GetState(), MSTATE_NORMAL);
    EXPECT_EQ(deleted->GetState(), MSTATE_DELETED);

    // Region selection appends in master-list order.
    db.ClearCurveSelection();
    // Distance plays no part here, and after the clearing the probe named selected has lost its
    // earlier place, so it comes last as in the master list.
    EXPECT_TRUE(db.RegionSelectCurves(region.t));
    EXPECT_EQ(entriesOf(db.m_curveSelection), (std::vector<CObject*>{near, far, selected}));

    // Surfaces are tested as curves are; nothing hit answers false.
    ProbeGraphic* face = probe(true, 2.0, MTYPE_SURFACE);
    ProbeGraphic* otherFace = probe(false, 0.0, MTYPE_SURFACE);
    db.AddSurface(face);
    db.AddSurface(otherFace);
    EXPECT_TRUE(db.RegionSelectSurfaces(region.t));
    EXPECT_EQ(entriesOf(db.m_surfaceSelection), std::vector<CObject*>{face});
    // Cleared so that the pick has to find the face anew.
    db.ClearSurfaceSelection();
    EXPECT_TRUE(db.PickSurfacesIntoSelection(nullptr));
    EXPECT_EQ(entriesOf(db.m_surfaceSelection), std::vector<CObject*>{face});
    face->hits = face->inRegion = false;
    // Cleared before both calls, so the final emptiness check shows that neither added anything.
    db.ClearSurfaceSelection();
    EXPECT_FALSE(db.PickSurfacesIntoSelection(nullptr));
    EXPECT_FALSE(db.RegionSelectSurfaces(region.t));
    EXPECT_TRUE(db.m_surfaceSelection.IsEmpty());
    for (CMObList* list : {&db.m_curveList, &db.m_curveSelection, &db.m_deletedCurveList, &db.m_surfaceList})
        list->RemoveAll();
}

// Loops of the model database over lists: which objects the drawing loops
// reach by state and by scope word, the order of picked objects, region
// tests, and transforms and copies that visit only the live entries a list
// held when they started.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "database/model_fixtures.h"

using model_test::entriesOf;
using model_test::OwnedObjects;
using model_test::ProbeGraphic;

namespace {

using Objects = std::vector<CObject*>;

// Per group a normal, a selected and a deleted probe.
struct ThreeStates {
    MDataBase db;
    // Declared after the database and so destroyed before it: the probes are freed while db still
    // exists, which is why the destructor body first takes them off the lists.
    OwnedObjects owned;
    std::vector<ProbeGraphic*> curves, surfaces, others;

    ThreeStates()
    {
        for (int k = 0; k < 3; ++k) {
            curves.push_back(owned.add(new ProbeGraphic(MTYPE_CURVE)));
            surfaces.push_back(owned.add(new ProbeGraphic(MTYPE_SURFACE)));
            others.push_back(owned.add(new ProbeGraphic(MTYPE_GRAPHIC)));
            db.AddCurve(curves.back());
            db.AddSurface(surfaces.back());
            // These go straight onto their list instead of through an Add call, so the state is
            // set by hand.
            others.back()->SetState(MSTATE_NORMAL);
            db.m_otherList.AddTail(others.back());
        }
        // Index 1 becomes the selected probe of its group and index 2 the deleted one. Both stay
        // in the master list too: the tests below still reach c[1] and c[2] through m_curveList.
        db.MoveObject(&db.m_curveList, curves[1], &db.m_curveSelection);
        db.MoveObject(&db.m_surfaceList, surfaces[1], &db.m_surfaceSelection);
        db.MoveObject(&db.m_otherList, others[1], &db.m_otherSelection);
        db.DeleteCurve(curves[2], 1);
        db.DeleteSurface(surfaces[2], 1);
        db.MoveObject(&db.m_otherList, others[2], &db.m_deletedOtherList);
    }
    ~ThreeStates()
    {
        for (CMObList* list :
             {&db.m_curveList, &db.m_curveSelection, &db.m_deletedCurveList, &db.m_surfaceList, &db.m_surfaceSelection,
              &db.m_deletedSurfaceList, &db.m_otherList, &db.m_otherSelection, &db.m_deletedOtherList})
            list->RemoveAll();
    }
    // The probes drawn since the last call, in the order curves, surfaces, others; the counts cleared.
    Objects drawn()
    {
        // A probe drawn twice appears once, and the order is by group and index, not by time of
        // drawing. Comparisons therefore check which objects were reached, not how often or in
        // what sequence.
        Objects out;
        for (auto* group : {&curves, &surfaces, &others})
            for (ProbeGraphic* probe : *group) {
                if (probe->draws > 0) out.push_back(probe);
                probe->draws = 0;
            }
        return out;
    }
};

} // namespace

TEST(ListLoops, DrawingReachesObjectsByStateAndScope)
{
    ThreeStates t;
    auto& c = t.curves;
    auto& s = t.surfaces;
    auto& o = t.others;
    const ColorRGB16 red{255, 0, 0};
    struct Case {
        const char* name;
        std::function<void(MDataBase&)> draw;
        Objects drawn;
    };
    // In the scope words the high digit names groups and the low digit lists: 0x11 gives the curve
    // selection alone, 0x63 the normal and selected surfaces and others, and 0x70 names groups but
    // no list, so nothing is drawn.
    const Case cases[] = {
        {"curves by state: normal only", [](MDataBase& db) { db.DrawCurves(0); }, {c[0]}},
        {"selected surfaces by state", [](MDataBase& db) { db.DrawSelectedSurfaces(0); }, {s[1]}},
        {"surfaces in colour", [&](MDataBase& db) { db.DrawSurfacesWithColors(&red, 3, 0); }, {s[0]}},
        {"selected curves in colour", [&](MDataBase& db) { db.DrawSelectedCurvesWithColors(&red, 3, 0); }, {c[1]}},
        {"live curves of the master list", [](MDataBase& db) { db.DrawLiveObjects(&db.m_curveList, 0); }, {c[0], c[1]}},
        {"everything: live objects of every master list",
         [](MDataBase& db) { db.DrawAll(0); },
         {c[0], c[1], s[0], s[1], o[0], o[1]}},
        {"scope: curve selection", [](MDataBase& db) { db.DrawGroups(0x11, 0); }, {c[1]}},
        {"scope: surfaces and others, both bits",
         [](MDataBase& db) { db.DrawGroups(0x63, 0); },
         {s[0], s[1], o[0], o[1]}},
        {"scope: a group without a list bit", [](MDataBase& db) { db.DrawGroups(0x70, 0); }, {}},
        {"every listed object, deleted too", [](MDataBase& db) { db.DrawObjects(&db.m_deletedCurveList, 0); }, {c[2]}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        // The result is dropped; the call clears counts left by the case before.
        t.drawn();
        each.draw(t.db);
        EXPECT_EQ(t.drawn(), each.drawn);
    }

    // The flags each drawing loop hands on.
    t.db.DrawObjectsFlagged(&t.db.m_curveList, 0x1);
    // The flag 0x1 arrives as 0x81, so this loop adds 0x80. The deleted curve receives it, so the
    // loop does not filter by state.
    EXPECT_EQ(c[2]->drawFlags, 0x81);
    t.db.DrawAll(0x4);
    EXPECT_EQ(o[1]->drawFlags, 0x4);
    t.db.HighlightObjects(&t.db.m_surfaceList);
    // Highlighting arrives as a Redraw call with 0x1000, unhighlighting with 0x2000. The deleted
    // surface gets it too.
    EXPECT_EQ(s[2]->redrawFlags, 0x1000);
    t.db.UnhighlightObjects(&t.db.m_surfaceList);
    EXPECT_EQ(s[0]->redrawFlags, 0x2000);
    t.db.RedrawObjects(&t.db.m_otherList, 1);
    EXPECT_EQ(o[0]->redrawFlags, 1);
    t.db.DrawObjectsWithColors(&t.db.m_otherList, &red, 5, 0);
    EXPECT_EQ(o[2]->colourStyle, 5);
}

TEST(ListLoops, PickedObjectsNearestFirst)
{
    MDataBase db;
    OwnedObjects owned;
    // One argument sets both hits and inRegion, so the same probes serve the pick and the region
    // checks.
    auto probe = [&](bool hits, double distance, int flags = MTYPE_CURVE) {
        ProbeGraphic* object = owned.add(new ProbeGraphic(flags));
        object->hits = object->inRegion = hits;
        object->distance = distance;
        db.AddCurve(object);
        return object;
    };
    ProbeGraphic* three = probe(true, 3.0);
    ProbeGraphic* one = probe(true, 1.0);
    // Its distance of 0 would beat every other probe, but Pick writes a distance only on a hit.
    ProbeGraphic* missed = probe(false, 0.0);
    ProbeGraphic* two = probe(true, 2.0);
    ProbeGraphic* point = probe(true, 0.5, MTYPE_CURVE | MTYPE_SHAPE_POINT);
    // This probe and the deleted one lie nearer than the normal curves, so either would show up at
    // once if a pick ignored the state.
    ProbeGraphic* selected = probe(true, 0.1);
    ProbeGraphic* deleted = probe(true, 0.2);
    db.MoveObject(&db.m_curveList, selected, &db.m_curveSelection);
    db.DeleteCurve(deleted, 1);

    // Distances 3, 1, 2 in list order come out 1, 3, 2; selected and deleted curves are left out by the
    // state, the point by the mask.
    point->hits = false;
    // With its hit cleared the point cannot appear here, although its type word also carries
    // MTYPE_CURVE. The caller owns the returned list, and each reset below frees the one before.
    std::unique_ptr<CObList> picked(db.PickCurves(nullptr, MTYPE_CURVE));
    // Only the head is sure to be the nearest; the rest is not sorted. The result matches putting
    // a hit nearer than the head in front and others at the back: 3, then 1 3, then 1 3 2.
    EXPECT_EQ(entriesOf(*picked), (Objects{one, three, two}));
    point->hits = true;
    picked.reset(db.PickCurves(nullptr, MTYPE_SHAPE_POINT));
    EXPECT_EQ(entriesOf(*picked), Objects{point});
    picked.reset(db.PickSelectedCurves(nullptr, MTYPE_CURVE));
    EXPECT_EQ(entriesOf(*picked), Objects{selected});
    // No hit: an empty list, not none.
    picked.reset(db.PickSurfaces(nullptr, 0xffff));
    // Stops the test on null, before the list is dereferenced.
    ASSERT_NE(picked, nullptr);
    EXPECT_TRUE(picked->IsEmpty());
    EXPECT_FALSE(missed->hits);

    // Region tests keep list order.
    std::unique_ptr<CObList> found(db.FindCurvesInRegion(nullptr, MTYPE_CURVE));
    // The point is found as well, because one matching bit of its type word satisfies the mask.
    // The deleted curve is left out although its inRegion is true.
    EXPECT_EQ(entriesOf(*found), (Objects{three, one, two, point}));
    found.reset(db.FindSelectedCurvesInRegion(nullptr, MTYPE_CURVE));
    EXPECT_EQ(entriesOf(*found), Objects{selected});
    // The probes are freed before db is destroyed, so its lists must let go of them first.
    db.m_curveList.RemoveAll();
    db.m_curveSelection.RemoveAll();
    db.m_deletedCurveList.RemoveAll();
}

TEST(ListLoops, TransformsAndCopiesVisitTheLiveEntriesOfTheStart)
{
    ThreeStates t;
    MDataBase& db = t.db;
    const Point3 offset{1, 2, 3};
    const Point3 axis{0, 0, 1};
    const double centre[3] = {0, 0, 0};
    const Csys frame{};
    struct Case {
        const char* name;
        std::function<void(CObList*)> transform;
    };
    // All five operations raise the same counter in a probe, so one set of expected counts fits
    // each case.
    const Case cases[] = {
        {"move", [&](CObList* list) { db.MoveObjects(list, &offset); }},
        {"rotate", [&](CObList* list) { db.RotateObjects(list, &offset, &axis, 0.5); }},
        {"scale", [&](CObList* list) { db.ScaleObjects(list, 2, 2, 2); }},
        {"mirror", [&](CObList* list) { db.MirrorObjects(list, centre, 1); }},
        {"frame", [&](CObList* list) { db.TransformObjects(list, 1, &frame); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (ProbeGraphic* curve : t.curves) curve->transforms = 0;
        c.transform(&db.m_curveList);
        EXPECT_EQ(t.curves[0]->transforms, 1);
        EXPECT_EQ(t.curves[1]->transforms, 1); // selected objects are live
        EXPECT_EQ(t.curves[2]->transforms, 0); // deleted: not moved
    }

    // Copies over the list itself: only the entries present at the start are copied, each copy is
    // transformed once and appended after them; the deleted one is not copied, nor one whose clone fails.
    const std::vector<std::function<void(CObList*)>> copies = {
        [&](CObList* list) { db.CopyAndMoveObjects(list, &offset, list); },
        [&](CObList* list) { db.CopyAndRotateObjects(list, &offset, &axis, 0.5, list); },
        [&](CObList* list) { db.CopyAndMirrorObjects(list, centre, 2, list); },
    };
    for (const auto& copy : copies) {
        // Source and destination are the same list, so a loop running to the current tail would
        // meet its own copies.
        CObList list(10);
        for (ProbeGraphic* curve : t.curves) {
            curve->transforms = 0;
            list.AddTail(curve);
        }
        // Its state is live, so only the failing clone can keep it from being copied.
        ProbeGraphic* stubborn = t.owned.add(new ProbeGraphic());
        stubborn->cloneable = false;
        stubborn->SetState(MSTATE_NORMAL);
        list.AddTail(stubborn);
        copy(&list);
        const Objects entries = entriesOf(list);
        // Three curves, the stubborn probe and two copies make 6, with the copies at indices 4 and
        // 5. The check must stop the test, since the loop below indexes that far.
        ASSERT_EQ(entries.size(), 6u);
        for (std::size_t k = 4; k < 6; ++k) {
            // The copies are new objects that nothing else here frees, so the fixture takes them
            // over.
            ProbeGraphic* made = t.owned.add(static_cast<ProbeGraphic*>(entries[k]));
            EXPECT_EQ(made->copyOf, t.curves[k - 4]);
            // A clone starts its count at 0 whatever its source holds, so 1 means exactly one
            // transform.
            EXPECT_EQ(made->transforms, 1);
            EXPECT_EQ(made->GetState(), t.curves[k - 4]->GetState());
        }
        // The transform goes to the copy; the originals stay where they were.
        for (ProbeGraphic* curve : t.curves) EXPECT_EQ(curve->transforms, 0);
    }

    // No result list: nothing is made.
    db.CopyAndMoveObjects(&db.m_curveList, &offset, nullptr);
}

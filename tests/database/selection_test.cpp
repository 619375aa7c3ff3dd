// Selections and their reports: the edge cases of replacing and toggling,
// random selections and lists (repeats, objects of another group or of no
// database, deleted objects) against a reference written with sets here,
// selection from a ring of object pointers, and the reporting variants of
// every group.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>
#include <vector>

#include "database/model_fixtures.h"
#include "kernel/foundation/ring.h"

using model_test::entriesOf;
using model_test::ObjectList;
using model_test::OwnedObjects;
using model_test::ProbeGraphic;

namespace {

using Objects = std::vector<CObject*>;

// A report copied into plain vectors. The report itself is a member of the database that later
// calls fill again, so a copy keeps its contents for comparison.
struct Trio {
    Objects left, stayed, added;
};

// All three lists are dereferenced, so the report must have been filled by a selection call first.
Trio trioOf(const SelectionChange& change)
{
    return {entriesOf(*change.left), entriesOf(*change.stayed), entriesOf(*change.added)};
}

// A database with two groups of probes: six curves (the last two deleted) and four surfaces (the last one
// deleted), and one curve that no database holds.
struct TwoGroups {
    // Members are destroyed in reverse order, so the probes go before the database. That is why
    // the destructor body empties the lists first: the database must not be left with pointers to
    // freed probes.
    MDataBase db;
    OwnedObjects owned;
    std::vector<ProbeGraphic*> curves, surfaces;
    // It has the curve type but is not added to the database, so it can be listed in a selection
    // yet must not become selected.
    ProbeGraphic* stranger = nullptr;

    TwoGroups()
    {
        for (int k = 0; k < 6; ++k) curves.push_back(owned.add(new ProbeGraphic(MTYPE_CURVE)));
        for (int k = 0; k < 4; ++k) surfaces.push_back(owned.add(new ProbeGraphic(MTYPE_SURFACE)));
        stranger = owned.add(new ProbeGraphic(MTYPE_CURVE));
        for (ProbeGraphic* curve : curves) db.AddCurve(curve);
        for (ProbeGraphic* surface : surfaces) db.AddSurface(surface);
        // Curves 0 to 3 and surfaces 0 to 2 stay live. The deleted ones remain in their main lists
        // and serve as members that must be refused.
        db.DeleteCurve(curves[4], 1);
        db.DeleteCurve(curves[5], 1);
        db.DeleteSurface(surfaces[3], 1);
    }
    ~TwoGroups()
    {
        for (CMObList* list : {&db.m_curveList, &db.m_curveSelection, &db.m_deletedCurveList, &db.m_surfaceList,
                               &db.m_surfaceSelection, &db.m_deletedSurfaceList, &db.m_otherList, &db.m_otherSelection})
            list->RemoveAll();
    }
    // Eleven objects: six curves, four surfaces and the stranger. Deleted ones are included, so
    // random lists drawn from here contain entries of every unsuitable sort.
    Objects everything() const
    {
        Objects all(curves.begin(), curves.end());
        all.insert(all.end(), surfaces.begin(), surfaces.end());
        all.push_back(stranger);
        return all;
    }
};

// What a selection operation should leave, computed with sets.
struct Expected {
    Trio trio;
    Objects selection;
};

// The sets answer membership only; the order comes from the vectors. With a, b selected and b, c,
// c listed, replacing gives left a, stayed b, added c and the selection b, c. Toggling gives left
// b, stayed a, added c and the selection a, c.
Expected reference(const Objects& selected, const Objects* listed, bool toggle, const std::set<CObject*>& eligible)
{
    const std::set<CObject*> inSelection(selected.begin(), selected.end());
    std::set<CObject*> named;
    Objects once;
    // A missing list names nothing. Replacing then reports the whole selection as left, and
    // toggling reports all of it as staying.
    if (listed)
        for (CObject* object : *listed)
            if (named.insert(object).second) once.push_back(object);
    Objects listedSelected, listedNew, selectedUnlisted;
    // Each listed object is taken at its first mention, so later repeats affect neither the report
    // nor the order.
    for (CObject* object : once) (inSelection.count(object) ? listedSelected : listedNew).push_back(object);
    for (CObject* object : selected)
        if (!named.count(object)) selectedUnlisted.push_back(object);

    Expected out;
    // Replacing and toggling differ only in two parts that change places: listed objects that were
    // already selected stay in the one and leave in the other.
    out.trio =
        toggle ? Trio{listedSelected, selectedUnlisted, listedNew} : Trio{selectedUnlisted, listedSelected, listedNew};
    out.selection = out.trio.stayed;
    // An object that is deleted, of another group or in no database is still reported as added,
    // but does not enter the selection. Report and selection may therefore differ.
    for (CObject* object : listedNew)
        if (eligible.count(object)) out.selection.push_back(object);
    return out;
}

} // namespace

TEST(Selection, EdgeCasesOfReplacingAndToggling)
{
    // The steps below build on each other: each starts from the selection the one before has left,
    // so their order matters.
    TwoGroups g;
    MDataBase& db = g.db;
    ProbeGraphic *a = g.curves[0], *b = g.curves[1], *c = g.curves[2];
    SelectionChange* change = nullptr;
    ObjectList abc{a, b, c};
    db.SelectCurves(&abc, &change);
    // The report is the database's own member and not a new object, so the caller has nothing to
    // free, and the next call on this group changes what the pointer shows.
    ASSERT_EQ(change, &db.m_curveSelectionChange);

    // The same objects in another order: all stay, the selection takes the new order.
    ObjectList cab{c, a, b};
    db.SelectCurves(&cab, &change);
    EXPECT_TRUE(trioOf(*change).left.empty());
    EXPECT_EQ(trioOf(*change).stayed, (Objects{c, a, b}));
    EXPECT_TRUE(trioOf(*change).added.empty());
    EXPECT_EQ(entriesOf(db.m_curveSelection), (Objects{c, a, b}));

    // Toggling with no list changes nothing and reports the selection as staying.
    change = nullptr;
    db.ToggleCurveSelection(nullptr, &change);
    ASSERT_EQ(change, &db.m_curveSelectionChange);
    EXPECT_EQ(trioOf(*change).stayed, (Objects{c, a, b}));
    EXPECT_TRUE(trioOf(*change).left.empty() && trioOf(*change).added.empty());
    EXPECT_EQ(entriesOf(db.m_curveSelection), (Objects{c, a, b}));

    // Toggling one object twice restores the selection: added the first time, left the second.
    ObjectList d{g.curves[3]};
    // Curve 3 is live but not in the selection, so it is appended behind c, a, b. The second
    // toggle removes it without disturbing the order of the rest.
    db.ToggleCurveSelection(&d, &change);
    EXPECT_EQ(trioOf(*change).added, Objects{g.curves[3]});
    EXPECT_EQ(entriesOf(db.m_curveSelection), (Objects{c, a, b, g.curves[3]}));
    db.ToggleCurveSelection(&d, &change);
    EXPECT_EQ(trioOf(*change).left, Objects{g.curves[3]});
    EXPECT_EQ(entriesOf(db.m_curveSelection), (Objects{c, a, b}));
    EXPECT_EQ(g.curves[3]->GetState(), MSTATE_NORMAL);

    // Replacing with no list empties the selection and reports it as left.
    db.SelectCurves(nullptr, &change);
    EXPECT_EQ(trioOf(*change).left, (Objects{c, a, b}));
    EXPECT_TRUE(trioOf(*change).stayed.empty() && trioOf(*change).added.empty());
    EXPECT_TRUE(db.m_curveSelection.IsEmpty());
    // The state of each object must follow the list: leaving the selection puts it back to normal.
    for (ProbeGraphic* object : {a, b, c}) EXPECT_EQ(object->GetState(), MSTATE_NORMAL);

    // A curve handed to the surfaces is reported as added but not selected.
    ObjectList curveOnly{a};
    db.SelectSurfaces(&curveOnly, &change);
    ASSERT_EQ(change, &db.m_surfaceSelectionChange);
    EXPECT_EQ(trioOf(*change).added, Objects{a});
    EXPECT_TRUE(db.m_surfaceSelection.IsEmpty());
    // The state is checked too, since a refused object must not be marked as selected when it is
    // missing from the list.
    EXPECT_EQ(a->GetState(), MSTATE_NORMAL);

    // A list naming an object twice selects it once and reports it once.
    ObjectList twice{b, b, a, b};
    // The selection is empty at this point, so both curves count as added. The order follows the
    // first mentions: b, then a.
    db.SelectCurves(&twice, &change);
    EXPECT_EQ(trioOf(*change).added, (Objects{b, a}));
    EXPECT_EQ(entriesOf(db.m_curveSelection), (Objects{b, a}));
}

TEST(Selection, RandomListsAgainstASetReference)
{
    TwoGroups g;
    MDataBase& db = g.db;
    // A fixed seed gives the same sequence on each run, so a failing trial can be repeated by its
    // number.
    std::mt19937 random(20240611);
    const Objects pool = g.everything();

    // Bundles one group's lists, report and calls, so that the same trial code runs for curves and
    // for surfaces.
    struct Group {
        const char* name;
        CMObList* master;
        CMObList* selection;
        CMObList* deleted;
        SelectionChange* change;
        std::function<void(CObList*, SelectionChange**)> replace, toggle;
        std::vector<ProbeGraphic*> members;
    };
    using namespace std::placeholders;
    const Group groups[] = {
        {"curves", &db.m_curveList, &db.m_curveSelection, &db.m_deletedCurveList, &db.m_curveSelectionChange,
         std::bind(&MDataBase::SelectCurves, &db, _1, _2), std::bind(&MDataBase::ToggleCurveSelection, &db, _1, _2),
         g.curves},
        {"surfaces", &db.m_surfaceList, &db.m_surfaceSelection, &db.m_deletedSurfaceList, &db.m_surfaceSelectionChange,
         std::bind(&MDataBase::SelectSurfaces, &db, _1, _2), std::bind(&MDataBase::ToggleSurfaceSelection, &db, _1, _2),
         g.surfaces},
    };

    for (int trial = 0; trial < 200; ++trial) {
        // The group changes with each trial and the operation with every second one: trials 0 and
        // 1 replace curves and surfaces, 2 and 3 toggle them. Each of the four combinations runs
        // 50 times.
        const Group& group = groups[trial % 2];
        const bool toggle = (trial / 2) % 2 == 1;
        SCOPED_TRACE(::testing::Message() << "trial " << trial << " " << group.name << (toggle ? " toggle" : ""));

        // Only live members of the group under test may enter its selection; the reference needs
        // this set to tell added from selected.
        std::set<CObject*> eligible;
        Objects live;
        for (ProbeGraphic* member : group.members)
            if (member->IsLive()) {
                eligible.insert(member);
                live.push_back(member);
            }
        // The selection before: a random subset of the group's live objects in random order.
        std::shuffle(live.begin(), live.end(), random);
        // The upper end of the range is included, so the starting selection can be anything from
        // empty to all live members.
        const Objects before(live.begin(),
                             live.begin() + std::uniform_int_distribution<int>(0, int(live.size()))(random));
        ObjectList beforeList(before);
        // Without this step, objects left from an earlier trial would stay in front. With c still
        // selected, the list a, c would give c, a and not the order wanted.
        group.replace(nullptr, nullptr); // from an empty selection a replacement keeps the list's order
        group.replace(&beforeList, nullptr);
        ASSERT_EQ(entriesOf(*group.selection), before);

        // The list: sometimes none, else up to ten objects of the whole pool, repeats allowed.
        const bool none = std::uniform_int_distribution<int>(0, 9)(random) == 0;
        Objects listed;
        const int length = std::uniform_int_distribution<int>(0, 10)(random);
        for (int k = 0; k < length; ++k)
            listed.push_back(pool[std::uniform_int_distribution<std::size_t>(0, pool.size() - 1)(random)]);
        ObjectList list(listed);

        // The other group may still hold a selection from the trial before, so the states of
        // non-members are compared with what they were and not with a fixed value.
        std::vector<int> statesBefore;
        for (CObject* object : pool) statesBefore.push_back(static_cast<MObject*>(object)->GetState());
        // Selecting must neither add to nor take from the main and deleted lists; their counts are
        // compared after the call.
        const INT_PTR masterCount = group.master->GetCount(), deletedCount = group.deleted->GetCount();

        SelectionChange* change = nullptr;
        (toggle ? group.toggle : group.replace)(none ? nullptr : &list, &change);
        // The reference gets the same inputs as the call, but works from the copies made
        // beforehand, so it does not depend on what the database has changed.
        const Expected want = reference(before, none ? nullptr : &listed, toggle, eligible);

        ASSERT_EQ(change, group.change);
        const Trio got = trioOf(*change);
        EXPECT_EQ(got.left, want.trio.left);
        EXPECT_EQ(got.stayed, want.trio.stayed);
        EXPECT_EQ(got.added, want.trio.added);
        EXPECT_EQ(entriesOf(*group.selection), want.selection);
        EXPECT_EQ(group.master->GetCount(), masterCount);
        EXPECT_EQ(group.deleted->GetCount(), deletedCount);
        const std::set<CObject*> nowSelected(want.selection.begin(), want.selection.end());
        for (std::size_t k = 0; k < pool.size(); ++k) {
            const MObject* object = static_cast<MObject*>(pool[k]);
            const bool member = std::count(group.members.begin(), group.members.end(), pool[k]) > 0;
            // Objects outside the group must keep their state. A member is selected if the
            // reference selects it, otherwise normal if live and deleted if not.
            const int state = !member                      ? statesBefore[k]
                              : nowSelected.count(pool[k]) ? MSTATE_SELECTED
                              : object->IsLive()           ? MSTATE_NORMAL
                                                           : MSTATE_DELETED;
            EXPECT_EQ(object->GetState(), state) << k;
        }
        // Curve 4 is deleted from the start and may turn up in the random lists, yet it must not
        // count as selected in any trial.
        EXPECT_EQ(db.IsObjectSelected(g.curves[4]), 0);
    }
}

TEST(Selection, FromARingOfObjectPointers)
{
    TwoGroups g;
    MDataBase& db = g.db;
    ProbeGraphic *a = g.curves[0], *b = g.curves[1], *deleted = g.curves[4];
    Ring* ring = nullptr;
    // The ring stores bare pointers, so its element size is that of a pointer to MObject. The
    // entries are cast to that type before their bytes are appended.
    ASSERT_EQ(LSTCreate(static_cast<int>(sizeof(MObject*)), &ring), KRT_OK);
    // Of the six entries only b and a qualify: the others are a deleted curve, a surface and a
    // curve of no database, and b comes twice.
    for (MObject* entry :
         {static_cast<MObject*>(b), static_cast<MObject*>(deleted), static_cast<MObject*>(g.surfaces[0]),
          static_cast<MObject*>(g.stranger), static_cast<MObject*>(a), static_cast<MObject*>(b)})
        ASSERT_EQ(LSTAppend(ring, &entry), KRT_OK);
    // One curve is selected beforehand and is not in the ring, so that the call has something to
    // report as left.
    ObjectList old{g.curves[2]};
    db.SelectCurves(&old, nullptr);

    SelectionChange* change = nullptr;
    db.SelectCurvesFromNodeList(ring, &change);
    ASSERT_EQ(change, &db.m_curveSelectionChange);
    // Only the live curves of the curve list are named; the ring's order holds.
    EXPECT_EQ(entriesOf(db.m_curveSelection), (Objects{b, a}));
    EXPECT_EQ(trioOf(*change).left, Objects{g.curves[2]});
    // Unlike a list given to SelectCurves, the ring is filtered before the report is made: the
    // deleted curve, the surface and the stranger do not appear as added.
    EXPECT_EQ(trioOf(*change).added, (Objects{b, a}));
    EXPECT_EQ(deleted->GetState(), MSTATE_DELETED);

    // No ring: the selection is emptied.
    db.SelectCurvesFromNodeList(nullptr, &change);
    EXPECT_TRUE(db.m_curveSelection.IsEmpty());
    EXPECT_EQ(trioOf(*change).left, (Objects{b, a}));
    // This frees the ring with its stored pointers; the probes they refer to still belong to the
    // fixture.
    LSTDestroy(&ring);
}

TEST(Selection, ReportingVariants)
{
    TwoGroups g;
    MDataBase& db = g.db;
    ProbeGraphic *a = g.curves[0], *b = g.curves[1], *c = g.curves[2];
    SelectionChange* change = nullptr;
    ObjectList ab{a, b};
    db.SelectCurves(&ab, nullptr);

    // Extend: b already selected stays; c is added once.
    ObjectList bcc{b, c, c};
    // The report is sorted as for a toggle: the listed b appears under left and the unlisted a
    // under stayed. The selection itself loses nothing, and c is appended once.
    db.ExtendCurveSelection(&bcc, &change);
    EXPECT_EQ(trioOf(*change).left, Objects{b});
    EXPECT_EQ(trioOf(*change).stayed, Objects{a});
    EXPECT_EQ(trioOf(*change).added, Objects{c});
    EXPECT_EQ(entriesOf(db.m_curveSelection), (Objects{a, b, c}));

    // Select all: the old selection reported as staying, every live curve as added, selected in list order.
    db.SelectAllCurvesWithReport(&change);
    EXPECT_TRUE(trioOf(*change).left.empty());
    EXPECT_EQ(trioOf(*change).stayed, (Objects{a, b, c}));
    // The lists of this report overlap: a, b and c appear both as staying and as added. The two
    // deleted curves are in neither, so four curves remain.
    EXPECT_EQ(trioOf(*change).added, (Objects{a, b, c, g.curves[3]}));
    EXPECT_EQ(entriesOf(db.m_curveSelection), (Objects{a, b, c, g.curves[3]}));

    // Deselect with a report: the given list as left.
    ObjectList ca{c, a};
    db.DeselectCurvesWithReport(&ca, &change);
    // The report follows the order of the list passed in, c before a, and not the order they had
    // in the selection.
    EXPECT_EQ(trioOf(*change).left, (Objects{c, a}));
    EXPECT_TRUE(trioOf(*change).stayed.empty() && trioOf(*change).added.empty());
    EXPECT_EQ(entriesOf(db.m_curveSelection), (Objects{b, g.curves[3]}));
    EXPECT_EQ(c->GetState(), MSTATE_NORMAL);

    // Clear with a report.
    db.ClearCurveSelectionWithReport(&change);
    EXPECT_EQ(trioOf(*change).left, (Objects{b, g.curves[3]}));
    EXPECT_TRUE(db.m_curveSelection.IsEmpty());

    // Split by kind, and deselect a mixed list group by group.
    ProbeGraphic* other = g.owned.add(new ProbeGraphic(MTYPE_GRAPHIC));
    // The probe goes straight into the list and not through an add call of the database, so its
    // state has to be set by hand.
    other->SetState(MSTATE_NORMAL);
    db.m_otherList.AddTail(other);
    ObjectList mixed{g.surfaces[0], a, other, b};
    // The argument 10 is the block size by which a CObList allocates its nodes; the three lists
    // start empty.
    CObList curves(10), surfaces(10), others(10);
    // The mixed list alternates between kinds, and each result keeps the order its objects had
    // there, so a comes before b.
    MDataBase::SplitObjectsByKind(&mixed, &curves, &surfaces, &others);
    EXPECT_EQ(entriesOf(curves), (Objects{a, b}));
    EXPECT_EQ(entriesOf(surfaces), Objects{g.surfaces[0]});
    EXPECT_EQ(entriesOf(others), Objects{other});

    // Each group gets a selection again, so that the one mixed call below has something to remove
    // from all three.
    db.SelectCurves(&ab, nullptr);
    ObjectList firstSurface{g.surfaces[0]};
    db.SelectSurfaces(&firstSurface, nullptr);
    db.SelectAllLiveOthers();
    SelectionChange *curveChange = nullptr, *surfaceChange = nullptr, *otherChange = nullptr;
    // One call fills three reports, each the member of its own group. An object is named only in
    // the report of the group it belongs to.
    db.DeselectObjectsWithReport(&mixed, &curveChange, &surfaceChange, &otherChange);
    EXPECT_EQ(curveChange, &db.m_curveSelectionChange);
    EXPECT_EQ(surfaceChange, &db.m_surfaceSelectionChange);
    EXPECT_EQ(otherChange, &db.m_otherSelectionChange);
    EXPECT_EQ(trioOf(*curveChange).left, (Objects{a, b}));
    EXPECT_EQ(trioOf(*surfaceChange).left, Objects{g.surfaces[0]});
    EXPECT_EQ(trioOf(*otherChange).left, Objects{other});
    EXPECT_TRUE(db.m_curveSelection.IsEmpty() && db.m_surfaceSelection.IsEmpty() && db.m_otherSelection.IsEmpty());
}

TEST(Selection, TheOtherGroupWorksAsTheOthers)
{
    TwoGroups g;
    MDataBase& db = g.db;
    std::vector<ProbeGraphic*> others;
    for (int k = 0; k < 3; ++k) {
        others.push_back(g.owned.add(new ProbeGraphic(MTYPE_GRAPHIC)));
        others.back()->SetState(MSTATE_NORMAL);
        db.m_otherList.AddTail(others.back());
    }
    // The third object leaves the main list for the deleted one, so the calls that select
    // everything below must find only the first two.
    db.MoveObject(&db.m_otherList, others[2], &db.m_deletedOtherList);

    SelectionChange* change = nullptr;
    ObjectList first{others[0]};
    db.SelectOthers(&first, &change);
    EXPECT_EQ(change, &db.m_otherSelectionChange);
    EXPECT_EQ(entriesOf(db.m_otherSelection), Objects{others[0]});
    ObjectList both{others[0], others[1]};
    // The first object is selected and the second is not, so one toggle of both swaps them.
    db.ToggleOtherSelection(&both, &change);
    EXPECT_EQ(entriesOf(db.m_otherSelection), Objects{others[1]});

    db.SelectAllOthersWithReport(&change);
    EXPECT_EQ(trioOf(*change).stayed, Objects{others[1]});
    // As with curves, the whole live list is reported as added, even though others[1] was selected
    // before. The selection is rebuilt in the order of the main list.
    EXPECT_EQ(trioOf(*change).added, (Objects{others[0], others[1]}));
    EXPECT_EQ(entriesOf(db.m_otherSelection), (Objects{others[0], others[1]}));

    EXPECT_TRUE(db.DeselectOtherObject(others[0]));
    // The result tells whether the object was selected, so a second call for the same object
    // returns false and changes nothing.
    EXPECT_FALSE(db.DeselectOtherObject(others[0]));
    db.SelectAllLiveOthers(); // the one still selected is not listed twice
    // This call extends the selection where SelectAllOthersWithReport rebuilds it: others[1] keeps
    // its place in front and others[0] is appended.
    EXPECT_EQ(entriesOf(db.m_otherSelection), (Objects{others[1], others[0]}));
    db.DeselectOtherObjects(&both);
    EXPECT_TRUE(db.m_otherSelection.IsEmpty());
    db.SelectOtherObjects(&both);
    EXPECT_EQ(entriesOf(db.m_otherSelection), (Objects{others[0], others[1]}));
    // Only others[0] is named, so others[1] stays selected and is the one object left for the
    // clearing call to report.
    db.DeselectOthersWithReport(&first, &change);
    EXPECT_EQ(trioOf(*change).left, Objects{others[0]});
    db.ClearOtherSelectionWithReport(&change);
    EXPECT_EQ(trioOf(*change).left, Objects{others[1]});
    EXPECT_TRUE(db.m_otherSelection.IsEmpty());
    // None of the calls above may have touched the deleted object, so it still has the state it
    // was given by the move.
    EXPECT_EQ(others[2]->GetState(), MSTATE_DELETED);
    // The fixture's destructor does not empty this list, so it is done here before the probes are
    // freed.
    db.m_deletedOtherList.RemoveAll();
}

// Host object events on the model in process: deletes and undeletes of
// breps and curves, replacements that rebind the model objects that existed
// before or refuse whole, the notices to the guard, visibility, and the two
// variants nothing calls.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "database/host_fixtures.h"

using bridge_test::BridgeTest;
using model_test::entriesOf;
using model_test::ObjectList;

namespace {

// Everything a replacement may change, as text: each model object's state, bound serial, name and hidden flag,
// the deleted lists and the links of the hosts given.
std::string snapshot(MDataBase& db, const std::vector<CRhinoObject*>& hosts)
{
    std::string text;
    // Curves come first, then surfaces, each list closed by a bar, so an empty list still leaves
    // its mark in the text.
    for (CMObList* list : {&db.m_curveList, &db.m_surfaceList}) {
        for (POSITION at = list->GetHeadPosition(); at != nullptr;) {
            const MGraphic* object = static_cast<const MGraphic*>(list->GetNext(at));
            const HostObjectRef* ref = object->GetHostObjectRef();
            text += std::to_string(object->GetState()) + ":" +
                    (ref && ref->hostObject ? std::to_string(ref->hostObject->RuntimeSerialNumber()) : "-") + ":" +
                    rhino_test::narrow(object->GetName().GetString()) + ":" + (object->IsHidden() ? "h" : "v") + " ";
        }
        text += "| ";
    }
    text += "deleted " + std::to_string(db.m_deletedCurveList.GetCount()) + "," +
            std::to_string(db.m_deletedSurfaceList.GetCount()) + " |";
    // Follows each host pointer to its link, so the hosts passed must still exist. A link prints
    // as first index, count and kind.
    for (const CRhinoObject* host : hosts) {
        const CMObjId* link = CMObjId::Find(host);
        text += link ? " " + std::to_string(link->m_firstIndex) + "," + std::to_string(link->m_count) + "," +
                           std::to_string(link->m_kind)
                     : " none";
    }
    return text;
}

// A unit line along x; different y values keep the curves of a test apart.
ON_LineCurve lineAt(double y) { return ON_LineCurve(ON_3dPoint(0, y, 0), ON_3dPoint(1, y, 0)); }

} // namespace

TEST_F(BridgeTest, DeletingAndUndeletingAHostBrepMovesAllItsSurfaces)
{
    CRhinoObject* brep = doc().AddBrepObject(bridge_test::squaresBrep(3));
    // A bystander: its count must stay at 1 while the brep's faces go.
    CRhinoObject* curve = addCurve(lineAt(0));
    const std::vector<CObject*> faces = import(brep);
    import(curve);
    ASSERT_EQ(faces.size(), 3u);

    ObjectList found{};
    // The faces reached through the brep's link are reported in list order, and the same three
    // enter the deleted list.
    EXPECT_TRUE(db.OnHostObjectDeleted(brep, &found));
    EXPECT_EQ(entriesOf(found), faces);
    EXPECT_EQ(entriesOf(db.m_deletedSurfaceList), faces);
    // A deleted face keeps its host binding, which the undelete below relies on.
    for (CObject* face : faces) {
        EXPECT_EQ(static_cast<MObject*>(face)->GetState(), MSTATE_DELETED);
        EXPECT_EQ(hostOf(face), brep);
    }
    EXPECT_EQ(db.m_surfaceList.GetCount(), 3); // the objects stay for the undelete
    // The count leaves deleted objects out, whereas the list above still holds three.
    EXPECT_EQ(db.GetSurfaceCount(), 0);
    EXPECT_EQ(db.GetCurveCount(), 1);

    ObjectList back{};
    EXPECT_TRUE(db.OnHostObjectUndeleted(brep, &back));
    EXPECT_EQ(entriesOf(back), faces);
    EXPECT_TRUE(db.m_deletedSurfaceList.IsEmpty());
    for (CObject* face : faces) EXPECT_EQ(static_cast<MObject*>(face)->GetState(), MSTATE_NORMAL);

    // A selected curve is deselected as it is deleted, whatever the guard thinks of it.
    ObjectList one{db.m_curveList.GetHead()};
    // Selected first, so that the delete has a selection entry to take out.
    db.SelectCurveList(&one);
    ObjectList gone{};
    EXPECT_TRUE(db.OnHostObjectDeleted(curve, &gone));
    EXPECT_TRUE(db.m_curveSelection.IsEmpty());
    EXPECT_EQ(entriesOf(db.m_deletedCurveList), entriesOf(one));
}

TEST_F(BridgeTest, AHostObjectWithoutALinkIsNotDeletedButImportedWhenUndeleted)
{
    CRhinoObject* curve = addCurve(lineAt(0));
    ObjectList found{};
    // The host object was added to the document but not imported, so it has no link to find a
    // model object by.
    EXPECT_FALSE(db.OnHostObjectDeleted(curve, &found));
    EXPECT_TRUE(found.IsEmpty());
    EXPECT_FALSE(db.OnHostObjectDeleted(nullptr, &found));

    ObjectList made{};
    EXPECT_TRUE(db.OnHostObjectUndeleted(curve, &made));
    ASSERT_EQ(made.GetCount(), 1);
    EXPECT_EQ(hostOf(made.GetHead()), curve);
    // First index 0, one object, kind 8, the kind curves are linked with here; breps are linked
    // with 16.
    EXPECT_EQ(linkOf(curve), "0,1,8");
}

TEST_F(BridgeTest, AReplacementKeepsTheModelObjectsThatExistedBefore)
{
    CRhinoObject* oldHost = addCurve(lineAt(0));
    const std::vector<CObject*> before = import(oldHost);
    ObjectList rail{before[0]};
    // Selected and named so that the test can show what the replacement carries over: the name
    // reaches the twin, while the selection does not outlive the delete.
    db.SelectCurveList(&rail);
    static_cast<MGraphic*>(before[0])->SetName(CString(L"Rail"));

    // The host's order: the old object deleted, the new one added (imported afresh), then the replacement.
    CRhinoObject* newHost = addCurve(lineAt(5));
    ObjectList scratch{};
    ASSERT_TRUE(db.OnHostObjectDeleted(oldHost, &scratch));
    const std::vector<CObject*> fresh = import(newHost);
    ASSERT_EQ(fresh.size(), 1u);
    // Before the replacement the old host's link points at index 0 and the new host's at index 1.
    ASSERT_EQ(linkOf(newHost), "1,1,8");

    // Swaps the two bindings while both curves keep their places in the list. The survivor at
    // index 0 now belongs to the new host and is normal again; the fresh twin at index 1 takes the
    // old host, the name and the deleted state.
    EXPECT_TRUE(db.OnHostObjectReplaced(oldHost, newHost));
    auto* survivor = static_cast<MGraphic*>(before[0]);
    auto* twin = static_cast<MGraphic*>(fresh[0]);
    EXPECT_EQ(hostOf(survivor), newHost);
    EXPECT_EQ(survivor->GetHostObjectRef()->serialNumber, static_cast<int>(newHost->RuntimeSerialNumber()));
    EXPECT_EQ(survivor->GetState(), MSTATE_NORMAL);
    EXPECT_EQ(hostOf(twin), oldHost);
    EXPECT_EQ(twin->GetState(), MSTATE_DELETED);
    EXPECT_EQ(rhino_test::narrow(twin->GetName().GetString()), "Rail");
    EXPECT_EQ(rhino_test::narrow(survivor->GetName().GetString()), "Rail");
    EXPECT_EQ(entriesOf(db.m_deletedCurveList), std::vector<CObject*>{twin});
    // The links cross over along with the records, so that from either host the index still leads
    // to the object bound to it.
    EXPECT_EQ(linkOf(newHost), "0,1,8");
    EXPECT_EQ(linkOf(oldHost), "1,1,8");

    // Replaced back (an undo): the same survivor again, a second twin retired.
    ASSERT_TRUE(db.OnHostObjectDeleted(newHost, &scratch));
    // The old host is imported a second time, which gives a third curve; the first twin is still
    // in the list as deleted.
    const std::vector<CObject*> again = import(oldHost);
    EXPECT_TRUE(db.OnHostObjectReplaced(newHost, oldHost));
    EXPECT_EQ(hostOf(survivor), oldHost);
    EXPECT_EQ(survivor->GetState(), MSTATE_NORMAL);
    EXPECT_EQ(linkOf(oldHost), "0,1,8");
    // Both retired twins stay in the deleted list in the order they were retired, so one of the
    // three curves counts as live.
    EXPECT_EQ(entriesOf(db.m_deletedCurveList), (std::vector<CObject*>{twin, again[0]}));
    EXPECT_EQ(db.GetCurveCount(), 1);
}

TEST_F(BridgeTest, ASurvivorThatWasNotDeletedKeepsItsStateAndSelection)
{
    struct Case {
        const char* name;
        bool survivorSelected, twinSelected;
    };
    const Case cases[] = {{"survivor selected", true, false}, {"twin selected", false, true}, {"both", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The loop shares one database, so the curves and lists of the case before must go first.
        // The document keeps its host objects.
        FreeModelObjects();
        CRhinoObject* oldHost = addCurve(lineAt(0));
        CRhinoObject* newHost = addCurve(lineAt(1));
        MObject* survivor = static_cast<MObject*>(import(oldHost)[0]);
        MObject* twin = static_cast<MObject*>(import(newHost)[0]);
        ObjectList chosen{};
        if (c.survivorSelected) chosen.AddTail(survivor);
        if (c.twinSelected) chosen.AddTail(twin);
        db.SelectCurveList(&chosen);
        // No delete is reported beforehand, so the survivor is still live and has nothing to be
        // restored from.
        EXPECT_TRUE(db.OnHostObjectReplaced(oldHost, newHost));
        EXPECT_EQ(survivor->GetState(), c.survivorSelected ? MSTATE_SELECTED : MSTATE_NORMAL);
        EXPECT_EQ(twin->GetState(), MSTATE_DELETED);
        // A twin's selection is dropped with it and does not pass to the survivor; in the case
        // "both" just the survivor is left.
        const std::vector<CObject*> selected = c.survivorSelected ? std::vector<CObject*>{survivor}
                                                                  : std::vector<CObject*>{};
        EXPECT_EQ(entriesOf(db.m_curveSelection), selected);
        EXPECT_EQ(entriesOf(db.m_deletedCurveList), std::vector<CObject*>{twin});
    }
}

TEST_F(BridgeTest, AReplacementThatDoesNotPairUpChangesNothing)
{
    // The pointers are passed by reference so that each case can choose both host objects; a case
    // may also import one itself.
    struct Case {
        const char* name;
        std::function<void(CRhinoObject*& oldHost, CRhinoObject*& newHost)> make;
    };
    const Case cases[] = {
        {"a brep that gained a face",
         [&](CRhinoObject*& oldHost, CRhinoObject*& newHost) {
             // Two faces against three: the counts in the links differ.
             oldHost = doc().AddBrepObject(bridge_test::squaresBrep(2));
             newHost = doc().AddBrepObject(bridge_test::squaresBrep(3));
         }},
        {"a curve replaced by a mesh",
         [&](CRhinoObject*& oldHost, CRhinoObject*& newHost) {
             // One model object on each side, but a curve cannot pair with a surface object.
             oldHost = addCurve(lineAt(0));
             newHost = doc().AddMeshObject(bridge_test::boxMesh(0, 0, 0, 1, 1, 1));
         }},
        // The second pair names another host object: the first pair must not be swapped either.
        {"a record naming another host object",
         [&](CRhinoObject*& oldHost, CRhinoObject*& newHost) {
             oldHost = doc().AddBrepObject(bridge_test::squaresBrep(2));
             newHost = doc().AddBrepObject(bridge_test::squaresBrep(2));
             CRhinoObject* stranger = addCurve(lineAt(9));
             import(newHost);
             // The new brep was imported just now, so the tail of the surface list is its second
             // face. The first face still matches, which is what puts a half-done swap to the
             // test.
             static_cast<MObject*>(db.m_surfaceList.GetTail())->GetHostObjectRef()->hostObject = stranger;
         }},
        {"a new host object without a link",
         [&](CRhinoObject*& oldHost, CRhinoObject*& newHost) {
             oldHost = addCurve(lineAt(0));
             newHost = addCurve(lineAt(1));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreeModelObjects();
        CRhinoObject* oldHost = nullptr;
        CRhinoObject* newHost = nullptr;
        c.make(oldHost, newHost);
        // Skips a host that the case has imported already; a second import would give it fresh
        // records and undo the altered one.
        if (!CMObjId::Find(oldHost)) import(oldHost);
        // The case is picked out by its name, so changing that text in the table means changing it
        // here too.
        if (std::string(c.name) != "a new host object without a link" && !CMObjId::Find(newHost)) import(newHost);
        ObjectList scratch{};
        // Reported before the snapshot is taken, so the deleted state belongs to the starting
        // point that must not change.
        db.OnHostObjectDeleted(oldHost, &scratch);
        // The three calls below are measured against this one text, so a change made by any of
        // them shows up at the end.
        const std::string before = snapshot(db, {oldHost, newHost});
        EXPECT_FALSE(db.OnHostObjectReplaced(oldHost, newHost));
        EXPECT_FALSE(db.OnHostObjectReplacedEntry(oldHost, newHost));
        EXPECT_FALSE(db.CheckHostObjectReplaced(oldHost, newHost));
        EXPECT_EQ(snapshot(db, {oldHost, newHost}), before);
    }
    EXPECT_FALSE(db.OnHostObjectReplaced(nullptr, nullptr));
}

// The host frees deleted objects for good: their model objects let go of them (no pointer is left to follow), keep
// their states, names and list positions, so every other link still names its own; one whose delete the model had
// not heard of yet is deleted first. The retired twin of a replacement lets go of the old host object alike, its
// survivor keeps the new one; a host object without a link is refused.
TEST_F(BridgeTest, AHostObjectFreedForGoodLeavesItsModelObjectsBoundToNothing)
{
    // Created in this order, the four get serials 1 to 4, and the replacement made further down
    // gets 5; the expected texts rest on that.
    CRhinoObject* applied = addCurve(lineAt(0));
    CRhinoObject* pending = addCurve(lineAt(1));
    CRhinoObject* oldHost = addCurve(lineAt(2));
    CRhinoObject* bare = addCurve(lineAt(3));
    for (CRhinoObject* host : {applied, pending, oldHost}) import(host);
    ObjectList scratch{};
    ASSERT_TRUE(doc().DeleteObject(applied));
    ASSERT_TRUE(db.OnHostObjectDeleted(applied, &scratch));
    ASSERT_TRUE(doc().DeleteObject(pending)); // the model not told
    CRhinoObject* newHost = doc().TransformObject(oldHost, ON_Xform::Translation(ON_3dPoint(0, 1, 0)));
    ASSERT_NE(newHost, nullptr);
    ASSERT_TRUE(db.OnHostObjectDeleted(oldHost, &scratch));
    import(newHost);
    ASSERT_TRUE(db.OnHostObjectReplaced(oldHost, newHost));
    EXPECT_EQ(snapshot(db, {applied, pending, oldHost, newHost}),
              "4:1:Line 1:v 2:2:Line 2:v 2:5:Line 3:v 4:3:Line 3:v | | deleted 2,0 | 0,1,8 1,1,8 3,1,8 2,1,8");

    // Purging the pending host also moves its curve to the deleted list, raising the count from 2
    // to 3.
    for (CRhinoObject* host : {applied, pending, oldHost}) EXPECT_TRUE(db.OnHostObjectPurged(host));
    EXPECT_FALSE(db.OnHostObjectPurged(bare));
    EXPECT_FALSE(db.OnHostObjectPurged(nullptr));
    // Just the new host is passed, since the purged ones stand for objects that are gone. Its link
    // still says index 2 because no curve left the list.
    EXPECT_EQ(snapshot(db, {newHost}), "4:-:Line 1:v 4:-:Line 2:v 2:5:Line 3:v 4:-:Line 3:v | | deleted 3,0 | 2,1,8");
}

TEST_F(BridgeTest, TheReplacementCheckPassesPairsWithoutSwappingThem)
{
    CRhinoObject* oldHost = doc().AddBrepObject(bridge_test::squaresBrep(2));
    CRhinoObject* newHost = doc().AddBrepObject(bridge_test::squaresBrep(2));
    import(oldHost);
    import(newHost);
    const std::string before = snapshot(db, {oldHost, newHost});
    // Passes although no delete was reported first: the check asks whether the two sides pair up.
    EXPECT_TRUE(db.CheckHostObjectReplaced(oldHost, newHost));
    EXPECT_EQ(snapshot(db, {oldHost, newHost}), before);
    // The same pair does get swapped here: the old brep's faces at 0 and 1 go to the new one, and
    // it takes those at 2 and 3.
    EXPECT_TRUE(db.OnHostObjectReplacedEntry(oldHost, newHost));
    EXPECT_EQ(linkOf(newHost), "0,2,16");
    EXPECT_EQ(linkOf(oldHost), "2,2,16");
}

TEST_F(BridgeTest, NoticesOfAddedHostObjectsAndVisibility)
{
    CRhinoObject* curve = addCurve(lineAt(0));
    CRhinoObject* brep = doc().AddBrepObject(bridge_test::squaresBrep(3));
    CRhinoObject* bare = addCurve(lineAt(1));
    import(curve);
    const std::vector<CObject*> faces = import(brep);

    // Refused even though the curve has a link; of the three hosts the brep alone gets a true
    // answer.
    EXPECT_FALSE(db.NotifyHostObjectAdded(curve));
    EXPECT_TRUE(db.NotifyHostObjectAdded(brep));
    EXPECT_FALSE(db.NotifyHostObjectAdded(bare));
    EXPECT_TRUE(db.NotifyHostObjectDeleting(brep));
    EXPECT_FALSE(db.NotifyHostObjectDeleting(bare));
    // One face out of three naming another host is enough for the notice to be refused, though the
    // link itself is unchanged.
    static_cast<MObject*>(faces[1])->GetHostObjectRef()->hostObject = curve;
    EXPECT_FALSE(db.NotifyHostObjectAdded(brep));
    // Put back, because the visibility steps below work on all three faces of the brep.
    static_cast<MObject*>(faces[1])->GetHostObjectRef()->hostObject = brep;

    struct Step {
        bool visible;
        CRhinoObject* host;
        std::vector<bool> hidden; // curve, then the three faces
    };
    // The steps build on one another, so each row lists the flags left by the steps so far: hiding
    // the curve in the second leaves the faces hidden from the first.
    const Step steps[] = {
        {false, brep, {false, true, true, true}},
        {false, curve, {true, true, true, true}},
        {true, brep, {true, false, false, false}},
        {true, bare, {true, false, false, false}}, // no link: nothing
        {true, curve, {false, false, false, false}},
    };
    for (const Step& step : steps) {
        db.ShowHostObjectModels(step.visible, step.host);
        std::vector<bool> hidden;
        for (CMObList* list : {&db.m_curveList, &db.m_surfaceList})
            for (POSITION at = list->GetHeadPosition(); at != nullptr;)
                hidden.push_back(static_cast<MGraphic*>(list->GetNext(at))->IsHidden());
        EXPECT_EQ(hidden, step.hidden);
    }
    // A link past the list's end names nothing.
    db.SetHostObjectLink(bare, 7, 1, 8);
    // The link asks for index 7 in a list of one curve, so the call must leave that curve visible.
    db.ShowHostObjectModels(false, bare);
    EXPECT_FALSE(static_cast<MGraphic*>(db.m_curveList.GetHead())->IsHidden());
}

TEST_F(BridgeTest, ModelsOfAHostObjectMovedIntoTheDeletedListAndBack)
{
    CRhinoObject* brep = doc().AddBrepObject(bridge_test::squaresBrep(2));
    const std::vector<CObject*> faces = import(brep);
    struct Case {
        const char* name;
        // Handed to the call in this order, with the host object between the first and the second.
        bool apply, remove, restore;
        int state; // of both faces afterwards
    };
    // The order matters, since each case starts from the states the last one left: "neither asked"
    // expects deleted faces because "deleted" ran just before it. Asking for both leaves the faces
    // normal.
    const Case cases[] = {
        {"not applied", false, true, false, MSTATE_NORMAL},
        {"both asked", true, true, true, MSTATE_NORMAL},
        {"deleted", true, true, false, MSTATE_DELETED},
        {"neither asked", true, false, false, MSTATE_DELETED},
        {"undeleted", true, false, true, MSTATE_NORMAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The answer is true even when nothing moves, as in "not applied"; it tells that the walk
        // got through the linked faces.
        EXPECT_TRUE(db.SetHostObjectModelsDeleted(c.apply, brep, c.remove, c.restore));
        for (CObject* face : faces) EXPECT_EQ(static_cast<MObject*>(face)->GetState(), c.state);
        // Both faces enter or leave the deleted list together, so it holds two or none.
        EXPECT_EQ(db.m_deletedSurfaceList.GetCount(), c.state == MSTATE_DELETED ? 2 : 0);
    }
    CRhinoObject* bare = addCurve(lineAt(0));
    EXPECT_FALSE(db.SetHostObjectModelsDeleted(true, bare, true, false));
    // A surface without a host object stops the walk: the face before it stays moved.
    static_cast<MObject*>(faces[1])->GetHostObjectRef()->hostObject = nullptr;
    // Unlike a replacement, this call does not check the whole set first, so false can mean that
    // part of the faces moved.
    EXPECT_FALSE(db.SetHostObjectModelsDeleted(true, brep, true, false));
    EXPECT_EQ(static_cast<MObject*>(faces[0])->GetState(), MSTATE_DELETED);
    EXPECT_EQ(static_cast<MObject*>(faces[1])->GetState(), MSTATE_NORMAL);
}

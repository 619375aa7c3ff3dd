// The database's operations on whole groups: which lists a scope word
// chooses for the box, the transforms and the copies; the drawing, picking
// and counting over every group; deleting by object, list, group and layer,
// undeleting and adding other objects; and the reset of chosen groups, which
// must take every object it destroys out of all the lists that name it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "database/group_fixtures.h"
#include "framework/KdrDoc.h"
#include "framework/Layer.h"
#include "kernel/contours/geomobj.h"
#include "kernel/foundation/box.h"
#include "kernel/mesh/part.h"
#include "project/rop_fixtures.h"

using group_test::GroupModel;
using group_test::GroupProbe;
using group_test::listsOf;
using group_test::namesOf;
using group_test::reportsOf;
using group_test::sameBox;
using group_test::statesOf;
using model_test::DocumentLayers;
using model_test::ObjectList;
using model_test::refsOf;

namespace {

// The union of the boxes (or frame boxes) of the named probes; empty for none.
Box unionOf(const std::vector<GroupProbe*>& probes, bool inFrame)
{
    Box box;
    BOXInit(&box);
    for (GroupProbe* probe : probes) BOXUnion(&box, inFrame ? &probe->frameBox : &probe->box, &box);
    return box;
}

// The probes of the model whose names the text lists ("cn ss").
std::vector<GroupProbe*> named(const GroupModel& model, const std::string& names)
{
    std::vector<GroupProbe*> out;
    for (GroupProbe* probe : model.all())
        if ((" " + names + " ").find(" " + probe->name + " ") != std::string::npos) out.push_back(probe);
    return out;
}

// The names of the model's probes for which the test holds, in model order.
std::string namesWhere(const GroupModel& model, const std::function<bool(GroupProbe*)>& test)
{
    std::string text;
    for (GroupProbe* probe : model.all())
        if (test(probe)) text += (text.empty() ? "" : " ") + probe->name;
    return text;
}

} // namespace

// The handler's operations decide which curves are in use; surfaces always are.
class GroupOperations : public rop_test::HandlerTest {};

TEST_F(GroupOperations, ScopeWordsChooseTheListsOfTheBoxAndTheTransforms)
{
    struct Case {
        int scope;
        const char* chosen; // the live probes the scope word reaches
    };
    const Case cases[] = {
        {0x12, "cn cs"},             // the curve list: its normal and selected curves
        {0x11, "cs"},                // the curve selection
        {0x13, "cn cs"},             // both bits: the master list only, no object twice
        {0x10, ""},                  // a group without a list bit
        {0x03, ""},                  // list bits without a group
        {0x21, "ss"},                // the surface selection
        {0x62, "sn ss on os"},       // surfaces and other objects, master lists
        {0x71, "cs ss os"},          // every selection
        {0x73, "cn cs sn ss on os"}, // everything live; deleted objects never
    };
    const Point3 offset{1, 0, 0}, axis{0, 0, 1};
    const double centre[3] = {0, 0, 0};
    const Csys frame{};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scope);
        GroupModel model;
        MDataBase& db = model.db;
        const std::vector<GroupProbe*> chosen = named(model, c.chosen);

        Box box;
        db.UpdateBox(c.scope, nullptr, &box);
        EXPECT_TRUE(sameBox(box, unionOf(chosen, false)));
        db.UpdateBox(c.scope, &frame, &box);
        EXPECT_TRUE(sameBox(box, unionOf(chosen, true)));

        // Every group transform reaches the same objects, once each.
        db.MoveGroups(c.scope, &offset);
        db.RotateGroups(c.scope, &offset, &axis, 0.5);
        db.ScaleGroups(c.scope, 2, 2, 2);
        db.MirrorGroups(c.scope, centre, 1);
        db.TransformGroupsByFrame(c.scope, 1, &frame);
        EXPECT_EQ(namesWhere(model, [](GroupProbe* p) { return p->transforms == 5; }), c.chosen);
        EXPECT_EQ(namesWhere(model, [](GroupProbe* p) { return p->transforms != 0 && p->transforms != 5; }), "");

        // Whatever the scope, the database box is then the box of every live object.
        EXPECT_TRUE(sameBox(db.GetBox(), unionOf(named(model, "cn cs sn ss on os"), false)));
    }
}

TEST_F(GroupOperations, GroupCopiesGoToTheirGroupsOutListsAndAreNotAdded)
{
    const Point3 offset{1, 0, 0}, axis{0, 0, 1};
    const double centre[3] = {0, 0, 0};
    struct Case {
        const char* name;
        int scope;
        std::function<void(MDataBase&, CObList*, CObList*, CObList*)> copy;
        const char* stubborn; // a probe whose clone fails, or ""
        const char* curves;
        const char* surfaces;
        const char* others;
    };
    const Case cases[] = {
        {"move, everything", 0x73,
         [&](MDataBase& db, CObList* c, CObList* s, CObList* o) { db.CopyMoveGroups(0x73, &offset, c, s, o); }, "",
         "cn' cs'", "sn' ss'", "on' os'"},
        {"rotate, the curve selection", 0x11,
         [&](MDataBase& db, CObList* c, CObList* s, CObList* o) {
             db.CopyRotateGroups(0x11, &offset, &axis, 0.5, c, s, o);
         },
         "", "cs'", "", ""},
        {"mirror, surfaces and others, one clone failing", 0x62,
         [&](MDataBase& db, CObList* c, CObList* s, CObList* o) { db.CopyMirrorGroups(0x62, centre, 2, c, s, o); },
         "sn", "", "ss'", "on' os'"},
        {"move, both bits of the other group", 0x43,
         [&](MDataBase& db, CObList* c, CObList* s, CObList* o) { db.CopyMoveGroups(0x43, &offset, c, s, o); }, "os",
         "", "", "on'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GroupModel model;
        for (GroupProbe* probe : model.all()) probe->cloneable = probe->name != c.stubborn;
        const std::string before = listsOf(model.db);
        CObList curves(10), surfaces(10), others(10);
        c.copy(model.db, &curves, &surfaces, &others);
        EXPECT_EQ(namesOf(&curves), c.curves);
        EXPECT_EQ(namesOf(&surfaces), c.surfaces);
        EXPECT_EQ(namesOf(&others), c.others);
        // Each copy transformed once, the originals never, and the database's lists as they were.
        for (CObList* list : {&curves, &surfaces, &others})
            for (CObject* entry : model_test::entriesOf(*list)) {
                auto* copy = static_cast<GroupProbe*>(entry);
                EXPECT_EQ(copy->transforms, 1) << copy->name;
                EXPECT_EQ(copy->GetState(), copy->copyOf->GetState()) << copy->name;
            }
        EXPECT_EQ(namesWhere(model, [](GroupProbe* p) { return p->transforms != 0; }), "");
        EXPECT_EQ(listsOf(model.db), before);
        EXPECT_TRUE(sameBox(model.db.GetBox(), unionOf(named(model, "cn cs sn ss on os"), false)));
    }

    // A chosen group without an out-list makes no copy.
    GroupModel model;
    CObList curves(10);
    model.db.CopyMoveGroups(0x73, &offset, &curves, nullptr, nullptr);
    EXPECT_EQ(namesOf(&curves), "cn' cs'");
    EXPECT_EQ(model.aliveNames(), "cd cn cn' cs cs' od on os sd sn ss");
}

TEST_F(GroupOperations, DrawingReachesTheGroupsListsByState)
{
    GroupModel model;
    MDataBase& db = model.db;
    // A scratch curve that is neither selected nor in a group.
    GroupProbe* scratch = model.probe("x", MTYPE_CURVE, 9);
    db.AddScratchCurve(scratch);
    const ColorRGB16 red{255, 0, 0};
    struct Case {
        const char* name;
        std::function<void()> draw;
        const char* drawn;
    };
    const Case cases[] = {
        {"every group", [&] { db.DrawAllGroups(0); }, "cn sn on"},
        {"every selection", [&] { db.DrawAllSelections(0); }, "cs ss os"},
        {"everything", [&] { db.DrawEverything(0); }, "cn cs sn ss on os"},
        {"every group in colour", [&] { db.DrawAllWithColors(&red, 2, 0); }, "cn sn on"},
        {"every selection in colour", [&] { db.DrawSelectionWithColors(&red, 2, 0); }, "cs ss os"},
        {"other objects", [&] { db.DrawOthers(0); }, "on"},
        {"other objects in colour", [&] { db.DrawOthersWithColors(&red, 2, 0); }, "on"},
        {"selected other objects in colour", [&] { db.DrawSelectedOthersWithColors(&red, 2, 0); }, "os"},
        // The scratch list has no kind to test states against: its live curves are drawn.
        {"scratch curves", [&] { db.DrawScratchCurves(0); }, "x"},
        {"scope word: live objects of the chosen lists", [&] { db.DrawGroups(0x33, 0); }, "cn cs sn ss"},
    };
    std::vector<GroupProbe*> probes = model.all();
    probes.push_back(scratch);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (GroupProbe* probe : probes) probe->draws = 0;
        c.draw();
        std::string drawn;
        for (GroupProbe* probe : probes) {
            EXPECT_LE(probe->draws, 1) << probe->name;
            if (probe->draws) drawn += (drawn.empty() ? "" : " ") + probe->name;
        }
        EXPECT_EQ(drawn, c.drawn);
    }
    // A deleted scratch curve is not drawn.
    scratch->SetState(MSTATE_DELETED);
    scratch->draws = 0;
    db.DrawScratchCurves(0);
    EXPECT_EQ(scratch->draws, 0);
}

TEST_F(GroupOperations, PickingAndFilteringOverEveryGroup)
{
    GroupModel model;
    MDataBase& db = model.db;
    CLayer* selectable = model_test::layer().release();
    std::unique_ptr<CLayer> owner(selectable);
    for (GroupProbe* probe : model.all()) {
        probe->hits = probe->inRegion = true;
        probe->SetLayer(selectable);
    }
    // Nearest first within each list; the lists in the order curves, others, surfaces.
    model.cn->distance = 5;
    model.sn->distance = 1;
    model.on->distance = 3;
    struct Case {
        const char* name;
        std::function<CObList*()> pick;
        const char* found;
    };
    const Case cases[] = {
        {"pick all", [&] { return db.PickAll(nullptr, 0xffff); }, "cn on sn"},
        {"pick all, surfaces by mask", [&] { return db.PickAll(nullptr, MTYPE_SURFACE); }, "sn"},
        {"region, all", [&] { return db.FindAllInRegion(nullptr, 0xffff); }, "cn on sn"},
        {"pick others", [&] { return db.PickOthers(nullptr, 0xffff); }, "on"},
        {"pick selected others", [&] { return db.PickSelectedOthers(nullptr, 0xffff); }, "os"},
        {"region, others", [&] { return db.FindOthersInRegion(nullptr, 0xffff); }, "on"},
        {"region, selected others", [&] { return db.FindSelectedOthersInRegion(nullptr, 0xffff); }, "os"},
        {"colour mask, every group",
         [&] {
             auto* out = new CObList(10);
             db.CollectAllByColorMask(0xffff, 0, nullptr, out);
             return out;
         },
         "cn sn on"},
        {"colour mask, curves by type",
         [&] {
             auto* out = new CObList(10);
             db.CollectAllByColorMask(MTYPE_CURVE, 0, nullptr, out);
             return out;
         },
         "cn"},
        {"colour mask, others",
         [&] {
             auto* out = new CObList(10);
             db.CollectOthersByColorMask(0xffff, 0, nullptr, out);
             return out;
         },
         "on"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CObList> found(c.pick());
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(namesOf(found.get()), c.found);
    }

    // Hits into the selection by type flags: 8 the curves, else 0x10 the surfaces; other objects never. The
    // answer is 1 whatever was hit.
    struct Into {
        const char* name;
        std::function<int()> select;
        int answer;
        const char* selected;
    };
    kestrova_test::OwnedTrace region(kestrova_test::makeSquare(0, 0, 1));
    const Into into[] = {
        {"no type flag", [&] { return db.PickIntoSelection(nullptr, 0); }, 1, "cs | ss | os"},
        // sn is picked nearer than 10000: at the head; ss, already selected, keeps its place.
        {"surfaces", [&] { return db.PickIntoSelection(nullptr, MTYPE_SURFACE); }, 1, "cs | sn ss | os"},
        // A region hit goes to the tail; with both flags only the curves are asked.
        {"curves before surfaces", [&] { return db.RegionIntoSelection(region.t, MTYPE_CURVE | MTYPE_SURFACE); }, 1,
         "cs cn | sn ss | os"},
        {"others by pick", [&] { return int(db.PickOtherIntoSelection(nullptr, 0xffff)); }, 0, "cs cn | sn ss | os"},
        {"others by region", [&] { return int(db.RegionOtherIntoSelection(region.t, 0xffff)); }, 0,
         "cs cn | sn ss | os"},
    };
    for (const Into& c : into) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.select(), c.answer);
        EXPECT_EQ(namesOf(&db.m_curveSelection) + " | " + namesOf(&db.m_surfaceSelection) + " | " +
                      namesOf(&db.m_otherSelection),
                  c.selected);
    }
    // Region selection with no region selects nothing and still answers 1.
    GroupModel fresh;
    EXPECT_EQ(fresh.db.RegionIntoSelection(nullptr, MTYPE_CURVE), 1);
    EXPECT_EQ(namesOf(&fresh.db.m_curveSelection), "cs");
}

TEST_F(GroupOperations, CountsOfLiveObjectsByGroupAndLayer)
{
    GroupModel model;
    MDataBase& db = model.db;
    auto first = model_test::layer();
    auto second = model_test::layer();
    for (GroupProbe* probe : {model.cn, model.cd, model.ss, model.on, model.od}) probe->SetLayer(first.get());
    for (GroupProbe* probe : {model.cs, model.sn, model.sd, model.os}) probe->SetLayer(second.get());
    struct Case {
        const char* name;
        int count;
        int expected;
    };
    const Case cases[] = {
        {"live curves and surfaces", db.GetLiveObjectCount(), 4},
        {"on the first layer (cd deleted)", db.GetObjectCountOnLayer(first.get()), 2},
        {"on the second layer (sd deleted)", db.GetObjectCountOnLayer(second.get()), 2},
        {"on no layer", db.GetObjectCountOnLayer(nullptr), 0},
        {"live others", db.GetOtherCount(), 2},
        {"others on the first layer (od deleted)", db.GetOtherCountOnLayer(first.get()), 1},
        {"others on the second layer", db.GetOtherCountOnLayer(second.get()), 1},
    };
    for (const Case& c : cases) EXPECT_EQ(c.count, c.expected) << c.name;
    EXPECT_EQ(db.GetOtherList(), &db.m_otherList);
    // The other group's layer collector collects nothing.
    CObList collected(10);
    db.CollectOthersOnLayer(&collected, first.get());
    EXPECT_TRUE(collected.IsEmpty());
}

TEST_F(GroupOperations, DeletingAndUndeletingObjectsStepByStep)
{
    // A sweep keeps cn as its rail; surfaces always count as used; other objects never do.
    GroupModel model;
    MDataBase& db = model.db;
    Rop* sweep = rop_test::NewRop(ROP_SWEEP);
    ASSERT_EQ(opman->AddOperation(sweep), KRT_OK);
    sweep->sweep = static_cast<RopSweepParams*>(std::calloc(1, sizeof(RopSweepParams)));
    sweep->sweep->rails = refsOf({model.cn});
    GroupProbe* foreign = model.probe("f", MTYPE_CURVE, 9);
    CObList curves(10), surfaces(10), others(10);
    struct Step {
        const char* name;
        std::function<bool()> run;
        bool answer;
        const char* lists;
        const char* reported; // the out-lists after the step, or null when the step has none
    };
    const Step steps[] = {
        {"a used surface, unforced", [&] { return db.DeleteObject(model.sn, 0); }, false,
         "c[cn cs cd] s[cs] d[cd] | s[sn ss sd] s[ss] d[sd] | o[on os od] s[os] d[od]", nullptr},
        {"a used curve, unforced", [&] { return db.DeleteObject(model.cn, 0); }, false,
         "c[cn cs cd] s[cs] d[cd] | s[sn ss sd] s[ss] d[sd] | o[on os od] s[os] d[od]", nullptr},
        {"a selected curve", [&] { return db.DeleteObject(model.cs, 0); }, true,
         "c[cn cs cd] s[] d[cd cs] | s[sn ss sd] s[ss] d[sd] | o[on os od] s[os] d[od]", nullptr},
        {"a selected other object", [&] { return db.DeleteObject(model.os, 0); }, true,
         "c[cn cs cd] s[] d[cd cs] | s[sn ss sd] s[ss] d[sd] | o[on os od] s[] d[od os]", nullptr},
        {"an object no group holds", [&] { return db.DeleteObject(foreign, 1); }, false,
         "c[cn cs cd] s[] d[cd cs] | s[sn ss sd] s[ss] d[sd] | o[on os od] s[] d[od os]", nullptr},
        {"undelete a list, a live one and a stranger among them",
         [&] {
             ObjectList list{model.cs, model.cn, model.os, foreign, model.sd};
             db.UndeleteObjects(&list);
             return true;
         },
         true, "c[cn cs cd] s[] d[cd] | s[sn ss sd] s[ss] d[] | o[on os od] s[] d[od]", nullptr},
        {"a list, unforced: the used curve and surface skipped, the stranger not reported",
         [&] {
             ObjectList list{model.cn, model.ss, model.on, foreign};
             db.DeleteObjects(&list, 0, &curves, &surfaces, &others);
             return true;
         },
         true, "c[cn cs cd] s[] d[cd] | s[sn ss sd] s[ss] d[] | o[on os od] s[] d[od on]", " /  / on"},
        {"a list, forced: out-lists emptied first, deleted objects not reported again",
         [&] {
             ObjectList list{model.ss, model.cn, model.on};
             db.DeleteObjects(&list, 1, &curves, &surfaces, &others);
             return true;
         },
         true, "c[cn cs cd] s[] d[cd cn] | s[sn ss sd] s[] d[ss] | o[on os od] s[] d[od on]", "cn / ss / "},
        {"forced, each in its own group",
         [&] {
             ObjectList list{model.sn, model.cs, model.os, foreign};
             db.DeleteObjectsForced(&list);
             return true;
         },
         true, "c[cn cs cd] s[] d[cd cn cs] | s[sn ss sd] s[] d[ss sn] | o[on os od] s[] d[od on os]", nullptr},
        {"an other object already deleted", [&] { return db.DeleteOther(model.on, 1); }, false,
         "c[cn cs cd] s[] d[cd cn cs] | s[sn ss sd] s[] d[ss sn] | o[on os od] s[] d[od on os]", nullptr},
        {"a curve is not an other object",
         [&] {
             db.UndeleteObjects(&db.m_curveList);
             return db.DeleteOther(model.cn, 1);
         },
         false, "c[cn cs cd] s[] d[] | s[sn ss sd] s[] d[ss sn] | o[on os od] s[] d[od on os]", nullptr},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        EXPECT_EQ(step.run(), step.answer);
        EXPECT_EQ(listsOf(db), step.lists);
        if (step.reported) {
            EXPECT_EQ(reportsOf(curves, surfaces, others), step.reported);
        }
    }
    // Every state word follows its lists.
    EXPECT_EQ(statesOf(model.all()), "cn2 cs2 cd2 sn4 ss4 sd2 on4 os4 od4");
}

TEST_F(GroupOperations, DeletingWholeGroupsByScopeWord)
{
    struct Case {
        int scope;
        int force;
        const char* lists;
        const char* reported;
    };
    const Case cases[] = {
        // Bit 1: the selected objects; the used surface stays unless forced.
        {0x11, 0, "c[cn cs cd] s[] d[cd cs] | s[sn ss sd] s[ss] d[sd] | o[on os od] s[os] d[od]", "cs /  / "},
        {0x21, 0, "c[cn cs cd] s[cs] d[cd] | s[sn ss sd] s[ss] d[sd] | o[on os od] s[os] d[od]", " /  / "},
        {0x21, 1, "c[cn cs cd] s[cs] d[cd] | s[sn ss sd] s[] d[sd ss] | o[on os od] s[os] d[od]", " / ss / "},
        // Bit 2: the selection cleared, then every object of the master list; the deleted one not twice.
        {0x12, 0, "c[cn cs cd] s[] d[cd cn cs] | s[sn ss sd] s[ss] d[sd] | o[on os od] s[os] d[od]", "cn cs /  / "},
        {0x22, 0, "c[cn cs cd] s[cs] d[cd] | s[sn ss sd] s[] d[sd] | o[on os od] s[os] d[od]", " /  / "},
        // Both bits: the selection first, then the rest of the master list.
        {0x43, 0, "c[cn cs cd] s[cs] d[cd] | s[sn ss sd] s[ss] d[sd] | o[on os od] s[] d[od os on]", " /  / os on"},
        {0x73, 1, "c[cn cs cd] s[] d[cd cs cn] | s[sn ss sd] s[] d[sd ss sn] | o[on os od] s[] d[od os on]",
         "cs cn / ss sn / os on"},
        {0x03, 1, "c[cn cs cd] s[cs] d[cd] | s[sn ss sd] s[ss] d[sd] | o[on os od] s[os] d[od]", " /  / "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scope);
        GroupModel model;
        CObList curves(10), surfaces(10), others(10);
        curves.AddTail(model.cd); // an out-list is emptied first
        model.db.DeleteGroups(c.scope, c.force, &curves, &surfaces, &others);
        EXPECT_EQ(listsOf(model.db), c.lists);
        EXPECT_EQ(reportsOf(curves, surfaces, others), c.reported);
        // Every object of a deleted list has state 4 and stays in its master list; the box holds the live.
        std::vector<GroupProbe*> live;
        for (GroupProbe* probe : model.all()) {
            const bool deleted = model.db.IsObjectInList(probe, &model.db.m_deletedCurveList) ||
                                 model.db.IsObjectInList(probe, &model.db.m_deletedSurfaceList) ||
                                 model.db.IsObjectInList(probe, &model.db.m_deletedOtherList);
            EXPECT_EQ(probe->GetState() == MSTATE_DELETED, deleted) << probe->name;
            if (!deleted) live.push_back(probe);
        }
        EXPECT_TRUE(sameBox(model.db.GetBox(), unionOf(live, false)));
    }

    // Delete all, reported and unreported, forced or not.
    GroupModel reported;
    CObList curves(10), surfaces(10), others(10);
    reported.db.DeleteAll(0, &curves, &surfaces, &others);
    EXPECT_EQ(reportsOf(curves, surfaces, others), "cs cn /  / os on");
    GroupModel unreported;
    unreported.db.DeleteAllUnreported(1);
    EXPECT_EQ(statesOf(unreported.all()), "cn4 cs4 cd4 sn4 ss4 sd4 on4 os4 od4");
    Box empty;
    BOXInit(&empty);
    EXPECT_TRUE(sameBox(unreported.db.GetBox(), empty));
}

TEST_F(GroupOperations, DeletingByLayerAndUndeletingOntoTheCurrentLayer)
{
    auto layerA = model_test::layer();
    auto layerB = model_test::layer();
    struct Case {
        int force;
        const char* lists;
        const char* reported;
    };
    // On layer A: cn, cs, sn, ss (used), cd (deleted already) and on (other objects are not collected).
    const Case cases[] = {
        {0, "c[cn cs cd] s[] d[cd cn cs] | s[sn ss sd] s[ss] d[sd] | o[on os od] s[os] d[od]", "cn cs /  / "},
        {1, "c[cn cs cd] s[] d[cd cn cs] | s[sn ss sd] s[] d[sd sn ss] | o[on os od] s[os] d[od]", "cn cs / sn ss / "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.force);
        GroupModel model;
        for (GroupProbe* probe : model.all()) probe->SetLayer(layerB.get());
        for (GroupProbe* probe : {model.cn, model.cs, model.cd, model.sn, model.ss, model.on})
            probe->SetLayer(layerA.get());
        CObList curves(10), surfaces(10), others(10);
        model.db.DeleteObjectsOnLayer(layerA.get(), c.force, &curves, &surfaces, &others);
        EXPECT_EQ(listsOf(model.db), c.lists);
        EXPECT_EQ(reportsOf(curves, surfaces, others), c.reported);
    }

    // Undeleting gives an object whose layer has left the document the current layer; one whose layer is
    // still there keeps it.
    GroupModel model;
    CLayerList layers{CLayerList::NoDefaultLayer{}};
    CLayer* kept = layerA.release();
    layers.m_layers.AddTail(kept);
    layers.SetCurrent(0);
    DocumentLayers document(&layers);
    model.cd->SetLayer(layerB.get());
    model.sd->SetLayer(kept);
    ObjectList list{model.cd, model.sd};
    model.db.UndeleteObjects(&list);
    EXPECT_EQ(statesOf({model.cd, model.sd}), "cd2 sd2");
    EXPECT_EQ(model.cd->GetLayer(), kept);
    EXPECT_EQ(model.sd->GetLayer(), kept);
}

TEST_F(GroupOperations, AddingOtherObjects)
{
    GroupModel model;
    MDataBase& db = model.db;
    GroupProbe* first = model.probe("p", MTYPE_GRAPHIC, 20);
    GroupProbe* second = model.probe("q", MTYPE_GRAPHIC, -5);
    const Box before = db.GetBox();
    ObjectList list{first, second, first};
    db.AddOthers(&list);
    // Each once, in state 2, their boxes in the database box.
    EXPECT_EQ(namesOf(&db.m_otherList), "on os od p q");
    EXPECT_EQ(statesOf({first, second}), "p2 q2");
    Box expected = before;
    BOXUnion(&expected, &first->box, &expected);
    BOXUnion(&expected, &second->box, &expected);
    EXPECT_TRUE(sameBox(db.GetBox(), expected));
    // Adding a selected one again changes neither its state nor the list.
    db.MoveObject(&db.m_otherList, first, &db.m_otherSelection);
    db.AddOther(first);
    EXPECT_EQ(first->GetState(), MSTATE_SELECTED);
    EXPECT_EQ(namesOf(&db.m_otherList), "on os od p q");
    db.AddOther(nullptr);
    db.AddOthers(nullptr);
}

TEST_F(GroupOperations, ResettingChosenGroupsDestroysOnlyWhatTheScopeWordMatches)
{
    struct Case {
        int scope;
        int force;
        const char* lists;
        const char* alive;
    };
    const Case cases[] = {
        // The state mask is the scope word: 2 the normal objects, 1 the selected ones, 4 the deleted ones.
        {0x12, 0, "c[cs cd] s[cs] d[cd] | s[sn ss sd] s[ss] d[sd] | o[on os od] s[os] d[od]",
         "cd cs od on os sd sn ss"},
        // A selected object destroyed leaves the selection too.
        {0x11, 0, "c[cn cd] s[] d[cd] | s[sn ss sd] s[ss] d[sd] | o[on os od] s[os] d[od]", "cd cn od on os sd sn ss"},
        // Surfaces are in use: kept unless forced.
        {0x23, 0, "c[cn cs cd] s[cs] d[cd] | s[sn ss sd] s[ss] d[sd] | o[on os od] s[os] d[od]",
         "cd cn cs od on os sd sn ss"},
        {0x23, 1, "c[cn cs cd] s[cs] d[cd] | s[sd] s[] d[sd] | o[on os od] s[os] d[od]", "cd cn cs od on os sd"},
        // A deleted object is in the master and the deleted list: destroyed once, gone from both.
        {0x17, 0, "c[] s[] d[] | s[sn ss sd] s[ss] d[sd] | o[on os od] s[os] d[od]", "od on os sd sn ss"},
        {0x44, 0, "c[cn cs cd] s[cs] d[cd] | s[sn ss sd] s[ss] d[sd] | o[on os] s[os] d[]", "cd cn cs on os sd sn ss"},
        // The full mask: every live object of every group, deleted ones kept as a full reset keeps them.
        {0x73, 1, "c[cd] s[] d[cd] | s[sd] s[] d[sd] | o[od] s[] d[od]", "cd od sd"},
        {0x03, 1, "c[cn cs cd] s[cs] d[cd] | s[sn ss sd] s[ss] d[sd] | o[on os od] s[os] d[od]",
         "cd cn cs od on os sd sn ss"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scope);
        GroupModel model;
        MDataBase& db = model.db;
        db.FillClipboardFromSelection();
        ASSERT_TRUE(model.isAlive("cs'"));
        db.m_workCurves->stamp = 7;
        db.m_workPart->stamp = 7;
        db.ResetGroups(c.scope, c.force);
        EXPECT_EQ(listsOf(db), c.lists);
        EXPECT_EQ(model.aliveNames(), c.alive);
        // The clipboard is emptied whatever the scope; the work geometry of a chosen group is marked stale.
        EXPECT_TRUE(db.m_clipBoard->m_curves.IsEmpty() && db.m_clipBoard->m_surfaces.IsEmpty() &&
                    db.m_clipBoard->m_others.IsEmpty());
        EXPECT_EQ(db.m_workCurves->stamp, (c.scope & 0x10) ? -1 : 7);
        EXPECT_EQ(db.m_workPart->stamp, (c.scope & 0x20) ? -1 : 7);
        // The box holds the live objects left.
        std::vector<GroupProbe*> live;
        for (GroupProbe* probe : model.alive)
            if (probe->IsLive() && probe->name.find('\'') == std::string::npos) live.push_back(probe);
        EXPECT_TRUE(sameBox(db.GetBox(), unionOf(live, false)));
    }
}

// The six reports as one line, each as "left/stayed/added", selection reports (curves, surfaces, others) first,
// then the copy reports. Every entry is read through its object, which AddressSanitizer would catch if the
// object were gone.
std::string reportsOf(MDataBase& db)
{
    std::string text;
    for (const SelectionChange* report : {&db.m_curveSelectionChange, &db.m_surfaceSelectionChange,
                                          &db.m_otherSelectionChange, &db.m_curveCopyReport, &db.m_surfaceCopyReport,
                                          &db.m_otherCopyReport})
        text += (text.empty() ? "" : " | ") + namesOf(report->left) + "/" + namesOf(report->stayed) + "/" +
                namesOf(report->added);
    return text;
}

TEST_F(GroupOperations, APurgeLeavesNoReportNamingWhatItDestroyed)
{
    struct Case {
        const char* what;
        std::function<void(MDataBase&)> purge;
        const char* alive;
        const char* reports;
    };
    const Case cases[] = {
        {"the reset of every group, forced", [](MDataBase& db) { db.ResetGroups(0x73, 1); }, "cd od sd",
         "// | // | // | //cd | //sd | //od"},
        {"the reset of the curves only", [](MDataBase& db) { db.ResetGroups(0x13, 0); },
         "cd od on os sd sn ss", "// | /ss/sn ss | /os/on os | //cd | //sn ss sd | //on os od"},
        {"the full reset", [](MDataBase& db) { db.ResetContents(true); }, "cd od sd",
         "// | // | // | //cd | //sd | //od"},
        {"the deleted objects of a closed document", [](MDataBase& db) { db.PurgeDeletedObjects(); },
         "cn cs on os sn ss", "/cs/cn cs | /ss/sn ss | /os/on os | //cn cs | //sn ss | //on os"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GroupModel model;
        MDataBase& db = model.db;
        SelectionChange* change = nullptr;
        db.SelectAllCurvesWithReport(&change);
        db.SelectAllSurfacesWithReport(&change);
        db.SelectAllOthersWithReport(&change);
        ObjectList curves{model.cn, model.cs, model.cd}, surfaces{model.sn, model.ss, model.sd},
            others{model.on, model.os, model.od};
        db.SetCurveCopyReport(&curves);
        db.SetSurfaceCopyReport(&surfaces);
        db.SetOtherCopyReport(&others);
        ASSERT_EQ(reportsOf(db), "/cs/cn cs | /ss/sn ss | /os/on os | //cn cs cd | //sn ss sd | //on os od");
        c.purge(db);
        EXPECT_EQ(model.aliveNames(), c.alive);
        EXPECT_EQ(reportsOf(db), c.reports);
    }
}


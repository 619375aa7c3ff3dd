// The database's copy reports and clipboard, its scratch curves, the
// crossing records of its curves and the nearest snap over the model: which
// objects are copied and reported, which copies are made and who owns them,
// which scratch curves go and that their traces stay, and that every
// crossing record is freed once and never leaves a curve naming it.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "database/MDBaseMopsInterface.h"
#include "database/group_fixtures.h"
#include "display/MDBaseViewInterface.h"
#include "display/ViewState.h"
#include "project/rop_fixtures.h"

using group_test::GroupModel;
using group_test::GroupProbe;
using group_test::namesOf;
using group_test::reportsOf;
using kestrova_test::makeNode;
using kestrova_test::makeTrace;
using kestrova_test::OwnedList;
using model_test::curveOf;
using model_test::entriesOf;
using model_test::ObjectList;
using model_test::refsOf;

namespace {

// "left / stayed / added" of a report.
std::string reportOf(const SelectionChange& report)
{
    return namesOf(report.left) + " / " + namesOf(report.stayed) + " / " + namesOf(report.added);
}

// "cs' / ss' / os'": the clipboard's three lists.
std::string clipboardOf(MDataBase& db)
{
    return reportsOf(db.m_clipBoard->m_curves, db.m_clipBoard->m_surfaces, db.m_clipBoard->m_others);
}

} // namespace

// The handler's operations decide which curves are in use; surfaces always are.
class CopiesTest : public rop_test::HandlerTest {};

TEST_F(CopiesTest, CopyReportsTakeTheGivenListsInReverseOrder)
{
    GroupModel model;
    MDataBase& db = model.db;
    struct Group {
        const char* name;
        void (MDataBase::*set)(const CObList*, const CObList*, const CObList*);
        void (MDataBase::*clear)();
        const SelectionChange& report;
    };
    const Group groups[] = {
        {"curves", &MDataBase::SetCurveCopyReport, &MDataBase::ClearCurveCopyReport, db.GetCurveCopyReport()},
        {"surfaces", &MDataBase::SetSurfaceCopyReport, &MDataBase::ClearSurfaceCopyReport, db.GetSurfaceCopyReport()},
        {"others", &MDataBase::SetOtherCopyReport, &MDataBase::ClearOtherCopyReport, db.GetOtherCopyReport()},
    };
    ObjectList first{model.cn, model.cs}, second{model.sn}, third{model.on, model.od};
    for (const Group& g : groups) {
        SCOPED_TRACE(g.name);
        (db.*g.set)(&first, &second, &third);
        EXPECT_EQ(reportOf(g.report), "on od / sn / cn cs");
        // Setting again empties first; a missing list gives nothing.
        (db.*g.set)(&second, nullptr, &first);
        EXPECT_EQ(reportOf(g.report), "cn cs /  / sn");
        (db.*g.clear)();
        EXPECT_EQ(reportOf(g.report), " /  / ");
    }
    // Each group has its own report.
    db.SetCurveCopyReport(&first);
    EXPECT_EQ(reportOf(db.GetSurfaceCopyReport()), " /  / ");
}

TEST_F(CopiesTest, CopyingTheSelectionToTheClipboard)
{
    struct Case {
        const char* name;
        std::function<void(GroupModel&, CObList*, CObList*, CObList*)> copy;
        const char* usedCurve; // a curve a sweep keeps, or ""
        const char* stubborn;  // a probe whose clone fails, or ""
        const char* copied;
        const char* clipboard;
    };
    const Case cases[] = {
        {"unforced: the surface is in use",
         [](GroupModel& m, CObList* c, CObList* s, CObList* o) { m.db.CopySelectionToClipboard(0, c, s, o); }, "", "",
         "cs /  / os", "cs' /  / os'"},
        {"unforced: a curve a sweep keeps",
         [](GroupModel& m, CObList* c, CObList* s, CObList* o) { m.db.CopySelectionToClipboard(0, c, s, o); }, "cs", "",
         " /  / os", " /  / os'"},
        {"forced", [](GroupModel& m, CObList* c, CObList* s, CObList* o) { m.db.CopySelectionToClipboard(1, c, s, o); },
         "cs", "", "cs / ss / os", "cs' / ss' / os'"},
        {"unchecked",
         [](GroupModel& m, CObList* c, CObList* s, CObList* o) { m.db.CopySelectionToClipboardUnchecked(c, s, o); },
         "cs", "", "cs / ss / os", "cs' / ss' / os'"},
        {"a clone failing: neither the object nor a copy listed",
         [](GroupModel& m, CObList* c, CObList* s, CObList* o) { m.db.CopySelectionToClipboard(1, c, s, o); }, "", "ss",
         "cs /  / os", "cs' /  / os'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GroupModel model;
        MDataBase& db = model.db;
        if (*c.usedCurve) {
            Rop* sweep = rop_test::NewRop(ROP_SWEEP);
            ASSERT_EQ(opman->AddOperation(sweep), KRT_OK);
            sweep->sweep = static_cast<RopSweepParams*>(std::calloc(1, sizeof(RopSweepParams)));
            sweep->sweep->rails = refsOf({model.cs});
        }
        for (GroupProbe* probe : model.all()) probe->cloneable = probe->name != c.stubborn;
        // What the clipboard and the out-lists held before goes: the old copy is freed.
        db.FillClipboardFromSelection();
        ASSERT_TRUE(model.isAlive("os'"));
        CObList curves(10), surfaces(10), others(10);
        others.AddTail(model.on);
        c.copy(model, &curves, &surfaces, &others);
        EXPECT_EQ(reportsOf(curves, surfaces, others), c.copied);
        EXPECT_EQ(clipboardOf(db), c.clipboard);
        // The reports name the whole selection, copied or not.
        EXPECT_EQ(reportOf(db.GetCurveCopyReport()), " /  / cs");
        EXPECT_EQ(reportOf(db.GetSurfaceCopyReport()), " /  / ss");
        EXPECT_EQ(reportOf(db.GetOtherCopyReport()), " /  / os");
        // The copies alive are exactly the clipboard's (the earlier ones freed), none added to the database.
        std::multiset<std::string> alive, listed;
        for (GroupProbe* probe : model.alive)
            if (probe->name.back() == '\'') alive.insert(probe->name);
        for (CObList* list : {&db.m_clipBoard->m_curves, &db.m_clipBoard->m_surfaces, &db.m_clipBoard->m_others})
            for (CObject* entry : entriesOf(*list)) listed.insert(static_cast<GroupProbe*>(entry)->name);
        EXPECT_EQ(alive, listed);
        EXPECT_EQ(db.m_curveList.GetCount() + db.m_surfaceList.GetCount() + db.m_otherList.GetCount(), 9);
        // A fresh handler for the next case: no sweep keeps a curve of a model that is gone.
        CKestrovaCmdHandler::ReleaseInstance();
        handler = CKestrovaCmdHandler::GetInstance();
        opman = handler->opman;
    }
}

TEST_F(CopiesTest, FillingAndPastingTheClipboard)
{
    GroupModel model;
    MDataBase& db = model.db;
    auto layer = model_test::layer();
    model.cs->SetLayer(layer.get());
    ObjectList earlier{model.cn};
    db.SetCurveCopyReport(&earlier);

    // Filling copies every selected object, forced, and leaves the reports alone.
    db.FillClipboardFromSelection();
    EXPECT_EQ(clipboardOf(db), "cs' / ss' / os'");
    EXPECT_EQ(reportOf(db.GetCurveCopyReport()), " /  / cn");

    // Pasting hands out new copies on the current layer and reports the clipboard's lists; the clipboard stays.
    CObList curves(10), surfaces(10), others(10);
    surfaces.AddTail(model.sn);
    db.PasteFromClipboard(&curves, &surfaces, &others);
    EXPECT_EQ(reportsOf(curves, surfaces, others), "cs'' / ss'' / os''");
    EXPECT_EQ(clipboardOf(db), "cs' / ss' / os'");
    EXPECT_EQ(reportOf(db.GetCurveCopyReport()), " /  / cs'");
    EXPECT_EQ(reportOf(db.GetSurfaceCopyReport()), " /  / ss'");
    EXPECT_EQ(reportOf(db.GetOtherCopyReport()), " /  / os'");
    auto* pasted = static_cast<GroupProbe*>(curves.GetHead());
    EXPECT_NE(model.db.m_clipBoard->m_curves.GetHead(), pasted);
    EXPECT_EQ(static_cast<GroupProbe*>(db.m_clipBoard->m_curves.GetHead())->GetLayer(), layer.get());
    EXPECT_EQ(pasted->GetLayer(), db.GetCurrentLayer());
    EXPECT_EQ(db.m_curveList.GetCount(), 3) << "pasted copies are not added";

    // Pasting again makes new copies; a group without an out-list makes none but is still reported.
    db.ClearSurfaceCopyReport();
    CObList again(10);
    db.PasteFromClipboard(&again, nullptr, nullptr);
    EXPECT_EQ(namesOf(&again), "cs''");
    EXPECT_NE(again.GetHead(), pasted);
    EXPECT_EQ(reportOf(db.GetSurfaceCopyReport()), " /  / ss'");
    int pastedSurfaces = 0;
    for (GroupProbe* probe : model.alive) pastedSurfaces += probe->name == "ss''";
    EXPECT_EQ(pastedSurfaces, 1);
}

TEST_F(CopiesTest, ScratchCurvesSharingTheirTracesWithANodeList)
{
    MDataBase db;
    OwnedList traces({makeTrace({{0, 0}, {1, 0}}), makeTrace({{0, 1}, {1, 1}}), makeTrace({{0, 2}, {1, 2}})});
    const std::vector<Trace*> t = kestrova_test::tracesOf(traces.first);
    db.AddScratchCurves(traces.first);
    const auto kernelObjects = [&db] {
        std::vector<Trace*> out;
        for (CObject* entry : entriesOf(db.m_scratchCurveList)) {
            auto* curve = dynamic_cast<MCurve*>(entry);
            out.push_back(curve ? curve->GetKernelObject() : nullptr);
            EXPECT_TRUE(curve && curve->GetOwner() == &db);
        }
        return out;
    };
    EXPECT_EQ(kernelObjects(), t);
    EXPECT_TRUE(db.m_curveList.IsEmpty()) << "scratch curves are not in the curve group";

    // A query list of its own nodes naming the first and third traces and a stranger: false, but the two found
    // go; their traces stay with the list (freed once, at the end of the test).
    kestrova_test::OwnedTrace stranger({{5, 5}, {6, 6}});
    TraceNode* query = nullptr;
    for (Trace* trace : {t[0], stranger.t, t[2]}) LSTNodeAppend(makeNode(trace), &query);
    EXPECT_FALSE(db.RemoveScratchCurves(query));
    EXPECT_EQ(kernelObjects(), std::vector<Trace*>{t[1]});
    EXPECT_EQ(kestrova_test::positionsOf(t[0]).size(), 2u);
    for (TraceNode* node : kestrova_test::ringNodes(query)) node->trace = nullptr;
    LSTNodeFreeAll(&query);

    TraceNode* second = makeNode(t[1]);
    EXPECT_TRUE(db.RemoveScratchCurves(second));
    EXPECT_TRUE(db.m_scratchCurveList.IsEmpty());
    second->trace = nullptr;
    LSTNodeFreeAll(&second);

    // Curves the caller adds stay the caller's: removing takes the first entry only.
    auto own = curveOf({{0, 0}, {2, 2}});
    db.AddScratchCurve(own.get());
    db.AddScratchCurve(own.get());
    EXPECT_TRUE(db.RemoveScratchCurve(own.get()));
    EXPECT_EQ(db.m_scratchCurveList.GetCount(), 1);
    EXPECT_TRUE(db.RemoveScratchCurve(own.get()));
    EXPECT_FALSE(db.RemoveScratchCurve(own.get()));
    EXPECT_FALSE(db.RemoveScratchCurve(nullptr));
    db.AddScratchCurves(nullptr);
    EXPECT_TRUE(db.RemoveScratchCurves(nullptr));
}

namespace {

// Curves in the database for the crossing tests: h along y = 5, v along x = 5, d along y = x + 1 (crossing h at
// (4, 5) and v at (5, 6)), far beyond every box, and gone, a deleted curve across h.
struct Crossings {
    MDataBase db;
    std::map<const MCurve*, std::string> names;
    MCurve *h, *v, *d, *far, *gone;

    Crossings()
    {
        h = add("h", {{0, 5}, {10, 5}});
        v = add("v", {{5, 0}, {5, 10}});
        d = add("d", {{0, 1}, {10, 11}});
        far = add("far", {{100, 100}, {110, 100}});
        gone = add("gone", {{2, 0}, {2, 10}});
        db.DeleteCurve(gone, 1);
    }
    ~Crossings()
    {
        // The curves let go of their records' items; the database frees the records after them.
        for (auto& [curve, name] : names) delete curve;
        db.m_curveList.RemoveAll();
        db.m_deletedCurveList.RemoveAll();
    }
    MCurve* add(const char* name, const std::vector<kestrova_test::TP>& points)
    {
        MCurve* curve = curveOf(points).release();
        names[curve] = name;
        db.AddCurve(curve);
        return curve;
    }
    // "h-v(5,5) ..." for the database's records in order.
    std::string records() const
    {
        std::string text;
        for (CObject* entry : entriesOf(db.m_curveIntersections)) {
            const auto* pair = static_cast<CurveIntersectionPair*>(entry);
            char point[64];
            std::snprintf(point, sizeof point, "(%g,%g)", pair->first->point.x, pair->first->point.y);
            text +=
                (text.empty() ? "" : " ") + names.at(pair->first->owner) + "-" + names.at(pair->second->owner) + point;
        }
        return text;
    }
    // "h2 v2 ..." the number of items each curve holds.
    std::string items() const
    {
        std::string text;
        for (MCurve* curve : {h, v, d, far, gone})
            text +=
                (text.empty() ? "" : " ") + names.at(curve) + std::to_string(curve->GetIntersectionItems().GetCount());
        return text;
    }
};

} // namespace

TEST_F(CopiesTest, CrossingRecordsAreComputedOnceAndFreedOnce)
{
    Crossings c;
    struct Step {
        const char* name;
        std::function<void()> run;
        const char* records;
        const char* items;
    };
    const Step steps[] = {
        {"every pair once; the far and the deleted curve never", [&] { c.db.ComputeAllCurveIntersections(); },
         "h-v(5,5) h-d(4,5) v-d(5,6)", "h2 v2 d2 far0 gone0"},
        {"recomputing h replaces its records", [&] { c.db.RecomputeCurveIntersections(c.h); },
         "v-d(5,6) h-v(5,5) h-d(4,5)", "h2 v2 d2 far0 gone0"},
        {"computing v alone appends its crossings again", [&] { c.db.ComputeCurveIntersections(c.v); },
         "v-d(5,6) h-v(5,5) h-d(4,5) v-h(5,5) v-d(5,6)", "h3 v4 d3 far0 gone0"},
        {"recomputing v frees each of its four records once", [&] { c.db.RecomputeCurveIntersections(c.v); },
         "h-d(4,5) v-h(5,5) v-d(5,6)", "h2 v2 d2 far0 gone0"},
        {"the far curve crosses nothing", [&] { c.db.RecomputeCurveIntersections(c.far); },
         "h-d(4,5) v-h(5,5) v-d(5,6)", "h2 v2 d2 far0 gone0"},
        {"a reset of the curve selection frees every record", [&] { c.db.ResetGroups(0x11, 1); }, "",
         "h0 v0 d0 far0 gone0"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.run();
        EXPECT_EQ(c.records(), step.records);
        EXPECT_EQ(c.items(), step.items);
    }
    c.db.ComputeCurveIntersections(nullptr);
    c.db.RecomputeCurveIntersections(nullptr);
    EXPECT_EQ(c.records(), "");
}

TEST_F(CopiesTest, TheNearestSnapOverLiveCurvesAndSurfaces)
{
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, double>> snapping; // probes that find a point, with its distance
        bool found;
        const char* winner;
    };
    const Case cases[] = {
        {"nothing snaps", {}, false, ""},
        {"the nearest of a curve and a surface", {{"cn", 5}, {"sn", 2}}, true, "sn"},
        {"a selected curve is live", {{"cs", 1}, {"sn", 2}}, true, "cs"},
        {"deleted and other objects are not asked", {{"cd", 0.5}, {"on", 0.1}, {"sn", 3}}, true, "sn"},
        {"a tie keeps the first found, curves before surfaces", {{"ss", 2}, {"cn", 2}}, true, "cn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GroupModel model;
        for (const auto& [name, distance] : c.snapping)
            for (GroupProbe* probe : model.all())
                if (probe->name == name) {
                    probe->snaps = true;
                    probe->snapDistance = distance;
                    probe->snapKind = 4;
                }
        SnapResult result;
        result.distance = 123.0;
        EXPECT_EQ(model.db.FindNearestSnap(0x17, nullptr, &result), c.found);
        if (!c.found) {
            EXPECT_EQ(result.distance, 123.0) << "a snap that finds nothing leaves the record alone";
            continue;
        }
        for (GroupProbe* probe : model.all())
            if (probe->name == c.winner) {
                EXPECT_EQ(result.distance, probe->snapDistance);
                EXPECT_EQ(result.point.x, probe->box.minCorner().x);
                EXPECT_EQ(result.kind, 4);
            }
    }
}

TEST_F(CopiesTest, CrossingSnapsThroughTheViewInterface)
{
    Crossings c;
    MDataBase& db = c.db;
    db.ComputeCurveIntersections(c.far);
    db.RecomputeCurveIntersections(c.v); // v-h(5,5) and v-d(5,6)
    ASSERT_EQ(c.records(), "v-h(5,5) v-d(5,6)");
    SnapResult result;
    // The database's own view interface offers the records: the first, measured at -1 without a pick.
    ASSERT_TRUE(db.FindNearestSnap(0x10, nullptr, &result));
    EXPECT_EQ(result.point.x, 5);
    EXPECT_EQ(result.point.y, 5);
    // Without a view interface no record is offered.
    db.m_viewInterface = nullptr;
    EXPECT_FALSE(db.FindNearestSnap(0x10, nullptr, &result));

    MDBaseViewInterface view(nullptr, CViewState::GetInstance());
    db.m_viewInterface = &view;
    struct Case {
        const char* name;
        int modes;
        std::function<void()> change;
        bool found;
        double x, y;
    };
    const Case cases[] = {
        {"without the crossing mode", 0x7, [] {}, false, 0, 0},
        // The view state measures every point at -1: the first record wins.
        {"the first record", 0x10, [] {}, true, 5, 5},
        {"a hidden partner gives no candidate", 0x10, [&] { c.h->Hide(); }, true, 5, 6},
        {"a deleted curve gives none", 0x10, [&] { db.DeleteCurve(c.d, 1); }, false, 0, 0},
        {"nor a view interface without a view state", 0x10,
         [&] {
             c.h->Show();
             view.SetViewState(nullptr);
         },
         false, 0, 0},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        each.change();
        result = SnapResult{};
        EXPECT_EQ(db.FindNearestSnap(each.modes, nullptr, &result), each.found);
        if (!each.found) continue;
        EXPECT_EQ(result.point.x, each.x);
        EXPECT_EQ(result.point.y, each.y);
        EXPECT_EQ(result.kind, 16);
        EXPECT_EQ(result.distance, -1.0);
    }

    // The view state goes to the database, its view interface and its guard.
    CViewState state;
    db.SetViewState(&state);
    EXPECT_EQ(db.m_viewState, &state);
    EXPECT_EQ(view.m_viewState, &state);
    EXPECT_EQ(db.GetMopsInterface()->m_viewState, &state);
    db.m_viewInterface = nullptr;
    db.SetViewState(nullptr);
    EXPECT_EQ(view.m_viewState, &state) << "an interface no longer the database's is left alone";
    CViewState::ReleaseInstance();
}

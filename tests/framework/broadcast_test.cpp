// The document's change broadcast and host selections, seen from the host: host selection events, redraws and
// what reaches the browser recorded in one sequence; host objects made model selections through their links;
// every host object read in; broadcasts made on a worker; the views' display mode; the maker's web page; the
// plug-in's browser members.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "MFCExtensions/CProgressCtrlDlg.h"
#include "database/CMObjId.h"
#include "database/MDataBase.h"
#include "database/host_shapes.h"
#include "database/model_fixtures.h"
#include "framework/KdrDoc.h"
#include "database/GCurve.h"
#include "database/MGraphic.h"
#include "kernel/curves/trace.h"
#include "kernel/foundation/ring.h"
#include "kernel/foundation/run_state.h"
#include "platform/mfc/CToolBar.h"
#include "platform/mfc/afxwin.h"
#include "platform/rhino/CRhinoView.h"
#include "platform/rhino/rhino_test_support.h"
#include "plugin/KestrovaCmdHandler.h"
#include "plugin/KestrovaPlugIn.h"
#include "project/Rop.h"
#include "project/rop_fixtures.h"

using model_test::entriesOf;
using model_test::ObjectList;
using rhino_test::serial;

namespace {

// A fresh host document whose watcher also records every broadcast that passes the browser ("hint N"), so
// that host events, redraws and the browser's turn are in one sequence; the command handler's model
// database, whose objects are freed when the test ends.
class BroadcastTest : public rhino_test::DocumentTest {
protected:
    void SetUp() override
    {
        rhino_test::DocumentTest::SetUp();
        handler = CKestrovaCmdHandler::GetInstance();
        ASSERT_NE(handler, nullptr);
        db = handler->GetModelDataBase();
        ASSERT_NE(db, nullptr);
        kdr = CKdrDoc::GetInstance();
        kdr->SetHintReceiver(&BroadcastTest::Listen, this);
    }
    void TearDown() override
    {
        kdr->SetHintReceiver(nullptr, nullptr);
        std::vector<CObject*> objects;
        for (CMObList* list : {&db->m_curveList, &db->m_surfaceList})
            for (POSITION at = list->GetHeadPosition(); at != nullptr;) objects.push_back(list->GetNext(at));
        for (CMObList* list : {&db->m_curveList, &db->m_curveSelection, &db->m_deletedCurveList, &db->m_surfaceList,
                               &db->m_surfaceSelection, &db->m_deletedSurfaceList})
            list->RemoveAll();
        for (CObject* object : objects) delete object;
        CKestrovaCmdHandler::ReleaseInstance();
        rhino_test::DocumentTest::TearDown();
    }

    static void Listen(void* context, void*, int hint, void* object)
    {
        auto* self = static_cast<BroadcastTest*>(context);
        self->watcher.lines.push_back("hint " + std::to_string(hint));
        self->objects.push_back(object);
        self->threads.push_back(std::this_thread::get_id());
    }

    CRhinoCurveObject* lineAt(double y)
    {
        return doc().AddCurveObject(ON_LineCurve(ON_3dPoint(0, y, 0), ON_3dPoint(1, y, 0)));
    }
    // A curve in the given mode (normal, locked, hidden).
    CRhinoCurveObject* lineIn(double y, ON::object_mode mode)
    {
        ON_3dmObjectAttributes attributes = doc().DefaultAttributes();
        attributes.m_mode = mode;
        return doc().AddCurveObject(ON_LineCurve(ON_3dPoint(0, y, 0), ON_3dPoint(1, y, 0)), &attributes);
    }
    // The model objects the host object becomes.
    std::vector<CObject*> import(CRhinoObject* host)
    {
        ObjectList made{};
        db->AddHostObject(host, &made);
        return entriesOf(made);
    }
    // The host selection lines of the recorded sequence, from `from` on.
    std::vector<std::string> recorded(std::size_t from = 0) const
    {
        return std::vector<std::string>(watcher.lines.begin() + static_cast<long>(from), watcher.lines.end());
    }

    CKestrovaCmdHandler* handler = nullptr;
    MDataBase* db = nullptr;
    CKdrDoc* kdr = nullptr;
    std::vector<void*> objects;
    std::vector<std::thread::id> threads;
};

// ---- The order of one broadcast ----

TEST_F(BroadcastTest, EachHintReachesTheHostSelectionTheRedrawAndTheBrowserInThatOrder)
{
    CRhinoCurveObject* hosts[3] = {lineAt(0), lineAt(1), lineAt(2)};
    std::vector<CObject*> curves;
    for (CRhinoCurveObject* host : hosts) curves.push_back(import(host).at(0));
    const std::string a = serial(*hosts[0]), b = serial(*hosts[1]), c = serial(*hosts[2]);

    ObjectList none{}, first{curves[0]}, second{curves[1]}, third{curves[2]}, firstTwo{curves[0], curves[1]};
    SelectionChange newlySelected{nullptr, nullptr, &firstTwo};
    SelectionChange emptyLists{&none, &none, &none};
    SelectionChange mixed{&first, &second, &third};
    SelectionChange picked{&firstTwo, nullptr, nullptr};
    rop_test::OwnedRop vectors, relief;
    vectors.rop = rop_test::NewRop(ROP_RASTER_TO_VECTOR);
    relief.rop = rop_test::NewRop(ROP_RELIEF);

    struct Case {
        const char* what;
        std::vector<const CRhinoObject*> selectedBefore;
        int hint;
        void* object;
        std::vector<std::string> sequence; // host events, redraws and the browser's turn
        std::vector<int> selectedAfter;     // the host curves selected afterwards
    };
    const Case cases[] = {
        {"2002 with two newly selected", {}, 2002, &newlySelected,
         {"select " + a, "select " + b, "redraw", "hint 2002"}, {0, 1}},
        {"2002 deselects, keeps and adds", {hosts[0], hosts[1]}, 2002, &mixed,
         {"deselect " + a, "select " + c, "redraw", "hint 2002"}, {1, 2}},
        {"2001 as 2002", {}, 2001, &newlySelected, {"select " + a, "select " + b, "redraw", "hint 2001"}, {0, 1}},
        {"2009 with null", {hosts[2]}, 2009, nullptr, {}, {2}},
        {"2010 with null", {}, 2010, nullptr, {}, {}},
        {"2002 with null", {}, 2002, nullptr, {}, {}},
        {"2015 with null", {}, 2015, nullptr, {}, {}},
        {"2009 with three empty lists", {hosts[2]}, 2009, &emptyLists, {"hint 2009"}, {2}},
        {"2010 selects without a redraw", {}, 2010, &newlySelected, {"select " + a, "select " + b, "hint 2010"}, {0, 1}},
        {"2015 with two picked curves", {}, 2015, &picked, {"select " + a, "select " + b, "hint 2015"}, {0, 1}},
        {"0 with no bar", {}, 0, nullptr, {"hint 0"}, {}},
        {"2011 raster to vector", {hosts[1]}, 2011, vectors.rop, {"hint 2011"}, {1}},
        {"2011 relief", {}, 2011, relief.rop, {"hint 2011"}, {}},
        {"2016", {}, 2016, nullptr, {"hint 2016"}, {}},
        {"6 with no object", {}, 6, nullptr, {"hint 6"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        doc().UnselectAll();
        for (const CRhinoObject* host : c.selectedBefore) const_cast<CRhinoObject*>(host)->Select(true);
        watcher.lines.clear();
        objects.clear();
        kdr->UpdateAllViews(nullptr, c.hint, c.object);
        EXPECT_EQ(recorded(), c.sequence);
        // The browser gets the hint object as it was sent.
        if (!c.sequence.empty()) {
            EXPECT_EQ(objects, std::vector<void*>{c.object});
        }
        std::vector<int> selected;
        for (int i = 0; i < 3; ++i)
            if (hosts[i]->IsSelected() != 0) selected.push_back(i);
        EXPECT_EQ(selected, c.selectedAfter);
    }
}

// ---- Host selections ----

TEST_F(BroadcastTest, AHostObjectsLinkSelectsItsModelObjectsThenBroadcastsSurfacesThenCurves)
{
    std::vector<CObject*> curves;
    for (int i = 0; i < 6; ++i) curves.push_back(import(lineAt(i)).at(0));
    // A host curve whose link names three curve objects from position 2.
    CRhinoCurveObject* linked = lineAt(10);
    ASSERT_TRUE(db->SetHostObjectLink(linked, 2, 3, HOST_LINK_CURVES));
    CRhinoCurveObject* bare = lineAt(11);
    ASSERT_EQ(CMObjId::Find(bare), nullptr);

    // A selection made elsewhere first: it is replaced, not added to.
    ObjectList earlier{curves[0]};
    SelectionChange* ignored = nullptr;
    db->SelectCurves(&earlier, &ignored);

    watcher.lines.clear();
    kdr->SelectHostObject(true, bare, false);
    EXPECT_TRUE(watcher.lines.empty());
    EXPECT_EQ(entriesOf(db->m_curveSelection), std::vector<CObject*>{curves[0]});

    kdr->SelectHostObject(true, linked, false);
    EXPECT_EQ(entriesOf(db->m_curveSelection), (std::vector<CObject*>{curves[2], curves[3], curves[4]}));
    std::vector<std::string> hints;
    for (const std::string& line : watcher.lines)
        if (line.rfind("hint ", 0) == 0) hints.push_back(line);
    EXPECT_EQ(hints, (std::vector<std::string>{"hint 2009", "hint 2010"}));
    // The curve record went with 2010: the three newly selected, the earlier one deselected.
    ASSERT_EQ(objects.size(), 2u);
    const auto* curveChange = static_cast<const SelectionChange*>(objects[1]);
    ASSERT_NE(curveChange, nullptr);
    EXPECT_EQ(entriesOf(*curveChange->added), (std::vector<CObject*>{curves[2], curves[3], curves[4]}));
    EXPECT_EQ(entriesOf(*curveChange->left), std::vector<CObject*>{curves[0]});

    // A deselect event takes them out and never selects; with the toggle as without.
    for (bool add : {false, true}) {
        SCOPED_TRACE(add);
        kdr->SelectHostObject(true, linked, false);
        watcher.lines.clear();
        kdr->SelectHostObject(false, linked, add);
        EXPECT_TRUE(db->m_curveSelection.IsEmpty());
        EXPECT_EQ(watcher.lines.back(), "hint 2010");
    }
    // A toggle adds to what is selected, and takes out what was.
    ObjectList one{curves[5]};
    db->SelectCurves(&one, &ignored);
    kdr->SelectHostObject(true, linked, true);
    EXPECT_EQ(entriesOf(db->m_curveSelection), (std::vector<CObject*>{curves[5], curves[2], curves[3], curves[4]}));
    kdr->SelectHostObject(true, linked, true);
    EXPECT_EQ(entriesOf(db->m_curveSelection), std::vector<CObject*>{curves[5]});
}

TEST_F(BroadcastTest, SeveralHostObjectsFillBothSelectionsAndReturnTheirChangesWithoutBroadcasting)
{
    CRhinoBrepObject* square = doc().AddBrepObject(bridge_test::squaresBrep(2));
    ASSERT_NE(square, nullptr);
    const std::vector<CObject*> faces = import(square);
    ASSERT_EQ(faces.size(), 2u);
    CRhinoCurveObject* line = lineAt(3);
    const std::vector<CObject*> curve = import(line);
    ASSERT_EQ(curve.size(), 1u);

    ON_SimpleArray<const CRhinoObject*> both;
    both.Append(square);
    both.Append(line);
    both.Append(lineAt(4)); // not imported: no link, no part
    watcher.lines.clear();
    kdr->SelectHostObjects(true, both, false);
    EXPECT_EQ(entriesOf(db->m_surfaceSelection), faces);
    EXPECT_EQ(entriesOf(db->m_curveSelection), curve);
    ASSERT_GE(objects.size(), 2u);
    EXPECT_EQ(entriesOf(*static_cast<SelectionChange*>(objects[objects.size() - 2])->added), faces);
    EXPECT_EQ(entriesOf(*static_cast<SelectionChange*>(objects.back())->added), curve);

    // The shared step alone changes the selections and hands back the records, broadcasting nothing.
    db->ClearSurfaceSelection();
    db->ClearCurveSelection();
    watcher.lines.clear();
    SelectionChange* surfaceChange = nullptr;
    SelectionChange* curveChange = nullptr;
    kdr->CollectSelectionOfHostObjects(both, true, true, &surfaceChange, &curveChange);
    ASSERT_NE(surfaceChange, nullptr);
    ASSERT_NE(curveChange, nullptr);
    EXPECT_EQ(entriesOf(*surfaceChange->added), faces);
    EXPECT_EQ(entriesOf(*curveChange->added), curve);
    EXPECT_EQ(entriesOf(db->m_curveSelection), curve);
    EXPECT_TRUE(watcher.lines.empty());

    // Host objects without links give no records and change nothing.
    ON_SimpleArray<const CRhinoObject*> bare;
    bare.Append(lineAt(5));
    kdr->CollectSelectionOfHostObjects(bare, true, false, &surfaceChange, &curveChange);
    EXPECT_EQ(surfaceChange, nullptr);
    EXPECT_EQ(curveChange, nullptr);
    EXPECT_EQ(entriesOf(db->m_curveSelection), curve);
}

TEST_F(BroadcastTest, EveryHostObjectIsReadInAndTheSelectedOnesSelected)
{
    CRhinoCurveObject* plain = lineAt(0);
    CRhinoCurveObject* chosen = lineAt(1);
    CRhinoCurveObject* locked = lineIn(2, ON::locked_object);
    CRhinoCurveObject* hidden = lineIn(3, ON::hidden_object);
    chosen->Select(true);
    watcher.lines.clear();

    ObjectList made{};
    kdr->AddAllHostObjects(&made);
    // Normal and locked objects, not hidden ones.
    ASSERT_EQ(made.GetCount(), 3);
    EXPECT_EQ(db->m_curveList.GetCount(), 3);
    EXPECT_NE(CMObjId::Find(plain), nullptr);
    EXPECT_NE(CMObjId::Find(locked), nullptr);
    EXPECT_EQ(CMObjId::Find(hidden), nullptr);
    // The selected host object's model object alone is selected, with one pair of broadcasts.
    ASSERT_EQ(db->m_curveSelection.GetCount(), 1);
    const CMObjId* link = CMObjId::Find(chosen);
    ASSERT_NE(link, nullptr);
    ObjectList expected{};
    db->GetCurveObjectsFrom(link->m_firstIndex, 1, &expected);
    EXPECT_EQ(entriesOf(db->m_curveSelection), entriesOf(expected));
    std::vector<std::string> hints;
    for (const std::string& line : watcher.lines)
        if (line.rfind("hint ", 0) == 0) hints.push_back(line);
    EXPECT_EQ(hints, (std::vector<std::string>{"hint 2009", "hint 2010"}));
}

TEST_F(BroadcastTest, SelectAllBroadcastsOnlyWhenItSelects)
{
    const std::vector<CObject*> a = import(lineAt(0));
    const std::vector<CObject*> b = import(lineAt(1));
    watcher.lines.clear();
    kdr->SelectAll(true);
    EXPECT_EQ(entriesOf(db->m_curveSelection), (std::vector<CObject*>{a.at(0), b.at(0)}));
    EXPECT_EQ(watcher.lines.back(), "hint 2010");
    watcher.lines.clear();
    kdr->SelectAll(false);
    EXPECT_TRUE(db->m_curveSelection.IsEmpty());
    EXPECT_TRUE(watcher.lines.empty());
}

// ---- Work geometry ----

TEST_F(BroadcastTest, AGoodBuildGivesTheDatabaseANewChangeStampAndTheReleaseFreesTheTraces)
{
    const std::vector<CObject*> line = import(lineAt(0));
    ASSERT_EQ(line.size(), 1u);
    EXPECT_EQ(db->GetChangeStamp(), 0);

    ASSERT_EQ(kdr->BuildWorkGeometryFromAll(0.01), 0);
    const int first = db->GetChangeStamp();
    EXPECT_NE(first, 0);
    ASSERT_NE(db->m_bridgeWorkCurves, nullptr);
    // Through the base, as a caller holding the document as its base sees it.
    CKdrDocMethods* base = kdr;
    ASSERT_EQ(base->BuildWorkGeometry(0.01, true, true, true, true), 0);
    const int second = db->GetChangeStamp();
    EXPECT_NE(second, first);

    // A model curve that holds its kernel trace loses it with the release; the stamp stays.
    MCurve* traced = model_test::curveOf({{0, 0, 0}, {5, 5, 0}}, db).release();
    db->AddCurve(traced);
    auto* wrapper = dynamic_cast<GCurve*>(traced->GetGeometry());
    ASSERT_NE(wrapper, nullptr);
    ASSERT_NE(wrapper->GetTrace(), nullptr);
    base->ReleaseGeometry();
    EXPECT_EQ(wrapper->GetTrace(), nullptr);
    EXPECT_EQ(db->GetChangeStamp(), second);

    // The traces of listed objects are copies for the caller.
    ObjectList listed{line[0]};
    TraceNode* out = nullptr;
    EXPECT_EQ(kdr->BuildWorkCurvesFromList(&listed, &out), 0);
    ASSERT_NE(out, nullptr);
    for (TraceNode* node = nullptr; out && LSTNodePop(&out, &node) == KRT_OK;) {
        LSTDestroy(&node->trace);
        std::free(node);
    }
}

// ---- Broadcasts from a worker ----

struct WorkerBroadcast {
    CKdrDoc* document = nullptr;
    SelectionChange change{nullptr, nullptr, nullptr};
    std::atomic<bool> returned{false};
};

void BroadcastOnTheWorker(DWORD_PTR argument)
{
    auto* work = reinterpret_cast<WorkerBroadcast*>(argument);
    work->document->UpdateAllViews(nullptr, HINT_REDRAW, nullptr);
    // A hint with an object is never sent from here: its object might be gone before the interface thread runs.
    work->document->UpdateAllViews(nullptr, HINT_CURVE_SELECTION, &work->change);
    work->document->UpdateAllViews(nullptr, HINT_OPERATION_ADDED, &work->change);
    // Long enough that a hint run at once would come before the work's end.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    work->returned = true;
}

TEST_F(BroadcastTest, AnObjectFreeHintFromAWorkerReachesTheInterfaceThreadAfterTheWorkerEnds)
{
    WorkerBroadcast work;
    work.document = kdr;
    bool returnedAtHint = false;
    struct Seen {
        WorkerBroadcast* work;
        bool* returnedAtHint;
        std::vector<int> hints;
        std::vector<std::thread::id> threads;
    } seen{&work, &returnedAtHint, {}, {}};
    kdr->SetHintReceiver(
        [](void* context, void*, int hint, void*) {
            auto* s = static_cast<Seen*>(context);
            s->hints.push_back(hint);
            s->threads.push_back(std::this_thread::get_id());
            *s->returnedAtHint = s->work->returned.load();
        },
        &seen);
    {
        KRTEndProgressOperation();
        CProgressCtrlDlg dialog;
        dialog.m_pfnWork = &BroadcastOnTheWorker;
        dialog.m_workArgument = reinterpret_cast<DWORD_PTR>(&work);
        EXPECT_EQ(dialog.DoModal(), IDOK);
    }
    EXPECT_EQ(seen.hints, std::vector<int>{HINT_REDRAW});
    EXPECT_EQ(seen.threads, std::vector<std::thread::id>{std::this_thread::get_id()});
    EXPECT_TRUE(returnedAtHint);

    // A thread that no worker dialog joins has nobody to hand the hint to: it is dropped, never run there.
    seen.hints.clear();
    std::thread([this] { kdr->UpdateAllViews(nullptr, HINT_REDRAW, nullptr); }).join();
    EXPECT_TRUE(seen.hints.empty());
    kdr->SetHintReceiver(&BroadcastTest::Listen, this);
}

// ---- Views ----

TEST_F(BroadcastTest, EveryViewTurnsWireframeThenShaded)
{
    if (!CRhinoView::HaveDisplay()) GTEST_SKIP() << "no X display; run the tests under xvfb-run -a";
    ASSERT_TRUE(RhinoApp().CreateStandardViews(64, 48));
    ON_SimpleArray<CRhinoView*> views;
    ASSERT_EQ(doc().GetViewList(views, true, true), 4);
    for (int i = 0; i < views.Count(); ++i) views[i]->Viewport().SetDisplayMode(ON::shaded_display);
    for (const auto& [wireframe, mode] : {std::pair{true, ON::wireframe_display}, {false, ON::shaded_display}}) {
        kdr->SetViewsWireframe(wireframe);
        for (int i = 0; i < views.Count(); ++i) EXPECT_EQ(views[i]->Viewport().DisplayMode(), mode) << i;
    }
    EXPECT_EQ(static_cast<int>(ON::wireframe_display), 1);
    EXPECT_EQ(static_cast<int>(ON::shaded_display), 2);
}

} // namespace

// ---- The maker's web page ----

TEST(DocumentWebSite, OnlyAnHttpsAddressOpens)
{
    const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
    const std::string previousDesktop = desktop != nullptr ? desktop : "";
    unsetenv("XDG_CURRENT_DESKTOP");
    const std::filesystem::path page = std::filesystem::temp_directory_path() / "kestrova-web-site-test.html";
    std::ofstream(page) << "page";
    const std::wstring pageText = page.wstring();
    const std::wstring fileAddress = L"file://" + pageText;

    struct Case {
        std::wstring address; // empty: the module has no such string
        std::string printed;
    };
    const Case cases[] = {
        {L"https://www.kestrova.example/", "open: https://www.kestrova.example/\n"},
        {L"HTTPS://www.kestrova.example/relief", "open: HTTPS://www.kestrova.example/relief\n"},
        {L"http://www.kestrova.example/", ""},
        {fileAddress, ""},
        {pageText, ""}, // a file that exists is still no web page
        {L"/no/such/page.html", ""},
        {L"mailto:sales@kestrova.example", ""},
        {L"https://", ""},
        {L"https://www.kestrova.example/\nopen: https://other.example/", ""},
        {L"", ""},
    };
    HINSTANCE previous = AfxGetResourceHandle();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.address.begin(), c.address.end()));
        const ResourceString strings[] = {{62103, c.address.c_str()}};
        const ResourceModule module{strings, c.address.empty() ? 0 : 1};
        AfxSetResourceHandle(&module);
        testing::internal::CaptureStdout();
        CKdrDoc::GetInstance()->OpenWebSite();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
    }
    AfxSetResourceHandle(previous);
    std::filesystem::remove(page);
    if (!previousDesktop.empty()) setenv("XDG_CURRENT_DESKTOP", previousDesktop.c_str(), 1);
}

// ---- The plug-in's browser members ----

TEST(PlugInBrowser, ABarIsVisibleOnlyWithTheMainFrameAndItsOwnWindowShown)
{
    CKestrovaPlugIn& plugIn = CKestrovaPlugIn::GetInstance();
    EXPECT_EQ(&plugIn, &CKestrovaPlugIn::GetInstance());
    EXPECT_EQ(CKestrovaPlugIn::Find(), &plugIn);
    EXPECT_EQ(plugIn.m_browserBar, nullptr);
    EXPECT_EQ(plugIn.GetBrowserDlg(), nullptr);

    CToolBar bar;
    EXPECT_FALSE(plugIn.IsControlBarVisible(nullptr));
    CRhinoMainFrame* frame = RhinoApp().CreateMainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(plugIn.IsControlBarVisible(&bar)); // no window yet
    ASSERT_TRUE(bar.Create(frame));
    EXPECT_TRUE(plugIn.IsControlBarVisible(&bar));
    bar.ShowWindow(SW_HIDE);
    EXPECT_FALSE(plugIn.IsControlBarVisible(&bar));
    bar.ShowWindow(SW_SHOW);
    EXPECT_TRUE(plugIn.IsControlBarVisible(&bar));
    bar.DestroyWindow();
    EXPECT_FALSE(plugIn.IsControlBarVisible(&bar));
}

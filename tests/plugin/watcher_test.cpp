// The plug-in's watcher with the browser: host commands and events in the
// host's order, through the plug-in object's forwarders into the browser bar,
// which brings the model database into step. Each case is a script of host
// lines (and a few lines of this test's own) with the model listed after each
// DbList (tests/database/model_listing.h), so that the sessions the database
// probe runs through its own watcher run here unchanged.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "database/MDataBase.h"
#include "database/host_shapes.h"
#include "database/model_listing.h"
#include "database/watch_sessions.h"
#include "framework/KdrDoc.h"
#include "kernel/foundation/run_state.h"
#include "model_release.h"
#include "platform/mfc/afxwin.h"
#include "platform/opennurbs/ON_LineCurve.h"
#include "platform/rhino/CRhinoScript.h"
#include "platform/rhino/rhino_test_support.h"
#include "platform/rhino/rhinoSdk.h"
#include "platform/win32/message_box.h"
#include "plugin/BrowserControlBar.h"
#include "plugin/CommandEventWatcher.h"
#include "plugin/KestrovaCmdHandler.h"
#include "plugin/KestrovaPlugIn.h"
#include "project/ROpman.h"

namespace {

using watch_sessions::concat;
using watch_sessions::curveLine;
using watch_sessions::listings;
using watch_sessions::members;

const ON_UUID kestrovaId = ON_UuidFromString("900B004D-582D-44B7-A17E-E9DC3504DCF0");

// Answers every message box with OK and keeps its text.
struct MessageLog {
    std::vector<std::wstring> texts;
    MessageBoxObserverFn previous;
    MessageLog() { previous = SetMessageBoxObserver(&MessageLog::observe, this); }
    ~MessageLog() { SetMessageBoxObserver(previous, nullptr); }
    MessageLog(const MessageLog&) = delete;
    MessageLog& operator=(const MessageLog&) = delete;
    static int observe(const MSGBOXPARAMSW* params, void* context)
    {
        static_cast<MessageLog*>(context)->texts.push_back(params->lpszText ? params->lpszText : L"");
        return IDOK;
    }
};

// Registered after the plug-in's watcher, so it sees each event once the plug-in has handled it: at every add
// and select event it notes the host serials the live model curves are bound to, in list order.
class BindingObserver : public CRhinoEventWatcher {
public:
    std::vector<std::string> notes;
    void OnAddObject(CRhinoDoc&, CRhinoObject& object) override { note("add", object); }
    void OnSelectObject(CRhinoDoc&, const CRhinoObject& object) override { note("select", object); }

private:
    void note(const char* what, const CRhinoObject& object)
    {
        CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
        std::string bound;
        CMObList& curves = handler->GetModelDataBase()->m_curveList;
        for (POSITION at = curves.GetHeadPosition(); at != nullptr;) {
            const auto* curve = static_cast<const MGraphic*>(curves.GetNext(at));
            const HostObjectRef* ref = curve->GetHostObjectRef();
            if (!curve->IsLive() || ref == nullptr) continue;
            bound += (bound.empty() ? "" : ",") + std::to_string(ref->serialNumber);
        }
        notes.push_back(std::string(what) + " " + std::to_string(object.RuntimeSerialNumber()) + ": " + bound);
    }
};

class WatcherTest : public rhino_test::FolderDocumentTest {
protected:
    WatcherTest() : FolderDocumentTest("kestrova-watcher") {}
    void SetUp() override
    {
        FolderDocumentTest::SetUp();
        CRhinoMainFrame* frame = RhinoApp().CreateMainFrame();
        ASSERT_NE(frame, nullptr);
        frame->MoveWindow(0, 0, 1000, 900, TRUE);
        MakeBrowser();
    }
    void TearDown() override
    {
        observer.UnRegister();
        watcher().UnRegister();
        DropBrowser();
        FreeModel();
        FolderDocumentTest::TearDown();
    }

    static CKestrovaPlugIn& plugIn() { return CKestrovaPlugIn::GetInstance(); }
    static CCommandEventWatcher& watcher() { return plugIn().m_eventWatcher; }
    static MDataBase& db() { return *CKestrovaCmdHandler::GetInstance()->GetModelDataBase(); }

    // As the load makes it: by its class, for the plug-in, on the left; its dialog loads what the document holds.
    void MakeBrowser()
    {
        bar = static_cast<CBrowserControlBar*>(CRhinoUiDockBarManager::CreateRhinoDockBar(
            RUNTIME_CLASS(CBrowserControlBar), kestrovaId, false, AFX_IDW_DOCKBAR_LEFT));
        ASSERT_NE(bar, nullptr);
        plugIn().m_browserBar = bar;
        ASSERT_NE(plugIn().GetBrowserDlg(), nullptr);
    }
    static void FreeModel() { model_release::ReleaseHandlerAndModel(); }
    void DropBrowser()
    {
        if (bar != nullptr && CRhinoUiDockBarManager::FindDockBar(bar->DockBarID()) == bar) bar->DestroyWindow();
        plugIn().m_browserBar = nullptr;
        bar = nullptr;
    }
    // A new document, a new model and a new browser, the watcher not following yet: as a fresh host.
    void Fresh()
    {
        observer.UnRegister();
        watcher().UnRegister();
        DropBrowser();
        FreeModel();
        RhinoApp().FileNew();
        MakeBrowser();
    }

    CRhinoObject* Host(unsigned serial) { return doc().LookupObjectByRuntimeSerialNumber(serial); }

    // Runs the script's lines and answers what the DbList lines listed, as the probe prints it. Lines of this
    // test's own:
    //   DbWatch on        the plug-in's watcher registered (as the load registers it)
    //   DbList            the model listed
    //   DbBrep N          a command adding a brep of N faces
    //   Observe           the binding observer registered after the watcher
    //   DeleteNow S       host object S deleted outside any command
    //   DeselectNow S     host object S deselected outside any command
    //   Rebuild S         a command deleting S and adding a copy of its curve, without a replace
    //   MakeAndDelete     a command adding a line and deleting it again
    //   Colour S          a command giving S another colour
    //   ToLayer S NAME    a command adding layer NAME and moving S onto it
    //   Kestrova          a command of that name, which adds a line
    std::string Run(const std::string& script)
    {
        std::string out;
        for (const std::string& text : watch_sessions::SplitLines(script)) {
            if (text.empty()) continue;
            std::wstring wide(text.begin(), text.end());
            ScriptLineQueue one;
            one.Add(wide);
            ScriptLine line;
            one.PeekLine(&line);
            const std::wstring verb = line.words.empty() ? L"" : line.words[0];
            auto serial = [&](std::size_t i) { return static_cast<unsigned>(std::stoul(line.words.at(i))); };
            if (verb == L"DbWatch") {
                // As the load does; an unload earlier in the process left it disabled.
                watcher().Register();
                watcher().Enable(true);
            } else if (verb == L"Observe") {
                observer.Register();
            } else if (verb == L"DbList") {
                for (const std::string& listed : model_listing::ModelListing(db(), doc())) out += listed + "\n";
            } else if (verb == L"DbBrep") {
                const int faces = std::stoi(line.words.at(1));
                run(L"DbBrep", [faces](CRhinoDoc& d) {
                    return d.AddBrepObject(bridge_test::squaresBrep(faces)) ? CRhinoCommand::success
                                                                            : CRhinoCommand::failure;
                });
            } else if (verb == L"DeleteNow") {
                EXPECT_TRUE(doc().DeleteObject(CRhinoObjRef(Host(serial(1))))) << text;
            } else if (verb == L"DeselectNow") {
                EXPECT_EQ(Host(serial(1))->Select(false), 0) << text;
            } else if (verb == L"Rebuild") {
                CRhinoObject* old = Host(serial(1));
                run(L"Rebuild", [old](CRhinoDoc& d) {
                    const ON_Curve* curve = ON_Curve::Cast(old->Geometry());
                    std::unique_ptr<ON_Curve> copy(static_cast<ON_Curve*>(curve->DuplicateObject()));
                    d.DeleteObject(CRhinoObjRef(old));
                    return d.AddCurveObject(*copy) ? CRhinoCommand::success : CRhinoCommand::failure;
                });
            } else if (verb == L"MakeAndDelete") {
                run(L"MakeAndDelete", [](CRhinoDoc& d) {
                    const CRhinoCurveObject* made =
                        d.AddCurveObject(ON_LineCurve(ON_3dPoint(5, 5, 0), ON_3dPoint(6, 5, 0)));
                    return made && d.DeleteObject(CRhinoObjRef(made)) ? CRhinoCommand::success : CRhinoCommand::failure;
                });
            } else if (verb == L"Colour") {
                CRhinoObject* object = Host(serial(1));
                run(L"Colour", [object](CRhinoDoc& d) {
                    CRhinoObjectAttributes attributes = object->Attributes();
                    attributes.m_color = 0x0000FF;
                    attributes.m_color_source = ON_3dmObjectAttributes::color_from_object;
                    return d.ModifyObjectAttributes(CRhinoObjRef(object), attributes) ? CRhinoCommand::success
                                                                                      : CRhinoCommand::failure;
                });
            } else if (verb == L"ToLayer") {
                CRhinoObject* object = Host(serial(1));
                const std::wstring name = line.words.at(2);
                run(L"ToLayer", [object, name](CRhinoDoc& d) {
                    ON_Layer layer;
                    layer.m_name = name.c_str();
                    layer.m_color = 0x00FF8040;
                    const int index = d.LayerTable().AddLayer(layer);
                    CRhinoObjectAttributes attributes = object->Attributes();
                    attributes.m_layer_index = index;
                    return index >= 0 && d.ModifyObjectAttributes(CRhinoObjRef(object), attributes)
                               ? CRhinoCommand::success
                               : CRhinoCommand::failure;
                });
            } else if (verb == L"Kestrova") {
                run(L"Kestrova", [this](CRhinoDoc& d) {
                    recordingInKestrova = watcher().IsRecording();
                    d.AddCurveObject(ON_LineCurve(ON_3dPoint(0, 9, 0), ON_3dPoint(1, 9, 0)));
                    curvesInKestrova = db().m_curveList.GetCount();
                    return CRhinoCommand::success;
                });
            } else {
                EXPECT_EQ(RhinoRunScriptLines(one, false), 0) << text;
            }
        }
        return out;
    }

    CBrowserControlBar* bar = nullptr;
    BindingObserver observer;
    bool recordingInKestrova = true;
    int curvesInKestrova = -1;
};

// The sessions the database probe runs through its own watcher give the same model listings through the
// plug-in's watcher, which collects a command's changes and applies them at its end.
TEST_F(WatcherTest, TheProbeSessionsGiveTheSameModelListings)
{
    for (const watch_sessions::Session& session : watch_sessions::Sessions()) {
        SCOPED_TRACE(session.name);
        Fresh();
        EXPECT_EQ(listings(Run(session.script)), session.listings);
    }
}

std::vector<std::string> threeLines(int s1, int h1, int s2, int h2, int s3, int h3)
{
    return {curveLine(0, "Line 1", s1, 0, h1), curveLine(1, "Line 2", s2, 0, h2), curveLine(2, "Line 3", s3, 0, h3)};
}

// Sequences of host events and what the model holds after each: objects (state 2 live, 1 selected, 4 deleted),
// their hosts, and the deleted and selected lists.
TEST_F(WatcherTest, EventSequencesBringTheModelAndItsSelectionIntoStep)
{
    const std::string lines3 = "DbWatch on\nLine 0 0 0 1 0 0\nLine 0 1 0 1 1 0\nLine 0 2 0 1 2 0\n";
    struct Case {
        const char* name;
        std::string script;
        std::vector<std::vector<std::string>> listings; // model lines and the four member lines, per DbList
    };
    auto model = [](std::vector<std::string> curves, std::vector<std::string> lists) {
        return concat({std::move(curves), std::move(lists)});
    };
    const Case cases[] = {
        // The replace completes at the add: the live curve is bound to the new host, its twin retired.
        {"moving one selected curve",
         "DbWatch on\nLine 0 0 0 1 0 0\nSel 1\nMove 1 0 0\nDbList\n",
         {model({curveLine(0, "Line 1", 1, 0, 2), curveLine(1, "Line 1", 4, 0, 1)}, members("1", "-", "0", "-"))}},
        {"moving three selected curves",
         lines3 + "SelAll\nMove 0 0 1\nDbList\n",
         {model({curveLine(0, "Line 1", 1, 0, 4), curveLine(1, "Line 2", 1, 0, 5), curveLine(2, "Line 3", 1, 0, 6),
                 curveLine(3, "Line 1", 4, 0, 1), curveLine(4, "Line 2", 4, 0, 2), curveLine(5, "Line 3", 4, 0, 3)},
                members("3,4,5", "-", "0,1,2", "-"))}},
        // A new document: the model objects of the deleted host curve and the twin the move retired go with the
        // document they belonged to, as the live ones do.
        {"a new document after a move and a delete",
         "DbWatch on\nLine 0 0 0 1 0 0\nLine 0 1 0 1 1 0\nSel 1\nMove 1 0 0\nDeleteNow 2\nDbList\nNew\nSelNone\nDbList\n",
         {model({curveLine(0, "Line 1", 1, 0, 3), curveLine(1, "Line 2", 4, 0, 2), curveLine(2, "Line 1", 4, 0, 1)},
                members("2,1", "-", "0", "-")),
          model({}, members("-", "-", "-", "-"))}},
        // Outside a command the delete is applied at once (kind 3), and nothing waits for a command's end.
        {"a delete outside a command",
         lines3 + "DeleteNow 2\nDbList\n",
         {model(threeLines(2, 1, 4, 2, 2, 3), members("1", "-", "-", "-"))}},
        // Without a replace event the old curve is deleted and the new host object brings a new model curve.
        {"a rebuild without a replace",
         lines3 + "Rebuild 2\nDbList\n",
         {model({curveLine(0, "Line 1", 2, 0, 1), curveLine(1, "Line 2", 4, 0, 2), curveLine(2, "Line 3", 2, 0, 3),
                 curveLine(3, "Line 4", 2, 0, 4)},
                members("1", "-", "-", "-"))}},
        // Added and deleted in one command: only deleted, so no model object is made for it.
        {"created then deleted in one command",
         lines3 + "MakeAndDelete\nDbList\n",
         {model(threeLines(2, 1, 2, 2, 2, 3), members("-", "-", "-", "-"))}},
        // A deselection only takes the deselected object's models out of the model selection.
        {"deselecting one of two, outside a command",
         lines3 + "Sel 1 2\nDeselectNow 1\nDbList\n",
         {model(threeLines(2, 1, 1, 2, 2, 3), members("-", "-", "1", "-"))}},
        {"deselecting one of three, outside a command",
         lines3 + "SelAll\nDeselectNow 2\nDbList\n",
         {model(threeLines(1, 1, 2, 2, 1, 3), members("-", "-", "0,2", "-"))}},
        {"deselecting one of three with the host's command",
         lines3 + "SelAll\nDesel 3\nDbList\n",
         {model(threeLines(1, 1, 1, 2, 2, 3), members("-", "-", "0,1", "-"))}},
        // Hiding the layer hides the models of its objects; showing it shows them again.
        {"a hidden layer",
         lines3 + "ToLayer 2 Hidden\nDbList\nLayer hide Hidden\nDbList\nLayer show Hidden\nDbList\n",
         {model(threeLines(2, 1, 2, 2, 2, 3), members("-", "-", "-", "-")),
          model({curveLine(0, "Line 1", 2, 0, 1), curveLine(1, "Line 2", 2, 1, 2), curveLine(2, "Line 3", 2, 0, 3)},
                members("-", "-", "-", "-")),
          model(threeLines(2, 1, 2, 2, 2, 3), members("-", "-", "-", "-"))}},
        {"a colour change",
         lines3 + "Sel 3\nColour 3\nDbList\n",
         {model(threeLines(2, 1, 2, 2, 1, 3), members("-", "-", "2", "-"))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        const std::string out = Run(c.script);
        std::vector<std::vector<std::string>> models;
        // Only the model's lines: the host lines are the probe sessions' business.
        for (const std::vector<std::string>& listing : listings(out)) {
            std::vector<std::string> lines;
            for (const std::string& line : listing)
                if (line.rfind("host ", 0) != 0) lines.push_back(line);
            models.push_back(lines);
        }
        EXPECT_EQ(models, c.listings) << out;
        EXPECT_FALSE(watcher().IsRecording());
    }
}

// One selected curve is rebound as soon as its new host object is added; three only at the first select after
// the three replaces, when all old and new objects have arrived.
TEST_F(WatcherTest, AReplaceCompletesAtItsAddForOneObjectAndAtTheFirstSelectForSeveral)
{
    Fresh();
    Run("DbWatch on\nLine 0 0 0 1 0 0\nSel 1\nObserve\nMove 1 0 0\n");
    EXPECT_EQ(observer.notes, (std::vector<std::string>{"add 2: 2", "select 2: 2"}));

    Fresh();
    observer.notes.clear();
    Run("DbWatch on\nLine 0 0 0 1 0 0\nLine 0 1 0 1 1 0\nLine 0 2 0 1 2 0\nSelAll\nObserve\nMove 0 0 1\n");
    EXPECT_EQ(observer.notes, (std::vector<std::string>{"add 4: 1,2,3", "add 5: 1,2,3", "add 6: 1,2,3",
                                                        "select 4: 4,5,6", "select 5: 4,5,6", "select 6: 4,5,6"}));
}

// The plug-in's own command starts no recording: what it adds is applied at once, inside the command.
TEST_F(WatcherTest, ThePlugInsOwnCommandIsNotRecorded)
{
    Fresh();
    Run("DbWatch on\nLine 0 0 0 1 0 0\nKestrova\n");
    EXPECT_FALSE(recordingInKestrova);
    EXPECT_EQ(curvesInKestrova, 2);
    EXPECT_EQ(db().m_curveList.GetCount(), 2);
}

// A host command that begins while a parameter sheet keeps an operation running is cancelled with the wait
// message; with none running the busy check lets it be.
TEST_F(WatcherTest, TheBusyCheckCancelsTheRunningCommandWhileAnOperationRuns)
{
    Fresh();
    MessageLog messages;
    bool busy = false;
    const CRhinoCommand::result idle = run(L"Idle", [&](CRhinoDoc&) {
        busy = watcher().CheckBusy();
        return CRhinoCommand::success;
    });
    EXPECT_FALSE(busy);
    EXPECT_EQ(idle, CRhinoCommand::success);
    EXPECT_TRUE(messages.texts.empty());

    KRTBeginOperation();
    const CRhinoCommand::result running = run(L"Busy", [&](CRhinoDoc&) {
        busy = watcher().CheckBusy();
        return CRhinoCommand::success;
    });
    KRTEndOperation();
    EXPECT_TRUE(busy);
    EXPECT_EQ(running, CRhinoCommand::cancel);
    EXPECT_EQ(messages.texts,
              (std::vector<std::wstring>{L"Please wait for process to finish before running commands!"}));
}

// A blocked command name is cancelled at its start, whatever its case.
TEST_F(WatcherTest, ABlockedCommandIsCancelledAtItsStart)
{
    Fresh();
    watcher().Register();
    watcher().Enable(true);
    plugIn().m_blockedCommands.Append(ON_wString(L"BLOCKED"));
    bool ran = false;
    const CRhinoCommand::result result = run(L"Blocked", [&](CRhinoDoc&) {
        ran = true;
        return CRhinoCommand::success;
    });
    plugIn().m_blockedCommands.Empty();
    EXPECT_EQ(result, CRhinoCommand::cancel);
    EXPECT_FALSE(ran);
}

// Every visible host object is handed to the browser as after an opening, the selected ones selected; recording
// is on again afterwards.
TEST_F(WatcherTest, AResyncAddsEveryVisibleHostObject)
{
    Fresh();
    Run("Line 0 0 0 1 0 0\nLine 0 1 0 1 1 0\nLine 0 2 0 1 2 0\nSel 2\nSel 3\nHide\n");
    // The browser was made before these: the model holds nothing yet.
    ASSERT_EQ(db().m_curveList.GetCount(), 0);
    doc().LookupObjectByRuntimeSerialNumber(1)->Select(true);
    watcher().ResyncAllObjects();
    EXPECT_TRUE(watcher().IsRecording());
    std::vector<std::string> curves;
    model_listing::ListGroup("curve", db().m_curveList, &curves);
    model_listing::ListMembers("selected curves", db().m_curveSelection, db().m_curveList, &curves);
    EXPECT_EQ(curves, (std::vector<std::string>{curveLine(0, "Line 1", 1, 0, 1), "selected curves: 0"}));
}

// A host object deleted outside any command while the watcher still collects (as it does from a new document to
// the next command's end) is freed when a record next closes, no record naming it: the watcher hands its delete
// to the model first and drops it from its lists, and its curve lets go of it. The flush that follows has nothing
// of it left to follow.
TEST_F(WatcherTest, AHostObjectFreedWhileItsDeleteWaitsReachesTheModelFirst)
{
    Fresh();
    Run("DbWatch on\nLine 0 0 0 1 0 0\nLine 0 1 0 1 1 0\n");
    doc().ClearUndoRecords(); // no record names the lines
    watcher().StartRecording();
    Run("DeleteNow 1\n");
    ASSERT_NE(Host(1), nullptr) << "kept until a record closes";
    const unsigned int record = doc().BeginUndoRecord(L"Plug-in step");
    ASSERT_NE(record, 0u);
    ASSERT_NE(doc().AddCurveObject(ON_LineCurve(ON_3dPoint(0, 2, 0), ON_3dPoint(1, 2, 0))), nullptr);
    ASSERT_TRUE(doc().EndUndoRecord(record));
    EXPECT_EQ(Host(1), nullptr) << "nothing can bring it back";
    watcher().FlushObjectChanges();
    std::vector<std::string> curves;
    model_listing::ListGroup("curve", db().m_curveList, &curves);
    model_listing::ListMembers("deleted curves", db().m_deletedCurveList, db().m_curveList, &curves);
    EXPECT_EQ(curves, (std::vector<std::string>{"curve 0 MRhinoCurve \"Line 1\" state 4 hidden 0 part 0 host -",
                                                curveLine(1, "Line 2", 2, 0, 2), curveLine(2, "Line 3", 2, 0, 3),
                                                "deleted curves: 0"}));
}

// Any layer event stores the current layer's colour in the model database.
TEST_F(WatcherTest, ALayerEventStoresTheCurrentLayersColour)
{
    Fresh();
    Run("DbWatch on\nLine 0 0 0 1 0 0\nToLayer 1 Orange\nLayer current Orange\n");
    EXPECT_EQ(db().m_layerColor.red, 0x40);
    EXPECT_EQ(db().m_layerColor.green, 0x80);
    EXPECT_EQ(db().m_layerColor.blue, 0xFF);
}

// The type texts the bar knows: a curve kind at the start gives 0, else where "Polygon" stands.
TEST(CheckTypeName, CurveKindsAtTheStartElseThePositionOfPolygon)
{
    const struct {
        const wchar_t* text;
        int expected;
    } cases[] = {
        {L"Curve", 0},     {L"Polyline curve", 0}, {L"Circle", 0},         {L"Arc", 0}, {L"Line", 0},  {L"Polygon", 0},
        {L"A Polygon", 2}, {L"Open Curve", -1},    {L"Closed Polygon", 7}, {L"", -1},   {nullptr, -1}, {L"line", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CBrowserControlBar::CheckTypeName(c.text), c.expected) << (c.text ? c.text : L"(null)");
}

} // namespace

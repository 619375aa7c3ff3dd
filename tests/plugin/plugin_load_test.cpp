// The plug-in object's load and unload in a host of the test's own: what the
// load makes (splash, menu, docked browser, watcher, one draw callback per
// view), showing and hiding the browser, the welcome window, the command's
// answer, and what the unload takes back.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "MFCExtensions/CEvaluationDialog.h"
#include "MFCExtensions/CSplashWnd.h"
#include "framework/KdrDoc.h"
#include "framework/PlugInEnvironment.h"
#include "platform/mfc/dialog_lines.h"
#include "platform/rhino/rhino_test_support.h"
#include "platform/win32/message_queue.h"
#include "plugin/CommandKestrova.h"
#include "plugin/KestrovaCmdHandler.h"
#include "plugin/KestrovaPlugIn.h"
#include "database/MDataBase.h"
#include "platform/win32/message_box.h"
#include "model_release.h"
#include "registry_folder.h"
#include "splash_wait.h"

namespace {

// The load must register its bar under this id: Browser() and TearDown find the bar by nothing
// else, so with a differing id they would get null.
const ON_UUID browserId = ON_UuidFromString("A0EB76F4-F591-4D18-00A9-79853AA50000");

// Hint numbers in the order they arrive. The list is global and outlives a test, so SetUp empties
// it, and tests empty it again just before the step whose hints they compare.
std::vector<int> theHints;

// Installed with a null context, so it writes to the global list; the other arguments are ignored.
void RecordHint(void*, void*, int hint, void*) { theHints.push_back(hint); }

// The welcome windows open now.
std::vector<CEvaluationDialog*> WelcomeWindows()
{
    std::vector<CEvaluationDialog*> found;
    // The lambda captures nothing, since it must convert to a plain callback pointer; the vector
    // travels through the LPARAM instead. FromHandlePermanent gives null for a window without a
    // lasting CWnd, and the cast then gives null too, so foreign windows are skipped.
    EnumWindows(
        [](HWND window, LPARAM context) -> BOOL {
            if (auto* dialog = dynamic_cast<CEvaluationDialog*>(CWnd::FromHandlePermanent(window)))
                reinterpret_cast<std::vector<CEvaluationDialog*>*>(context)->push_back(dialog);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// Fixture for a plug-in object that is one instance for the whole process: its bar pointer, flags
// and callbacks would carry over from test to test, so TearDown undoes whatever a test left,
// whether it loaded, unloaded or failed halfway.
class PlugInLoad : public rhino_test::DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        // Switched on before anything can start a timer, and off again only near the end of
        // TearDown.
        SetVirtualTime(TRUE);
        frame = RhinoApp().CreateMainFrame();
        ASSERT_NE(frame, nullptr);
        frame->MoveWindow(0, 0, 1000, 800, TRUE);
        // Views may already be open in this process; they are made only when there are none, so
        // the per-view checks have at least one view to look at.
        if (CRhinoView::OpenViews().empty()) {
            ASSERT_TRUE(RhinoApp().CreateStandardViews(160, 120));
        }
        theHints.clear();
        // The earlier receiver is kept because TearDown must put it back.
        previousReceiver = CKdrDoc::GetInstance()->SetHintReceiver(RecordHint, nullptr);
    }
    void TearDown() override
    {
        // m_barCreated is false before a load and after an unload, so a test that unloaded by
        // itself is not unloaded twice.
        if (plugIn().m_barCreated) plugIn().OnUnloadPlugIn();
        for (CEvaluationDialog* welcome : WelcomeWindows()) welcome->DestroyWindow();
        if (CSplashWnd::c_pSplashWnd != nullptr) CSplashWnd::c_pSplashWnd->CloseSplash();
        // The unload only hides the bar, so its window has to be destroyed here; otherwise the
        // next test's load would take the old bar back.
        if (CRhinoUiDockBar* bar = CRhinoUiDockBarManager::FindDockBar(browserId)) bar->DestroyWindow();
        // The plug-in object outlives the bar, so its pointer is cleared with it.
        plugIn().m_browserBar = nullptr;
        CPlugInEnvironment::GetInstance()->RemoveViewCallbacks();
        // Messages still queued are handled while the handler and its model exist; both are
        // released a few lines below.
        ScriptRunToQuiescence();
        CSplashWnd::EnableSplashScreen(FALSE);
        CKdrDoc::GetInstance()->SetHintReceiver(previousReceiver, nullptr);
        model_release::ReleaseHandlerAndModel();
        SetVirtualTime(FALSE);
        DocumentTest::TearDown();
    }
    static CKestrovaPlugIn& plugIn() { return CKestrovaPlugIn::GetInstance(); }
    // The bar the load made, as the host knows it.
    static CRhinoUiDockBar* Browser() { return CRhinoUiDockBarManager::FindDockBar(browserId); }
    static bool MenuInBar() { return RhinoApp().ListMenu(L"Kestrova", nullptr); }

    // As a member it is made before SetUp and destroyed after TearDown, so load and unload both
    // run with it in place.
    kestrova_test::RegistryFolder registry;
    CRhinoMainFrame* frame = nullptr;
    KdrHintReceiverFn previousReceiver = nullptr;
};

TEST_F(PlugInLoad, TheLoadMakesSplashMenuBrowserWatcherAndOneCallbackPerView)
{
    // The command's answer serves as a probe throughout this test: failure before the load,
    // success after it, failure after the unload, success after the second load.
    CCommandKestrova command;
    CRhinoCommandContext context(doc());
    EXPECT_EQ(command.RunCommand(context), CRhinoCommand::failure) << "no browser before the load";
    EXPECT_EQ(plugIn().PlugInLoadTime(), CRhinoPlugIn::load_plugin_at_startup);

    ASSERT_TRUE(plugIn().OnLoadPlugIn());

    // The splash shows over the main frame and closes on its timer.
    ASSERT_NE(CSplashWnd::c_pSplashWnd, nullptr);
    // The time is checked from below only, so a splash that closes somewhat late still passes.
    const DWORD shown = splash_wait::RunWhileSplashOpen(10000);
    EXPECT_EQ(CSplashWnd::c_pSplashWnd, nullptr);
    EXPECT_GE(shown, CSplashWnd::showMilliseconds);

    // The browser: made, docked on the left in the main frame, visible, with the plug-in's style.
    CRhinoUiDockBar* bar = Browser();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(plugIn().m_browserBar, bar);
    EXPECT_TRUE(plugIn().m_barCreated);
    EXPECT_EQ(bar->DockSide(), AFX_IDW_DOCKBAR_LEFT);
    EXPECT_EQ(bar->PlugInID(), plugIn().PlugInID());
    EXPECT_TRUE(plugIn().IsControlBarVisible(bar));
    // The mask keeps the low 16 bits; style bits above them are not checked.
    EXPECT_EQ(bar->GetBarStyle() & 0xFFFF, 0x1434u);
    EXPECT_NE(plugIn().GetBrowserDlg(), nullptr);
    EXPECT_TRUE(std::find(theHints.begin(), theHints.end(), 2013) == theHints.end())
        << "showing a hidden bar broadcasts nothing";

    EXPECT_TRUE(MenuInBar());
    EXPECT_TRUE(plugIn().m_eventWatcher.IsRegistered());
    EXPECT_TRUE(plugIn().m_eventWatcher.IsEnabled());
    EXPECT_EQ(CPlugInEnvironment::GetInstance()->Callbacks().Count(), static_cast<int>(CRhinoView::OpenViews().size()));
    // The total alone would also match if one view had two callbacks and another none, so each
    // view is asked for its own count.
    for (CRhinoView* view : CRhinoView::OpenViews()) {
        ON_SimpleArray<CRhinoDrawCallback*> callbacks;
        EXPECT_EQ(view->GetDrawCallbacks(callbacks), 1) << view->Name();
    }
    EXPECT_TRUE(WelcomeWindows().empty()) << "the start-up value is 1 by default";
    EXPECT_EQ(command.RunCommand(context), CRhinoCommand::success);

    // The unload takes it back; the bar's object stays, hidden.
    plugIn().OnUnloadPlugIn();
    EXPECT_FALSE(MenuInBar());
    EXPECT_EQ(Browser(), bar);
    EXPECT_FALSE(bar->IsWindowVisible());
    EXPECT_FALSE(plugIn().m_eventWatcher.IsRegistered());
    EXPECT_FALSE(plugIn().m_eventWatcher.IsEnabled());
    EXPECT_FALSE(plugIn().m_barCreated);
    EXPECT_EQ(command.RunCommand(context), CRhinoCommand::failure) << "after the unload";

    // A load after it takes the same bar back and shows it; the menu returns once.
    ASSERT_TRUE(plugIn().OnLoadPlugIn());
    EXPECT_EQ(Browser(), bar);
    EXPECT_EQ(plugIn().m_browserBar, bar);
    EXPECT_TRUE(bar->IsWindowVisible());
    EXPECT_TRUE(plugIn().m_barCreated);
    EXPECT_TRUE(MenuInBar());
    // With four views the count must be 4 again, not 8.
    EXPECT_EQ(CPlugInEnvironment::GetInstance()->Callbacks().Count(), static_cast<int>(CRhinoView::OpenViews().size()))
        << "the callbacks are made again, not added twice";
    EXPECT_EQ(command.RunCommand(context), CRhinoCommand::success);
}

TEST_F(PlugInLoad, TheToggleHidesAfterBroadcastingAndShowsAgain)
{
    ASSERT_TRUE(plugIn().OnLoadPlugIn());
    CRhinoUiDockBar* bar = Browser();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->IsWindowVisible());
    // Drops the hints of the load, so the comparisons below can name the exact list. It is not
    // emptied again in this test: a single 2013 to the end means no later step sent a hint.
    theHints.clear();

    plugIn().ToggleBrowser(bar);
    EXPECT_FALSE(bar->IsWindowVisible());
    EXPECT_FALSE(plugIn().IsControlBarVisible(bar));
    EXPECT_EQ(theHints, std::vector<int>{2013}) << "the trees select their roots before the bar hides";

    plugIn().ToggleBrowser(bar);
    EXPECT_TRUE(bar->IsWindowVisible());
    EXPECT_EQ(theHints, std::vector<int>{2013});

    plugIn().HideBrowser();
    EXPECT_FALSE(bar->IsWindowVisible());
    plugIn().SetBrowserVisible(true);
    EXPECT_TRUE(bar->IsWindowVisible());
    plugIn().SetBrowserVisible(false);
    EXPECT_FALSE(bar->IsWindowVisible());
    EXPECT_EQ(theHints, std::vector<int>{2013}) << "hiding outside the toggle broadcasts nothing";

    // Without a bar, or with one whose window the host closed, nothing happens (and nothing is followed).
    plugIn().ToggleBrowser(nullptr);
    // From here on `bar` must not be used; the calls below pass the pointer the plug-in itself
    // holds, and none of them may make a new bar.
    bar->DestroyWindow();
    ScriptRunToQuiescence();
    plugIn().ToggleBrowser(plugIn().m_browserBar);
    plugIn().HideBrowser();
    plugIn().SetBrowserVisible(true);
    EXPECT_EQ(Browser(), nullptr);
    EXPECT_EQ(theHints, std::vector<int>{2013});
}

// Showing the browser checks the document's units against the units the browser last saw: projects in other
// units are dropped with a message; the host's objects are read into the model again in every case.
TEST_F(PlugInLoad, ShowingTheBrowserChecksTheUnitsAndReadsTheHostObjectsAgain)
{
    // `document` is the unit the document is set to, `browser` the one the plug-in is told it last
    // saw. `dropped` expects the message and one hint 6. The feet row is dropped although both
    // units agree: there the unit itself is refused, not a change.
    struct Case {
        const char* what;
        ON::unit_system document, browser;
        bool dropped;
    };
    const Case cases[] = {
        {"millimetres, as the browser saw them", ON::millimeters, ON::millimeters, false},
        {"inches, as the browser saw them", ON::inches, ON::inches, false},
        {"inches, the browser saw millimetres", ON::inches, ON::millimeters, true},
        {"feet", ON::feet, ON::feet, true},
    };
    ASSERT_TRUE(plugIn().OnLoadPlugIn());
    CRhinoUiDockBar* bar = Browser();
    ASSERT_NE(bar, nullptr);
    addLine(0);
    addLine(2);
    for (const Case& c : cases) {
        // The whole structure is read, changed in one member and written back, so the document's
        // tolerances stay as they were.
        ON_3dmUnitsAndTolerances units = doc().Properties().UnitsAndTolerances();
        units.m_unit_system = c.document;
        doc().Properties().SetUnitsAndTolerances(units);
        plugIn().m_browserUnits.m_unit_system = c.browser;
        // Hidden first, so that a visible bar afterwards proves the check showed it.
        plugIn().HideBrowser();
        MDataBase* db = CKestrovaCmdHandler::GetInstance()->GetModelDataBase();
        ASSERT_NE(db, nullptr);
        // The model is emptied in each round, so the count of 2 can come only from reading the two
        // host lines again, not from the round before.
        db->ResetContents(true);
        theHints.clear();
        std::vector<std::wstring> messages;
        // Answering IDOK from the observer lets the check run on without a user, and each text is
        // noted; a null text is noted as empty.
        MessageBoxObserverFn previous = SetMessageBoxObserver(
            [](const MSGBOXPARAMSW* params, void* context) -> int {
                static_cast<std::vector<std::wstring>*>(context)->emplace_back(params->lpszText ? params->lpszText
                                                                                                 : L"");
                return IDOK;
            },
            &messages);

        plugIn().CheckUnitsOnShow();

        // Put back before the expectations, because the observer holds the address of `messages`,
        // which ends with this round.
        SetMessageBoxObserver(previous, nullptr);
        EXPECT_TRUE(bar->IsWindowVisible()) << c.what;
        EXPECT_EQ(db->GetCurveCount(), 2) << c.what << ": the host's lines read into the model";
        if (c.dropped) {
            EXPECT_EQ(messages, std::vector<std::wstring>{L"Units Not Supported by Kestrova ! Try mm or Inches"})
                << c.what;
        } else {
            EXPECT_TRUE(messages.empty()) << c.what;
        }
        // For inches after millimetres this means one message, hint 6 exactly once and hint 0
        // last; for unchanged inches no message and no 6, but still 0 last.
        EXPECT_EQ(std::count(theHints.begin(), theHints.end(), 6), c.dropped ? 1 : 0) << c.what;
        // Stops here on an empty list, since back() on an empty vector is undefined.
        ASSERT_FALSE(theHints.empty()) << c.what;
        EXPECT_EQ(theHints.back(), 0) << c.what << ": the views redrawn last";
    }
}

TEST_F(PlugInLoad, TheWelcomeWindowIsModelessCentredAndDeletesItself)
{
    plugIn().ShowWelcomeWindow();
    std::vector<CEvaluationDialog*> open = WelcomeWindows();
    ASSERT_EQ(open.size(), 1u);
    CEvaluationDialog* welcome = open.front();
    // Back from the call with the window open: nothing waits on it.
    EXPECT_TRUE(welcome->IsWindowVisible());
    EXPECT_EQ(welcome->GetParent(), nullptr);
    CRect rect;
    welcome->GetWindowRect(&rect);
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
    // One pixel of slack covers the halving of odd sizes: a window 401 wide on a screen of 1280
    // starts at 439, and 439 + 200 is 639 against 640.
    EXPECT_LE(std::abs(rect.left + rect.Width() / 2 - screenWidth / 2), 1) << "centred across";
    EXPECT_LE(std::abs(rect.top + rect.Height() / 2 - screenHeight / 2), 1) << "centred down";

    // A second one is a window of its own; closing each deletes its object.
    plugIn().ShowWelcomeWindow();
    EXPECT_EQ(WelcomeWindows().size(), 2u);
    // The loop walks a copy of the list, so windows closing during it do not disturb it. IDCANCEL
    // is sent as a command, the way a Cancel button would.
    for (CEvaluationDialog* dialog : WelcomeWindows()) dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
    ScriptRunToQuiescence();
    EXPECT_TRUE(WelcomeWindows().empty());
}

} // namespace

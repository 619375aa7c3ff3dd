// Message maps: which entry a message reaches, reflection to the control first, base-class maps and the idle
// update of commands' controls.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/mfc/afxwin.h"

namespace {

// The tests send messages to a small window tree and compare two things: which handlers ran, in
// which order, and what SendMessage answered. The handlers of the parent, its base class and the
// reflecting control all write to this one log, so a message that passes from control to parent
// shows as consecutive entries. The log is static and outlives each test; the fixture clears it
// before and after building the windows, and the table test again before each case.
std::vector<std::string>& HandlerLog()
{
    static std::vector<std::string> log;
    return log;
}

constexpr UINT WM_APP_PING = WM_USER + 7;
// Subtracting from 0U wraps to a large unsigned value, the form in which the system defines its
// own NM_ codes.
constexpr UINT NM_SWALLOWED = 0U - 2000U; // a control code the control handles alone
constexpr UINT NM_SHARED = 0U - 2001U;    // a control code the control may pass on

// A control that sees its own notifications first.
class ReflectingControl : public CWnd {
public:
    BOOL passOn = FALSE;

protected:
    BOOL OnShared(NMHDR*, LRESULT* result)
    {
        HandlerLog().push_back("control shared");
        *result = 7;
        // TRUE ends the route at the control, FALSE lets the parent's entry run as well. The
        // answer is 7 in both cases, because the parent's OnShared leaves result untouched.
        return !passOn;
    }
    // A handler entered with ON_NOTIFY_REFLECT returns nothing and counts as having dealt with the
    // notification, so the parent does not hear of it.
    void OnSwallowed(NMHDR*, LRESULT*) { HandlerLog().push_back("control swallowed"); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ReflectingControl, CWnd)
ON_NOTIFY_REFLECT_EX(NM_SHARED, OnShared)
ON_NOTIFY_REFLECT(NM_SWALLOWED, OnSwallowed)
END_MESSAGE_MAP()

// A base class whose map the derived class's map chains to.
class BaseWindow : public CWnd {
protected:
    void OnBaseCommand() { HandlerLog().push_back("base 600"); }
    void OnOverridden() { HandlerLog().push_back("base 601"); }
    DECLARE_MESSAGE_MAP()
};

// Command 600 is found only here and reached through the chain; 601 has an entry in the derived
// map too, which is searched first.
BEGIN_MESSAGE_MAP(BaseWindow, CWnd)
ON_COMMAND(600, OnBaseCommand)
ON_COMMAND(601, OnOverridden)
END_MESSAGE_MAP()

class MappedWindow : public BaseWindow {
public:
    // Decides what OnUpdate300 answers, so a test can change the wanted state between two idle
    // passes.
    BOOL enableUpdated = FALSE;

protected:
    void OnSize(UINT type, int cx, int cy)
    {
        HandlerLog().push_back("size " + std::to_string(type) + " " + std::to_string(cx) + "x" + std::to_string(cy));
    }
    void OnHundred() { HandlerLog().push_back("command 100"); }
    // One handler serves the ids 200 to 209, both ends included, and learns from its argument
    // which one was sent.
    void OnRange(UINT id) { HandlerLog().push_back("range " + std::to_string(id)); }
    void OnClicked() { HandlerLog().push_back("clicked 300"); }
    void OnNotified(NMHDR* header, LRESULT* result)
    {
        HandlerLog().push_back("notify " + std::to_string(header->idFrom));
        *result = 3;
    }
    void OnShared(NMHDR*, LRESULT*) { HandlerLog().push_back("parent shared"); }
    // This handler is there to be bypassed: if the reflected notification came through, "parent
    // swallowed" would appear in the log.
    void OnSwallowed(NMHDR*, LRESULT*) { HandlerLog().push_back("parent swallowed"); }
    void OnDerived601() { HandlerLog().push_back("derived 601"); }
    LRESULT OnPing(WPARAM wParam, LPARAM lParam)
    {
        HandlerLog().push_back("ping " + std::to_string(wParam) + " " + std::to_string(lParam));
        return 99;
    }
    // OnIdle sends this message to the main window. Its wParam says whether controls without any
    // command handler are to be disabled, and is passed on as it came.
    LRESULT OnIdleUpdate(WPARAM wParam, LPARAM)
    {
        UpdateDialogControls(this, static_cast<BOOL>(wParam));
        return 0;
    }
    void OnUpdate300(CCmdUI* update) { update->Enable(enableUpdated); }
    void OnUpdate302(CCmdUI* update) { update->SetCheck(1); }
    DECLARE_MESSAGE_MAP()
};

// Entries of this map are tried before those of BaseWindow. The control with id 500 has entries
// here for both of its codes, so the tests can tell whether reflection stopped them.
BEGIN_MESSAGE_MAP(MappedWindow, BaseWindow)
ON_WM_SIZE()
ON_COMMAND(100, OnHundred)
ON_COMMAND_RANGE(200, 209, OnRange)
ON_BN_CLICKED(300, OnClicked)
ON_NOTIFY(NM_CLICK, 400, OnNotified)
ON_NOTIFY(NM_SHARED, 500, OnShared)
ON_NOTIFY(NM_SWALLOWED, 500, OnSwallowed)
ON_COMMAND(601, OnDerived601)
ON_MESSAGE(WM_APP_PING, OnPing)
ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdate)
ON_UPDATE_COMMAND_UI(300, OnUpdate300)
ON_UPDATE_COMMAND_UI(302, OnUpdate302)
END_MESSAGE_MAP()

class MessageMapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HandlerLog().clear();
        ASSERT_TRUE(window.CreateEx(0, AfxRegisterWndClass(0), L"Mapped", WS_OVERLAPPEDWINDOW, 10, 10, 300, 200,
                                    nullptr, nullptr));
        ASSERT_TRUE(button300.Create(L"Go", BS_PUSHBUTTON | WS_VISIBLE, CRect(5, 5, 60, 25), &window, 300));
        ASSERT_TRUE(button301.Create(L"Stop", BS_PUSHBUTTON | WS_VISIBLE, CRect(5, 30, 60, 50), &window, 301));
        ASSERT_TRUE(check302.Create(L"Keep", BS_CHECKBOX | WS_VISIBLE, CRect(5, 55, 60, 75), &window, 302));
        ASSERT_TRUE(button205.Create(L"Range", BS_PUSHBUTTON | WS_VISIBLE, CRect(5, 80, 60, 100), &window, 205));
        ASSERT_TRUE(
            control.Create(AfxRegisterWndClass(0), L"", WS_CHILD | WS_VISIBLE, CRect(70, 5, 120, 25), &window, 500));
        // Creating the window can itself send WM_SIZE, which OnSize logs; without this second
        // clearing a test could start with a stray entry.
        HandlerLog().clear();
    }
    void TearDown() override
    {
        // One test destroys the window itself, after which the handle is null and there is nothing
        // left to do here.
        if (window.GetSafeHwnd() != nullptr) window.DestroyWindow();
        ScriptRunToQuiescence();
    }

public:
    LRESULT Notify(UINT id, UINT code, HWND from)
    {
        // The header may live on the stack because SendMessage returns only after the handlers are
        // done. The from handle chooses the control that is offered the notification first, while
        // id and code choose the parent's entry.
        NMHDR header{from, id, code};
        return window.SendMessage(WM_NOTIFY, id, reinterpret_cast<LPARAM>(&header));
    }

public:
    MappedWindow window;
    CButton button300, button301, check302, button205;
    ReflectingControl control;
};

} // namespace

TEST_F(MessageMapTest, EachMessageReachesTheEntryOfItsKind)
{
    struct Case {
        const char* what;
        std::function<LRESULT(MessageMapTest&)> send;
        std::vector<std::string> reached;
        // A notification or message answers with what its handler set or returned, and an
        // unhandled command with 0.
        LRESULT answer; // a handled command answers 1
    };
    const Case cases[] = {
        {"window message",
         [](MessageMapTest& t) { return t.window.SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(120, 80)); },
         {"size 0 120x80"},
         0},
        {"any message", [](MessageMapTest& t) { return t.window.SendMessage(WM_APP_PING, 4, 5); }, {"ping 4 5"}, 99},
        {"command",
         [](MessageMapTest& t) { return t.window.SendMessage(WM_COMMAND, MAKEWPARAM(100, 0), 0); },
         {"command 100"},
         1},
        {"first of a command range",
         [](MessageMapTest& t) { return t.window.SendMessage(WM_COMMAND, 200, 0); },
         {"range 200"},
         1},
        {"last of a command range",
         [](MessageMapTest& t) { return t.window.SendMessage(WM_COMMAND, 209, 0); },
         {"range 209"},
         1},
        {"past a command range", [](MessageMapTest& t) { return t.window.SendMessage(WM_COMMAND, 210, 0); }, {}, 0},
        {"button clicked",
         [](MessageMapTest& t) {
             return t.window.SendMessage(WM_COMMAND, MAKEWPARAM(300, BN_CLICKED),
                                         reinterpret_cast<LPARAM>(t.button300.GetSafeHwnd()));
         },
         {"clicked 300"},
         1},
        {"another notification of that button",
         [](MessageMapTest& t) {
             // The high word of wParam carries the notification code. The id matches the entry for
             // button 300, but BN_SETFOCUS is not BN_CLICKED, so nothing runs.
             return t.window.SendMessage(WM_COMMAND, MAKEWPARAM(300, BN_SETFOCUS),
                                         reinterpret_cast<LPARAM>(t.button300.GetSafeHwnd()));
         },
         {},
         0},
        {"notify",
         [](MessageMapTest& t) { return t.Notify(400, NM_CLICK, t.button301.GetSafeHwnd()); },
         {"notify 400"},
         3},
        {"base-class map", [](MessageMapTest& t) { return t.window.SendMessage(WM_COMMAND, 600, 0); }, {"base 600"}, 1},
        {"derived entry hides the base's",
         [](MessageMapTest& t) { return t.window.SendMessage(WM_COMMAND, 601, 0); },
         {"derived 601"},
         1},
        {"reflected: the control answers alone",
         [](MessageMapTest& t) { return t.Notify(500, NM_SWALLOWED, t.control.GetSafeHwnd()); },
         {"control swallowed"},
         0},
        {"reflected _EX answering TRUE",
         [](MessageMapTest& t) { return t.Notify(500, NM_SHARED, t.control.GetSafeHwnd()); },
         {"control shared"},
         7},
        {"reflected _EX answering FALSE: then the parent",
         [](MessageMapTest& t) {
             t.control.passOn = TRUE;
             return t.Notify(500, NM_SHARED, t.control.GetSafeHwnd());
         },
         {"control shared", "parent shared"},
         7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HandlerLog().clear();
        // One case sets passOn to TRUE; resetting it here keeps the cases independent of their
        // order.
        control.passOn = FALSE;
        EXPECT_EQ(c.send(*this), c.answer);
        EXPECT_EQ(HandlerLog(), c.reached);
    }
}

TEST_F(MessageMapTest, OnCmdMsgAnswersWhetherAHandlerExistsWithoutCallingIt)
{
    AFX_CMDHANDLERINFO info{};
    // Given an info structure, OnCmdMsg only looks for the entry and names its target. 205 falls
    // in the range 200 to 209, 301 has no entry, and 600 is found through the base map.
    EXPECT_TRUE(window.OnCmdMsg(205, CN_COMMAND, nullptr, &info));
    EXPECT_EQ(info.pTarget, &window);
    EXPECT_FALSE(window.OnCmdMsg(301, CN_COMMAND, nullptr, &info));
    EXPECT_TRUE(window.OnCmdMsg(600, CN_COMMAND, nullptr, &info));
    EXPECT_TRUE(HandlerLog().empty());
}

TEST_F(MessageMapTest, AtIdleTheCommandsControlsAskForTheirState)
{
    CWinApp app(L"Relief");
    // OnIdle finds the window to update through this pointer. It is set back to null at the end,
    // before app is destroyed, as the window belongs to the fixture.
    app.m_pMainWnd = &window;
    window.ShowWindow(SW_SHOW);
    window.enableUpdated = FALSE;
    // The count 0 marks the first idle call, the one in which MFC updates the command controls.
    EXPECT_TRUE(app.OnIdle(0));
    EXPECT_FALSE(button300.IsWindowEnabled()); // its update handler disabled it
    EXPECT_FALSE(button301.IsWindowEnabled()); // no handler at all: a push button goes grey
    EXPECT_TRUE(button205.IsWindowEnabled());  // a command range handles it
    // Its update handler sets the check mark, although 302 has no command entry.
    EXPECT_EQ(check302.GetCheck(), 1);
    window.enableUpdated = TRUE;
    app.OnIdle(0);
    EXPECT_TRUE(button300.IsWindowEnabled());
    // A hidden main window is not updated.
    window.ShowWindow(SW_HIDE);
    window.enableUpdated = FALSE;
    app.OnIdle(0);
    // The handler would now disable the button, so finding it still enabled shows that the update
    // did not run.
    EXPECT_TRUE(button300.IsWindowEnabled());
    app.m_pMainWnd = nullptr;
}

TEST_F(MessageMapTest, AWindowObjectIsFoundFromItsHandleUntilTheWindowGoes)
{
    // The handle is copied first because the object's own becomes null once the window is
    // destroyed.
    const HWND handle = window.GetSafeHwnd();
    EXPECT_EQ(CWnd::FromHandlePermanent(handle), &window);
    EXPECT_EQ(CWnd::FromHandlePermanent(button300.GetSafeHwnd()), &button300);
    EXPECT_EQ(button300.GetParent(), &window);
    window.DestroyWindow();
    EXPECT_EQ(window.GetSafeHwnd(), nullptr);
    // Child windows go with their parent, and their objects lose their handles too.
    EXPECT_EQ(button300.GetSafeHwnd(), nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(handle), nullptr);
    // OnPing would have answered 99 and written to the log; 0 and an empty log show that the old
    // handle reaches no object.
    EXPECT_EQ(::SendMessageW(handle, WM_APP_PING, 1, 2), 0);
    EXPECT_TRUE(HandlerLog().empty());
}

// The windows on the X display, fed with X input as the server delivers a
// person's: events sent from a second connection arrive together, before the
// interface thread takes any of them, as they do when it is busy. The tests
// move the keyboard and read who has it: they run on an X server of their
// process's own, never on one other test processes share.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/message_queue.h"
#include "platform/win32/windows.h"
#include "platform/win32/x_desktop.h"
#include "platform/win32/x_display.h"
#include "window_support.h"
#include "x_server.h"

// After ours: X11's macros (Bool, Status) would change what ours declare.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

using kestrova_test::kXWaitCeilingSeconds;
using kestrova_test::PrivateXServer;
using win32_test::Pump;
using win32_test::WindowText;

constexpr const char* kKeyboardSuite = "XDesktopInput";

// The screen of this process's keyboard tests. The process has one connection to the X display, opened at its
// first use to the display DISPLAY names: the server is started, and DISPLAY set to it, before any test runs, in a
// process that runs one of them (CTest's shards deal the tests out among processes).
class KeyboardScreen : public ::testing::Environment {
public:
    void SetUp() override
    {
        // Once a process (--gtest_repeat sets up again): its connection stays with the first.
        if (!s_name.empty() || std::getenv("DISPLAY") == nullptr || !RunsAny(kKeyboardSuite)) return;
        PrivateXServer server;
        // The screen scripts/test gives the other tests.
        if (!server.Start("1024x768x24")) FAIL() << "Xvfb did not start for the keyboard tests";
        s_name = server.Name();
        setenv("DISPLAY", s_name.c_str(), 1);
        server.EndWithProcess();
    }
    // The display's name, empty when none was started.
    static const std::string& Name() { return s_name; }

private:
    static bool RunsAny(const char* suite)
    {
        const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
        for (int k = 0; k < unit.total_test_suite_count(); ++k) {
            const ::testing::TestSuite& s = *unit.GetTestSuite(k);
            if (std::string(s.name()) == suite && s.test_to_run_count() > 0) return true;
        }
        return false;
    }
    static std::string s_name;
};

std::string KeyboardScreen::s_name;
::testing::Environment* const keyboardScreen = ::testing::AddGlobalTestEnvironment(new KeyboardScreen);

// Two edits side by side in a captioned window; the first has the focus.
constexpr int kEditTop = 20, kEditHeight = 24, kFirstLeft = 10, kSecondLeft = 160, kEditWidth = 120;

// One step of a person's input: a click at an edit (0 the first, 1 the second), or a letter typed.
struct Step {
    int clickEdit = -1;
    char letter = 0;
};

struct FocusCase {
    const char* name;
    std::vector<Step> steps;
    std::wstring first, second; // the edits' texts after
};

// Keys sent as the server delivers them to a window: a key press and release each.
void SendKeys(Display* user, unsigned long window, const std::string& letters)
{
    for (char letter : letters) {
        XEvent event{};
        event.xkey.keycode = XKeysymToKeycode(user, XK_a + (letter - 'a'));
        event.xkey.same_screen = True;
        event.xkey.window = window;
        event.type = KeyPress;
        XSendEvent(user, window, False, NoEventMask, &event);
        event.type = KeyRelease;
        XSendEvent(user, window, False, NoEventMask, &event);
    }
}

class XDesktopInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (GetXDisplay() == nullptr) GTEST_SKIP() << "no X display";
        ASSERT_EQ(DisplayString(GetXDisplay()), KeyboardScreen::Name())
            << "the keyboard tests share their X server with other test processes";
        SetInterfaceThreadId(GetCurrentThreadId());
        user = XOpenDisplay(nullptr);
        ASSERT_NE(user, nullptr);
        frame = CreateWindowExW(0, win32_test::RecordingClass::Name(), L"Typing", WS_OVERLAPPED | WS_CAPTION, 40, 40,
                                320, 120, nullptr, nullptr, nullptr, nullptr);
        for (int i = 0; i < 2; ++i)
            edits[i] =
                CreateWindowExW(0, L"Edit", L"", WS_CHILD | WS_VISIBLE | WS_BORDER, i == 0 ? kFirstLeft : kSecondLeft,
                                kEditTop, kEditWidth, kEditHeight, frame, nullptr, nullptr, nullptr);
        ShowWindow(frame, SW_SHOW);
        SetFocus(edits[0]);
        ASSERT_TRUE(XDesktopStart(nullptr));
        Settle();
        shown = XDesktopWindowOf(frame);
        ASSERT_NE(shown, 0u);
    }
    void TearDown() override
    {
        XDesktopStop();
        if (frame != nullptr) DestroyWindow(frame);
        Pump();
        if (user != nullptr) XCloseDisplay(user);
        SetInterfaceThreadId(0);
    }

    // Everything sent so far reaches the host's connection, and the interface thread takes all of it; what that
    // asked of the server (a window made, the keyboard moved) is done before the test's next request, which may
    // name that window: the server takes each connection's requests in turn, the host's not first.
    void Settle()
    {
        do {
            if (user != nullptr) XSync(user, False);
            XSync(GetXDisplay(), False);
            for (int round = 0; round < 10000 && (Pump() > 0 || XQLength(GetXDisplay()) > 0); ++round) {}
            XSync(GetXDisplay(), False);
        } while (XQLength(GetXDisplay()) > 0);
    }

    // Waits until the server has handed the keyboard to the X window, as the person's side of the display sees
    // it, bringing the windows up to date each time when `settling` (else only what the host asked of the server
    // is done); the window with the keyboard then, or at the ceiling.
    Window KeyboardOnceWith(Window expected, bool settling)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(kXWaitCeilingSeconds);
        Window focus = 0;
        int revert = 0;
        for (;;) {
            if (settling)
                Settle();
            else
                XSync(GetXDisplay(), False);
            XGetInputFocus(user, &focus, &revert);
            if (focus == expected || std::chrono::steady_clock::now() > end) return focus;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    void Send(XEvent event)
    {
        event.xany.window = shown;
        XSendEvent(user, shown, False, NoEventMask, &event);
    }
    void Click(int edit)
    {
        XEvent event{};
        event.xbutton.x = (edit == 0 ? kFirstLeft : kSecondLeft) + kEditWidth / 2;
        event.xbutton.y = kEditTop + kEditHeight / 2;
        event.xbutton.button = Button1;
        event.xbutton.same_screen = True;
        event.type = ButtonPress;
        Send(event);
        event.type = ButtonRelease;
        event.xbutton.state = Button1Mask;
        Send(event);
    }
    void Type(char letter) { SendKeys(user, shown, std::string(1, letter)); }
    // A captioned pop-up of the frame over it, not shown yet: a dialog or a sheet.
    HWND PopUp(const wchar_t* title)
    {
        return CreateWindowExW(0, win32_test::RecordingClass::Name(), title, WS_POPUP | WS_CAPTION, 60, 60, 200, 80,
                               frame, nullptr, nullptr, nullptr);
    }
    // The frame's second edit empty and with the focus, the pointer off every window: typing can only go where the
    // keyboard was handed.
    void TypingInTheSecondEditPointerAway()
    {
        for (HWND edit : edits) SetWindowTextW(edit, L"");
        SetFocus(edits[1]);
        Settle();
        XWarpPointer(user, None, DefaultRootWindow(user), 0, 0, 0, 0, 900, 700);
    }

    Display* user = nullptr; // the server's side: where a person's input comes from
    HWND frame = nullptr;
    HWND edits[2] = {};
    unsigned long shown = 0;
};

// A click moves the focus when the interface thread handles it, so the keys after it go where it put the focus,
// however many of them came before the thread took the click.
TEST_F(XDesktopInput, KeysGoWhereTheClickBeforeThemPutTheFocus)
{
    const std::vector<FocusCase> cases = {
        {"a click on the second edit, then typing", {{1, 0}, {-1, 'a'}, {-1, 'b'}}, L"", L"ab"},
        {"typing, a click on the second, typing", {{-1, 'x'}, {1, 0}, {-1, 'y'}}, L"x", L"y"},
        {"the second, the first, the second in turn",
         {{1, 0}, {-1, 'c'}, {0, 0}, {-1, 'd'}, {1, 0}, {-1, 'e'}},
         L"d",
         L"ce"},
    };
    for (const FocusCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (HWND edit : edits) SetWindowTextW(edit, L"");
        SetFocus(edits[0]);
        Settle();
        for (const Step& step : c.steps) {
            if (step.clickEdit >= 0)
                Click(step.clickEdit);
            else
                Type(step.letter);
        }
        Settle();
        EXPECT_EQ(WindowText(edits[0]), c.first);
        EXPECT_EQ(WindowText(edits[1]), c.second);
    }
}

// Bringing the screen up to date asks the server things, and reading a reply takes the events that came before
// it off the connection into Xlib's own queue, where the connection's watcher cannot see them. A person's input
// read that way is taken before the interface thread waits: the key below (put into that queue while the screen
// is updated, as reading a reply puts it there) is typed at once, though nothing else ever comes.
TEST_F(XDesktopInput, InputReadWhileTheScreenIsUpdatedIsTakenBeforeTheThreadWaits)
{
    SetWindowTextW(edits[0], L"");
    SetFocus(edits[0]);
    Settle();
    static XEvent read;
    static bool pending = false;
    static WNDPROC original = nullptr;
    read = XEvent{};
    read.xkey.type = KeyPress;
    read.xkey.display = GetXDisplay();
    read.xkey.window = shown;
    read.xkey.keycode = XKeysymToKeycode(GetXDisplay(), XK_q);
    read.xkey.same_screen = True;
    // The screen's update asks the frame its title: the key is read then.
    original = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(frame, GWLP_WNDPROC));
    SetWindowLongPtrW(frame, GWLP_WNDPROC,
                      reinterpret_cast<LONG_PTR>(+[](HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
                          if (message == WM_GETTEXT && pending) {
                              pending = false;
                              XPutBackEvent(GetXDisplay(), &read);
                          }
                          return CallWindowProcW(original, window, message, wParam, lParam);
                      }));
    pending = true;
    const uint64_t start = GetRealTickCount();
    const bool arrived = WaitMessageUntil(start + 3000) != FALSE;
    const uint64_t waited = GetRealTickCount() - start;
    for (int round = 0; round < 100 && (Pump() > 0 || XQLength(GetXDisplay()) > 0); ++round) {}
    SetWindowLongPtrW(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
    EXPECT_FALSE(pending) << "the screen was not brought up to date";
    EXPECT_TRUE(arrived);
    EXPECT_LT(waited, 1000u) << "the thread waited with the key in Xlib's queue";
    EXPECT_EQ(WindowText(edits[0]), L"q");
}

// GetInputState counts a click's press and release and a key the server has sent to the host before the interface
// thread has read them, and no longer once they have been taken; a move and the wheel are no button or key.
TEST_F(XDesktopInput, InputStateCountsPressesAndKeysTheServerSentBeforeTheThreadTakesThem)
{
    const struct {
        const char* name;
        int type;
        unsigned int button;
        bool counts;
    } cases[] = {
        {"a move", MotionNotify, 0, false},
        {"the wheel", ButtonPress, Button4, false},
        {"a press", ButtonPress, Button1, true},
        {"a release", ButtonRelease, Button1, true},
        {"a key", KeyPress, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Settle();
        EXPECT_FALSE(GetInputState());
        XEvent event{};
        event.type = c.type;
        event.xbutton.x = kSecondLeft + kEditWidth / 2;
        event.xbutton.y = kEditTop + kEditHeight / 2;
        event.xbutton.button = c.button;
        event.xbutton.state = c.type == ButtonRelease ? Button1Mask : 0;
        event.xbutton.same_screen = True;
        if (c.type == KeyPress) event.xkey.keycode = XKeysymToKeycode(user, XK_z);
        Send(event);
        // The server has sent it; the host has read nothing since.
        XSync(user, False);
        EXPECT_EQ(GetInputState() != FALSE, c.counts);
        Settle();
        EXPECT_FALSE(GetInputState()) << "taken, it waits no longer";
    }
}

// A click on another window of ours gives its edit the focus, while the display's keyboard stays with the frame
// until the host has moved it there: the keys that still come to the frame are the clicked window's, as the
// click left the focus (without a window manager, a person typing at once after a click).
TEST_F(XDesktopInput, KeysStillComingToTheFrameAfterAClickOnAnotherWindowAreThatWindows)
{
    for (HWND edit : edits) SetWindowTextW(edit, L"");
    SetFocus(edits[0]);
    HWND other = CreateWindowExW(0, win32_test::RecordingClass::Name(), L"Other", WS_POPUP | WS_CAPTION | WS_VISIBLE,
                                 420, 40, 200, 80, nullptr, nullptr, nullptr, nullptr);
    HWND inside =
        CreateWindowExW(0, L"Edit", L"", WS_CHILD | WS_VISIBLE, 10, 10, 100, 24, other, nullptr, nullptr, nullptr);
    Settle();
    const unsigned long otherShown = XDesktopWindowOf(other);
    ASSERT_NE(otherShown, 0u);
    XEvent event{};
    event.xbutton.window = otherShown;
    event.xbutton.x = 20;
    event.xbutton.y = 20;
    event.xbutton.button = Button1;
    event.xbutton.same_screen = True;
    event.type = ButtonPress;
    XSendEvent(user, otherShown, False, NoEventMask, &event);
    event.type = ButtonRelease;
    event.xbutton.state = Button1Mask;
    XSendEvent(user, otherShown, False, NoEventMask, &event);
    SendKeys(user, shown, "ok");
    Settle();
    EXPECT_EQ(WindowText(inside), L"ok");
    EXPECT_EQ(WindowText(edits[0]), L"");
    DestroyWindow(other);
    Settle();
}

// A key that opens a modal dialog (its owner disabled, the focus in its edit) is followed by typing that comes to
// the owner before the dialog shows: the typing is the dialog's, none of it lost, and no key stays down.
TEST_F(XDesktopInput, TypingAfterTheKeyThatOpensAModalDialogIsTheDialogs)
{
    for (HWND edit : edits) SetWindowTextW(edit, L"");
    SetFocus(edits[0]);
    Settle();
    static HWND dialog = nullptr, inside = nullptr, owner = nullptr;
    static WNDPROC original = nullptr;
    owner = frame;
    original = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(edits[0], GWLP_WNDPROC));
    SetWindowLongPtrW(edits[0], GWLP_WNDPROC,
                      reinterpret_cast<LONG_PTR>(+[](HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
                          if (message == WM_KEYDOWN && wParam == 'M' && dialog == nullptr) {
                              dialog = CreateWindowExW(0, win32_test::RecordingClass::Name(), L"Modal",
                                                       WS_POPUP | WS_CAPTION | WS_VISIBLE, 60, 60, 200, 80, owner,
                                                       nullptr, nullptr, nullptr);
                              inside = CreateWindowExW(0, L"Edit", L"", WS_CHILD | WS_VISIBLE, 10, 10, 100, 24, dialog,
                                                       nullptr, nullptr, nullptr);
                              EnableWindow(owner, FALSE);
                              SetFocus(inside);
                              return LRESULT{0};
                          }
                          if ((message == WM_KEYDOWN || message == WM_CHAR) && dialog != nullptr) return LRESULT{0};
                          return CallWindowProcW(original, window, message, wParam, lParam);
                      }));
    SendKeys(user, shown, "mab");
    Settle();
    SetWindowLongPtrW(edits[0], GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
    ASSERT_NE(dialog, nullptr) << "the key did not open the dialog";
    EXPECT_EQ(WindowText(inside), L"ab");
    EXPECT_EQ(WindowText(edits[0]), L"");
    for (int key : {'M', 'A', 'B'}) EXPECT_GE(GetKeyState(key), 0) << static_cast<char>(key) << " stays down";
    EnableWindow(frame, TRUE);
    DestroyWindow(dialog);
    dialog = inside = nullptr;
    Settle();
}

// A dialog over the frame has the keyboard (it shows, and the focus is in its edit); when it goes, with no window
// manager to hand the keyboard on, the frame gets it back, and its focus is where it was: typing goes on there,
// wherever the pointer is (here: off every window).
TEST_F(XDesktopInput, WhenTheWindowWithTheKeyboardGoesItsOwnerTypesOnWhereItWas)
{
    TypingInTheSecondEditPointerAway();
    HWND dialog = PopUp(L"Dialog");
    HWND inside =
        CreateWindowExW(0, L"Edit", L"", WS_CHILD | WS_VISIBLE, 10, 10, 100, 24, dialog, nullptr, nullptr, nullptr);
    ShowWindow(dialog, SW_SHOW);
    SetFocus(inside);
    Settle();
    ASSERT_EQ(KeyboardOnceWith(XDesktopWindowOf(dialog), true), XDesktopWindowOf(dialog))
        << "the dialog shown has not the keyboard";
    DestroyWindow(dialog);
    // The keyboard handed on when the screen is brought up to date, then the frame told that it has it.
    const Window focus = KeyboardOnceWith(shown, true);
    Settle();
    EXPECT_EQ(focus, shown) << "the keyboard went to " << focus;
    EXPECT_EQ(GetFocus(), edits[1]);
    // Typed as the server sends it: to the window with the keyboard.
    SendKeys(user, focus, "z");
    Settle();
    EXPECT_EQ(WindowText(edits[1]), L"z");
}

// A sheet that closes to start a step under a modal progress dialog goes while its owner is disabled, and the
// progress may end before it ever shows (a quick step on a busy machine): no window could take the keyboard when the
// sheet went. The frame gets it once it is enabled again, and typing goes on there wherever the pointer is.
TEST_F(XDesktopInput, TheKeyboardOfAWindowThatWentWhileItsOwnerWasDisabledGoesToTheOwnerWhenEnabled)
{
    TypingInTheSecondEditPointerAway();
    HWND sheet = PopUp(L"Sheet");
    ShowWindow(sheet, SW_SHOW);
    Settle();
    ASSERT_EQ(KeyboardOnceWith(XDesktopWindowOf(sheet), true), XDesktopWindowOf(sheet))
        << "the sheet shown has not the keyboard";
    EnableWindow(frame, FALSE);
    DestroyWindow(sheet);
    Settle();
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(user, &focus, &revert);
    EXPECT_NE(focus, shown) << "a disabled window took the keyboard";
    EnableWindow(frame, TRUE);
    focus = KeyboardOnceWith(shown, true);
    Settle();
    ASSERT_EQ(focus, shown) << "the keyboard went to " << focus;
    SendKeys(user, focus, "q");
    Settle();
    EXPECT_EQ(WindowText(edits[1]), L"q");
}

// A modal dialog that ends leaves the screen at once, before the thread takes another message (what follows it
// may keep the thread busy a long while: a progress dialog's Abort must not show meanwhile), and its keyboard goes
// to its owner as soon as the owner is enabled again, as a modal dialog ends: hidden, its owner enabled, destroyed.
TEST_F(XDesktopInput, AnEndedModalDialogLeavesTheScreenAtOnceAndItsOwnerHasTheKeyboard)
{
    HWND dialog = PopUp(L"Dialog");
    EnableWindow(frame, FALSE);
    ShowWindow(dialog, SW_SHOW);
    Settle();
    const unsigned long x = XDesktopWindowOf(dialog);
    ASSERT_NE(x, 0u);
    ASSERT_EQ(KeyboardOnceWith(x, true), x) << "the dialog shown has not the keyboard";
    // Whether the server still holds the X window, asked from the person's side.
    const auto onScreen = [this](unsigned long window) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        XSync(GetXDisplay(), False);
        XQueryTree(user, DefaultRootWindow(user), &root, &parent, &children, &count);
        const bool found = std::find(children, children + count, window) != children + count;
        if (children != nullptr) XFree(children);
        return found;
    };
    ShowWindow(dialog, SW_HIDE);
    EXPECT_FALSE(onScreen(x)) << "the hidden dialog waits for the thread to take a message";
    EnableWindow(frame, TRUE);
    // Handed over by the enabling itself: the thread takes no message meanwhile.
    EXPECT_EQ(KeyboardOnceWith(shown, false), shown) << "the owner enabled again has not the keyboard";
    DestroyWindow(dialog);
    Settle();
    // The same for a window destroyed while it shows.
    dialog = PopUp(L"Dialog");
    ShowWindow(dialog, SW_SHOW);
    Settle();
    const unsigned long y = XDesktopWindowOf(dialog);
    ASSERT_NE(y, 0u);
    DestroyWindow(dialog);
    EXPECT_FALSE(onScreen(y)) << "the destroyed dialog waits for the thread to take a message";
    Settle();
}

// A request the server refuses (here, stacking a window against one that is no sibling, as a window manager's
// reparenting makes it) is said and passed over: the process goes on with its connection.
TEST(XDisplayErrors, ARefusedRequestIsSaidAndNeverEndsTheProcess)
{
    Display* display = GetXDisplay();
    if (display == nullptr) GTEST_SKIP() << "no X display";
    const Window root = DefaultRootWindow(display);
    const Window parent = XCreateSimpleWindow(display, root, 0, 0, 20, 20, 0, 0, 0);
    const Window child = XCreateSimpleWindow(display, parent, 0, 0, 10, 10, 0, 0, 0);
    const Window other = XCreateSimpleWindow(display, root, 0, 0, 20, 20, 0, 0, 0);
    testing::internal::CaptureStderr();
    XWindowChanges changes{};
    changes.sibling = other;
    changes.stack_mode = Above;
    XConfigureWindow(display, child, CWSibling | CWStackMode, &changes);
    XSync(display, False);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("refused X_ConfigureWindow"), std::string::npos) << said;
    EXPECT_NE(said.find("BadMatch"), std::string::npos) << said;
    // The connection still serves.
    XWindowAttributes attributes{};
    EXPECT_NE(XGetWindowAttributes(display, other, &attributes), 0);
    XDestroyWindow(display, other);
    XDestroyWindow(display, parent);
    XSync(display, False);
}

} // namespace

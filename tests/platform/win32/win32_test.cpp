/*
 * Exercises the Win32-style calls that the program relies on: progress bars, message boxes and
 * beeps, the message queue, heaps, local time, string resources and the version query. Most tests
 * call the API directly and check return values as well as effects. Boxes and beeps are caught by
 * observer callbacks that append to file-level vectors, or by capturing standard error when no
 * observer is set. Observers and queued messages outlive a single call, so the tests that install
 * or post them also remove them before ending.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/heap.h"
#include "platform/win32/local_time.h"
#include "platform/win32/message_box.h"
#include "platform/win32/message_queue.h"
#include "platform/win32/os_version.h"
#include "platform/win32/controls.h"
#include "platform/win32/window.h"
#include "window_support.h"
#include "platform/win32/resource_strings.h"

namespace {

// A progress bar with no parent, as a status bar or a test makes one.
HWND MakeProgressBar()
{
    // The caller owns the window and must destroy it, as there is no parent to do so.
    return CreateWindowExW(0, PROGRESS_CLASS, nullptr, 0, 0, 0, 100, 10, nullptr, nullptr, nullptr, nullptr);
}

} // namespace

TEST(ProgressBar, StartsAsTheStandardControl)
{
    HWND bar = MakeProgressBar();
    ASSERT_NE(bar, nullptr);
    PBRANGE range{};
    // With TRUE the message returns the low limit, here 0, and also fills the structure with both
    // limits.
    EXPECT_EQ(SendMessageW(bar, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range)), 0);
    EXPECT_EQ(range.iLow, 0);
    EXPECT_EQ(range.iHigh, 100);
    EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 0);
    // Setting a step answers with the previous one, so this reads the default of 10 while
    // replacing it.
    EXPECT_EQ(SendMessageW(bar, PBM_SETSTEP, 1, 0), 10); // the old step
    DestroyWindow(bar);
}

TEST(ProgressBar, AnswersMessagesWithOldValuesAndKeepsPositionInRange)
{
    HWND bar = MakeProgressBar();
    struct Case {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        LRESULT answer;
        int position;
    };
    // The rows run in order on one bar, so each starts from the state its predecessors left. After
    // the range becomes 10 to 50 and the step 15, three steps from 10 go to 25, then 40, then back
    // to 10, because 55 is past the maximum. Adding or moving a row changes the answers expected
    // after it.
    const Case cases[] = {
        {PBM_SETRANGE, 0, MAKELPARAM(10, 50), MAKELPARAM(0, 100), 10}, // position pulled into range
        {PBM_SETPOS, 30, 0, 10, 30},
        {PBM_SETPOS, 80, 0, 30, 50},  // clamped to the maximum
        {PBM_SETPOS, 5, 0, 50, 10},   // clamped to the minimum
        {PBM_SETSTEP, 15, 0, 10, 10}, // answers the old step
        {PBM_STEPIT, 0, 0, 10, 25},
        {PBM_STEPIT, 0, 0, 25, 40},
        {PBM_STEPIT, 0, 0, 40, 10}, // past the maximum: wraps to the minimum
        {PBM_DELTAPOS, 7, 0, 10, 17},
        {PBM_SETRANGE32, 0, 5000, MAKELPARAM(10, 50), 17},
        {PBM_SETBARCOLOR, 0, RGB(1, 2, 3), static_cast<LRESULT>(CLR_DEFAULT), 17},
        {PBM_SETBARCOLOR, 0, RGB(4, 5, 6), RGB(1, 2, 3), 17},
        {WM_USER + 99, 0, 0, 0, 17}, // unknown messages change nothing
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SendMessageW(bar, c.message, c.wParam, c.lParam), c.answer) << c.message;
        // Reading the position after every message also shows that those unrelated to it, such as
        // a colour change, leave it alone.
        EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), c.position) << c.message;
    }
    // FALSE asks for the high limit, and the null pointer means no structure is filled. The value
    // 5000 comes from the 32-bit range row.
    EXPECT_EQ(SendMessageW(bar, PBM_GETRANGE, FALSE, 0), 5000);
    DestroyWindow(bar);
    EXPECT_EQ(SendMessageW(bar, PBM_STEPIT, 0, 0), 0); // a destroyed bar answers nothing
    EXPECT_EQ(SendMessageW(nullptr, PBM_STEPIT, 0, 0), 0);
}

namespace {

// Holds shallow copies: the text pointers still refer to the caller's strings, so they may be read
// only while those live. The tests here pass literals.
std::vector<MSGBOXPARAMSW> seenBoxes;
int RecordBox(const MSGBOXPARAMSW* params, void*)
{
    seenBoxes.push_back(*params);
    // Differs from the default button's IDOK, so a test can tell that the answer came from the
    // observer.
    return IDCANCEL;
}

} // namespace

TEST(MessageBox, ObserverSeesTextStyleAndHelpId)
{
    seenBoxes.clear();
    // Setting an observer returns the one it replaces; null here means no earlier test left one
    // behind.
    EXPECT_EQ(SetMessageBoxObserver(RecordBox, nullptr), nullptr);
    MSGBOXPARAMSW params{sizeof(MSGBOXPARAMSW), nullptr, L"text", L"title", MB_OKCANCEL | MB_ICONSTOP, 4711};
    EXPECT_EQ(MessageBoxIndirectW(&params), IDCANCEL);
    EXPECT_EQ(MessageBoxW(nullptr, L"plain", L"t", MB_OK), IDCANCEL);
    // Must stop the test on a mismatch, because the lines below index both elements.
    ASSERT_EQ(seenBoxes.size(), 2u);
    EXPECT_EQ(seenBoxes[0].dwContextHelpId, 4711u);
    EXPECT_EQ(seenBoxes[0].dwStyle, MB_OKCANCEL | MB_ICONSTOP);
    EXPECT_EQ(std::wstring(seenBoxes[1].lpszText), L"plain");
    // MessageBoxW takes no help id, so the observer is given zero.
    EXPECT_EQ(seenBoxes[1].dwContextHelpId, 0u);
    // Removes the observer, without which later boxes would be recorded instead of printed.
    EXPECT_EQ(SetMessageBoxObserver(nullptr, nullptr), RecordBox);
}

TEST(MessageBox, UnobservedBoxGoesToStandardErrorWithDefaultButton)
{
    struct Case {
        UINT style;
        int answer;
        const char* icon;
    };
    // With nobody to press a button, the answer is the first button of the style: OK for MB_OK and
    // MB_OKCANCEL, Yes for MB_YESNO.
    for (Case c : {Case{MB_OK | MB_ICONSTOP, IDOK, "stop"}, Case{MB_YESNO | MB_ICONQUESTION, IDYES, "question"},
                   Case{MB_OKCANCEL, IDOK, "none"}}) {
        MSGBOXPARAMSW params{sizeof(MSGBOXPARAMSW), nullptr, L"Disk full", L"Kestrova", c.style, 61479};
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(MessageBoxIndirectW(&params), c.answer);
        const std::string printed = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(printed.find("Disk full"), std::string::npos) << printed;
        EXPECT_NE(printed.find(std::string("icon ") + c.icon), std::string::npos) << printed;
        EXPECT_NE(printed.find("help id 61479"), std::string::npos) << printed;
    }
    EXPECT_EQ(MessageBoxIndirectW(nullptr), 0);
}

namespace {

std::vector<UINT> beeps;
void RecordBeep(UINT type, void*) { beeps.push_back(type); }

} // namespace

TEST(MessageBeep, ObservedOrWrittenAsBell)
{
    SetMessageBeepObserver(RecordBeep, nullptr);
    EXPECT_EQ(MessageBeep(0xFFFFFFFF), TRUE);
    EXPECT_EQ(beeps, (std::vector<UINT>{0xFFFFFFFF}));
    // The observer has to go first, or the next beep would be recorded and nothing would reach
    // standard error.
    SetMessageBeepObserver(nullptr, nullptr);
    ::testing::internal::CaptureStderr();
    MessageBeep(0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "\a");
}

TEST(MessageQueue, PeekFiltersRemovesAndDispatches)
{
    using win32_test::RecordingClass;
    RecordingClass::Clear();
    HWND first = win32_test::MakeRecordingWindow();
    HWND second = win32_test::MakeRecordingWindow();
    // Creating the windows sends them messages that are logged too. Clearing again leaves just
    // what is dispatched below, and it must precede setting the answer because it erases answers
    // as well.
    RecordingClass::Clear();
    RecordingClass::Answer(WM_USER + 1) = 42;
    MSG msg{};
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_USER, WM_USER + 10, PM_NOREMOVE));
    PostMessageW(first, WM_USER + 1, 1, 2);
    PostMessageW(second, WM_USER + 2, 0, 0);
    // Zero for both limits means no filter by message number. PM_NOREMOVE leaves the message
    // queued, so it can still be fetched further down.
    EXPECT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.hwnd, first);
    EXPECT_EQ(msg.wParam, 1u);
    EXPECT_EQ(msg.lParam, 2);
    // Takes the second message although the first was posted earlier: a filter skips messages that
    // do not match and leaves them in place.
    EXPECT_TRUE(PeekMessageW(&msg, second, 0, 0, PM_REMOVE)); // by window
    EXPECT_EQ(msg.message, WM_USER + 2);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_USER + 5, WM_USER + 9, PM_REMOVE)); // by range
    EXPECT_TRUE(PeekMessageW(&msg, nullptr, WM_USER, WM_USER + 1, PM_REMOVE));
    // Dispatching returns the window procedure's result, here the 42 set as the answer for this
    // message.
    EXPECT_EQ(DispatchMessageW(&msg), 42);
    EXPECT_EQ(RecordingClass::MessagesOf(first), (std::vector<UINT>{WM_USER + 1}));
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_USER, WM_USER + 10, PM_NOREMOVE));
    DestroyWindow(first);
    DestroyWindow(second);
    // Drains whatever destruction left behind, since the queue belongs to the thread and later
    // tests use the same one.
    win32_test::Pump();
}

TEST(MessageQueue, EachThreadHasItsOwnQueue)
{
    PostQuitMessage(4);
    // Starts as true so that a false result can only come from the other thread's peek.
    bool otherSaw = true;
    std::thread other([&] {
        MSG msg;
        otherSaw = PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
    });
    // Joining before the read makes the other thread's write to the captured variable visible and
    // free of a race.
    other.join();
    EXPECT_FALSE(otherSaw);
    MSG msg;
    // Removes the quit message as well as checking it; left queued, it would turn up in a later
    // test on this thread.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 4u);
    EXPECT_EQ(DispatchMessageW(&msg), 0); // no window
}

TEST(Heap, BlocksAreZeroedTrackedAndBounded)
{
    // The third argument caps the heap at 100 bytes. With 60 in use, 41 more would make 101 and is
    // refused, while 40 fits exactly.
    HANDLE heap = HeapCreate(HEAP_NO_SERIALIZE, 0, 100);
    ASSERT_NE(heap, nullptr);
    unsigned char* block = static_cast<unsigned char*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, 60));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 60; ++i) EXPECT_EQ(block[i], 0);
    EXPECT_EQ(HeapAlloc(heap, 0, 41), nullptr); // past the maximum size
    void* rest = HeapAlloc(heap, 0, 40);
    EXPECT_NE(rest, nullptr);
    int outside = 0;
    // A stack address was never handed out by this heap, so freeing it must report failure.
    EXPECT_EQ(HeapFree(heap, 0, &outside), FALSE);
    EXPECT_EQ(HeapFree(heap, 0, block), TRUE);
    // Freeing the first block leaves 40 bytes in use, so 60 fit again.
    EXPECT_NE(HeapAlloc(heap, 0, 60), nullptr); // room again; freed by HeapDestroy
    EXPECT_EQ(HeapDestroy(heap), TRUE);
    EXPECT_EQ(HeapDestroy(nullptr), FALSE);
    EXPECT_EQ(HeapAlloc(nullptr, 0, 1), nullptr);
}

TEST(LocalTime, MatchesTheCLibrary)
{
    const std::time_t now = std::time(nullptr);
    std::tm expected{};
    localtime_r(&now, &expected);
    SYSTEMTIME time{};
    GetLocalTime(&time);
    // Only the year is compared exactly; the other fields are checked for range because the clock
    // moves between the two readings.
    EXPECT_EQ(time.wYear, expected.tm_year + 1900);
    EXPECT_GE(time.wMonth, 1);
    EXPECT_LE(time.wMonth, 12);
    EXPECT_GE(time.wDay, 1);
    EXPECT_LE(time.wHour, 23);
    EXPECT_LE(time.wMinute, 59);
    EXPECT_LE(time.wMilliseconds, 999);
}

TEST(LoadString, FindsCutsAndMisses)
{
    const ResourceString strings[] = {{10, L"ten"}, {20, L"twenty"}, {30, L"thirty"}};
    const ResourceModule module{strings, 3};
    wchar_t buffer[8];
    EXPECT_EQ(LoadStringW(&module, 20, buffer, 8), 6);
    EXPECT_STREQ(buffer, L"twenty");
    // Room for four characters means three of text plus the terminator, so "thirty" is cut to
    // "thi" and the count excludes the terminator.
    EXPECT_EQ(LoadStringW(&module, 30, buffer, 4), 3);
    EXPECT_STREQ(buffer, L"thi");
    EXPECT_EQ(LoadStringW(&module, 25, buffer, 8), 0);
    // A miss empties the buffer too, replacing the "thi" left by the call before.
    EXPECT_STREQ(buffer, L"");
    EXPECT_EQ(LoadStringW(nullptr, 10, buffer, 8), 0);
    EXPECT_EQ(LoadStringW(&module, 10, buffer, 0), 0);
    EXPECT_STREQ(FindResourceString(&module, 10), L"ten");
    EXPECT_EQ(FindResourceString(&module, 5), nullptr);
}

TEST(OsVersion, AnNtPlatformOfMajorVersionSixForTheRightSizeOnly)
{
    OSVERSIONINFOW info{};
    // The caller must state the structure's size before the call, as the query refuses any other
    // size.
    info.dwOSVersionInfoSize = sizeof(info);
    ASSERT_TRUE(GetVersionExW(&info));
    EXPECT_EQ(info.dwPlatformId, VER_PLATFORM_WIN32_NT);
    EXPECT_EQ(info.dwMajorVersion, 6u);
    OSVERSIONINFOW wrong{};
    wrong.dwOSVersionInfoSize = sizeof(wrong) - 1;
    EXPECT_FALSE(GetVersionExW(&wrong));
    // The refused call leaves the zeroed structure unfilled.
    EXPECT_EQ(wrong.dwMajorVersion, 0u);
    EXPECT_FALSE(GetVersionExW(nullptr));
}

#pragma once
// Test windows that record what reaches them, and a pump.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/windows.h"

namespace win32_test {

// One message as a test sees it.
struct Seen {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// A registered class whose windows record every message into `Log()` and answer `Answer()` (0 unless set).
class RecordingClass {
public:
    static LPCWSTR Name();
    static std::vector<Seen>& Log();
    // The messages of `message` that `window` got, in order.
    static std::vector<Seen> Of(HWND window, UINT message);
    static std::vector<UINT> MessagesOf(HWND window);
    static LRESULT& Answer(UINT message);
    static void Clear();
};

// A parent that writes the notifications of its children as text: "EN_CHANGE 1000", "UDN_DELTAPOS 1005 -1",
// "WM_HSCROLL TB_THUMBTRACK 40", ...
class NotificationLog {
public:
    static LPCWSTR ClassName();
    static std::vector<std::string>& Lines();
    // The answer a WM_NOTIFY code gets (0 unless set).
    static LRESULT& NotifyAnswer(UINT code);
    static void Clear();
};

// Takes and dispatches everything waiting for the calling thread; the number of messages dispatched.
int Pump();

// The cell height of the stock GUI font, which dialogs and controls show in.
int StockCellHeight();

// A test whose controls sit on `m_parent`: a visible 400 x 300 pop-up at (0, 0) of the class NotificationLog
// names, the log cleared before and after.
class NotifyingParentTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    HWND m_parent = nullptr;
};

// A window's text, up to 63 characters.
std::wstring WindowText(HWND window);

// A top-level window of the recording class, hidden, 300 x 200 at (10, 20).
HWND MakeRecordingWindow(DWORD style = WS_OVERLAPPED, HWND parent = nullptr, int id = 0);

} // namespace win32_test

#pragma once
// Test windows that record what reaches them, and a pump.

#include <ostream>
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

// A window's text, up to 63 characters.
std::wstring WindowText(HWND window);

// A top-level window of the recording class, hidden, 300 x 200 at (10, 20).
HWND MakeRecordingWindow(DWORD style = WS_OVERLAPPED, HWND parent = nullptr, int id = 0);

// ---- Pictures ----

// A pixel as pictures hold it.
struct Bgr {
    BYTE b, g, r;
    bool operator==(const Bgr&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Bgr& c);
Bgr FromColour(COLORREF c);

// A copied client picture (CopyClientPicture), freed with the object.
struct ClientShot {
    explicit ClientShot(HWND window);
    ~ClientShot();
    ClientShot(const ClientShot&) = delete;
    ClientShot& operator=(const ClientShot&) = delete;
    LONG Width() const { return section.dsBm.bmWidth; }
    LONG Height() const { return section.dsBm.bmHeight; }
    // Client coordinates: y down from the top row.
    Bgr At(LONG x, LONG y) const;
    HBITMAP bitmap;
    DIBSECTION section{};
};

} // namespace win32_test

#include "platform/rhino/RhinoDesktop.h"

#include <cstdio>
#include <string>
#include <vector>

#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/file_dialogs.h"
#include "platform/rhino/CRhinoApp.h"
#include "platform/rhino/CRhinoCommandWindow.h"
#include "platform/rhino/CRhinoDoc.h"
#include "platform/rhino/CRhinoDocFile.h"
#include "platform/rhino/CRhinoEventWatcher.h"
#include "platform/rhino/CRhinoMainFrame.h"
#include "platform/rhino/CRhinoPlugIn.h"
#include "platform/rhino/CRhinoScript.h"
#include "platform/rhino/CRhinoView.h"
#include "platform/rhino/CRhinoViewWindow.h"
#include "platform/win32/message_box.h"
#include "platform/win32/message_queue.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/x_desktop.h"

namespace {

const wchar_t kPaneClass[] = L"KestrovaViewPane";

// ---- The pane of views and the command line ----

// The views in the pane's quarters, reading order.
const CRhinoView::standard_view kQuarters[4] = {CRhinoView::top_view, CRhinoView::perspective_view,
                                                CRhinoView::front_view, CRhinoView::right_view};

void LayOut(HWND pane)
{
    RECT client{};
    GetClientRect(pane, &client);
    const int commandHeight = CRhinoCommandWindow::PreferredHeight();
    const int viewsHeight = std::max<int>(0, client.bottom - commandHeight);
    const int halfWidth = client.right / 2, halfHeight = viewsHeight / 2;
    for (int i = 0; i < 4; ++i) {
        CRhinoView* view = nullptr;
        for (CRhinoView* open : CRhinoView::OpenViews())
            if (open->Kind() == kQuarters[i]) view = open;
        HWND window = CRhinoViewWindow::WindowOf(view);
        if (window == nullptr) continue;
        const int left = (i % 2) * halfWidth, top = (i / 2) * halfHeight;
        const int right = i % 2 ? client.right : halfWidth, bottom = i / 2 ? viewsHeight : halfHeight;
        MoveWindow(window, left, top, right - left, bottom - top, TRUE);
    }
    if (CRhinoCommandWindow* line = CRhinoCommandWindow::Current())
        MoveWindow(line->Window(), 0, viewsHeight, client.right, client.bottom - viewsHeight, TRUE);
}

LRESULT PaneProc(HWND pane, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SIZE) {
        LayOut(pane);
        return 0;
    }
    return DefWindowProcW(pane, message, wParam, lParam);
}

HWND MakePane(HWND frame)
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = PaneProc;
    windowClass.lpszClassName = kPaneClass;
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    static const bool registered = RegisterClassW(&windowClass) != 0;
    if (!registered) return nullptr;
    return CreateWindowExW(0, kPaneClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 1, 1, frame,
                           reinterpret_cast<HMENU>(static_cast<UINT_PTR>(AFX_IDW_PANE_FIRST)), nullptr, nullptr);
}

// ---- Whether the document changed ----

// What the document's file holds as of its last open, save or new: the bytes a save would write.
std::vector<unsigned char> baseline;

std::vector<unsigned char> DocumentBytes()
{
    std::vector<unsigned char> bytes;
    std::wstring error;
    if (!RhinoWriteDocumentBytes(*RhinoApp().ActiveDoc(), CRhinoFileWriteOptions(), bytes, error)) bytes.clear();
    return bytes;
}

// Keeps the baseline, and has the views show every change of the document at once, as a person expects of a
// desktop (a script's views draw when it asks for a picture).
class DocumentWatcher : public CRhinoEventWatcher {
public:
    void OnAddObject(CRhinoDoc& doc, CRhinoObject&) override { CRhinoView::InvalidateViews(doc); }
    void OnDeleteObject(CRhinoDoc& doc, CRhinoObject&) override { CRhinoView::InvalidateViews(doc); }
    void OnUnDeleteObject(CRhinoDoc& doc, CRhinoObject&) override { CRhinoView::InvalidateViews(doc); }
    void OnReplaceObject(CRhinoDoc& doc, CRhinoObject&, CRhinoObject&) override { CRhinoView::InvalidateViews(doc); }
    void OnSelectObject(CRhinoDoc& doc, const CRhinoObject&) override { CRhinoView::InvalidateViews(doc); }
    void OnSelectObjects(CRhinoDoc& doc, const ON_SimpleArray<const CRhinoObject*>&) override
    {
        CRhinoView::InvalidateViews(doc);
    }
    void OnDeselectObject(CRhinoDoc& doc, const CRhinoObject&) override { CRhinoView::InvalidateViews(doc); }
    void OnDeselectObjects(CRhinoDoc& doc, const ON_SimpleArray<const CRhinoObject*>&) override
    {
        CRhinoView::InvalidateViews(doc);
    }
    void OnDeselectAllObjects(CRhinoDoc& doc, int) override { CRhinoView::InvalidateViews(doc); }
    void OnModifyObjectAttributes(CRhinoDoc& doc, CRhinoObject&, const CRhinoObjectAttributes&) override
    {
        CRhinoView::InvalidateViews(doc);
    }
    void OnNewDocument(CRhinoDoc& doc) override
    {
        baseline = DocumentBytes();
        CRhinoView::InvalidateViews(doc);
    }
    void OnEndOpenDocument(CRhinoDoc& doc, const wchar_t*, bool merge, bool) override
    {
        if (!merge) baseline = DocumentBytes();
        CRhinoView::InvalidateViews(doc);
    }
    void OnEndSaveDocument(CRhinoDoc&, const wchar_t*, bool selected) override
    {
        if (!selected) baseline = DocumentBytes();
    }
};

// Saves the document to its file, else to one the person chooses; false when it was not saved.
bool SaveDocument(HWND owner)
{
    std::wstring path = RhinoApp().ActiveDoc()->PathName();
    if (path.empty()) {
        wchar_t chosen[4096] = L"untitled.kdoc";
        OPENFILENAMEW ofn{};
        ofn.lStructSize = sizeof ofn;
        ofn.hwndOwner = owner;
        ofn.lpstrFilter = L"Kestrova documents (*.kdoc)\0*.kdoc\0All files (*.*)\0*.*\0";
        ofn.lpstrFile = chosen;
        ofn.nMaxFile = 4096;
        ofn.lpstrDefExt = L"kdoc";
        if (!GetSaveFileNameW(&ofn)) return false;
        path = chosen;
    }
    return RhinoApp().FileSave(path.c_str(), CRhinoFileWriteOptions());
}

// The frame's close: the question first when the document changed.
bool AllowClose()
{
    if (DocumentBytes() == baseline) return true;
    const std::wstring path = RhinoApp().ActiveDoc()->PathName();
    const std::wstring name = path.empty() ? L"Untitled" : path.substr(path.find_last_of(L'/') + 1);
    HWND frame = RhinoApp().MainFrame() != nullptr ? RhinoApp().MainFrame()->GetSafeHwnd() : nullptr;
    const std::wstring question = L"Save changes to " + name + L"?";
    switch (MessageBoxW(frame, question.c_str(), L"Kestrova", MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES: return SaveDocument(frame);
    case IDNO: return true;
    default: return false;
    }
}

int ShowBox(const MSGBOXPARAMSW* params, void*) { return MessageBoxWindow(params); }

void EchoPrinted(const std::wstring& text)
{
    if (CRhinoCommandWindow* line = CRhinoCommandWindow::Current()) line->Show(text);
}

} // namespace

int RhinoRunDesktop()
{
    CRhinoMainFrame* frame = RhinoApp().MainFrame();
    if (frame == nullptr) {
        std::fputs("kestrova-host: there is no main frame to show\n", stderr);
        return 2;
    }
    HWND pane = MakePane(frame->GetSafeHwnd());
    CRhinoCommandWindow line;
    if (pane == nullptr || !line.Create(pane)) {
        std::fputs("kestrova-host: the views' pane cannot be made\n", stderr);
        if (pane != nullptr) DestroyWindow(pane);
        return 2;
    }
    for (CRhinoView* view : CRhinoView::OpenViews()) CRhinoViewWindow::Create(view, pane);
    frame->RecalcLayout();
    LayOut(pane);

    // The host's thread is the one whose windows show (workers' boxes and sends are carried out there).
    if (GetInterfaceThreadId() == 0) SetInterfaceThreadId(GetCurrentThreadId());
    std::wstring reason;
    if (!XDesktopStart(&reason)) {
        std::fprintf(stderr, "kestrova-host: the windows cannot be shown: %s\n", Utf8FromWide(reason).c_str());
        DestroyWindow(pane);
        return 2;
    }
    DocumentWatcher watcher;
    watcher.Register();
    watcher.Enable(true);
    baseline = DocumentBytes();
    const MessageBoxObserverFn previousBox = SetMessageBoxObserver(ShowBox, nullptr);
    RhinoApp().SetPrintEcho(EchoPrinted);
    frame->SetCloseGuard(AllowClose);
    frame->SetKeyTarget(line.Window());
    frame->EnableAccelerators(true);
    SetFocus(line.Window());

    RhinoRunScriptLines(line, true);

    if (CRhinoMainFrame* still = RhinoApp().MainFrame()) {
        still->SetCloseGuard(nullptr);
        still->SetKeyTarget(nullptr);
        still->EnableAccelerators(false);
    }
    RhinoApp().SetPrintEcho(nullptr);
    SetMessageBoxObserver(previousBox, nullptr);
    watcher.Enable(false);
    XDesktopStop();
    return 0;
}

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

// The document's name as the person knows it: its file's, "Untitled" before it has one.
std::wstring DocumentName()
{
    const std::wstring path = RhinoApp().ActiveDoc()->PathName();
    return path.empty() ? L"Untitled" : path.substr(path.find_last_of(L'/') + 1);
}

// ---- The title: the document's name, marked while it has changes not saved ----
//
// The mark is set by a change of what a save writes of the document itself (its objects, their attributes, its
// layers), which the document's events tell; by a step of its undo history (a record kept with changes, a
// plug-in's own too, opened outside any command; an Undo; a Redo); and by a change of a plug-in's data that no
// record holds, which nothing tells: the data is compared with what it was at the last open, save or new, at idle
// after a command or what may have changed it (a click, a key that is not typing on the command line, a key a
// newer hook acted on for its own window), and only while there is no mark yet, so that a large document costs
// nothing while it is being changed. It stays until the document is saved, opened or made new (an undo back to
// the file's state keeps it, as the close's question, which compares the bytes a save would write, then asks
// nothing).
struct Title {
    bool changed = false;
    bool checkPlugIns = false;                       // a plug-in's data may have changed
    std::vector<std::vector<unsigned char>> plugIns; // each loaded plug-in's data as of the last open, save or new
    std::wstring shown;
};
Title title;

std::vector<std::vector<unsigned char>> PlugInData()
{
    std::vector<std::vector<unsigned char>> data;
    for (CRhinoPlugIn* plugin : CRhinoPlugInManager::Manager().PlugIns()) {
        data.emplace_back();
        if (!RhinoWritePlugInData(*RhinoApp().ActiveDoc(), *plugin, CRhinoFileWriteOptions(), data.back()))
            data.back().clear();
    }
    return data;
}

// The document as it is now is the one its file holds.
void KeepAsSaved()
{
    baseline = DocumentBytes();
    title.plugIns = PlugInData();
    title.changed = false;
    title.checkPlugIns = false;
}

// What is saved of an object: all but a plug-in's phantom objects, which have no kind.
void Changed(const CRhinoObject& object)
{
    if (object.ObjectType() != ON::unknown_object_type) title.changed = true;
}

// Names the document in the main window's title, "*" before it while it has changes not saved: "name.kdoc -
// Kestrova"; "Kestrova" alone for a new document not yet changed.
void ShowTitle()
{
    CRhinoMainFrame* frame = RhinoApp().MainFrame();
    if (frame == nullptr) return;
    // A plug-in's data is read only between its steps: not while a command or a modal window runs.
    if (title.checkPlugIns && !title.changed && !RhinoApp().InCommand() && frame->IsWindowEnabled()) {
        title.changed = PlugInData() != title.plugIns;
        title.checkPlugIns = false;
    }
    const bool named = !RhinoApp().ActiveDoc()->PathName().empty();
    const std::wstring text =
        !named && !title.changed ? L"Kestrova" : (title.changed ? L"*" : L"") + DocumentName() + L" - Kestrova";
    if (text == title.shown) return;
    title.shown = text;
    frame->SetWindowText(text.c_str());
}

// What may change a plug-in's data is seen as the interface thread takes it: a click's release, a double click,
// a key, but typing on the command line, which changes nothing until its line runs.
HHOOK inputHook = nullptr;

LRESULT NoteInput(int code, WPARAM wParam, LPARAM lParam)
{
    const auto* msg = reinterpret_cast<const MSG*>(lParam);
    if (code == HC_ACTION && wParam == PM_REMOVE && msg != nullptr) {
        switch (msg->message) {
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
        // A key a newer hook has acted on already (a sheet's Return, which may have generated its operation, or
        // an accelerator), handing the message on emptied.
        case WM_NULL: title.checkPlugIns = true; break;
        case WM_KEYDOWN: {
            const CRhinoCommandWindow* line = CRhinoCommandWindow::Current();
            if (line == nullptr || msg->hwnd != line->Edit() || msg->wParam == VK_RETURN) title.checkPlugIns = true;
            break;
        }
        default: break;
        }
    }
    return CallNextHookEx(inputHook, code, wParam, lParam);
}

// Keeps the baseline and the title's mark, and has the views show every change of the document at once, as a
// person expects of a desktop (a script's views draw when it asks for a picture).
class DocumentWatcher : public CRhinoEventWatcher {
public:
    void OnAddObject(CRhinoDoc& doc, CRhinoObject& object) override
    {
        Changed(object);
        CRhinoView::InvalidateViews(doc);
    }
    void OnDeleteObject(CRhinoDoc& doc, CRhinoObject& object) override
    {
        Changed(object);
        CRhinoView::InvalidateViews(doc);
    }
    void OnUnDeleteObject(CRhinoDoc& doc, CRhinoObject& object) override
    {
        Changed(object);
        CRhinoView::InvalidateViews(doc);
    }
    void OnReplaceObject(CRhinoDoc& doc, CRhinoObject& old_object, CRhinoObject& new_object) override
    {
        Changed(old_object);
        Changed(new_object);
        CRhinoView::InvalidateViews(doc);
    }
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
    void OnModifyObjectAttributes(CRhinoDoc& doc, CRhinoObject& object, const CRhinoObjectAttributes&) override
    {
        Changed(object);
        CRhinoView::InvalidateViews(doc);
    }
    void LayerTableEvent(layer_event, const CRhinoLayerTable&, int, const ON_Layer*) override { title.changed = true; }
    void UndoEvent(CRhinoDoc&, undo_event, unsigned int) override { title.changed = true; }
    void OnEndCommand(const CRhinoCommand&, const CRhinoCommandContext&, CRhinoCommand::result) override
    {
        title.checkPlugIns = true;
    }
    void OnNewDocument(CRhinoDoc& doc) override
    {
        KeepAsSaved();
        CRhinoView::InvalidateViews(doc);
    }
    void OnEndOpenDocument(CRhinoDoc& doc, const wchar_t*, bool merge, bool) override
    {
        if (!merge) KeepAsSaved();
        CRhinoView::InvalidateViews(doc);
    }
    void OnEndSaveDocument(CRhinoDoc&, const wchar_t*, bool selected) override
    {
        if (!selected) KeepAsSaved();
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
    HWND frame = RhinoApp().MainFrame() != nullptr ? RhinoApp().MainFrame()->GetSafeHwnd() : nullptr;
    const std::wstring question = L"Save changes to " + DocumentName() + L"?";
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

int RhinoRunDesktop(const std::function<bool()>& first)
{
    // The document is followed from before the lines that run first, so that their changes are not taken for
    // what was last saved: a person who closes the windows after them is asked, as after typing them.
    DocumentWatcher watcher;
    watcher.Register();
    watcher.Enable(true);
    KeepAsSaved();
    if (first) {
        if (!first()) return 0;
        title.checkPlugIns = true;
    }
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
    inputHook = SetWindowsHookExW(WH_GETMESSAGE, NoteInput, nullptr, GetCurrentThreadId());
    line.SetIdleWork(ShowTitle);
    ShowTitle();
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
    line.SetIdleWork(nullptr);
    if (inputHook != nullptr) UnhookWindowsHookEx(inputHook);
    inputHook = nullptr;
    watcher.Enable(false);
    XDesktopStop();
    return 0;
}

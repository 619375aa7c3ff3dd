#include "platform/rhino/CRhinoMainFrame.h"

#include <string>

#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CWinThread.h"
#include "platform/mfc/file_dialogs.h"
#include "platform/opennurbs/ON_wString.h"
#include "platform/rhino/CRhinoApp.h"
#include "platform/rhino/CRhinoCommandWindow.h"
#include "platform/rhino/CRhinoDoc.h"
#include "platform/rhino/CRhinoPlugIn.h"
#include "platform/rhino/CRhinoScript.h"
#include "platform/rhino/CRhinoView.h"
#include "platform/rhino/CRhinoViewport.h"
#include "platform/win32/menu.h"

namespace {

CRhinoMainFrame* theFrame = nullptr;

bool Contains(HMENU outer, HMENU inner)
{
    if (outer == inner) return true;
    const int count = GetMenuItemCount(outer);
    for (int i = 0; i < count; ++i)
        if (HMENU sub = GetSubMenu(outer, i); sub != nullptr && Contains(sub, inner)) return true;
    return false;
}

std::wstring ItemText(HMENU menu, int position)
{
    const int length = GetMenuStringW(menu, static_cast<UINT>(position), nullptr, 0, MF_BYPOSITION);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    GetMenuStringW(menu, static_cast<UINT>(position), text.data(), length + 1, MF_BYPOSITION);
    text.resize(static_cast<size_t>(length));
    return text;
}

// The text as shown, without the accelerator after a tab: "&&" is an ampersand, a single '&' marks the access
// key.
std::wstring Shown(const std::wstring& text)
{
    std::wstring shown;
    for (size_t i = 0; i < text.size() && text[i] != L'\t'; ++i) {
        if (text[i] != L'&') {
            shown += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == L'&') {
            shown += L'&';
            ++i;
        }
    }
    return shown;
}

// One step of the way to a menu item: the pop-up and its position in its parent.
struct Step {
    HMENU popup;
    int position;
};

// Depth-first search for the item (or, with `want_popup`, the pop-up) shown as `text`; the pop-ups leading
// to it in `path` (the found pop-up last). The found item's position in the last pop-up, or -1.
int Search(HMENU menu, const std::wstring& text, bool want_popup, std::vector<Step>& path)
{
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        HMENU sub = GetSubMenu(menu, i);
        // A pop-up's state holds its item count in the high byte, where MF_SEPARATOR would be.
        if (sub == nullptr && (GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR) != 0) continue;
        const bool matches = Shown(ItemText(menu, i)) == text;
        if (sub != nullptr) {
            path.push_back({sub, i});
            if (want_popup && matches) return i;
            if (int found = Search(sub, text, want_popup, path); found >= 0) return found;
            path.pop_back();
        } else if (!want_popup && matches) {
            return i;
        }
    }
    return -1;
}

// ---- The host's pop-ups ----

// A path as one word of a script line.
std::wstring Quoted(const std::wstring& path)
{
    std::wstring word = L"\"";
    for (wchar_t c : path) {
        if (c == L'"' || c == L'\\') word += L'\\';
        word += c;
    }
    return word + L"\"";
}

const wchar_t kDocuments[] = L"Kestrova documents (*.kdoc)\0*.kdoc\0All files (*.*)\0*.*\0";
const wchar_t kMeshes[] = L"STL meshes (*.stl)\0*.stl\0All files (*.*)\0*.*\0";

// The file the person chooses in an open or save dialog over the frame; empty when the dialog is cancelled.
std::wstring AskFile(HWND frame, bool save, const wchar_t* filter, const wchar_t* extension, const wchar_t* title)
{
    std::wstring chosen(4096, L'\0');
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = frame;
    ofn.lpstrFilter = filter;
    ofn.lpstrFile = chosen.data();
    ofn.nMaxFile = static_cast<DWORD>(chosen.size());
    ofn.lpstrDefExt = extension;
    ofn.lpstrTitle = title;
    ofn.Flags = save ? OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST : OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
    if (!(save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn))) return std::wstring();
    chosen.resize(std::wcslen(chosen.c_str()));
    return chosen;
}

// A line with the file asked for as its last word; empty when none was chosen.
std::wstring FileLine(const wchar_t* verb, HWND frame, bool save, const wchar_t* filter, const wchar_t* extension,
                      const wchar_t* title)
{
    const std::wstring path = AskFile(frame, save, filter, extension, title);
    return path.empty() ? path : verb + Quoted(path);
}

std::wstring DisplayLine(const wchar_t* mode)
{
    CRhinoView* view = RhinoApp().ActiveView();
    return view != nullptr ? L"Display " + Quoted(view->Name()) + L" " + mode : std::wstring();
}

// An item of the host's pop-ups: its command, where it goes, its accelerator (a virtual key, with Ctrl or not;
// 0: none) and the line it runs (empty: nothing).
struct HostItem {
    UINT id;
    int popup; // 0 File, 1 Edit, 2 View
    const wchar_t* text;
    WPARAM key;
    bool control;
    std::wstring (*line)(HWND frame);
};

constexpr UINT kSeparator = 0;
constexpr UINT ID_HOST_SHADED = 0xE150, ID_HOST_WIREFRAME = 0xE151;
const wchar_t* const kPopups[] = {L"&File", L"&Edit", L"&View"};

const HostItem kHostItems[] = {
    {0xE100, 0, L"&New\tCtrl+N", 'N', true, [](HWND) { return std::wstring(L"New"); }},
    {0xE101, 0, L"&Open...\tCtrl+O", 'O', true,
     [](HWND frame) { return FileLine(L"Open ", frame, false, kDocuments, L"kdoc", L"Open"); }},
    {0xE103, 0, L"&Save\tCtrl+S", 'S', true,
     [](HWND frame) {
         // A document never saved is saved as a file the person names, as Save As does.
         if (!RhinoApp().ActiveDoc()->PathName().empty()) return std::wstring(L"Save");
         return FileLine(L"Save ", frame, true, kDocuments, L"kdoc", L"Save");
     }},
    {0xE104, 0, L"Save &As...", 0, false,
     [](HWND frame) { return FileLine(L"SaveAs ", frame, true, kDocuments, L"kdoc", L"Save As"); }},
    {kSeparator, 0, nullptr, 0, false, nullptr},
    {0xE105, 0, L"&Import...", 0, false,
     [](HWND frame) { return FileLine(L"Import ", frame, false, kMeshes, L"stl", L"Import"); }},
    {0xE106, 0, L"&Export...", 0, false,
     [](HWND frame) { return FileLine(L"Export ", frame, true, kMeshes, L"stl", L"Export"); }},
    {kSeparator, 0, nullptr, 0, false, nullptr},
    {0xE141, 0, L"E&xit", 0, false, [](HWND) { return std::wstring(L"Quit"); }},
    {0xE12B, 1, L"&Undo\tCtrl+Z", 'Z', true, [](HWND) { return std::wstring(L"Undo"); }},
    {0xE12C, 1, L"&Redo\tCtrl+Y", 'Y', true, [](HWND) { return std::wstring(L"Redo"); }},
    {kSeparator, 1, nullptr, 0, false, nullptr},
    {0xE120, 1, L"&Delete\tDel", VK_DELETE, false, [](HWND) { return std::wstring(L"Delete"); }},
    {0xE12A, 1, L"Select &All", 0, false, [](HWND) { return std::wstring(L"SelAll"); }},
    {0xE140, 2, L"Zoom &Extents", 0, false, [](HWND) { return std::wstring(L"Zoom extents"); }},
    {kSeparator, 2, nullptr, 0, false, nullptr},
    {ID_HOST_SHADED, 2, L"&Shaded", 0, false, [](HWND) { return DisplayLine(L"shaded"); }},
    {ID_HOST_WIREFRAME, 2, L"&Wireframe", 0, false, [](HWND) { return DisplayLine(L"wire"); }},
};

const HostItem* HostItemOf(UINT id)
{
    for (const HostItem& item : kHostItems)
        if (item.id == id && id != kSeparator) return &item;
    return nullptr;
}

// Whether an editing key (Ctrl+A, C, X, V, Z, or Delete) is the focus's own rather than the menu's. An edit box
// keeps them all. A window that takes typing for something else keeps them but Ctrl+Z, having no typing to undo
// (a tree cuts, pastes and deletes its items with them): there Ctrl+Z undoes in the document. The command line,
// where the keyboard usually is, keeps Ctrl+Z only while it has typing to undo and Delete only while it holds
// text: with nothing typed, they undo and delete in the document, as the Edit menu says.
bool FocusKeeps(HWND focus, WPARAM key)
{
    if (focus == nullptr) return false;
    if (CRhinoCommandWindow* line = CRhinoCommandWindow::Current();
        line != nullptr && (focus == line->Window() || focus == line->Edit())) {
        if (key == 'Z') return ::SendMessageW(line->Edit(), EM_CANUNDO, 0, 0) != 0;
        if (key == VK_DELETE) return ::GetWindowTextLengthW(line->Edit()) > 0;
        return true;
    }
    const LRESULT code = ::SendMessageW(focus, WM_GETDLGCODE, 0, 0);
    if (key == 'Z') return (code & DLGC_HASSETSEL) != 0;
    return (code & (DLGC_HASSETSEL | DLGC_WANTCHARS)) != 0;
}

// Turns an accelerator's key, taken by any loop of the interface thread, into its item's command for the frame.
LRESULT AcceleratorHook(int code, WPARAM wParam, LPARAM lParam)
{
    auto* msg = reinterpret_cast<MSG*>(lParam);
    if (code == HC_ACTION && wParam == PM_REMOVE && msg != nullptr && msg->message == WM_KEYDOWN &&
        theFrame != nullptr) {
        HWND frame = theFrame->GetSafeHwnd();
        const bool control = ::GetKeyState(VK_CONTROL) < 0;
        const bool other = ::GetKeyState(VK_SHIFT) < 0 || ::GetKeyState(VK_MENU) < 0;
        if (frame != nullptr && ::IsWindowEnabled(frame) && !other)
            if (const UINT id = CRhinoMainFrame::AcceleratorCommand(msg->wParam, control, ::GetFocus())) {
                ::PostMessageW(frame, WM_COMMAND, MAKEWPARAM(id, 1), 0);
                msg->message = WM_NULL;
            }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

} // namespace

CRhinoMainFrame::CRhinoMainFrame() { theFrame = this; }

CRhinoMainFrame::~CRhinoMainFrame()
{
    EnableAccelerators(false);
    if (theFrame == this) theFrame = nullptr;
    if (CWinThread* thread = AfxGetThread(); thread != nullptr && thread->m_pMainWnd == this)
        thread->m_pMainWnd = nullptr;
}

BOOL CRhinoMainFrame::CreateFrame()
{
    if (!CreateEx(0, AfxRegisterWndClass(0), L"Kestrova", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 1024, 768, nullptr,
                  nullptr))
        return FALSE;
    if (!m_status_bar.Create(this)) return FALSE;
    const UINT panes[] = {ID_SEPARATOR};
    if (!m_status_bar.SetIndicators(panes, 1)) return FALSE;
    const UINT sites[] = {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_LEFT, AFX_IDW_DOCKBAR_RIGHT, AFX_IDW_DOCKBAR_BOTTOM};
    for (int i = 0; i < 4; ++i)
        if (!m_dock_sites[i].Create(this, sites[i])) return FALSE;
    RecalcLayout();
    HMENU bar = CreateMenu();
    if (bar == nullptr) return FALSE;
    for (int popup = 0; popup < 3; ++popup) {
        HMENU items = CreatePopupMenu();
        if (items == nullptr) return FALSE;
        for (const HostItem& item : kHostItems)
            if (item.popup == popup)
                AppendMenuW(items, item.id == kSeparator ? MF_SEPARATOR : MF_STRING, item.id, item.text);
        AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(items), kPopups[popup]);
    }
    return SetMenu(GetSafeHwnd(), bar);
}

void CRhinoMainFrame::EnableAccelerators(bool on)
{
    if (on && m_accelerators == nullptr)
        m_accelerators = SetWindowsHookExW(WH_GETMESSAGE, AcceleratorHook, nullptr, GetCurrentThreadId());
    if (!on && m_accelerators != nullptr) {
        UnhookWindowsHookEx(m_accelerators);
        m_accelerators = nullptr;
    }
}

UINT CRhinoMainFrame::AcceleratorCommand(WPARAM key, bool control, HWND focus)
{
    for (const HostItem& item : kHostItems) {
        if (item.key == 0 || item.key != key || item.control != control) continue;
        const bool editing =
            control ? key == 'A' || key == 'C' || key == 'X' || key == 'V' || key == 'Z' : key == VK_DELETE;
        return editing && FocusKeeps(focus, key) ? 0 : item.id;
    }
    return 0;
}

bool CRhinoMainFrame::InsertPlugInMenu(HMENU popup, const wchar_t* text, CRhinoPlugIn* owner)
{
    HMENU bar = GetMenu(GetSafeHwnd());
    if (bar == nullptr || popup == nullptr || PopupOwner(popup) != nullptr) return false;
    if (!AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), text)) return false;
    m_plugin_menus.emplace_back(popup, owner);
    DrawMenuBar(GetSafeHwnd());
    return true;
}

bool CRhinoMainFrame::RemovePlugInMenu(HMENU popup)
{
    HMENU bar = GetMenu(GetSafeHwnd());
    for (size_t i = 0; i < m_plugin_menus.size(); ++i) {
        if (m_plugin_menus[i].first != popup) continue;
        m_plugin_menus.erase(m_plugin_menus.begin() + static_cast<std::ptrdiff_t>(i));
        const int count = GetMenuItemCount(bar);
        for (int position = 0; position < count; ++position)
            if (GetSubMenu(bar, position) == popup) RemoveMenu(bar, static_cast<UINT>(position), MF_BYPOSITION);
        DrawMenuBar(GetSafeHwnd());
        return true;
    }
    return false;
}

CRhinoPlugIn* CRhinoMainFrame::PopupOwner(HMENU popup) const
{
    for (const auto& [menu, owner] : m_plugin_menus)
        if (Contains(menu, popup)) return owner;
    return nullptr;
}

void CRhinoMainFrame::ForgetPlugIn(CRhinoPlugIn* plugin)
{
    if (theFrame == nullptr) return;
    std::vector<HMENU> menus;
    for (const auto& [menu, owner] : theFrame->m_plugin_menus)
        if (owner == plugin) menus.push_back(menu);
    for (HMENU menu : menus) theFrame->RemovePlugInMenu(menu);
}

void CRhinoMainFrame::ShowMenuPrompt(HMENU popup, UINT command_id)
{
    CRhinoPlugIn* owner = PopupOwner(popup);
    const wchar_t* prompt = owner != nullptr ? owner->GetMenuMessageString(popup, command_id) : nullptr;
    if (prompt != nullptr && m_status_bar.GetSafeHwnd() != nullptr) m_status_bar.SetPaneText(0, prompt);
}

LRESULT CRhinoMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Loaded plug-ins see the frame's messages first (a copy: one may load another meanwhile).
    const std::vector<CRhinoPlugIn*> plugins = CRhinoPlugInManager::Manager().PlugIns();
    for (CRhinoPlugIn* plugin : plugins)
        if (plugin->IsLoaded()) plugin->WindowProc(GetSafeHwnd(), message, wParam, lParam);
    if (message == WM_CLOSE && m_close_guard != nullptr && !m_close_guard()) return 0;
    if ((message == WM_CHAR || message == WM_KEYDOWN) && m_key_target != nullptr && ::IsWindow(m_key_target))
        return ::SendMessageW(m_key_target, message, wParam, lParam);
    // The frame given the keyboard passes it on to where typing goes.
    if (message == WM_SETFOCUS && m_key_target != nullptr && ::IsWindow(m_key_target)) {
        ::SetFocus(m_key_target);
        return 0;
    }
    if (message == WM_INITMENUPOPUP) {
        HMENU popup = reinterpret_cast<HMENU>(wParam);
        if (CRhinoPlugIn* owner = PopupOwner(popup)) owner->OnInitPlugInMenuPopups(wParam, lParam);
        // The display modes as the active view shows.
        if (GetMenuState(popup, ID_HOST_SHADED, MF_BYCOMMAND) != static_cast<UINT>(-1)) {
            CRhinoView* view = RhinoApp().ActiveView();
            const bool shaded = view != nullptr && view->Viewport().DisplayMode() == ON::shaded_display;
            CheckMenuItem(popup, ID_HOST_SHADED,
                          MF_BYCOMMAND | (view != nullptr && shaded ? MF_CHECKED : MF_UNCHECKED));
            CheckMenuItem(popup, ID_HOST_WIREFRAME,
                          MF_BYCOMMAND | (view != nullptr && !shaded ? MF_CHECKED : MF_UNCHECKED));
        }
        return 0;
    }
    return CFrameWnd::WindowProc(message, wParam, lParam);
}

BOOL CRhinoMainFrame::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // A host item, from the menu (0) or an accelerator (1).
    if (lParam == 0 && HIWORD(static_cast<DWORD_PTR>(wParam)) <= 1)
        if (const HostItem* item = HostItemOf(LOWORD(static_cast<DWORD_PTR>(wParam)))) {
            const std::wstring line = item->line(GetSafeHwnd());
            if (!line.empty()) RhinoRunMenuLine(line);
            return TRUE;
        }
    if (lParam == 0 && HIWORD(static_cast<DWORD_PTR>(wParam)) == 0) {
        const UINT id = LOWORD(static_cast<DWORD_PTR>(wParam));
        for (const auto& [menu, owner] : m_plugin_menus)
            if (GetMenuState(menu, id, MF_BYCOMMAND) != static_cast<UINT>(-1)) {
                owner->OnPlugInMenuCommand(wParam);
                return TRUE;
            }
    }
    return CFrameWnd::OnCommand(wParam, lParam);
}

CRhinoMainFrame* CRhinoApp::CreateMainFrame()
{
    if (CRhinoMainFrame* frame = MainFrame()) return frame;
    if (!IsInterfaceThread()) return nullptr;
    auto* frame = new CRhinoMainFrame; // deletes itself with its window
    if (!frame->CreateFrame()) {
        if (frame->GetSafeHwnd() != nullptr)
            frame->DestroyWindow();
        else
            delete frame;
        return nullptr;
    }
    m_main_frame = frame->GetSafeHwnd();
    AfxSetHostMainWnd(m_main_frame);
    if (CWinThread* thread = AfxGetThread(); thread != nullptr && thread->m_pMainWnd == nullptr)
        thread->m_pMainWnd = frame;
    return frame;
}

CRhinoMainFrame* CRhinoApp::MainFrame() const
{
    if (m_main_frame == nullptr || !::IsWindow(m_main_frame)) return nullptr;
    return static_cast<CRhinoMainFrame*>(CWnd::FromHandlePermanent(m_main_frame));
}

bool CRhinoApp::RunMenuItem(const wchar_t* text, ON_wString* reason)
{
    ON_wString ignored;
    ON_wString& why = reason != nullptr ? *reason : ignored;
    CRhinoMainFrame* frame = MainFrame();
    if (frame == nullptr) {
        why = L"no main frame";
        return false;
    }
    const std::wstring wanted = Shown(text != nullptr ? text : L"");
    std::vector<Step> path;
    const int position = Search(GetMenu(frame->GetSafeHwnd()), wanted, false, path);
    if (position < 0 || path.empty()) {
        why = (L"no menu item \"" + wanted + L"\"").c_str();
        return false;
    }
    // As a user would: each pop-up on the way opens, and may change the item, before the choice.
    for (const Step& step : path)
        frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(step.popup),
                           MAKELPARAM(static_cast<DWORD>(step.position), 0));
    HMENU popup = path.back().popup;
    const UINT state = GetMenuState(popup, static_cast<UINT>(position), MF_BYPOSITION);
    if (state == static_cast<UINT>(-1) || (state & MF_POPUP) != 0 || Shown(ItemText(popup, position)) != wanted) {
        why = (L"menu item \"" + wanted + L"\" went away").c_str();
        return false;
    }
    if ((state & (MF_GRAYED | MF_DISABLED)) != 0) {
        why = (L"menu item \"" + wanted + L"\" is disabled").c_str();
        return false;
    }
    const UINT id = GetMenuItemID(popup, position);
    frame->ShowMenuPrompt(popup, id);
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
    return true;
}

bool CRhinoApp::ListMenu(const wchar_t* popup_text, ON_wString* listing)
{
    ON_wString ignored;
    ON_wString& out = listing != nullptr ? *listing : ignored;
    out.Empty();
    CRhinoMainFrame* frame = MainFrame();
    if (frame == nullptr) {
        out = L"no main frame";
        return false;
    }
    const std::wstring wanted = Shown(popup_text != nullptr ? popup_text : L"");
    std::vector<Step> path;
    if (Search(GetMenu(frame->GetSafeHwnd()), wanted, true, path) < 0 || path.empty()) {
        out = (L"no menu \"" + wanted + L"\"").c_str();
        return false;
    }
    HMENU popup = path.back().popup;
    frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup),
                       MAKELPARAM(static_cast<DWORD>(path.back().position), 0));
    std::wstring lines;
    const int count = GetMenuItemCount(popup);
    for (int i = 0; i < count; ++i) {
        const UINT state = GetMenuState(popup, static_cast<UINT>(i), MF_BYPOSITION);
        const bool inner = GetSubMenu(popup, i) != nullptr;
        if (!inner && (state & MF_SEPARATOR) != 0) {
            lines += L"-\n";
            continue;
        }
        lines += (state & MF_CHECKED) != 0 ? L"[x] " : L"[ ] ";
        lines += Shown(ItemText(popup, i));
        if (inner) lines += L" >";
        if ((state & (MF_GRAYED | MF_DISABLED)) != 0) lines += L" (disabled)";
        lines += L'\n';
    }
    out = lines.c_str();
    return true;
}

bool CRhinoPlugIn::InsertPlugInMenuToRhinoMenu(HMENU menu, int index)
{
    CRhinoMainFrame* frame = RhinoApp().MainFrame();
    HMENU popup = GetSubMenu(menu, index);
    if (frame == nullptr || popup == nullptr) return false;
    return frame->InsertPlugInMenu(popup, ItemText(menu, index).c_str(), this);
}

bool CRhinoPlugIn::RemovePlugInMenuFromRhino(HMENU popup)
{
    CRhinoMainFrame* frame = RhinoApp().MainFrame();
    return frame != nullptr && frame->RemovePlugInMenu(popup);
}

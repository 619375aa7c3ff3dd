// The open and save dialogs: one folder at a time, a child dialog told what
// the user does, and the chosen path written back into the caller's record.

#include "platform/mfc/file_dialogs.h"

#include <algorithm>
#include <cwctype>
#include <deque>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

#include "platform/mfc/CWinApp.h"
#include "platform/win32/wide_text.h"

namespace {

namespace fs = std::filesystem;

// Kept per thread, so CommDlgExtendedError answers for a dialog run on the calling thread.
// RunFileDialog sets it to 0 first, which is why a plain cancel reads as 0 while a failure leaves
// a code.
thread_local DWORD lastError = 0;

// Posted to the dialog when a `select` line left it a path to select.
constexpr UINT WM_FILEDIALOG_SELECT = WM_APP + 0x3F61;

// The dialog's own controls, in dialog units; a child template's placeholder takes their place.
constexpr short standardWidth = 362;
// Width and height are dialog units; LayOutChild has to pass them through MapDialogRect before
// comparing them with window sizes in pixels.
constexpr short standardHeight = 205;
constexpr DWORD labelStyle = SS_LEFT | WS_VISIBLE;

// The order matters: the constructor relabels the entry second from the end, so the IDOK button
// must stay just before Cancel. The list box has no LBS_SORT, so entries keep the order FillFiles
// adds them in, and LBS_HASSTRINGS keeps their text available to LB_GETTEXT although the dialog
// draws them. SS_NOPREFIX lets a folder name with '&' show as it is.
const DialogItemTemplate openItems[] = {
    {WC_STATIC, L"Look &in:", labelStyle, 0, 7, 7, 40, 8, 0xFFFF},
    {WC_STATIC, nullptr, labelStyle | SS_NOPREFIX, 0, 50, 7, 250, 10, FILEDLG_FOLDER},
    {WC_BUTTON, L"&Up", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 305, 4, 44, 14, FILEDLG_UP},
    {WC_LISTBOX, nullptr,
     LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | WS_VSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 0, 7, 22, 342,
     138, FILEDLG_FILES},
    {WC_STATIC, L"File &name:", labelStyle, 0, 7, 170, 50, 8, FILEDLG_NAME_LABEL},
    {WC_EDIT, nullptr, ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 0, 60, 168, 220, 12,
     FILEDLG_NAME},
    {WC_STATIC, L"Files of &type:", labelStyle, 0, 7, 188, 50, 8, FILEDLG_TYPE_LABEL},
    {WC_COMBOBOX, nullptr, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE, 0, 60, 186, 220, 100,
     FILEDLG_TYPES},
    {WC_BUTTON, L"&Open", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 290, 168, 59, 14, IDOK},
    {WC_BUTTON, L"Cancel", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 290, 186, 59, 14, IDCANCEL},
};
constexpr int openItemCount = static_cast<int>(sizeof(openItems) / sizeof(openItems[0]));

// The child dialog of a hook without a template: nothing in it.
const DialogTemplate emptyChild{0, WS_CHILD | DS_CONTROL, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, 0};

// Stands in as the child's dialog procedure when the caller gave a template but no enabled hook;
// FALSE leaves each message to the default handling.
INT_PTR NoHook(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

std::string Narrow(const std::wstring& text) { return Utf8FromWide(text); }

std::wstring Wide(const std::string& bytes)
{
    std::wstring out;
    WideFromUtf8(bytes, out);
    return out;
}

// `path` made absolute against the process's current folder, without "." and "..", no trailing '/'.
std::wstring Absolute(const std::wstring& path)
{
    // The error_code overload reports failure without throwing. The path is then normalised as it
    // was given, so a relative one stays relative.
    std::error_code error;
    fs::path full = fs::absolute(fs::path(Narrow(path)), error);
    if (error) full = fs::path(Narrow(path));
    // This works on the text alone: links are not followed and the path need not exist.
    // "/home/a/../b/" becomes "/home/b/", and the loop below then drops the last '/'. Its size
    // test keeps the root "/" from becoming empty.
    std::string text = full.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return Wide(text);
}

bool IsFolder(const std::wstring& path)
{
    // A path that is missing or cannot be examined counts as no folder, without an exception; a
    // link to a folder counts as one.
    std::error_code error;
    return fs::is_directory(fs::path(Narrow(path)), error);
}

bool Exists(const std::wstring& path)
{
    std::error_code error;
    // An entry of any kind counts, not just a regular file.
    return fs::exists(fs::path(Narrow(path)), error);
}

std::wstring Join(const std::wstring& folder, const std::wstring& name)
{
    // The root already ends in '/', so joining it the ordinary way would give "//name".
    return folder == L"/" ? L"/" + name : folder + L"/" + name;
}

// Case-insensitive match of a name with a pattern of '*' and '?'.
bool Matches(const wchar_t* pattern, const wchar_t* name)
{
    // `star` is the latest '*' seen and `resume` the place in the name where the text after it was
    // last tried. Going back to the latest star is enough, so there is no recursion.
    const wchar_t* star = nullptr;
    const wchar_t* resume = nullptr;
    while (*name != L'\0') {
        if (*pattern == L'*') {
            star = pattern++;
            resume = name;
        } else if (*pattern == L'?' || std::towlower(static_cast<wint_t>(*pattern)) ==
                                           std::towlower(static_cast<wint_t>(*name))) {
            ++pattern;
            ++name;
        } else if (star != nullptr) {
            // The star takes one more character and the rest of the pattern is tried again. With
            // "*b" and "abcb", the first 'b' matches but 'c' is left over, so the star grows until
            // it covers "abc" and the last 'b' ends the match.
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (*pattern == L'*') ++pattern;
    // The name is used up, so what is left of the pattern may be stars alone: "a*" matches "a",
    // "a?" does not.
    return *pattern == L'\0';
}

// One filter of lpstrFilter: what it shows and its patterns, blanks around each removed.
struct Filter {
    std::wstring shown;
    std::vector<std::wstring> patterns;
};

// The text is pairs of terminated strings, closed by an empty one. L"Text\0*.txt; *.log\0" gives
// one filter shown as "Text" with the patterns "*.txt" and "*.log". A null pointer gives no
// filters.
std::vector<Filter> ParseFilters(LPCWSTR text)
{
    std::vector<Filter> filters;
    while (text != nullptr && *text != L'\0') {
        Filter filter;
        filter.shown = text;
        text += filter.shown.size() + 1;
        const std::wstring patterns = text;
        std::size_t start = 0;
        // For "a;b" the pieces start at 0 and 2, and the next start, 4, is past the size 3 and
        // ends the loop.
        while (start <= patterns.size()) {
            std::size_t end = patterns.find(L';', start);
            if (end == std::wstring::npos) end = patterns.size();
            std::wstring one = patterns.substr(start, end - start);
            // For a piece of blanks alone the search gives npos and everything is erased; the next
            // line then computes npos + 1, which is 0, and erases nothing more. Such a piece is
            // dropped.
            one.erase(0, one.find_first_not_of(L' '));
            one.erase(one.find_last_not_of(L' ') + 1);
            if (!one.empty()) filter.patterns.push_back(one);
            start = end + 1;
        }
        filters.push_back(filter);
        // A filter without patterns ends the list: its terminator is the list's.
        if (patterns.empty()) break;
        text += patterns.size() + 1;
    }
    return filters;
}

// What a list entry is: its item data.
constexpr LPARAM fileEntry = 0;
// FillFiles stores the kind and OnDrawEntry picks the picture by it. OnOK does not use it: it asks
// the file system whether the path is a folder.
constexpr LPARAM folderEntry = 1;

// A 16-pixel picture of a folder (a tab over a body, in yellow with a darker outline) or of a page (white with a
// grey outline and a folded corner), its top-left corner at (x, y).
void DrawEntryIcon(HDC dc, int x, int y, bool folder)
{
    // FillRect leaves out the right and bottom edges, so a rectangle from x + 2 to x + 14 is 12
    // pixels wide. Each call frees the brush it made.
    auto fill = [dc](int left, int top, int right, int bottom, COLORREF colour) {
        HBRUSH brush = ::CreateSolidBrush(colour);
        const RECT rect{left, top, right, bottom};
        ::FillRect(dc, &rect, brush);
        ::DeleteObject(brush);
    };
    if (folder) {
        const COLORREF edge = RGB(176, 136, 24), body = RGB(248, 216, 104);
        // Later rectangles cover earlier ones, so the two outlines come first and the two lighter
        // areas, one pixel inside, after them.
        fill(x + 1, y + 2, x + 7, y + 5, edge);
        fill(x + 1, y + 4, x + 15, y + 14, edge);
        fill(x + 2, y + 3, x + 6, y + 5, body);
        fill(x + 2, y + 5, x + 14, y + 13, body);
        return;
    }
    const COLORREF edge = RGB(128, 128, 128);
    fill(x + 3, y + 1, x + 13, y + 15, edge);
    fill(x + 4, y + 2, x + 12, y + 14, RGB(255, 255, 255));
    // White first wipes the outline's upper right corner; the two lines after it then draw the
    // fold's left and lower edges.
    fill(x + 9, y + 1, x + 13, y + 5, RGB(255, 255, 255));
    fill(x + 9, y + 1, x + 10, y + 5, edge);
    fill(x + 9, y + 4, x + 13, y + 5, edge);
}

// Copies `text` with its terminator when it fits; the answer of a CDM_* question.
LRESULT Answer(const std::wstring& text, WPARAM size, LPARAM buffer)
{
    // The size is in characters and counts the terminator. It is returned whether or not the text
    // was copied, so a caller can ask with no buffer and then again with enough room: "abc"
    // answers 4, and a buffer of 3 is left untouched rather than given a cut text.
    const std::size_t needed = text.size() + 1;
    if (buffer != 0 && size >= needed) std::copy(text.c_str(), text.c_str() + needed, reinterpret_cast<LPWSTR>(buffer));
    return static_cast<LRESULT>(needed);
}

// The system dialog: the caller's record, the folder shown, the child dialog.
class FileDialogFrame : public CDialog {
public:
    // The record and the child template are borrowed, not copied, so both must outlive the modal
    // loop. The filters are parsed here once, and their order becomes the order of the type box.
    FileDialogFrame(OPENFILENAMEW* ofn, bool open, const DialogTemplate* child)
        : m_ofn(ofn), m_open(open), m_childTemplate(child), m_filters(ParseFilters(ofn->lpstrFilter))
    {
        m_title = ofn->lpstrTitle != nullptr ? ofn->lpstrTitle : (open ? L"Open" : L"Save As");
        // Each dialog has its own copy of the items because the save dialog changes a label; the
        // shared table stays as it is.
        std::copy(std::begin(openItems), std::end(openItems), m_items);
        if (!open) m_items[openItemCount - 2].text = L"&Save";
        // The template points into m_title and m_items, so neither may change or move while the
        // dialog can still be created from it.
        m_template = DialogTemplate{0,
                                   WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                                   0,
                                   0,
                                   0,
                                   standardWidth,
                                   standardHeight,
                                   m_title.c_str(),
                                   nullptr,
                                   m_items,
                                   openItemCount};
        InitModalIndirect(&m_template, CWnd::FromHandle(ofn->hwndOwner));
    }

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // A path a `select` line gave, selected when its post arrives.
    void AddPendingSelect(const std::wstring& path)
    {
        // The path may be added on a different thread from the one that takes it out, hence the
        // lock.
        std::lock_guard<std::mutex> lock(m_pendingMutex);
        m_pending.push_back(path);
    }

protected:
    // The child asks these three questions with CDM_* messages. The answers come from the name
    // edit and m_folder as they are at that moment, which is why both are updated before the child
    // is notified.
    LRESULT OnGetSpec(WPARAM size, LPARAM buffer) { return Answer(NameText(), size, buffer); }
    LRESULT OnGetFilePath(WPARAM size, LPARAM buffer) { return Answer(SelectedPath(), size, buffer); }
    LRESULT OnGetFolderPath(WPARAM size, LPARAM buffer) { return Answer(m_folder, size, buffer); }
    LRESULT OnPendingSelect(WPARAM, LPARAM);
    LRESULT OnDrawEntry(WPARAM, LPARAM draw);

    DECLARE_MESSAGE_MAP()

private:
    std::wstring NameText() const
    {
        // A longer text is cut at 4095 characters, the last place being the terminator's.
        wchar_t text[4096] = {};
        ::GetDlgItemTextW(m_hWnd, FILEDLG_NAME, text, 4096);
        return text;
    }
    // The full path of what the name edit holds, in the current folder unless it is a full path itself.
    std::wstring SelectedPath() const
    {
        // Unlike OnOK, this neither trims blanks nor adds the default extension, so the answer can
        // differ from the path finally written. An empty name gives the folder itself.
        const std::wstring name = NameText();
        if (!name.empty() && name[0] == L'/') return Absolute(name);
        return name.empty() ? m_folder : Absolute(Join(m_folder, name));
    }
    // To be called once, with m_child created: it moves the dialog's controls by the placeholder's
    // offset, and a second call would move them again.
    void LayOutChild();
    void FillFiles();
    void EnterFolder(const std::wstring& folder);
    void ShowFolder();
    void Select(const std::wstring& path);
    // Returns the child's answer, or 0 without a child. OnOK acts on the answer to CDN_FILEOK; the
    // other calls ignore theirs.
    LRESULT Notify(UINT code);
    bool WriteResult(const std::wstring& path);

    OPENFILENAMEW* m_ofn;
    bool m_open;
    const DialogTemplate* m_childTemplate;
    // An index here is also the index in the type box; nFilterIndex in the caller's record is one
    // higher.
    std::vector<Filter> m_filters;
    std::wstring m_title;
    DialogItemTemplate m_items[openItemCount];
    DialogTemplate m_template{};
    // Holds a path as Absolute leaves it, with no trailing '/' except for the root. The
    // comparisons with "/" and with other paths depend on that form.
    std::wstring m_folder;
    // Stays null when there is no child template or its creation failed; Notify then does nothing.
    HWND m_child = nullptr;
    std::mutex m_pendingMutex;
    // Paths wait here in order of arrival, and each posted message takes out one.
    std::deque<std::wstring> m_pending;
};

BEGIN_MESSAGE_MAP(FileDialogFrame, CDialog)
ON_MESSAGE(CDM_GETSPEC, OnGetSpec)
ON_MESSAGE(CDM_GETFILEPATH, OnGetFilePath)
ON_MESSAGE(CDM_GETFOLDERPATH, OnGetFolderPath)
ON_MESSAGE(WM_FILEDIALOG_SELECT, OnPendingSelect)
ON_MESSAGE(WM_DRAWITEM, OnDrawEntry)
END_MESSAGE_MAP()

// An entry of the list: its picture, then its name, on the highlight when selected, a focus rectangle round the
// caret while the list has the focus.
LRESULT FileDialogFrame::OnDrawEntry(WPARAM, LPARAM lParam)
{
    const auto* draw = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    // WM_DRAWITEM can come from another owner-drawn control; FALSE says this one was not drawn
    // here.
    if (draw == nullptr || draw->CtlID != FILEDLG_FILES) return FALSE;
    HDC dc = draw->hDC;
    RECT rect = draw->rcItem;
    const bool selected = (draw->itemState & ODS_SELECTED) != 0;
    ::FillRect(dc, &rect, ::GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    // An empty list can ask for a drawing with item -1, which has no text to fetch; its background
    // is already painted.
    if (static_cast<int>(draw->itemID) < 0) return TRUE;
    // The 16-pixel picture is centred in the row: a row 20 pixels high leaves 2 above it.
    DrawEntryIcon(dc, rect.left + 2, rect.top + (rect.bottom - rect.top - 16) / 2, draw->itemData == folderEntry);
    const LRESULT length = ::SendMessageW(draw->hwndItem, LB_GETTEXTLEN, draw->itemID, 0);
    // A failed length query gives a negative number, which is taken as 0. The extra place is for
    // the terminator LB_GETTEXT writes.
    std::wstring name(static_cast<std::size_t>(std::max<LRESULT>(length, 0)) + 1, L'\0');
    ::SendMessageW(draw->hwndItem, LB_GETTEXT, draw->itemID, reinterpret_cast<LPARAM>(name.data()));
    name.resize(name.find(L'\0'));
    const bool enabled = (draw->itemState & ODS_DISABLED) == 0;
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, ::GetSysColor(!enabled ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    // The text starts at 22: 2 pixels of margin, 16 of picture and 4 between picture and name.
    RECT text{rect.left + 22, rect.top, rect.right - 2, rect.bottom};
    ::DrawTextW(dc, name.c_str(), static_cast<int>(name.size()), &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    if (draw->itemState & ODS_FOCUS) ::DrawFocusRect(dc, &rect);
    return TRUE;
}

BOOL FileDialogFrame::OnInitDialog()
{
    CDialog::OnInitDialog();
    for (const Filter& filter : m_filters)
        ::SendDlgItemMessageW(m_hWnd, FILEDLG_TYPES, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(filter.shown.c_str()));
    // The record counts filters from 1. Both 0 and a number past the end select the first one.
    const DWORD index = m_ofn->nFilterIndex == 0 ? 1 : m_ofn->nFilterIndex;
    if (!m_filters.empty())
        ::SendDlgItemMessageW(m_hWnd, FILEDLG_TYPES, CB_SETCURSEL, index <= m_filters.size() ? index - 1 : 0, 0);

    // The first folder: the one the initial name names, else the initial folder, else the current one.
    std::wstring initial = m_ofn->lpstrFile;
    std::wstring folder;
    const std::size_t slash = initial.rfind(L'/');
    if (slash != std::wstring::npos) {
        // "/home/me/a.txt" gives the folder "/home/me" and leaves "a.txt" for the name edit;
        // "/a.txt" gives the root. A relative folder is resolved against the process's current
        // one.
        folder = Absolute(slash == 0 ? L"/" : initial.substr(0, slash));
        initial.erase(0, slash + 1);
    } else if (m_ofn->lpstrInitialDir != nullptr && *m_ofn->lpstrInitialDir != L'\0') {
        folder = Absolute(m_ofn->lpstrInitialDir);
    }
    // This also catches a folder that does not exist. When the initial name has a folder part,
    // lpstrInitialDir is not tried, even if that folder is missing.
    if (folder.empty() || !IsFolder(folder)) folder = Absolute(L".");
    ::SetDlgItemTextW(m_hWnd, FILEDLG_NAME, initial.c_str());

    if (m_childTemplate != nullptr) {
        // A copy is changed because the template is const and belongs to others. A child window
        // cannot be a popup, and without WS_VISIBLE it stays hidden until LayOutChild has placed
        // it.
        DialogTemplate child = *m_childTemplate;
        child.style = (child.style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_MODALFRAME)) | WS_CHILD |
                      DS_CONTROL;
        child.x = child.y = 0;
        const LPOFNHOOKPROC hook = (m_ofn->Flags & OFN_ENABLEHOOK) && m_ofn->lpfnHook != nullptr ? m_ofn->lpfnHook
                                                                                                 : NoHook;
        // The hook receives the caller's record as the lParam of WM_INITDIALOG. If creation fails
        // the dialog carries on without a child.
        m_child = ::CreateDialogIndirectParamW(m_ofn->hInstance, &child, m_hWnd, hook,
                                               reinterpret_cast<LPARAM>(m_ofn));
        if (m_child != nullptr) LayOutChild();
    }
    // Set directly rather than through EnterFolder, which would send CDN_FOLDERCHANGE before the
    // child had received CDN_INITDONE.
    m_folder = folder;
    ShowFolder();
    FillFiles();
    Notify(CDN_INITDONE);
    Notify(CDN_FOLDERCHANGE);
    // The keyboard starts in the name, its text selected: a name typed at once takes its place, and Return
    // chooses it.
    if (HWND name = ::GetDlgItem(m_hWnd, FILEDLG_NAME)) {
        ::SetFocus(name);
        ::SendMessageW(name, EM_SETSEL, 0, -1);
        // FALSE tells the dialog manager that the focus is already set; TRUE would let it move the
        // focus to a control of its own choice.
        return FALSE;
    }
    return TRUE;
}

void FileDialogFrame::LayOutChild()
{
    RECT standard{0, 0, standardWidth, standardHeight};
    ::MapDialogRect(m_hWnd, &standard);
    RECT childRect{};
    ::GetWindowRect(m_child, &childRect);
    const int childWidth = childRect.right - childRect.left;
    const int childHeight = childRect.bottom - childRect.top;
    // The dialog's controls go where the child's placeholder is, else the child goes below them.
    POINT offset{0, 0};
    POINT childAt{0, 0};
    // Without a placeholder the heights add up. If the controls take 540 by 330 pixels and the
    // child 400 by 100, the client area is 540 by 430 and the child starts at y = 330.
    int width = std::max<int>(standard.right, childWidth);
    int height = standard.bottom + childHeight;
    if (HWND placeholder = ::GetDlgItem(m_child, FILEDLG_PLACEHOLDER)) {
        RECT place{};
        ::GetWindowRect(placeholder, &place);
        offset = POINT{place.left, place.top};
        ::ScreenToClient(m_child, &offset);
        // With a placeholder the two areas overlap, so the larger extent counts. For a child 600
        // wide, a placeholder at x = 10 and controls 540 wide, this is max(600, 550) = 600.
        width = std::max<int>(childWidth, offset.x + standard.right);
        height = std::max<int>(childHeight, offset.y + standard.bottom);
    } else {
        childAt.y = standard.bottom;
    }
    if (offset.x != 0 || offset.y != 0) {
        for (HWND control = ::GetWindow(m_hWnd, GW_CHILD); control != nullptr;
             control = ::GetWindow(control, GW_HWNDNEXT)) {
            // The child is among the dialog's child windows too; moving it would shift the
            // placeholder the controls are aligned with.
            if (control == m_child) continue;
            RECT r{};
            ::GetWindowRect(control, &r);
            // GetWindowRect gives screen coordinates, while SetWindowPos places a child window in
            // its parent's client coordinates.
            POINT at{r.left, r.top};
            ::ScreenToClient(m_hWnd, &at);
            ::SetWindowPos(control, nullptr, at.x + offset.x, at.y + offset.y, 0, 0,
                           SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    // The dialog takes the child's size; the child then fills what is left of the client area.
    RECT frame{0, 0, width, height};
    ::AdjustWindowRectEx(&frame, static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_STYLE)), FALSE,
                         static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE)));
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    const int finalWidth = width;
    // childAt.y is 0 in the placeholder case, where the child covers the whole client area; below
    // the controls it keeps its own height and is just widened.
    const int finalHeight = childAt.y == 0 ? height : childHeight;
    if (finalWidth == childWidth && finalHeight == childHeight)
        ::SetWindowPos(m_child, nullptr, childAt.x, childAt.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    else
        ::SetWindowPos(m_child, nullptr, childAt.x, childAt.y, finalWidth, finalHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    // The child places what it holds on WM_SIZE; it gets one even when its size stayed.
    if (finalWidth == childWidth && finalHeight == childHeight)
        ::SendMessageW(m_child, WM_SIZE, SIZE_RESTORED, MAKELPARAM(finalWidth, finalHeight));
    ::ShowWindow(m_child, SW_SHOW);
}

void FileDialogFrame::FillFiles()
{
    ::SendDlgItemMessageW(m_hWnd, FILEDLG_FILES, LB_RESETCONTENT, 0, 0);
    // With no filters the box has no selection and the answer is negative, so `filter` stays null
    // and all regular files are listed.
    const LRESULT chosen = ::SendDlgItemMessageW(m_hWnd, FILEDLG_TYPES, CB_GETCURSEL, 0, 0);
    const Filter* filter = chosen >= 0 && static_cast<std::size_t>(chosen) < m_filters.size() ? &m_filters[chosen]
                                                                                               : nullptr;
    // The folders first, then the files that match the filter, each in name order.
    std::vector<std::wstring> folders, names;
    std::error_code error;
    // A folder that cannot be read gives an empty list, and an error on the way ends the loop with
    // the entries found so far; neither throws.
    for (fs::directory_iterator it(fs::path(Narrow(m_folder)), error), end; !error && it != end; it.increment(error)) {
        // Kept apart from `error` so that one entry that cannot be examined is skipped instead of
        // ending the whole listing.
        std::error_code kindError;
        const std::wstring name = Wide(it->path().filename().string());
        if (name.empty()) continue;
        // Folders bypass the filter; otherwise a pattern such as "*.txt" would hide the way into
        // them.
        if (it->is_directory(kindError)) {
            folders.push_back(name);
            continue;
        }
        if (!it->is_regular_file(kindError)) continue;
        bool shown = filter == nullptr;
        for (std::size_t i = 0; filter != nullptr && !shown && i < filter->patterns.size(); ++i)
            shown = Matches(filter->patterns[i].c_str(), name.c_str());
        if (shown) names.push_back(name);
    }
    const auto byName = [](const std::wstring& a, const std::wstring& b) {
        const int order = WideCompareNoCase(a, b);
        // Names that differ only in case compare equal above, so the exact comparison decides:
        // "A.txt" comes before "a.txt" whatever order the file system gave.
        return order != 0 ? order < 0 : a < b;
    };
    std::sort(folders.begin(), folders.end(), byName);
    std::sort(names.begin(), names.end(), byName);
    for (const auto& [entries, kind] : {std::pair{&folders, folderEntry}, std::pair{&names, fileEntry}})
        for (const std::wstring& name : *entries) {
            // The item data must go to the index the list box returns for the new string, as
            // OnDrawEntry reads it from there.
            const LRESULT at = ::SendDlgItemMessageW(m_hWnd, FILEDLG_FILES, LB_ADDSTRING, 0,
                                                     reinterpret_cast<LPARAM>(name.c_str()));
            ::SendDlgItemMessageW(m_hWnd, FILEDLG_FILES, LB_SETITEMDATA, static_cast<WPARAM>(at), kind);
        }
}

void FileDialogFrame::EnterFolder(const std::wstring& folder)
{
    // The folder is set before anything else because ShowFolder, FillFiles and the child's
    // questions during the notification all read it. The name edit is left alone; clearing or
    // filling it is the caller's part.
    m_folder = folder;
    ShowFolder();
    FillFiles();
    Notify(CDN_FOLDERCHANGE);
}

// The folder's path over the list, and Up while there is a folder above it.
void FileDialogFrame::ShowFolder()
{
    ::SetDlgItemTextW(m_hWnd, FILEDLG_FOLDER, m_folder.c_str());
    if (HWND up = ::GetDlgItem(m_hWnd, FILEDLG_UP)) ::EnableWindow(up, m_folder != L"/");
}

void FileDialogFrame::Select(const std::wstring& path)
{
    const std::wstring full = Absolute(path);
    const std::size_t slash = full.rfind(L'/');
    const std::wstring folder = slash == 0 ? L"/" : full.substr(0, slash);
    const std::wstring name = full.substr(slash + 1);
    // The list is refilled only when the folder changes, and before the search below, which needs
    // the new folder's entries.
    if (folder != m_folder) EnterFolder(folder);
    ::SetDlgItemTextW(m_hWnd, FILEDLG_NAME, name.c_str());
    // A name the filter hides is not found and gives -1, which clears the selection in the list;
    // the name edit still holds it, so it can be chosen all the same.
    const LRESULT entry =
        ::SendDlgItemMessageW(m_hWnd, FILEDLG_FILES, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                              reinterpret_cast<LPARAM>(name.c_str()));
    ::SendDlgItemMessageW(m_hWnd, FILEDLG_FILES, LB_SETCURSEL, static_cast<WPARAM>(entry), 0);
    // LB_SETCURSEL sends no LBN_SELCHANGE, so the child has to be told here.
    Notify(CDN_SELCHANGE);
}

LRESULT FileDialogFrame::OnPendingSelect(WPARAM, LPARAM)
{
    std::wstring path;
    {
        // The lock ends with this block, before Select runs. Select sends messages to the child,
        // and if its code added another path while the lock was held, this thread would wait for
        // itself.
        std::lock_guard<std::mutex> lock(m_pendingMutex);
        if (m_pending.empty()) return 0;
        path = m_pending.front();
        m_pending.pop_front();
    }
    Select(path);
    return 0;
}

LRESULT FileDialogFrame::Notify(UINT code)
{
    if (m_child == nullptr || !::IsWindow(m_child)) return 0;
    OFNOTIFYW notify{};
    notify.hdr.hwndFrom = m_hWnd;
    notify.hdr.idFrom = 0;
    notify.hdr.code = code;
    notify.lpOFN = m_ofn;
    // SendMessageW returns after the child has handled the message, so a pointer to the local
    // structure is enough; the child must not keep it.
    return ::SendMessageW(m_child, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notify));
}

BOOL FileDialogFrame::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (id == FILEDLG_FILES && code == LBN_SELCHANGE) {
        const LRESULT entry = ::SendDlgItemMessageW(m_hWnd, FILEDLG_FILES, LB_GETCURSEL, 0, 0);
        if (entry >= 0) {
            const LRESULT length = ::SendDlgItemMessageW(m_hWnd, FILEDLG_FILES, LB_GETTEXTLEN, entry, 0);
            std::wstring name(static_cast<std::size_t>(std::max<LRESULT>(length, 0)) + 1, L'\0');
            ::SendDlgItemMessageW(m_hWnd, FILEDLG_FILES, LB_GETTEXT, entry, reinterpret_cast<LPARAM>(name.data()));
            name.resize(name.find(L'\0'));
            ::SetDlgItemTextW(m_hWnd, FILEDLG_NAME, name.c_str());
            // Sent after the edit is set, since a child that asks for the selected path gets it
            // from there.
            Notify(CDN_SELCHANGE);
        }
        return TRUE;
    }
    // OnOK works from the name edit, which the selection of the clicked entry has filled through
    // the branch above.
    if (id == FILEDLG_FILES && code == LBN_DBLCLK) {
        // A double click opens a folder, or chooses a file.
        OnOK();
        return TRUE;
    }
    if (id == FILEDLG_UP && code == BN_CLICKED) {
        if (m_folder != L"/") {
            const std::size_t slash = m_folder.rfind(L'/');
            ::SetDlgItemTextW(m_hWnd, FILEDLG_NAME, L"");
            // "/home/me" goes up to "/home", and "/home", whose last '/' is at 0, to the root.
            EnterFolder(slash == 0 || slash == std::wstring::npos ? L"/" : m_folder.substr(0, slash));
        }
        return TRUE;
    }
    if (id == FILEDLG_TYPES && code == CBN_SELCHANGE) {
        FillFiles();
        Notify(CDN_TYPECHANGE);
        return TRUE;
    }
    // Everything else, Open and Cancel included, is left to the base class.
    return CDialog::OnCommand(wParam, lParam);
}

void FileDialogFrame::OnOK()
{
    std::wstring name = NameText();
    name.erase(0, name.find_first_not_of(L' '));
    name.erase(name.find_last_not_of(L' ') + 1);
    // An empty or blank name does nothing, and the dialog stays open.
    if (name.empty()) return;
    std::wstring path = name[0] == L'/' ? Absolute(name) : Absolute(Join(m_folder, name));
    // A folder is entered, not chosen.
    if (IsFolder(path)) {
        ::SetDlgItemTextW(m_hWnd, FILEDLG_NAME, L"");
        if (path != m_folder) EnterFolder(path);
        return;
    }
    const std::size_t slash = path.rfind(L'/');
    const std::wstring fileName = path.substr(slash + 1);
    // Only the last part of the path is searched for a dot, so one in a folder name does not
    // count. With the default "txt", "notes" becomes "notes.txt" while "notes.old" stays.
    if (fileName.find(L'.') == std::wstring::npos && m_ofn->lpstrDefExt != nullptr && *m_ofn->lpstrDefExt != L'\0')
        path += std::wstring(L".") + m_ofn->lpstrDefExt;
    // The extension was added at the end, so `slash` still fits the changed path.
    const std::wstring folder = slash == 0 ? L"/" : path.substr(0, slash);
    const std::wstring shown = path.substr(slash + 1);
    // OFN_FILEMUSTEXIST includes this check, so a missing folder is reported as such and not as a
    // missing file. With neither flag a path in a missing folder is accepted.
    if ((m_ofn->Flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) && !IsFolder(folder)) {
        ::MessageBoxW(m_hWnd, (shown + L"\nPath does not exist.\nCheck the path and try again.").c_str(),
                      m_title.c_str(), MB_OK | MB_ICONWARNING);
        return;
    }
    if ((m_ofn->Flags & OFN_FILEMUSTEXIST) && !Exists(path)) {
        ::MessageBoxW(m_hWnd, (shown + L"\nFile not found.\nCheck the file name and try again.").c_str(),
                      m_title.c_str(), MB_OK | MB_ICONWARNING);
        return;
    }
    if (!m_open && (m_ofn->Flags & OFN_OVERWRITEPROMPT) && Exists(path) &&
        ::MessageBoxW(m_hWnd, (shown + L" already exists.\nDo you want to replace it?").c_str(), m_title.c_str(),
                      MB_YESNO | MB_ICONWARNING) != IDYES)
        return;
    // With too small a buffer the dialog closes as if cancelled, and lastError tells the caller
    // why.
    if (!WriteResult(path)) {
        EndDialog(IDCANCEL);
        return;
    }
    // The record is written before this so that the child can examine the chosen path through
    // lpOFN. After a refusal the path stays in the record, until another choice replaces it.
    if (Notify(CDN_FILEOK) != 0) return; // the child keeps the dialog open
    EndDialog(IDOK);
}

bool FileDialogFrame::WriteResult(const std::wstring& path)
{
    const std::size_t needed = path.size() + 1;
    // `needed` counts the terminator: "/a/b.txt" has 8 characters and needs 9. The second limit is
    // there because the offsets below are stored as 16-bit WORDs.
    if (needed > m_ofn->nMaxFile || path.size() > 0xFFFF) {
        // The caller learns the size it needs in the buffer's first character.
        if (m_ofn->nMaxFile >= 1) m_ofn->lpstrFile[0] = static_cast<WCHAR>(std::min<std::size_t>(needed, 0xFFFF));
        lastError = FNERR_BUFFERTOOSMALL;
        return false;
    }
    std::copy(path.c_str(), path.c_str() + needed, m_ofn->lpstrFile);
    // For "/home/me/a.txt" the name starts at 9 and the extension, after the dot, at 11.
    const std::size_t nameAt = path.rfind(L'/') + 1;
    const std::size_t dot = path.rfind(L'.');
    m_ofn->nFileOffset = static_cast<WORD>(nameAt);
    // A dot before the name belongs to a folder: for "/v1.2/notes" the extension offset is 11, the
    // position of the terminator. A name that ends in its dot gets 0 instead.
    if (dot == std::wstring::npos || dot < nameAt)
        m_ofn->nFileExtension = static_cast<WORD>(path.size());
    else
        m_ofn->nFileExtension = dot + 1 == path.size() ? 0 : static_cast<WORD>(dot + 1);
    const std::wstring title = path.substr(nameAt);
    // A title that does not fit is left out, not cut, and does not make the call fail.
    if (m_ofn->lpstrFileTitle != nullptr && m_ofn->nMaxFileTitle > title.size())
        std::copy(title.c_str(), title.c_str() + title.size() + 1, m_ofn->lpstrFileTitle);
    const LRESULT chosen = ::SendDlgItemMessageW(m_hWnd, FILEDLG_TYPES, CB_GETCURSEL, 0, 0);
    if (chosen >= 0) m_ofn->nFilterIndex = static_cast<DWORD>(chosen) + 1;
    return true;
}

BOOL RunFileDialog(OPENFILENAMEW* ofn, bool open)
{
    // Cleared before the checks so that an error from an earlier dialog cannot be taken for this
    // one's.
    lastError = 0;
    if (ofn == nullptr || ofn->lStructSize != sizeof(OPENFILENAMEW)) {
        lastError = CDERR_STRUCTSIZE;
        return FALSE;
    }
    if (ofn->lpstrFile == nullptr || ofn->nMaxFile == 0) {
        lastError = CDERR_INITIALIZATION;
        return FALSE;
    }
    const DialogTemplate* child = nullptr;
    if (ofn->Flags & OFN_ENABLETEMPLATE) {
        child = FindResourceDialogByName(ofn->hInstance, ofn->lpTemplateName);
        if (child == nullptr) {
            lastError = CDERR_FINDRESFAILURE;
            return FALSE;
        }
    } else if ((ofn->Flags & OFN_ENABLEHOOK) && ofn->lpfnHook != nullptr) {
        // The notifications go to a child window, so a hook without a template gets an empty one
        // to receive them.
        child = &emptyChild;
    }
    // The name may hold a stale tail behind its terminator; only the text counts.
    ofn->lpstrFile[ofn->nMaxFile - 1] = L'\0';
    FileDialogFrame frame(ofn, open, child);
    const INT_PTR result = frame.DoModal();
    // -1 means the dialog could not be run; a more exact code already stored is kept.
    if (result == -1 && lastError == 0) lastError = CDERR_INITIALIZATION;
    return result == IDOK ? TRUE : FALSE;
}

} // namespace

// The flag decides the default title, the button's label and whether OFN_OVERWRITEPROMPT is
// obeyed; the rest is the same for both dialogs.
BOOL GetOpenFileNameW(OPENFILENAMEW* ofn) { return RunFileDialog(ofn, true); }

BOOL GetSaveFileNameW(OPENFILENAMEW* ofn) { return RunFileDialog(ofn, false); }

DWORD CommDlgExtendedError() { return lastError; }

BOOL FileDialogIsOpen(HWND dialog)
{
    // A handle with no permanent window object gives null, and dynamic_cast of null is null, so
    // the answer is FALSE just as for a window of another class.
    return dynamic_cast<FileDialogFrame*>(CWnd::FromHandlePermanent(dialog)) != nullptr ? TRUE : FALSE;
}

BOOL FileDialogPostSelect(HWND dialog, const std::wstring& path)
{
    auto* frame = dynamic_cast<FileDialogFrame*>(CWnd::FromHandlePermanent(dialog));
    if (frame == nullptr) return FALSE;
    // The path is queued before the message is posted; the other way round the message could
    // arrive first, find nothing and be lost.
    frame->AddPendingSelect(path);
    // TRUE means the message was queued, not that the path has been selected yet.
    return ::PostMessageW(dialog, WM_FILEDIALOG_SELECT, 0, 0);
}

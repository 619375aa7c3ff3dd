#include "platform/mfc/dialog_lines.h"

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <filesystem>
#include <map>
#include <mutex>

#include "platform/cximage/CxImage.h"
#include "platform/mfc/CToolBar.h"
#include "platform/mfc/CWinThread.h"
#include "platform/mfc/file_dialogs.h"
#include "platform/win32/menu.h"
#include "platform/win32/wide_text.h"

namespace {

// ---- Shared state ----

struct AddedVerb {
    ScriptVerb verb;
    bool answersModalLoops;
};

struct ScriptState {
    std::mutex mutex;
    ScriptLineSource* source = nullptr;
    int currentLine = 0;
    DWORD sourceThread = 0;     // the thread that reads the lines (set the source); only its loops take them
    DWORD quietLimit = 30000;
    std::vector<HWND> modal;    // innermost last
    std::vector<HWND> endsByItself; // modal dialogs that end without an answer (progress dialogs)
    HWND namedWindow = nullptr; // the last `window` line's
    std::map<std::wstring, AddedVerb> verbs;
    std::vector<ScriptPictureSource> pictureSources;
};

ScriptState& State()
{
    static ScriptState* state = new ScriptState;
    return *state;
}

std::wstring Lower(std::wstring text)
{
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return text;
}

std::wstring Quoted(const std::wstring& text) { return L"\"" + text + L"\""; }

bool IsNumber(const std::wstring& word, long* value)
{
    if (word.empty()) return false;
    std::size_t i = (word[0] == L'-' || word[0] == L'+') ? 1 : 0;
    if (i == word.size()) return false;
    for (std::size_t k = i; k < word.size(); ++k)
        if (!std::iswdigit(static_cast<wint_t>(word[k]))) return false;
    try {
        *value = std::stol(word);
    } catch (...) {
        return false;
    }
    return true;
}

std::wstring WithoutAmpersands(const std::wstring& text)
{
    std::wstring plain;
    for (wchar_t c : text)
        if (c != L'&') plain += c;
    return plain;
}

std::wstring TextOf(HWND window)
{
    const int length = GetWindowTextLengthW(window);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    GetWindowTextW(window, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

std::wstring ClassOf(HWND window)
{
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

bool IsClass(HWND window, LPCWSTR className) { return WideCompareNoCase(ClassOf(window), className) == 0; }

// How a script names a control in its messages: kind, id and caption.
std::wstring Describe(HWND control)
{
    std::wstring kind = L"window";
    const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(control, GWL_STYLE));
    if (IsClass(control, WC_BUTTON)) {
        switch (style & BS_TYPEMASK) {
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_3STATE:
        case BS_AUTO3STATE: kind = L"check box"; break;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: kind = L"radio button"; break;
        case BS_GROUPBOX: kind = L"group box"; break;
        default: kind = L"button"; break;
        }
    } else if (IsClass(control, WC_EDIT)) {
        kind = L"edit";
    } else if (IsClass(control, WC_STATIC)) {
        kind = L"label";
    } else if (IsClass(control, WC_COMBOBOX)) {
        kind = L"combo box";
    } else if (IsClass(control, WC_LISTBOX)) {
        kind = L"list box";
    } else if (IsClass(control, TRACKBAR_CLASS)) {
        kind = L"slider";
    } else if (IsClass(control, UPDOWN_CLASS)) {
        kind = L"spin";
    } else if (IsClass(control, PROGRESS_CLASS)) {
        kind = L"progress bar";
    } else if (IsClass(control, WC_TABCONTROL)) {
        kind = L"tab control";
    } else if (IsClass(control, TOOLBARCLASSNAME)) {
        kind = L"tool bar";
    } else if (IsClass(control, WC_TREEVIEW)) {
        kind = L"tree";
    }
    std::wstring text = kind + L" " + std::to_wstring(GetDlgCtrlID(control));
    const std::wstring caption = TextOf(control);
    if (!caption.empty() && !IsClass(control, WC_EDIT)) text += L" " + Quoted(caption);
    return text;
}

// ---- Targets ----

HWND NewestVisibleTopLevel()
{
    HWND found = nullptr;
    EnumWindows(
        [](HWND window, LPARAM context) -> BOOL {
            // A tool tip that shows is no window a user would act in.
            if (!IsWindowVisible(window) || IsClass(window, TOOLTIPS_CLASS)) return TRUE;
            *reinterpret_cast<HWND*>(context) = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

HWND Target()
{
    ScriptState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    while (!state.modal.empty() && !IsWindow(state.modal.back())) state.modal.pop_back();
    if (!state.modal.empty()) return state.modal.back();
    if (state.namedWindow != nullptr && IsWindow(state.namedWindow) && IsWindowVisible(state.namedWindow))
        return state.namedWindow;
    return NewestVisibleTopLevel();
}

// Depth first in creation order over the descendants of `root`: the first that matches. With `visibleOnly` a
// hidden window and what lies under it are passed over.
HWND FindDescendant(HWND root, bool visibleOnly, bool (*matches)(HWND, const void*), const void* wanted)
{
    // Siblings come in z order, which placing a window changes; handles grow with each window made, so their
    // order is the creation order.
    std::vector<HWND> children;
    for (HWND child = GetWindow(root, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    std::sort(children.begin(), children.end(),
              [](HWND a, HWND b) { return reinterpret_cast<uintptr_t>(a) < reinterpret_cast<uintptr_t>(b); });
    for (HWND child : children) {
        if (visibleOnly && !(GetWindowLongPtrW(child, GWL_STYLE) & WS_VISIBLE)) continue;
        if (matches(child, wanted)) return child;
        if (HWND inner = FindDescendant(child, visibleOnly, matches, wanted)) return inner;
    }
    return nullptr;
}

bool MatchesIdOrCaption(HWND window, const void* wanted)
{
    const std::wstring& word = *static_cast<const std::wstring*>(wanted);
    long id = 0;
    if (IsNumber(word, &id)) return GetDlgCtrlID(window) == id;
    return WithoutAmpersands(TextOf(window)) == WithoutAmpersands(word);
}

// The control a line names in the target: visible, enabled; else FALSE with the reason.
bool FindControl(const std::wstring& verb, const std::wstring& word, HWND* control, std::wstring* reason)
{
    HWND target = Target();
    if (target == nullptr) {
        *reason = verb + L": no window is open";
        return false;
    }
    HWND found = FindDescendant(target, true, MatchesIdOrCaption, &word);
    if (found == nullptr) {
        HWND hidden = FindDescendant(target, false, MatchesIdOrCaption, &word);
        *reason = hidden != nullptr ? verb + L": " + Describe(hidden) + L" is hidden"
                                    : verb + L": " + Quoted(TextOf(target)) + L" has no control " + word;
        return false;
    }
    for (HWND w = found; w != nullptr && w != target; w = GetAncestor(w, GA_PARENT)) {
        if (!IsWindowEnabled(w)) {
            *reason = verb + L": " + Describe(found) + L" is disabled";
            return false;
        }
    }
    *control = found;
    return true;
}

bool NeedWords(const ScriptLine& line, std::size_t count, const wchar_t* usage, std::wstring* reason)
{
    if (line.words.size() >= count) return true;
    *reason = line.words[0] + L": usage: " + usage;
    return false;
}

// Asks the control whether it takes the action, then posts it.
bool Act(const std::wstring& verb, HWND control, WPARAM action, LPARAM argument, std::wstring* reason)
{
    if (SendMessageW(control, WM_USERACTION, action | UA_QUERY, argument) == 0) {
        *reason = verb + L": " + Describe(control) + L" cannot take that";
        return false;
    }
    PostUserAction(control, action, argument);
    return true;
}

// ---- Verbs ----

// Presses the button of the command on a visible tool bar of the target; FALSE, with the reason, when no tool
// bar has it or it is disabled.
bool PressToolBarButton(HWND target, UINT command, std::wstring* reason)
{
    // The visible tool bars in creation order: the search collects them and never stops.
    std::vector<HWND> bars;
    FindDescendant(
        target, true,
        [](HWND window, const void* list) {
            if (IsClass(window, TOOLBARCLASSNAME))
                static_cast<std::vector<HWND>*>(const_cast<void*>(list))->push_back(window);
            return false;
        },
        &bars);
    for (HWND bar : bars) {
        const LRESULT answer = SendMessageW(bar, WM_USERACTION, UA_PRESS_BUTTON | UA_QUERY, command);
        if (answer == UA_NO_BUTTON) continue;
        bool enabled = answer == UA_TAKEN;
        for (HWND w = bar; w != nullptr && w != target; w = GetAncestor(w, GA_PARENT)) enabled = enabled && IsWindowEnabled(w);
        if (!enabled) {
            *reason = L"click: tool-bar button " + std::to_wstring(command) + L" of " + Describe(bar) + L" is disabled";
            return false;
        }
        PostUserAction(bar, UA_PRESS_BUTTON, static_cast<LPARAM>(command));
        return true;
    }
    *reason = L"click: " + Quoted(TextOf(target)) + L" has no control or tool-bar button " + std::to_wstring(command);
    return false;
}

bool Click(const ScriptLine& line, std::wstring* reason)
{
    HWND control = nullptr;
    if (!NeedWords(line, 2, L"click <id|\"caption\">", reason)) return false;
    // A number that no control of the target has names a tool-bar button's command.
    long id = 0;
    HWND target = Target();
    if (target != nullptr && IsNumber(line.words[1], &id) && id > 0 &&
        FindDescendant(target, false, MatchesIdOrCaption, &line.words[1]) == nullptr)
        return PressToolBarButton(target, static_cast<UINT>(id), reason);
    if (!FindControl(L"click", line.words[1], &control, reason)) return false;
    return Act(L"click", control, UA_CLICK, 0, reason);
}

bool SetText(const ScriptLine& line, std::wstring* reason)
{
    HWND control = nullptr;
    if (!NeedWords(line, 3, L"set <id> <text>", reason) || !FindControl(L"set", line.words[1], &control, reason))
        return false;
    std::wstring text = line.words[2];
    for (std::size_t i = 3; i < line.words.size(); ++i) text += L" " + line.words[i];
    if (SendMessageW(control, WM_USERACTION, UA_SETTEXT | UA_QUERY, 0) == 0) {
        *reason = L"set: " + Describe(control) + L" takes no typed text";
        return false;
    }
    PostUserText(control, text.c_str());
    return true;
}

bool Check(const ScriptLine& line, std::wstring* reason)
{
    const bool check = Lower(line.words[0]) == L"check";
    const std::wstring verb = check ? L"check" : L"uncheck";
    HWND control = nullptr;
    if (!NeedWords(line, 2, check ? L"check <id>" : L"uncheck <id>", reason) ||
        !FindControl(verb, line.words[1], &control, reason))
        return false;
    return Act(verb, control, check ? UA_CHECK : UA_UNCHECK, 0, reason);
}

bool Choose(const ScriptLine& line, std::wstring* reason)
{
    HWND control = nullptr;
    if (!NeedWords(line, 3, L"choose <id> <index|\"text\">", reason) ||
        !FindControl(L"choose", line.words[1], &control, reason))
        return false;
    long index = 0;
    if (!IsNumber(line.words[2], &index)) {
        const UINT find = IsClass(control, WC_LISTBOX) ? LB_FINDSTRINGEXACT : CB_FINDSTRINGEXACT;
        index = static_cast<long>(
            SendMessageW(control, find, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(line.words[2].c_str())));
        if (index < 0) {
            *reason = L"choose: " + Describe(control) + L" has no entry " + Quoted(line.words[2]);
            return false;
        }
    }
    if (SendMessageW(control, WM_USERACTION, UA_CHOOSE | UA_QUERY, index) == 0) {
        *reason = L"choose: " + Describe(control) + L" has no entry " + line.words[2];
        return false;
    }
    PostUserAction(control, UA_CHOOSE, index);
    return true;
}

bool Slide(const ScriptLine& line, std::wstring* reason)
{
    HWND control = nullptr;
    long position = 0;
    if (!NeedWords(line, 3, L"slide <id> <position>", reason) ||
        !FindControl(L"slide", line.words[1], &control, reason))
        return false;
    if (!IsNumber(line.words[2], &position)) {
        *reason = L"slide: " + Quoted(line.words[2]) + L" is not a position";
        return false;
    }
    return Act(L"slide", control, UA_SLIDE, position, reason);
}

bool Spin(const ScriptLine& line, std::wstring* reason)
{
    HWND control = nullptr;
    if (!NeedWords(line, 3, L"spin <id> up|down", reason) || !FindControl(L"spin", line.words[1], &control, reason))
        return false;
    const std::wstring way = Lower(line.words[2]);
    if (way != L"up" && way != L"down") {
        *reason = L"spin: " + Quoted(line.words[2]) + L" is neither up nor down";
        return false;
    }
    return Act(L"spin", control, way == L"up" ? UA_SPIN_UP : UA_SPIN_DOWN, 0, reason);
}

bool IsTabControl(HWND window, const void*) { return IsClass(window, WC_TABCONTROL); }

// The index of the tab captioned `caption` ('&' ignored) in the tab control, -1 when it has none.
long TabIndexOf(HWND tabs, const std::wstring& caption)
{
    const int count = static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        wchar_t text[256] = {};
        TCITEMW item{TCIF_TEXT, 0, 0, text, 256, 0, 0};
        SendMessageW(tabs, TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        if (WithoutAmpersands(text) == WithoutAmpersands(caption)) return i;
    }
    return -1;
}

// A tab control with a tab captioned `*caption`: a page's nested sheet is found under the sheet's own tabs.
bool IsTabControlWithTab(HWND window, const void* caption)
{
    return IsTabControl(window, nullptr) && TabIndexOf(window, *static_cast<const std::wstring*>(caption)) >= 0;
}

bool Tab(const ScriptLine& line, std::wstring* reason)
{
    if (!NeedWords(line, 2, L"tab [<id>] <index|\"caption\">", reason)) return false;
    // `tab <id> <tab>` names the tab control; `tab <tab>` takes the first one shown.
    const bool named = line.words.size() > 2;
    HWND tabs = nullptr;
    if (named) {
        if (!FindControl(L"tab", line.words[1], &tabs, reason)) return false;
        if (!IsTabControl(tabs, nullptr)) {
            *reason = L"tab: " + Describe(tabs) + L" is not a tab control";
            return false;
        }
    } else {
        HWND target = Target();
        long ignored = 0;
        const std::wstring& caption = line.words[1];
        // A caption picks the first shown tab control that has such a tab, an index the first one shown.
        if (target != nullptr && !IsNumber(caption, &ignored))
            tabs = FindDescendant(target, true, IsTabControlWithTab, &caption);
        if (tabs == nullptr) tabs = target != nullptr ? FindDescendant(target, true, IsTabControl, nullptr) : nullptr;
        if (tabs == nullptr) {
            *reason = L"tab: no tab control is shown";
            return false;
        }
    }
    const std::wstring& which = line.words[named ? 2 : 1];
    if (!IsWindowEnabled(tabs)) {
        *reason = L"tab: " + Describe(tabs) + L" is disabled";
        return false;
    }
    long index = -1;
    if (!IsNumber(which, &index)) index = TabIndexOf(tabs, which);
    if (SendMessageW(tabs, WM_USERACTION, UA_SELECT_TAB | UA_QUERY, index) == 0) {
        *reason = L"tab: " + Describe(tabs) + L" has no tab " + which;
        return false;
    }
    PostUserAction(tabs, UA_SELECT_TAB, index);
    return true;
}

// A key name's virtual key; 0 for an unknown name.
int KeyCode(const std::wstring& name)
{
    static const std::map<std::wstring, int> keys = {
        {L"tab", VK_TAB},       {L"enter", VK_RETURN},   {L"return", VK_RETURN}, {L"escape", VK_ESCAPE},
        {L"esc", VK_ESCAPE},    {L"space", VK_SPACE},    {L"left", VK_LEFT},     {L"right", VK_RIGHT},
        {L"up", VK_UP},         {L"down", VK_DOWN},      {L"home", VK_HOME},     {L"end", VK_END},
        {L"delete", VK_DELETE}, {L"backspace", VK_BACK}, {L"pageup", VK_PRIOR},  {L"pagedown", VK_NEXT},
    };
    const std::wstring key = Lower(name);
    auto it = keys.find(key);
    if (it != keys.end()) return it->second;
    if (key.size() == 1 && (std::iswalnum(static_cast<wint_t>(key[0]))))
        return std::towupper(static_cast<wint_t>(key[0]));
    if (key.size() >= 2 && key[0] == L'f') {
        long n = 0;
        if (IsNumber(key.substr(1), &n) && n >= 1 && n <= 12) return VK_F1 + static_cast<int>(n) - 1;
    }
    return 0;
}

bool Key(const ScriptLine& line, std::wstring* reason)
{
    if (!NeedWords(line, 2, L"key [Shift+][Ctrl+][Alt+]<name>", reason)) return false;
    std::wstring name = line.words[1];
    std::vector<int> modifiers;
    for (;;) {
        const std::size_t plus = name.find(L'+');
        if (plus == std::wstring::npos || plus + 1 == name.size()) break;
        const std::wstring modifier = Lower(name.substr(0, plus));
        if (modifier == L"shift")
            modifiers.push_back(VK_SHIFT);
        else if (modifier == L"ctrl" || modifier == L"control")
            modifiers.push_back(VK_CONTROL);
        else if (modifier == L"alt")
            modifiers.push_back(VK_MENU);
        else
            break;
        name = name.substr(plus + 1);
    }
    const int key = KeyCode(name);
    if (key == 0) {
        *reason = L"key: " + Quoted(line.words[1]) + L" is not a key";
        return false;
    }
    HWND target = Target();
    if (target == nullptr) {
        *reason = L"key: no window is open";
        return false;
    }
    // The key goes to the focus when it lies in the target, else to the target itself.
    HWND focus = GetFocus();
    HWND receiver = focus != nullptr && (focus == target || IsChild(target, focus)) ? focus : target;
    for (int modifier : modifiers) PostMessageW(receiver, WM_KEYDOWN, static_cast<WPARAM>(modifier), 1);
    PostMessageW(receiver, WM_KEYDOWN, static_cast<WPARAM>(key), 1);
    PostMessageW(receiver, WM_KEYUP, static_cast<WPARAM>(key), 0xC0000001);
    for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it)
        PostMessageW(receiver, WM_KEYUP, static_cast<WPARAM>(*it), 0xC0000001);
    return true;
}

bool Close(const ScriptLine&, std::wstring* reason)
{
    HWND target = Target();
    if (target == nullptr) {
        *reason = L"close: no window is open";
        return false;
    }
    PostMessageW(GetAncestor(target, GA_ROOT), WM_SYSCOMMAND, SC_CLOSE, 0);
    return true;
}

struct NamedSearch {
    const std::wstring* word;
    long id;
    bool byId;
    HWND found;
};

bool NamesWindow(HWND window, const NamedSearch& search)
{
    if (!IsWindowVisible(window)) return false;
    if (search.byId) return GetDialogTemplateId(window) == static_cast<UINT>(search.id);
    return WithoutAmpersands(TextOf(window)) == WithoutAmpersands(*search.word);
}

// A visible window by caption or dialog template id: top-level windows first (the newest on top), then the
// pages and dialogs inside them; null when none.
HWND FindNamedWindow(const std::wstring& word)
{
    NamedSearch search{&word, 0, false, nullptr};
    search.byId = IsNumber(word, &search.id);
    EnumWindows(
        [](HWND window, LPARAM context) -> BOOL {
            auto* s = reinterpret_cast<NamedSearch*>(context);
            if (NamesWindow(window, *s)) s->found = window;
            return s->found == nullptr;
        },
        reinterpret_cast<LPARAM>(&search));
    if (search.found == nullptr) {
        EnumWindows(
            [](HWND top, LPARAM context) -> BOOL {
                auto* s = reinterpret_cast<NamedSearch*>(context);
                if (!IsWindowVisible(top)) return TRUE;
                EnumChildWindows(
                    top,
                    [](HWND window, LPARAM inner) -> BOOL {
                        auto* t = reinterpret_cast<NamedSearch*>(inner);
                        const DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE));
                        if ((exStyle & WS_EX_CONTROLPARENT) && NamesWindow(window, *t)) t->found = window;
                        return t->found == nullptr;
                    },
                    context);
                return s->found == nullptr;
            },
            reinterpret_cast<LPARAM>(&search));
    }
    return search.found;
}

bool Window(const ScriptLine& line, std::wstring* reason)
{
    if (!NeedWords(line, 2, L"window <\"caption\"|id>", reason)) return false;
    HWND found = FindNamedWindow(line.words[1]);
    if (found == nullptr) {
        long id = 0;
        *reason =
            L"window: no visible window " + (IsNumber(line.words[1], &id) ? line.words[1] : Quoted(line.words[1]));
        return false;
    }
    std::lock_guard<std::mutex> lock(State().mutex);
    State().namedWindow = found;
    return true;
}

// The window a mouse-like line names: `.` for the target, else a control.
bool MouseWindow(const std::wstring& verb, const std::wstring& word, HWND* window, std::wstring* reason)
{
    if (word == L".") {
        *window = Target();
        if (*window == nullptr) {
            *reason = verb + L": no window is open";
            return false;
        }
        return true;
    }
    return FindControl(verb, word, window, reason);
}

// The item of a tree that a path names: labels joined by '/' from a top-level item. FALSE, with the reason,
// when an item is missing or not shown (inside a collapsed branch).
bool TreeItemAt(const std::wstring& verb, HWND tree, const std::wstring& path, HTREEITEM* found, std::wstring* reason)
{
    HTREEITEM parent = nullptr;
    HTREEITEM item = nullptr;
    std::size_t from = 0;
    std::wstring walked;
    for (;;) {
        const std::size_t slash = path.find(L'/', from);
        const std::wstring label = path.substr(from, slash == std::wstring::npos ? std::wstring::npos : slash - from);
        walked += (walked.empty() ? L"" : L"/") + label;
        item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, parent == nullptr ? TVGN_ROOT : TVGN_CHILD,
                                                        reinterpret_cast<LPARAM>(parent)));
        for (; item != nullptr; item = reinterpret_cast<HTREEITEM>(
                                    SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)))) {
            wchar_t text[512] = {};
            TVITEMW info{};
            info.mask = TVIF_TEXT;
            info.hItem = item;
            info.pszText = text;
            info.cchTextMax = 512;
            SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&info));
            if (label == text) break;
        }
        if (item == nullptr) {
            *reason = verb + L": " + Describe(tree) + L" has no item " + Quoted(walked);
            return false;
        }
        if (slash == std::wstring::npos) break;
        parent = item;
        from = slash + 1;
    }
    RECT rect{};
    std::memcpy(&rect, &item, sizeof item); // the item goes in the rectangle the message fills
    if (SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&rect)) == 0) {
        *reason = verb + L": item " + Quoted(path) + L" of " + Describe(tree) + L" is hidden";
        return false;
    }
    *found = item;
    return true;
}

// The centre of a tree item's label.
POINT LabelCentre(HWND tree, HTREEITEM item)
{
    RECT rect{};
    std::memcpy(&rect, &item, sizeof item); // the item goes in the rectangle the message fills
    SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&rect));
    return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

// A point a line gives: `x y` (two words), or on a tree an item path (one word, the label's centre). The
// number of words taken, 0 with the reason on failure.
std::size_t LinePoint(const std::wstring& verb, HWND window, const ScriptLine& line, std::size_t at, POINT* point,
                      std::wstring* reason)
{
    long x = 0, y = 0;
    if (at + 1 < line.words.size() && IsNumber(line.words[at], &x) && IsNumber(line.words[at + 1], &y)) {
        *point = POINT{static_cast<LONG>(x), static_cast<LONG>(y)};
        return 2;
    }
    if (at < line.words.size() && IsClass(window, WC_TREEVIEW) && !IsNumber(line.words[at], &x)) {
        HTREEITEM item = nullptr;
        if (!TreeItemAt(verb, window, line.words[at], &item, reason)) return 0;
        *point = LabelCentre(window, item);
        return 1;
    }
    *reason = verb + L": " + (at < line.words.size() ? Quoted(line.words[at]) + L" is not a point" : L"no point given");
    return 0;
}

// Modifier keys held around a mouse message: their state is noted as the thread takes them, without a window
// seeing them, so that GetKeyState answers them while the mouse message is handled.
void PostModifiers(const std::vector<int>& keys, bool down)
{
    for (int key : keys) PostMessageW(nullptr, down ? WM_KEYDOWN : WM_KEYUP, static_cast<WPARAM>(key), down ? 1 : 0xC0000001);
}

// A point outside the client area, on the window's frame (its scroll bars, its border), is input on the frame:
// the non-client message of `message`, or 0 for a point in the client area, off the window or while the window
// holds the mouse, which then has every point as a client one.
UINT FrameMouseMessage(HWND window, POINT client, POINT screen, UINT message, LRESULT* hit)
{
    RECT area{};
    GetClientRect(window, &area);
    const bool inside = client.x >= 0 && client.y >= 0 && client.x < area.right && client.y < area.bottom;
    if (inside || GetCapture() == window) return 0;
    *hit = SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
    if (*hit == HTCLIENT || *hit == HTNOWHERE) return 0;
    switch (message) {
    case WM_LBUTTONDOWN: return WM_NCLBUTTONDOWN;
    case WM_LBUTTONUP: return WM_NCLBUTTONUP;
    case WM_LBUTTONDBLCLK: return WM_NCLBUTTONDBLCLK;
    case WM_RBUTTONDOWN: return WM_NCRBUTTONDOWN;
    case WM_MOUSEMOVE: return WM_NCMOUSEMOVE;
    default: return 0;
    }
}

bool Mouse(const ScriptLine& line, std::wstring* reason)
{
    static const wchar_t usage[] =
        L"mouse: usage: mouse <control|.> down|up|rdown|rup|move|dblclick|rdblclick <x> <y>|\"<item path>\" [shift] "
        L"[ctrl]";
    if (line.words.size() < 4) {
        *reason = usage;
        return false;
    }
    HWND window = nullptr;
    if (!MouseWindow(L"mouse", line.words[1], &window, reason)) return false;
    static const std::map<std::wstring, UINT> actions = {
        {L"down", WM_LBUTTONDOWN}, {L"up", WM_LBUTTONUP},   {L"rdown", WM_RBUTTONDOWN},
        {L"rup", WM_RBUTTONUP},    {L"move", WM_MOUSEMOVE}, {L"dblclick", WM_LBUTTONDBLCLK},
        {L"rdblclick", WM_RBUTTONDBLCLK}};
    auto action = actions.find(Lower(line.words[2]));
    if (action == actions.end()) {
        *reason = usage;
        return false;
    }
    POINT point{};
    const std::size_t taken = LinePoint(L"mouse", window, line, 3, &point, reason);
    if (taken == 0) return false;
    WPARAM buttons = 0;
    std::vector<int> modifiers;
    for (std::size_t i = 3 + taken; i < line.words.size(); ++i) {
        const std::wstring word = Lower(line.words[i]);
        if (word == L"shift") {
            buttons |= MK_SHIFT;
            modifiers.push_back(VK_SHIFT);
        } else if (word == L"ctrl" || word == L"control") {
            buttons |= MK_CONTROL;
            modifiers.push_back(VK_CONTROL);
        } else {
            *reason = L"mouse: " + Quoted(line.words[i]) + L" is not a modifier (shift, ctrl)";
            return false;
        }
    }
    // The buttons a `down` line pressed stay held, as wParam tells, until their `up` line.
    static WPARAM held = 0;
    switch (action->second) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: held |= MK_LBUTTON; break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK: held |= MK_RBUTTON; break;
    case WM_LBUTTONUP: held &= ~static_cast<WPARAM>(MK_LBUTTON); break;
    case WM_RBUTTONUP: held &= ~static_cast<WPARAM>(MK_RBUTTON); break;
    default: break;
    }
    buttons |= held;
    POINT screen = point;
    ClientToScreen(window, &screen);
    SetCursorPos(screen.x, screen.y);
    PostModifiers(modifiers, true);
    LRESULT hit = HTCLIENT;
    const UINT frameMessage = FrameMouseMessage(window, point, screen, action->second, &hit);
    if (frameMessage != 0)
        PostMessageW(window, frameMessage, static_cast<WPARAM>(hit),
                     MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y)));
    else
        PostMessageW(window, action->second, buttons,
                     MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y)));
    PostModifiers(modifiers, false);
    return true;
}

// A press on the first item, a move past the drag threshold, a move to the second item (or outside the client
// area), the release there.
bool Drag(const ScriptLine& line, std::wstring* reason)
{
    if (!NeedWords(line, 4, L"drag <tree> \"<from>\" \"<to>\"|outside", reason)) return false;
    HWND tree = nullptr;
    if (!FindControl(L"drag", line.words[1], &tree, reason)) return false;
    if (!IsClass(tree, WC_TREEVIEW)) {
        *reason = L"drag: " + Describe(tree) + L" is not a tree";
        return false;
    }
    HTREEITEM from = nullptr, to = nullptr;
    if (!TreeItemAt(L"drag", tree, line.words[2], &from, reason)) return false;
    const POINT start = LabelCentre(tree, from);
    POINT end{};
    if (Lower(line.words[3]) == L"outside") {
        RECT client{};
        GetClientRect(tree, &client);
        end = POINT{client.right + 20, start.y};
    } else {
        if (!TreeItemAt(L"drag", tree, line.words[3], &to, reason)) return false;
        end = LabelCentre(tree, to);
    }
    const POINT past{start.x + GetSystemMetrics(SM_CXDRAG) + 1, start.y};
    auto post = [tree](UINT message, WPARAM buttons, POINT p) {
        PostMessageW(tree, message, buttons, MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
    };
    POINT screen = end;
    ClientToScreen(tree, &screen);
    SetCursorPos(screen.x, screen.y);
    post(WM_LBUTTONDOWN, MK_LBUTTON, start);
    post(WM_MOUSEMOVE, MK_LBUTTON, past);
    post(WM_MOUSEMOVE, MK_LBUTTON, end);
    post(WM_LBUTTONUP, 0, end);
    return true;
}

// `expand` and `collapse`: the tree's own expand processing, as a click on the item's button runs it.
bool ExpandOrCollapse(const ScriptLine& line, std::wstring* reason)
{
    const bool expand = Lower(line.words[0]) == L"expand";
    const std::wstring verb = expand ? L"expand" : L"collapse";
    if (!NeedWords(line, 3, expand ? L"expand <tree> \"<path>\"" : L"collapse <tree> \"<path>\"", reason)) return false;
    HWND tree = nullptr;
    if (!FindControl(verb, line.words[1], &tree, reason)) return false;
    if (!IsClass(tree, WC_TREEVIEW)) {
        *reason = verb + L": " + Describe(tree) + L" is not a tree";
        return false;
    }
    HTREEITEM item = nullptr;
    if (!TreeItemAt(verb, tree, line.words[2], &item, reason)) return false;
    if (SendMessageW(tree, WM_USERACTION, (expand ? UA_EXPAND : UA_COLLAPSE) | UA_QUERY, reinterpret_cast<LPARAM>(item)) == 0) {
        *reason = verb + L": item " + Quoted(line.words[2]) + L" of " + Describe(tree) + L" has no children";
        return false;
    }
    PostUserAction(tree, expand ? UA_EXPAND : UA_COLLAPSE, reinterpret_cast<LPARAM>(item));
    return true;
}

HWND ShownToolTip()
{
    HWND found = nullptr;
    EnumWindows(
        [](HWND window, LPARAM context) -> BOOL {
            if (!IsWindowVisible(window) || !IsClass(window, TOOLTIPS_CLASS)) return TRUE;
            *reinterpret_cast<HWND*>(context) = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// Moves the mouse there and lets the tip delay pass: prints the tip that shows, or that none does.
bool Hover(const ScriptLine& line, std::wstring* reason)
{
    if (!NeedWords(line, 3, L"hover <target> <x y|\"item path\">", reason)) return false;
    HWND window = nullptr;
    if (!MouseWindow(L"hover", line.words[1], &window, reason)) return false;
    POINT point{};
    const std::size_t taken = LinePoint(L"hover", window, line, 2, &point, reason);
    if (taken == 0) return false;
    if (2 + taken != line.words.size()) {
        *reason = L"hover: usage: hover <target> <x y|\"item path\">";
        return false;
    }
    POINT screen = point;
    ClientToScreen(window, &screen);
    SetCursorPos(screen.x, screen.y);
    PostMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y)));
    // The tip's delays run on timers: wait for each as it falls due until a tip shows or nothing more comes.
    ScriptRunToQuiescence();
    for (int wait = 0; wait < 8 && ShownToolTip() == nullptr; ++wait) {
        if (!WaitMessageUntil(GetRealTickCount() + 1000)) break;
        ScriptRunToQuiescence();
    }
    HWND tip = ShownToolTip();
    std::wstring text = L"none";
    if (tip != nullptr) text = TextOf(tip);
    if (ScriptLineSource* source = ScriptGetLineSource()) source->Print(L"tooltip: " + text);
    return true;
}

// The virtual key and shift of a character typed on a US keyboard; false for one it cannot type.
bool UsKey(wchar_t c, int* key, bool* shift)
{
    *shift = false;
    if (c >= L'a' && c <= L'z') {
        *key = std::towupper(c);
        return true;
    }
    if (c >= L'A' && c <= L'Z') {
        *key = c;
        *shift = true;
        return true;
    }
    if (c >= L'0' && c <= L'9') {
        *key = c;
        return true;
    }
    static const std::wstring shiftedDigits = L")!@#$%^&*(";
    if (const std::size_t at = shiftedDigits.find(c); at != std::wstring::npos) {
        *key = L'0' + static_cast<int>(at);
        *shift = true;
        return true;
    }
    struct Punctuation {
        wchar_t plain, shifted;
        int key;
    };
    static const Punctuation keys[] = {
        {L';', L':', VK_OEM_1},      {L'=', L'+', VK_OEM_PLUS},  {L',', L'<', VK_OEM_COMMA},
        {L'-', L'_', VK_OEM_MINUS},  {L'.', L'>', VK_OEM_PERIOD}, {L'/', L'?', VK_OEM_2},
        {L'`', L'~', VK_OEM_3},      {L'[', L'{', VK_OEM_4},     {L'\\', L'|', VK_OEM_5},
        {L']', L'}', VK_OEM_6},      {L'\'', L'"', VK_OEM_7},    {L' ', 0, VK_SPACE},
    };
    for (const Punctuation& p : keys) {
        if (c == p.plain || (p.shifted != 0 && c == p.shifted)) {
            *key = p.key;
            *shift = c == p.shifted;
            return true;
        }
    }
    return false;
}

// The focus to the control, then each character as key down and key up (inside Shift for shifted ones); the
// loop's translation gives the WM_CHAR between them.
bool Type(const ScriptLine& line, std::wstring* reason)
{
    if (!NeedWords(line, 3, L"type <id> \"<text>\"", reason)) return false;
    HWND control = nullptr;
    if (!FindControl(L"type", line.words[1], &control, reason)) return false;
    const std::wstring& text = line.words[2];
    std::vector<std::pair<int, bool>> strokes;
    for (wchar_t c : text) {
        int key = 0;
        bool shift = false;
        if (!UsKey(c, &key, &shift)) {
            *reason = L"type: " + Quoted(std::wstring(1, c)) + L" cannot be typed on a US keyboard";
            return false;
        }
        strokes.emplace_back(key, shift);
    }
    SetFocus(control);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto [key, shift] = strokes[i];
        if (shift) PostMessageW(control, WM_KEYDOWN, VK_SHIFT, 1);
        // The loop that takes the key translates it into the character (TranslateMessage, US layout).
        PostMessageW(control, WM_KEYDOWN, static_cast<WPARAM>(key), 1);
        PostMessageW(control, WM_KEYUP, static_cast<WPARAM>(key), 0xC0000001);
        if (shift) PostMessageW(control, WM_KEYUP, VK_SHIFT, 0xC0000001);
    }
    return true;
}

bool Wheel(const ScriptLine& line, std::wstring* reason)
{
    if (!NeedWords(line, 3, L"wheel <control|.> <delta>", reason)) return false;
    HWND window = nullptr;
    if (line.words[1] == L".") {
        window = Target();
        if (window == nullptr) {
            *reason = L"wheel: no window is open";
            return false;
        }
    } else if (!FindControl(L"wheel", line.words[1], &window, reason)) {
        return false;
    }
    long delta = 0;
    if (!IsNumber(line.words[2], &delta)) {
        *reason = L"wheel: " + Quoted(line.words[2]) + L" is not a number";
        return false;
    }
    // The wheel turns over the window's centre, in screen coordinates as the message gives them.
    RECT rect{};
    GetWindowRect(window, &rect);
    const POINT centre{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    SetCursorPos(centre.x, centre.y);
    PostMessageW(window, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(static_cast<SHORT>(delta))),
                 MAKELPARAM(static_cast<WORD>(centre.x), static_cast<WORD>(centre.y)));
    return true;
}

// CxImage's reason, as wide text.
std::wstring ImageError(const CxImage& image)
{
    std::wstring text;
    for (const char* c = image.GetLastError(); *c != '\0'; ++c)
        text += static_cast<wchar_t>(static_cast<unsigned char>(*c));
    return text;
}

bool WriteWindowPicture(HWND window, const std::wstring& path, std::wstring* reason)
{
    // What the window shows once its pending paints are done.
    RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    HBITMAP bitmap = CopyClientPicture(window);
    if (bitmap == nullptr) {
        *reason = L"snap: " + Describe(window) + L" has no client area";
        return false;
    }
    DIBSECTION section{};
    GetObjectW(bitmap, sizeof section, &section);
    const BITMAP& bits = section.dsBm;
    CxImage image;
    bool made = image.Create(static_cast<DWORD>(bits.bmWidth), static_cast<DWORD>(bits.bmHeight), 24);
    // Both are bottom-up rows of blue-green-red.
    for (LONG y = 0; made && y < bits.bmHeight; ++y)
        std::memcpy(image.GetBits(static_cast<DWORD>(y)),
                    static_cast<const BYTE*>(bits.bmBits) +
                        static_cast<size_t>(y) * static_cast<size_t>(bits.bmWidthBytes),
                    static_cast<size_t>(bits.bmWidth) * 3);
    DeleteObject(bitmap);
    if (!made) {
        *reason = L"snap: no memory for the picture: " + ImageError(image);
        return false;
    }
    if (!image.Save(path.c_str(), CXIMAGE_FORMAT_PNG)) {
        *reason = L"snap: the picture could not be written: " + ImageError(image);
        return false;
    }
    return true;
}

bool Snap(const ScriptLine& line, std::wstring* reason)
{
    if (!NeedWords(line, 3, L"snap <id|\"caption\"|.> <png>", reason)) return false;
    const std::wstring& name = line.words[1];
    const std::wstring& path = line.words[2];
    HWND target = Target();
    HWND window = nullptr;
    if (name == L".") {
        window = target;
        if (window == nullptr) {
            *reason = L"snap: no window is open";
            return false;
        }
    } else {
        if (target != nullptr) window = FindDescendant(target, true, MatchesIdOrCaption, &name);
        if (window == nullptr) window = FindNamedWindow(name);
    }
    if (window != nullptr) return WriteWindowPicture(window, path, reason);
    std::vector<ScriptPictureSource> sources;
    {
        std::lock_guard<std::mutex> lock(State().mutex);
        sources = State().pictureSources;
    }
    for (ScriptPictureSource source : sources) {
        bool written = false;
        std::wstring why;
        if (!source(name, path, &written, &why)) continue;
        if (!written) *reason = L"snap: " + why;
        return written;
    }
    long id = 0;
    *reason = L"snap: no window " + (IsNumber(name, &id) ? name : Quoted(name));
    return false;
}

// ---- Tracked pop-up menus ----

// An item's text as a line names it: '&' ignored, the accelerator after a tab left out.
std::wstring ShownMenuText(HMENU menu, int position)
{
    wchar_t text[256] = {};
    GetMenuStringW(menu, static_cast<UINT>(position), text, 256, MF_BYPOSITION);
    std::wstring shown = text;
    return WithoutAmpersands(shown.substr(0, shown.find(L'\t')));
}

struct MenuStep {
    HMENU popup;
    int position; // of the pop-up in its parent
};

// Depth first: the position of the command item of that text, with the inner pop-ups on the way; -1 when none.
int SearchMenu(HMENU menu, const std::wstring& wanted, std::vector<MenuStep>* path)
{
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
        if (state & MF_SEPARATOR) continue;
        if (HMENU inner = GetSubMenu(menu, i)) {
            path->push_back(MenuStep{inner, i});
            if (const int found = SearchMenu(inner, wanted, path); found >= 0) return found;
            path->pop_back();
        } else if (ShownMenuText(menu, i) == wanted) {
            return i;
        }
    }
    return -1;
}

UINT ChooseMenuItem(HMENU menu, HWND owner, BOOL notify, const std::wstring& wanted, std::wstring* reason)
{
    std::vector<MenuStep> path;
    int position = SearchMenu(menu, wanted, &path);
    if (position < 0) {
        *reason = L"menu: the pop-up menu has no item " + Quoted(wanted);
        return 0;
    }
    // As a user would: each inner pop-up opens, and may change its items, before the choice.
    if (notify)
        for (const MenuStep& step : path)
            SendMessageW(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(step.popup),
                         MAKELPARAM(static_cast<WORD>(step.position), FALSE));
    HMENU holder = path.empty() ? menu : path.back().popup;
    const UINT state = GetMenuState(holder, static_cast<UINT>(position), MF_BYPOSITION);
    if (state == static_cast<UINT>(-1) || (state & MF_POPUP) || ShownMenuText(holder, position) != wanted) {
        *reason = L"menu: menu item " + Quoted(wanted) + L" went away";
        return 0;
    }
    if (state & (MF_GRAYED | MF_DISABLED)) {
        *reason = L"menu: menu item " + Quoted(wanted) + L" is disabled";
        return 0;
    }
    return GetMenuItemID(holder, position);
}

// The chooser of tracked pop-ups while a script runs: takes a following `menu` line. `snap` lines before it
// are run with the pop-up shown, the pop-up's window being the target (`.`).
UINT ChooseFromScript(HMENU menu, HWND owner, BOOL notify, void*)
{
    ScriptLineSource* source = ScriptGetLineSource();
    ScriptLine line;
    std::wstring verb;
    while (source != nullptr && source->PeekVerb(&verb) && Lower(verb) == L"snap" && source->PeekLine(&line)) {
        source->TakeLine();
        ScriptSetCurrentLine(line.number);
        HWND shown = GetTrackedPopupWindow();
        if (shown != nullptr) ScriptPushModal(shown);
        std::wstring reason;
        if (!ScriptRunDialogLine(line, &reason)) source->ReportFailure(line.number, reason);
        if (shown != nullptr) ScriptPopModal(shown);
    }
    if (source == nullptr || !source->PeekVerb(&verb) || Lower(verb) != L"menu" || !source->PeekLine(&line))
        return 0;
    source->TakeLine();
    ScriptSetCurrentLine(line.number);
    if (line.words.size() < 2) {
        source->ReportFailure(line.number, L"menu: usage: menu \"<text>\"");
        return 0;
    }
    std::wstring reason;
    const UINT id = ChooseMenuItem(menu, owner, notify, WithoutAmpersands(line.words[1]), &reason);
    if (id == 0) source->ReportFailure(line.number, reason);
    return id;
}

// `select <path>` and `file <path>`: the innermost modal dialog must be an open or save dialog. The path is
// taken against the current folder; its folder must exist, the file need not (a save dialog names new files).
bool SelectFile(const ScriptLine& line, std::wstring* reason)
{
    const std::wstring verb = Lower(line.words[0]);
    if (!NeedWords(line, 2, L"<path>", reason)) return false;
    HWND dialog = nullptr;
    {
        std::lock_guard<std::mutex> lock(State().mutex);
        if (!State().modal.empty() && IsWindow(State().modal.back())) dialog = State().modal.back();
    }
    if (dialog == nullptr || !FileDialogIsOpen(dialog)) {
        *reason = verb + L": no file dialog is open";
        return false;
    }
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path path = fs::absolute(fs::path(Utf8FromWide(line.words[1])), error);
    if (error || path.filename().empty()) {
        *reason = verb + L": " + Quoted(line.words[1]) + L" names no file";
        return false;
    }
    path = path.lexically_normal();
    if (!fs::is_directory(path.parent_path(), error)) {
        *reason = verb + L": there is no folder " + Quoted(line.words[1]);
        return false;
    }
    std::wstring full;
    WideFromUtf8(path.string(), full);
    FileDialogPostSelect(dialog, full);
    if (verb != L"file") return true;
    HWND ok = GetDlgItem(dialog, IDOK);
    if (ok == nullptr) {
        *reason = L"file: the dialog has no OK button";
        return false;
    }
    return Act(L"file", ok, UA_CLICK, 0, reason);
}

bool AnswerOutsideABox(const ScriptLine&, std::wstring* reason)
{
    *reason = L"answer: no message box is open";
    return false;
}

struct BuiltIn {
    LPCWSTR name;
    ScriptVerb verb;
};

const BuiltIn builtIns[] = {
    {L"click", Click},   {L"set", SetText}, {L"check", Check}, {L"uncheck", Check}, {L"choose", Choose},
    {L"slide", Slide},   {L"spin", Spin},   {L"tab", Tab},     {L"key", Key},       {L"close", Close},
    {L"window", Window}, {L"mouse", Mouse}, {L"wheel", Wheel}, {L"snap", Snap},
    {L"drag", Drag},     {L"expand", ExpandOrCollapse}, {L"collapse", ExpandOrCollapse},
    {L"hover", Hover},   {L"type", Type},
    {L"select", SelectFile}, {L"file", SelectFile},
};

// Whether the line is meant for `dialog`: `key` and `close`, which act on the innermost dialog, or a line whose
// first argument names it or one of its controls (`.`, the dialog's own caption or id, or the id or caption of
// a control in it). `tab`, `menu`, `select` and `file` have nothing to act on in such a dialog.
bool LineNamesDialog(const ScriptLine& line, HWND dialog)
{
    const std::wstring verb = Lower(line.words[0]);
    if (verb == L"key" || verb == L"close") return true;
    if (line.words.size() < 2) return false;
    static const LPCWSTR naming[] = {L"click", L"set",   L"check", L"uncheck", L"choose", L"slide",
                                     L"spin",  L"mouse", L"wheel", L"snap",    L"hover",  L"type",
                                     L"drag",  L"expand", L"collapse", L"window"};
    if (std::none_of(std::begin(naming), std::end(naming), [&verb](LPCWSTR name) { return verb == name; }))
        return false;
    const std::wstring& word = line.words[1];
    if (verb == L"window" || verb == L"snap") {
        if (word == L".") return verb == L"snap";
        if (FindNamedWindow(word) == dialog) return true;
        if (verb == L"window") return false;
    }
    if (word == L".") return true;
    return FindDescendant(dialog, false, MatchesIdOrCaption, &word) != nullptr;
}

// The innermost modal dialog when it ends by itself; null otherwise.
HWND InnermostEndingByItself()
{
    std::lock_guard<std::mutex> lock(State().mutex);
    const auto& modal = State().modal;
    if (modal.empty()) return nullptr;
    const auto& ending = State().endsByItself;
    return std::find(ending.begin(), ending.end(), modal.back()) != ending.end() ? modal.back() : nullptr;
}

bool IsBuiltInVerb(const std::wstring& word)
{
    const std::wstring key = Lower(word);
    return std::any_of(std::begin(builtIns), std::end(builtIns), [&key](const BuiltIn& b) { return key == b.name; });
}

ScriptVerb FindVerb(const std::wstring& word, bool* answersModalLoops)
{
    const std::wstring key = Lower(word);
    for (const BuiltIn& b : builtIns) {
        if (key == b.name) {
            *answersModalLoops = true;
            return b.verb;
        }
    }
    if (key == L"answer") {
        *answersModalLoops = false;
        return AnswerOutsideABox;
    }
    std::lock_guard<std::mutex> lock(State().mutex);
    auto it = State().verbs.find(key);
    if (it == State().verbs.end()) return nullptr;
    *answersModalLoops = it->second.answersModalLoops;
    return it->second.verb;
}

// ---- Message boxes ----

int AnswerBox(const MSGBOXPARAMSW* params, void*)
{
    ScriptLineSource* source = ScriptGetLineSource();
    const int fallback = MessageBoxDefaultButton(params->dwStyle);
    if (source == nullptr) return fallback;
    source->Print(std::wstring(L"message: ") + (params->lpszText != nullptr ? params->lpszText : L""));
    std::wstring verb;
    ScriptLine line;
    if (!source->PeekVerb(&verb) || Lower(verb) != L"answer" || !source->PeekLine(&line)) return fallback;
    source->TakeLine();
    {
        std::lock_guard<std::mutex> lock(State().mutex);
        State().currentLine = line.number;
    }
    static const std::map<std::wstring, int> names = {{L"ok", IDOK},        {L"cancel", IDCANCEL}, {L"yes", IDYES},
                                                      {L"no", IDNO},        {L"abort", IDABORT},   {L"retry", IDRETRY},
                                                      {L"ignore", IDIGNORE}};
    auto name = line.words.size() >= 2 ? names.find(Lower(line.words[1])) : names.end();
    int buttons[3];
    const int count = MessageBoxButtons(params->dwStyle, buttons);
    if (name != names.end())
        for (int i = 0; i < count; ++i)
            if (buttons[i] == name->second) return buttons[i];
    source->ReportFailure(line.number, L"answer: " +
                                           (line.words.size() >= 2 ? Quoted(line.words[1]) : std::wstring(L"nothing")) +
                                           L" is not a button of the message box");
    return fallback;
}

} // namespace

// ---- Splitting ----

bool ScriptSplitLine(const std::wstring& text, std::vector<std::wstring>* words, std::wstring* reason)
{
    words->clear();
    std::size_t i = 0;
    while (i < text.size()) {
        const wchar_t c = text[i];
        if (std::iswspace(static_cast<wint_t>(c))) {
            ++i;
            continue;
        }
        if (c == L'#') break;
        std::wstring word;
        if (c == L'"') {
            ++i;
            bool closed = false;
            while (i < text.size()) {
                if (text[i] == L'\\' && i + 1 < text.size() && (text[i + 1] == L'"' || text[i + 1] == L'\\')) {
                    word += text[i + 1];
                    i += 2;
                } else if (text[i] == L'"') {
                    closed = true;
                    ++i;
                    break;
                } else {
                    word += text[i++];
                }
            }
            if (!closed) {
                if (reason != nullptr) *reason = L"a quote is not closed";
                return false;
            }
        } else {
            while (i < text.size() && !std::iswspace(static_cast<wint_t>(text[i])) && text[i] != L'"')
                word += text[i++];
        }
        words->push_back(word);
    }
    return true;
}

void ScriptLineQueue::Add(const std::wstring& text)
{
    ScriptLine line;
    line.number = static_cast<int>(m_lines.size()) + 1;
    std::wstring reason;
    if (!ScriptSplitLine(text, &line.words, &reason)) line.words = {L"#unsplittable", reason};
    m_lines.push_back(line);
}

bool ScriptLineQueue::PeekLine(ScriptLine* line)
{
    std::wstring verb;
    if (!PeekVerb(&verb)) return false;
    *line = m_lines[m_next];
    return true;
}

bool ScriptLineQueue::PeekVerb(std::wstring* verb)
{
    // Lines without words (blank, comments) are passed over.
    while (m_next < m_lines.size() && m_lines[m_next].words.empty()) ++m_next;
    if (m_next >= m_lines.size()) return false;
    *verb = m_lines[m_next].words[0];
    return true;
}

void ScriptLineQueue::TakeLine()
{
    if (m_next < m_lines.size()) ++m_next;
}

void ScriptLineQueue::ReportFailure(int lineNumber, const std::wstring& reason)
{
    failures.push_back(std::to_wstring(lineNumber) + L": " + reason);
}

void ScriptLineQueue::Print(const std::wstring& text) { printed.push_back(text); }

// ---- State ----

ScriptLineSource* ScriptSetLineSource(ScriptLineSource* source)
{
    ScriptLineSource* previous = nullptr;
    {
        std::lock_guard<std::mutex> lock(State().mutex);
        previous = State().source;
        State().source = source;
        State().sourceThread = source != nullptr ? GetCurrentThreadId() : 0;
        State().currentLine = 0;
        State().namedWindow = nullptr;
    }
    if (source == nullptr || source->AnswersWindows()) {
        SetMessageBoxObserver(source != nullptr ? AnswerBox : nullptr, nullptr);
        SetPopupMenuChooser(source != nullptr ? ChooseFromScript : nullptr, nullptr);
    }
    return previous;
}

ScriptLineSource* ScriptGetLineSource()
{
    std::lock_guard<std::mutex> lock(State().mutex);
    return State().source;
}

int ScriptCurrentLine()
{
    std::lock_guard<std::mutex> lock(State().mutex);
    return State().currentLine;
}

void ScriptSetCurrentLine(int lineNumber)
{
    std::lock_guard<std::mutex> lock(State().mutex);
    State().currentLine = lineNumber;
}

bool ScriptIsDialogLine(const ScriptLine& line)
{
    if (line.words.empty()) return false;
    bool answers = false;
    return FindVerb(line.words[0], &answers) != nullptr;
}

bool ScriptRunDialogLine(const ScriptLine& line, std::wstring* reason)
{
    std::wstring ignored;
    if (reason == nullptr) reason = &ignored;
    if (line.words.empty()) return true;
    bool answers = false;
    ScriptVerb verb = FindVerb(line.words[0], &answers);
    if (verb == nullptr) {
        *reason = Quoted(line.words[0]) + L" is not a dialog line";
        return false;
    }
    // A line for a dialog of another interface thread is posted there; the next line waits until that
    // thread's loop has handled it and waits again.
    HWND target = Target();
    const DWORD targetThread = target != nullptr ? GetWindowThreadProcessId(target, nullptr) : 0;
    const bool done = verb(line, reason);
    if (targetThread != 0 && targetThread != GetCurrentThreadId() && !WaitForThreadIdle(targetThread, ScriptGetQuietLimit())) {
        *reason = Quoted(line.words[0]) + L": the dialog's thread did not become idle within the quiet limit";
        return false;
    }
    return done;
}

void ScriptAddVerb(LPCWSTR name, ScriptVerb verb, bool answersModalLoops)
{
    std::lock_guard<std::mutex> lock(State().mutex);
    State().verbs[Lower(name != nullptr ? name : L"")] = AddedVerb{verb, answersModalLoops};
}

void ScriptAddPictureSource(ScriptPictureSource source)
{
    if (source == nullptr) return;
    std::lock_guard<std::mutex> lock(State().mutex);
    auto& sources = State().pictureSources;
    if (std::find(sources.begin(), sources.end(), source) == sources.end()) sources.push_back(source);
}

BOOL ScriptTakeAnswer()
{
    ScriptLineSource* source = nullptr;
    {
        // Lines are read on one thread: a modal loop on another interface thread gets them posted by it.
        std::lock_guard<std::mutex> lock(State().mutex);
        if (State().sourceThread != GetCurrentThreadId()) return FALSE;
        source = State().source;
    }
    // Called on every turn of a modal loop: the line is copied only once it is known to be an answer.
    std::wstring verb;
    if (source == nullptr || !source->PeekVerb(&verb)) return FALSE;
    bool answers = false;
    if (FindVerb(verb, &answers) == nullptr || !answers) return FALSE;
    ScriptLine line;
    if (!source->PeekLine(&line) || line.words.empty()) return FALSE;
    // A dialog that ends by itself keeps only the lines meant for it; the others wait for it to end. Verbs
    // other parts added (probes) are theirs to place.
    if (HWND dialog = InnermostEndingByItself();
        dialog != nullptr && IsBuiltInVerb(line.words[0]) && !LineNamesDialog(line, dialog))
        return FALSE;
    source->TakeLine();
    {
        std::lock_guard<std::mutex> lock(State().mutex);
        State().currentLine = line.number;
    }
    std::wstring reason;
    if (!ScriptRunDialogLine(line, &reason)) source->ReportFailure(line.number, reason);
    return TRUE;
}

DWORD ScriptGetQuietLimit()
{
    std::lock_guard<std::mutex> lock(State().mutex);
    return State().quietLimit;
}

void ScriptSetQuietLimit(DWORD milliseconds)
{
    std::lock_guard<std::mutex> lock(State().mutex);
    State().quietLimit = milliseconds;
}

void ScriptRunToQuiescence()
{
    for (;;) {
        MSG msg;
        int dispatched = 0;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(msg.wParam));
                return;
            }
            // As any message loop of the framework does: windows see their messages first (tool tips, dialog
            // keys).
            if (!AfxPreTranslateMessage(&msg)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            ++dispatched;
        }
        AfxRunIdle();
        if (dispatched == 0 && !PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) return;
    }
}

void ScriptPushModal(HWND window)
{
    std::lock_guard<std::mutex> lock(State().mutex);
    State().modal.push_back(window);
}

void ScriptPopModal(HWND window)
{
    std::lock_guard<std::mutex> lock(State().mutex);
    auto& modal = State().modal;
    auto it = std::find(modal.rbegin(), modal.rend(), window);
    if (it != modal.rend()) modal.erase(std::next(it).base());
    auto& ending = State().endsByItself;
    ending.erase(std::remove(ending.begin(), ending.end(), window), ending.end());
}

void ScriptModalEndsByItself(HWND window)
{
    std::lock_guard<std::mutex> lock(State().mutex);
    auto& ending = State().endsByItself;
    // Dead windows go as new ones come: a dialog may end before its loop ever ran.
    ending.erase(std::remove_if(ending.begin(), ending.end(), [](HWND w) { return !IsWindow(w); }), ending.end());
    if (std::find(ending.begin(), ending.end(), window) == ending.end()) ending.push_back(window);
}

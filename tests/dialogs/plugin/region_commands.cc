// The region selector's command and script verbs in the sheet test plug-in:
//
//   TestRegionSelector   opens a region selector (modeless) owned by a hidden owner window that keeps a pointer
//                        to it; the selector prints "event: region timer <id>" for each WM_TIMER it takes
//   regionprobe          prints the selector's list ("regioncolumn: <title> <width>", "regionrow: <k> <text>",
//                        "regionstyle: <grid> <full row>"), its corner and the cursor ("regionplace: x y cursor
//                        x y"), the model database's selected curves ("regionselected: <n>"), whether its window
//                        lives and whether the owner still points at it ("regionstate: alive|gone set|cleared")
//   regiondelete         deletes the selector object (its window gone)
//   regionwait <ms>      runs the interface thread's messages for <ms> real milliseconds, waiting for them in
//                        between (under virtual time a wait for a timer alone jumps the clock to it)
//   modelcurves load|selectall   the host's curves into the model database; every live model curve selected
//   regiontip <id>       asks the selector, from a tip window, for the tip text of control <id> (TTN_NEEDTEXTW,
//                        uId the control's window) and prints "regiontip: <text>" ("(untouched)" when no text
//                        was written); `regiontip tool <id>` asks for the tool <id> itself

#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "database/MDataBase.h"
#include "dialogs/RegionSelectorDlg.h"
#include "platform/mfc/afxwin.h"
#include "platform/mfc/dialog_lines.h"
#include "platform/rhino/rhinoSdk.h"
#include "plugin/KestrovaCmdHandler.h"

namespace {

class RegionOwner : public CWnd, public CRegionSelectorOwner {};

class TestSelector : public CRegionSelectorDlg {
public:
    explicit TestSelector(CWnd* parent) : CRegionSelectorDlg(parent) {}

protected:
    void OnTimer(UINT_PTR id)
    {
        RhinoApp().Print(L"event: region timer %d\n", static_cast<int>(id));
        CRegionSelectorDlg::OnTimer(id);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TestSelector, CRegionSelectorDlg)
ON_WM_TIMER()
END_MESSAGE_MAP()

std::unique_ptr<RegionOwner> regionOwner;
std::unique_ptr<TestSelector> selector;
HWND selectorWindow = nullptr;

class CommandTestRegionSelector : public CRhinoCommand {
public:
    ON_UUID CommandUUID() override { return ON_UuidFromString("6F0C29A4-7B1E-4D53-9E08-650000000004"); }
    const wchar_t* EnglishCommandName() override { return L"TestRegionSelector"; }
    result RunCommand(const CRhinoCommandContext&) override
    {
        if (selector != nullptr) return failure;
        if (regionOwner == nullptr) {
            regionOwner = std::make_unique<RegionOwner>();
            if (!regionOwner->CreateEx(0, WC_STATIC, L"Region owner", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0)) {
                regionOwner.reset();
                return failure;
            }
        }
        selector = std::make_unique<TestSelector>(regionOwner.get());
        if (!selector->Create()) {
            selector.reset();
            return failure;
        }
        selectorWindow = selector->GetSafeHwnd();
        regionOwner->m_pRegionSelector = selector.get();
        return success;
    }
};
CommandTestRegionSelector theRegionCommand;

bool RegionProbe(const ScriptLine&, std::wstring* reason)
{
    CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
    MDataBase* base = handler != nullptr ? handler->GetModelDataBase() : nullptr;
    RhinoApp().Print(L"regionselected: %d\n", base != nullptr ? static_cast<int>(base->GetCurveSelection()->GetCount()) : -1);
    if (selector == nullptr) {
        *reason = L"regionprobe: no selector";
        return false;
    }
    const bool alive = ::IsWindow(selectorWindow) != FALSE;
    RhinoApp().Print(L"regionstate: %ls %ls\n", alive ? L"alive" : L"gone",
                     regionOwner->m_pRegionSelector != nullptr ? L"set" : L"cleared");
    if (!alive) return true;
    CListCtrl& list = selector->m_list;
    for (int c = 0; c < list.GetColumnCount(); ++c) {
        LVCOLUMNW column{};
        wchar_t title[64] = {};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
        column.pszText = title;
        column.cchTextMax = 64;
        list.GetColumn(c, &column);
        RhinoApp().Print(L"regioncolumn: %ls %d %d\n", title, column.cx, column.fmt);
    }
    for (int k = 0; k < list.GetItemCount(); ++k)
        RhinoApp().Print(L"regionrow: %d %ls\n", k, list.GetItemText(k, 0).GetString());
    const DWORD extended = list.GetExtendedStyle();
    RhinoApp().Print(L"regionstyle: %d %d\n", (extended & LVS_EX_GRIDLINES) ? 1 : 0,
                     (extended & LVS_EX_FULLROWSELECT) ? 1 : 0);
    RECT place{};
    ::GetWindowRect(selectorWindow, &place);
    POINT cursor{};
    ::GetCursorPos(&cursor);
    RhinoApp().Print(L"regionplace: %d %d cursor %d %d\n", static_cast<int>(place.left), static_cast<int>(place.top),
                     static_cast<int>(cursor.x), static_cast<int>(cursor.y));
    return true;
}

bool RegionDelete(const ScriptLine&, std::wstring* reason)
{
    if (selector == nullptr || ::IsWindow(selectorWindow)) {
        *reason = L"regiondelete: no selector, or its window lives";
        return false;
    }
    selector.reset();
    return true;
}

bool RegionTip(const ScriptLine& line, std::wstring* reason)
{
    const bool tool = line.words.size() == 3 && line.words[1] == L"tool";
    if (selector == nullptr || !::IsWindow(selectorWindow) || (line.words.size() != 2 && !tool)) {
        *reason = L"regiontip <id>|tool <id>: no selector";
        return false;
    }
    const int id = std::stoi(line.words[tool ? 2 : 1]);
    // The notification comes from a tip window, as a tip asks its tool's owner.
    HWND tip = ::CreateWindowExW(0, TOOLTIPS_CLASS, nullptr, WS_POPUP, 0, 0, 0, 0, selectorWindow, nullptr, nullptr,
                                 nullptr);
    NMTTDISPINFOW info{};
    info.hdr.hwndFrom = tip;
    info.hdr.code = TTN_NEEDTEXTW;
    if (tool) {
        info.hdr.idFrom = static_cast<UINT_PTR>(id);
    } else {
        HWND control = ::GetDlgItem(selectorWindow, id);
        info.hdr.idFrom = control != nullptr ? reinterpret_cast<UINT_PTR>(control) : 0;
        info.uFlags = TTF_IDISHWND;
    }
    std::wcscpy(info.szText, L"(untouched)");
    ::SendMessageW(selectorWindow, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
    ::DestroyWindow(tip);
    RhinoApp().Print(L"regiontip: %ls\n", info.szText);
    return true;
}

bool RegionWait(const ScriptLine& line, std::wstring* reason)
{
    if (line.words.size() < 2) {
        *reason = L"regionwait <ms>";
        return false;
    }
    const uint64_t deadline = GetRealTickCount() + static_cast<uint64_t>(std::stoi(line.words[1]));
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (!WaitMessageUntil(deadline)) return true;
    }
}

bool ModelCurves(const ScriptLine& line, std::wstring* reason)
{
    CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
    MDataBase* base = handler != nullptr ? handler->GetModelDataBase() : nullptr;
    CRhinoDoc* doc = RhinoApp().ActiveDoc();
    const std::wstring what = line.words.size() >= 2 ? line.words[1] : L"";
    if (base == nullptr || doc == nullptr || (what != L"load" && what != L"selectall")) {
        *reason = L"modelcurves load|selectall";
        return false;
    }
    if (what == L"selectall") {
        base->SelectAllCurves();
        return true;
    }
    CRhinoObjectIterator it(*doc, CRhinoObjectIterator::normal_or_locked_objects, CRhinoObjectIterator::active_objects);
    it.SetObjectFilter(ON::curve_object);
    std::vector<CRhinoObject*> hosts;
    for (CRhinoObject* host = it.First(); host != nullptr; host = it.Next()) hosts.push_back(host);
    CObList made(10);
    for (CRhinoObject* host : hosts) base->AddHostObject(host, &made);
    return true;
}

struct RegionVerbs {
    RegionVerbs()
    {
        ScriptAddVerb(L"regionprobe", RegionProbe, true);
        ScriptAddVerb(L"regiondelete", RegionDelete, false);
        ScriptAddVerb(L"regiontip", RegionTip, false);
        ScriptAddVerb(L"regionwait", RegionWait, false);
        ScriptAddVerb(L"modelcurves", ModelCurves, false);
    }
} theRegionVerbs;

} // namespace

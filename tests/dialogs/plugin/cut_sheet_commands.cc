// The cut sheets' commands and script verbs in the sheet test plug-in:
//
//   cutoptions <word...>       for the next cut sheet: generate, help <id>
//   TestCutSheet               runs a modal cut sheet "Cut sheet" with pages "First" (edit 1301) and "Second"
//                              (edit 1302); prints "cutsheet: <result> <first> <second>" with the pages' values
//   TestCutSheetModeless       opens a modeless cut sheet "Modeless cut sheet" on request 7 with the same pages
//   cutprobe                   prints the newest cut sheet's buttons ("cutbutton: <id> <text> shown|hidden
//                              enabled|disabled"), its top-left corner and the main window's ("cutplace: x y main
//                              x y"), and whether the main window is enabled ("cutmain: 0|1")
//   cutshow minimize|restore   the modal sheet's window
//   cutactivate                sends WM_CHILDACTIVATE to the newest cut sheet
//
// Pages print "event: <caption> OnApply"; the modeless sheet prints "event: cut stores request <n> <first>
// <second>" from StorePages and "event: modeless cut sheet deleted" when it goes.

#include <string>

#include "dialogs/CutPropertySheet.h"
#include "platform/mfc/afxwin.h"
#include "platform/mfc/dialog_lines.h"
#include "platform/rhino/rhinoSdk.h"

namespace {

// Runs cut property sheets under script control and prints what they do, so a script can compare
// the lines. Option words collect in nextCut until a command takes them; the sheet built from them
// records its window in newestCut once its dialog is initialised, and the probing verbs work on
// that handle. A probe therefore needs a sheet that is still open, while options must be given
// before the command that opens it. Commands and verbs are hooked up by namespace-scope objects
// constructed when the module loads.
void CutEvent(const std::wstring& text) { RhinoApp().Print(L"event: %ls\n", text.c_str()); }

constexpr DWORD cutEditStyle = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE;
// The id 1301 is repeated where the sheets construct their first page; the two must agree, or the
// page's data exchange looks for an edit the template doesn't have.
const DialogItemTemplate firstItems[] = {{WC_EDIT, nullptr, cutEditStyle, 0, 4, 4, 60, 12, 1301}};
const DialogItemTemplate secondItems[] = {{WC_EDIT, nullptr, cutEditStyle, 0, 4, 4, 60, 12, 1302}};
// WS_CHILD and DS_CONTROL let the page sit inside the sheet's window and take part in its tab
// order.
const DialogTemplate firstTemplate{0, WS_CHILD | WS_CAPTION | DS_CONTROL, 0, 0, 0, 200, 80, L"First", nullptr,
                                   firstItems, 1};
const DialogTemplate secondTemplate{0, WS_CHILD | WS_CAPTION | DS_CONTROL, 0, 0, 0, 200, 80, L"Second", nullptr,
                                    secondItems, 1};

class ValuePage : public CPropertyPage {
public:
    // Only the template's address is kept, so the template must outlive the page; the
    // namespace-scope constants do.
    ValuePage(const DialogTemplate& page, int edit, double start) : value(start), m_edit(edit)
    {
        m_lpDialogTemplate = &page;
    }
    void DoDataExchange(CDataExchange* exchange) override
    {
        CPropertyPage::DoDataExchange(exchange);
        // Runs in both directions: it fills the edit from value when the page is set up and reads
        // the edit back into value when data is saved.
        DDX_Text(exchange, m_edit, value);
    }
    BOOL OnApply() override
    {
        CutEvent(GetCaption().GetString() + std::wstring(L" OnApply"));
        return CPropertyPage::OnApply();
    }
    double value;

private:
    int m_edit;
};

struct CutOptions {
    bool generate = false;
    int help = -1;
};
CutOptions nextCut;
// Not cleared when a sheet closes, so each verb tests it with IsWindow before use.
HWND newestCut = nullptr;

class TestCut : public CCutPropertySheet {
public:
    explicit TestCut(const CutOptions& options) : CCutPropertySheet(L"Cut sheet")
    {
        // The pages are members, already constructed when this body runs, so the sheet can hold
        // their addresses.
        AddPage(&first);
        AddPage(&second);
        SetGenerateMode(options.generate ? TRUE : FALSE);
        SetHelpId(options.help);
    }
    BOOL OnInitDialog() override
    {
        const BOOL result = CCutPropertySheet::OnInitDialog();
        // Recorded after the base call, but before the modal loop handles further input, so a verb
        // run from inside that loop finds this sheet.
        newestCut = m_hWnd;
        return result;
    }
    ValuePage first{firstTemplate, 1301, 1.5};
    ValuePage second{secondTemplate, 1302, 2.5};
};

class TestCutModeless : public CCutPropertySheetModeless {
public:
    explicit TestCutModeless(const CutOptions& options)
        : CCutPropertySheetModeless(L"Modeless cut sheet", nullptr, 0, 7)
    {
        AddPage(&first);
        AddPage(&second);
        SetGenerateMode(options.generate ? TRUE : FALSE);
        SetHelpId(options.help);
    }
    ~TestCutModeless() override { CutEvent(L"modeless cut sheet deleted"); }
    BOOL OnInitDialog() override
    {
        const BOOL result = CCutPropertySheetModeless::OnInitDialog();
        newestCut = m_hWnd;
        return result;
    }
    void StorePages() override
    {
        // to_wstring writes six decimals, so untouched pages give "1.500000 2.500000" here, where
        // the modal command's %g gives "1.5 2.5".
        CutEvent(L"cut stores request " + std::to_wstring(GetRequest()) + L" " + std::to_wstring(first.value) +
                 L" " + std::to_wstring(second.value));
    }
    ValuePage first{firstTemplate, 1301, 1.5};
    ValuePage second{secondTemplate, 1302, 2.5};
};

class CommandTestCutSheet : public CRhinoCommand {
public:
    ON_UUID CommandUUID() override { return ON_UuidFromString("6F0C29A4-7B1E-4D53-9E08-650000000002"); }
    const wchar_t* EnglishCommandName() override { return L"TestCutSheet"; }
    result RunCommand(const CRhinoCommandContext&) override
    {
        const CutOptions options = nextCut;
        // Options serve one sheet only; they are reset before it opens, so even a sheet that fails
        // to open uses them up.
        nextCut = CutOptions{};
        TestCut sheet(options);
        const INT_PTR answer = sheet.DoModal();
        // The page objects outlive their windows, so their values can still be read after DoModal
        // returns. The command reports success whichever button ended the sheet.
        RhinoApp().Print(L"cutsheet: %d %g %g\n", static_cast<int>(answer), sheet.first.value, sheet.second.value);
        return success;
    }
};
CommandTestCutSheet theCutCommand;

class CommandTestCutSheetModeless : public CRhinoCommand {
public:
    ON_UUID CommandUUID() override { return ON_UuidFromString("6F0C29A4-7B1E-4D53-9E08-650000000003"); }
    const wchar_t* EnglishCommandName() override { return L"TestCutSheetModeless"; }
    result RunCommand(const CRhinoCommandContext&) override
    {
        const CutOptions options = nextCut;
        nextCut = CutOptions{};
        // On the heap because the sheet stays open after the command returns.
        auto* sheet = new TestCutModeless(options);
        if (!sheet->Create()) {
            // The destructor prints its "deleted" event on this path too.
            delete sheet;
            return failure;
        }
        return success;
    }
};
CommandTestCutSheetModeless theCutModelessCommand;

bool CutOptionsVerb(const ScriptLine& line, std::wstring* reason)
{
    // Word 0 is the verb. Options add up over several lines, and words accepted before an unknown
    // one stay set.
    for (std::size_t i = 1; i < line.words.size(); ++i) {
        const std::wstring& word = line.words[i];
        if (word == L"generate") {
            nextCut.generate = true;
        } else if (word == L"help" && i + 1 < line.words.size()) {
            // Steps past the id so it isn't read as an option: in "cutoptions generate help 12", i
            // goes from 2 to 3 and the loop ends. A final "help" without an id falls through to
            // the unknown-option error.
            nextCut.help = std::stoi(line.words[++i]);
        } else {
            *reason = L"cutoptions: unknown option " + word;
            return false;
        }
    }
    return true;
}

bool CutProbe(const ScriptLine&, std::wstring* reason)
{
    if (!::IsWindow(newestCut)) {
        *reason = L"cutprobe: no cut sheet";
        return false;
    }
    for (int id : {IDOK, IDCANCEL, ID_APPLY_NOW, ID_HELP}) {
        HWND button = ::GetDlgItem(newestCut, id);
        if (button == nullptr) {
            RhinoApp().Print(L"cutbutton: %d absent\n", id);
            continue;
        }
        wchar_t text[64] = {};
        ::GetWindowTextW(button, text, 64);
        // Tests the button's own WS_VISIBLE bit; IsWindowVisible would also report hidden whenever
        // the sheet itself is hidden.
        RhinoApp().Print(L"cutbutton: %d %ls %ls %ls\n", id, text,
                         (::GetWindowLongPtrW(button, GWL_STYLE) & WS_VISIBLE) ? L"shown" : L"hidden",
                         ::IsWindowEnabled(button) ? L"enabled" : L"disabled");
    }
    HWND main = RhinoApp().MainFrame()->GetSafeHwnd();
    RECT sheet{}, frame{};
    ::GetWindowRect(newestCut, &sheet);
    ::GetWindowRect(main, &frame);
    // Both corners are in screen coordinates, so their difference is the sheet's offset from the
    // main window.
    RhinoApp().Print(L"cutplace: %d %d main %d %d\n", static_cast<int>(sheet.left), static_cast<int>(sheet.top),
                     static_cast<int>(frame.left), static_cast<int>(frame.top));
    RhinoApp().Print(L"cutmain: %d\n", ::IsWindowEnabled(main) ? 1 : 0);
    return true;
}

// Acts on the newest sheet, modal or not. Any word other than "minimize" restores it.
bool CutShow(const ScriptLine& line, std::wstring* reason)
{
    if (!::IsWindow(newestCut) || line.words.size() < 2) {
        *reason = L"cutshow: no cut sheet, or no minimize|restore";
        return false;
    }
    ::ShowWindow(newestCut, line.words[1] == L"minimize" ? SW_MINIMIZE : SW_RESTORE);
    return true;
}

// SendMessageW returns only after the sheet has handled the message, so a following probe sees the
// result.
bool CutActivate(const ScriptLine&, std::wstring* reason)
{
    if (!::IsWindow(newestCut)) {
        *reason = L"cutactivate: no cut sheet";
        return false;
    }
    ::SendMessageW(newestCut, WM_CHILDACTIVATE, 0, 0);
    return true;
}

struct CutVerbs {
    CutVerbs()
    {
        ScriptAddVerb(L"cutoptions", CutOptionsVerb, false);
        ScriptAddVerb(L"cutprobe", CutProbe, true);
        ScriptAddVerb(L"cutshow", CutShow, true);
        ScriptAddVerb(L"cutactivate", CutActivate, true);
    }
} theCutVerbs;

} // namespace

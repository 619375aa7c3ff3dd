// A plug-in library for the tests of the pick sheet and the image windows:
// the plug-in object itself with a command that opens a test sheet of two
// pages, each holding a pair of image windows, and script verbs that set the
// next sheet's options, show and print what the tests look at, and give the
// image windows their pictures. What happens is printed as "event: ..."
// lines.
//
//   TestPickSheet                 opens a sheet "Test sheet <n>" (modeless)
//   sheetoptions <word...>        for the next sheet: noapply, unstacked, unshown (constructed only),
//                                 generate (OK destroys the sheet, then commits), help <id>
//   sheetshow minimize|restore    the newest sheet's window
//   deletesheet                   deletes the newest sheet that was never shown
//   movemain <x> <y>              moves the host's main window
//   probe flag|focus|keys|layout  prints the operation flag, the focused control, the keys the edit controls
//                                 got, the layout of the newest sheet and of a plain sheet with the same pages
//   glimage <id> <w> <h>          gives an image window a w x h picture (SetImage): a red top band, a green
//                                 bottom band (a tenth of the height each, at least a row), grey between
//   gllend <id> <w> <h>           the same picture, lent by the page (SetDisplayImage)
//   glfit <id>                    FitImage of an image window
//   TestOperationSheet            opens "Operation sheet" (modeless, generate mode) on a new project request
//                                 (width 4, length 4, resolution 2): page "Size" (edit 1201, the width) and
//                                 page "Grid", which nests "Length" (edit 1202) and "Cells" (edit 1203) over
//                                 its placeholder 6039
//   opsheetoptions edit           the next operation sheet in edit mode
//   during                        (taken by a modal loop that runs dry) prints the caption of the active
//                                 window and whether the operation sheet's window is alive
//   probe ops|oplayout|opsheet    prints the operations listed and the project's width, length and resolution;
//                                 the layout of the operation sheet and of a plain sheet with the same pages;
//                                 whether the operation sheet's window is alive
//
// Each hint 2011 prints whether the operation sheet's window is still alive, and lists a new project, as the
// browser does.
//
// The first page ("Grey") holds windows 2001 and 2002 of a colour-to-grey pair, 250 x 250 each; the second
// ("Vector") windows 2003 (250 x 250) and 2004 (200 x 250) of a raster-to-vector pair, whose page zooms both on
// the wheel.

#include <algorithm>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "MFCExtensions/CChildPropertyPage.h"
#include "MFCExtensions/CKesPropertySheetModeless.h"
#include "dialogs/PickPropertySheet.h"
#include "display/OpenGL.h"
#include "kernel/foundation/run_state.h"
#include "platform/mfc/afxwin.h"
#include "platform/mfc/dialog_lines.h"
#include "platform/rhino/rhinoSdk.h"
#include "framework/KdrDoc.h"
#include "kernel/foundation/ring.h"
#include "plugin/KestrovaCmdHandler.h"
#include "plugin/KestrovaPlugIn.h"
#include "plugin/OperationRequest.h"
#include "project/ROpman.h"
#include "project/RasterImage.h"

RHINO_PLUG_IN_DECLARE

namespace {

// The plug-in's own class under its id, loaded before its first command, with the host's plain load and unload:
// the tests make what they need (the browser, the sheets) through their commands.
class SheetPlugIn : public CKestrovaPlugIn {
public:
    int PlugInLoadTime() override { return load_plugin_when_needed; }
    bool OnLoadPlugIn() override { return CRhinoUtilityPlugIn::OnLoadPlugIn(); }
    void OnUnloadPlugIn() override { CRhinoUtilityPlugIn::OnUnloadPlugIn(); }
};

SheetPlugIn thePlugIn;

constexpr int idFirstEdit = 1001;
constexpr int idSecondEdit = 1002;

const DialogItemTemplate greyItems[] = {
    {WC_EDIT, nullptr, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 0, 4, 4, 40, 12, idFirstEdit},
    {WC_EDIT, nullptr, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 0, 50, 4, 40, 12, idSecondEdit},
};
const DialogItemTemplate vectorItems[] = {
    {WC_EDIT, nullptr, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 0, 4, 4, 40, 12, 1003},
};
// 347 x 179 dialog units: 520 x 291 pixels, room for two image windows under the edit controls.
const DialogTemplate greyTemplate{0, WS_CHILD | WS_CAPTION | DS_CONTROL, 0, 0, 0, 347, 179, L"Grey", nullptr, greyItems,
                                  2};
const DialogTemplate vectorTemplate{
    0, WS_CHILD | WS_CAPTION | DS_CONTROL, 0, 0, 0, 347, 179, L"Vector", nullptr, vectorItems, 1};

void Event(const std::wstring& text) { RhinoApp().Print(L"event: %ls\n", text.c_str()); }

int editKeyDowns = 0;
int editChars = 0;

// An edit control that counts the key messages reaching it.
class CountingEdit : public CWnd {
protected:
    void OnKeyDown(UINT key, UINT repeat, UINT flags)
    {
        ++editKeyDowns;
        CWnd::OnKeyDown(key, repeat, flags);
    }
    void OnChar(UINT character, UINT repeat, UINT flags)
    {
        ++editChars;
        CWnd::OnChar(character, repeat, flags);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CountingEdit, CWnd)
ON_WM_KEYDOWN()
ON_WM_CHAR()
END_MESSAGE_MAP()

// A page with two image windows at (6, 30) and (264, 30).
class ImagePage : public CPropertyPage, public CImageWindowOwner {
public:
    ImagePage(const DialogTemplate& page, int firstId, int secondWidth, bool colourToGrey)
        : m_firstId(firstId), m_secondWidth(secondWidth), m_colourToGrey(colourToGrey)
    {
        m_lpDialogTemplate = &page;
    }
    ~ImagePage() override
    {
        // Lent pictures are taken back before they go, so that each is freed once, here.
        m_first.SetDisplayImage(nullptr);
        m_second.SetDisplayImage(nullptr);
    }

    void RedrawPreviews() override
    {
        m_first.Redraw();
        m_second.Redraw();
    }
    COpenGL* OtherImageWindow(const COpenGL* window) override
    {
        return window == &m_first ? &m_second : window == &m_second ? &m_first : nullptr;
    }
    COpenGL* Window(int id) { return id == m_firstId ? &m_first : id == m_firstId + 1 ? &m_second : nullptr; }
    CRasterImage* Lend(std::unique_ptr<CRasterImage> image)
    {
        m_lent.push_back(std::move(image));
        return m_lent.back().get();
    }

    BOOL OnInitDialog() override
    {
        CPropertyPage::OnInitDialog();
        for (int id : {idFirstEdit, idSecondEdit})
            if (::GetDlgItem(m_hWnd, id) != nullptr) m_edits.emplace_back(new CountingEdit)->SubclassDlgItem(id, this);
        m_first.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(6, 30, 256, 280), this, m_firstId);
        m_second.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(264, 30, 264 + m_secondWidth, 280), this,
                        m_firstId + 1);
        if (m_colourToGrey) {
            m_first.SetColorToGrayDlg(this);
            m_second.SetColorToGrayDlg(this);
        } else {
            m_first.SetRasterToVectorDlg(this);
            m_second.SetRasterToVectorDlg(this);
        }
        return TRUE;
    }
    void OnOK() override
    {
        Event(GetCaption().GetString() + std::wstring(L" OnOK"));
        CPropertyPage::OnOK();
    }
    void OnCancel() override
    {
        Event(GetCaption().GetString() + std::wstring(L" OnCancel"));
        CPropertyPage::OnCancel();
    }

protected:
    void OnSize(UINT type, int cx, int cy)
    {
        Event(GetCaption().GetString() + std::wstring(L" WM_SIZE ") + std::to_wstring(type) + L" " +
              std::to_wstring(cx) + L" " + std::to_wstring(cy));
        CPropertyPage::OnSize(type, cx, cy);
    }
    void OnDestroy()
    {
        Event(GetCaption().GetString() + std::wstring(L" window goes"));
        CPropertyPage::OnDestroy();
    }
    // The raster-to-vector page zooms both of its windows itself.
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point)
    {
        if (!m_colourToGrey) {
            m_first.ZoomByWheel(delta);
            m_second.ZoomByWheel(delta);
        }
        return CPropertyPage::OnMouseWheel(flags, delta, point);
    }
    DECLARE_MESSAGE_MAP()

private:
    const int m_firstId;
    const int m_secondWidth;
    const bool m_colourToGrey;
    COpenGL m_first;
    COpenGL m_second;
    std::vector<std::unique_ptr<CountingEdit>> m_edits;
    std::vector<std::unique_ptr<CRasterImage>> m_lent;
};

BEGIN_MESSAGE_MAP(ImagePage, CPropertyPage)
ON_WM_SIZE()
ON_WM_DESTROY()
ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

struct Options {
    bool noApply = false;
    bool unstacked = false;
    bool unshown = false;
    bool generate = false;
    int help = -1;
};
Options nextOptions;

class TestSheet;
std::vector<TestSheet*> sheets; // live test sheets, the newest last
int sheetsMade = 0;

class TestSheet : public CPickPropertySheet {
public:
    TestSheet(const std::wstring& caption, const Options& options)
        : CPickPropertySheet(caption.c_str()), m_caption(caption), m_generate(options.generate),
          m_shown(!options.unshown)
    {
        if (options.noApply) m_psh.dwFlags |= PSH_NOAPPLYNOW;
        EnableStackedTabs(options.unstacked ? FALSE : TRUE);
        AddPage(&m_grey);
        AddPage(&m_vector);
        if (options.help != -1) SetHelpId(options.help);
        sheets.push_back(this);
    }
    ~TestSheet() override
    {
        sheets.erase(std::find(sheets.begin(), sheets.end(), this));
        Event(m_caption + L" deleted");
    }

    ImagePage& Grey() { return m_grey; }
    ImagePage& Vector() { return m_vector; }
    bool Shown() const { return m_shown; }

protected:
    // With `generate`: the sheet's windows go first, then the request is handed on, as an operation sheet does.
    void OnGenerate()
    {
        if (!m_generate) {
            CPickPropertySheet::OnOK();
            return;
        }
        DestroySheet();
        Event(m_caption + L" commits");
    }
    DECLARE_MESSAGE_MAP()

private:
    std::wstring m_caption;
    bool m_generate;
    bool m_shown;
    ImagePage m_grey{greyTemplate, 2001, 250, true};
    ImagePage m_vector{vectorTemplate, 2003, 200, false};
};

BEGIN_MESSAGE_MAP(TestSheet, CPickPropertySheet)
ON_COMMAND(IDOK, OnGenerate)
END_MESSAGE_MAP()

class CommandTestPickSheet : public CRhinoCommand {
public:
    ON_UUID CommandUUID() override { return ON_UuidFromString("6B1E2C3D-4F50-4A61-8B72-9C8DAEBFC0D1"); }
    const wchar_t* EnglishCommandName() override { return L"TestPickSheet"; }
    result RunCommand(const CRhinoCommandContext&) override
    {
        const Options options = nextOptions;
        nextOptions = Options{};
        auto* sheet = new TestSheet(L"Test sheet " + std::to_wstring(++sheetsMade), options);
        if (options.unshown) return success;
        if (!sheet->Create()) {
            delete sheet;
            return failure;
        }
        return success;
    }
};
CommandTestPickSheet theCommand;

// ---- The operation sheet ----

constexpr DWORD numberStyle = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE;
const DialogItemTemplate sizeItems[] = {{WC_EDIT, nullptr, numberStyle, 0, 4, 4, 60, 12, 1201}};
const DialogItemTemplate gridItems[] = {{WC_BUTTON, nullptr, BS_GROUPBOX, 0, 6, 6, 180, 80, 6039}};
const DialogItemTemplate lengthItems[] = {{WC_EDIT, nullptr, numberStyle, 0, 4, 4, 60, 12, 1202}};
const DialogItemTemplate cellsItems[] = {{WC_EDIT, nullptr, numberStyle, 0, 4, 4, 60, 12, 1203}};
const DialogTemplate sizeTemplate{0, WS_CHILD | WS_CAPTION | DS_CONTROL, 0, 0, 0, 200, 100, L"Size", nullptr,
                                  sizeItems, 1};
const DialogTemplate gridTemplate{0, WS_CHILD | WS_CAPTION | DS_CONTROL, 0, 0, 0, 200, 100, L"Grid", nullptr,
                                  gridItems, 1};
const DialogTemplate lengthTemplate{0, WS_CHILD | WS_CAPTION | DS_CONTROL, 0, 0, 0, 160, 50, L"Length", nullptr,
                                    lengthItems, 1};
const DialogTemplate cellsTemplate{0, WS_CHILD | WS_CAPTION | DS_CONTROL, 0, 0, 0, 160, 50, L"Cells", nullptr,
                                   cellsItems, 1};

// A page with one number, or (no edit) only the pages it nests.
class NumberPage : public CChildPropertyPage {
public:
    NumberPage(const DialogTemplate& page, int edit) : m_edit(edit) { m_lpDialogTemplate = &page; }
    void DoDataExchange(CDataExchange* exchange) override
    {
        CChildPropertyPage::DoDataExchange(exchange);
        if (m_edit != 0) DDX_Text(exchange, m_edit, value);
    }
    double value = 0;

private:
    int m_edit;
};

bool nextEditMode = false;
HWND operationSheetWindow = nullptr;
bool operationSheetLive = false;

class OperationSheet : public CKesPropertySheetModeless {
public:
    OperationSheet(OperationRequest* request, bool generate)
        : CKesPropertySheetModeless(L"Operation sheet", nullptr, 0, request), m_generate(generate)
    {
        AddPages();
        operationSheetLive = true;
    }
    ~OperationSheet() override
    {
        operationSheetLive = false;
        Event(L"Operation sheet deleted");
    }
    void AddPages() override
    {
        const RopWorkspaceParams* block = GetRequest()->workspace;
        m_size.value = block->width;
        m_length.value = block->length;
        m_cells.value = block->resolution;
        AddPage(&m_size);
        AddPage(&m_grid);
        m_grid.AddNestedPage(6039, &m_length);
        m_grid.AddNestedPage(6039, &m_cells);
        if (m_generate) SetGenerateMode();
    }
    void StorePageValues() override
    {
        RopWorkspaceParams* block = GetRequest()->workspace;
        block->width = m_size.value;
        block->length = m_length.value;
        block->resolution = static_cast<int32_t>(m_cells.value);
        Event(L"Operation sheet stores");
    }

private:
    bool m_generate;
    NumberPage m_size{sizeTemplate, 1201};
    NumberPage m_grid{gridTemplate, 0};
    NumberPage m_length{lengthTemplate, 1202};
    NumberPage m_cells{cellsTemplate, 1203};
};
OperationSheet* operationSheet = nullptr;

// The browser's part for a new project; and whether the sheet's window outlived the Generate.
void ReceiveHint(void*, void*, int hint, void* object)
{
    if (hint != 2011 || object == nullptr) return;
    Event(std::wstring(L"hint 2011, sheet window ") + (::IsWindow(operationSheetWindow) ? L"alive" : L"gone"));
    CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
    Rop* rop = static_cast<Rop*>(object);
    if (handler != nullptr && handler->opman != nullptr && !handler->opman->ContainsOperation(rop))
        handler->opman->AddOperation(rop);
}

class CommandTestOperationSheet : public CRhinoCommand {
public:
    ON_UUID CommandUUID() override { return ON_UuidFromString("0F3C5A71-2B4D-4E8F-9A6B-7C1D2E3F4A5B"); }
    const wchar_t* EnglishCommandName() override { return L"TestOperationSheet"; }
    result RunCommand(const CRhinoCommandContext&) override
    {
        CKdrDoc::GetInstance()->SetHintReceiver(ReceiveHint, nullptr);
        const bool edit = nextEditMode;
        nextEditMode = false;
        OperationRequest* request = nullptr;
        if (OperationRequestCreate(ROP_WORKSPACE, L"Project", nullptr, &request) != 0) return failure;
        request->workspace = static_cast<RopWorkspaceParams*>(std::calloc(1, sizeof(RopWorkspaceParams)));
        if (request->workspace == nullptr) {
            OperationRequestRelease(&request);
            return failure;
        }
        request->workspace->width = 4;
        request->workspace->length = 4;
        request->workspace->resolution = 2;
        operationSheet = new OperationSheet(request, !edit);
        if (!operationSheet->Create()) {
            delete operationSheet;
            operationSheet = nullptr;
            return failure;
        }
        operationSheetWindow = operationSheet->GetSafeHwnd();
        return success;
    }
};
CommandTestOperationSheet theOperationCommand;

bool OperationSheetOptions(const ScriptLine& line, std::wstring* reason)
{
    if (line.words.size() != 2 || line.words[1] != L"edit") {
        *reason = L"opsheetoptions: edit";
        return false;
    }
    nextEditMode = true;
    return true;
}

bool During(const ScriptLine&, std::wstring*)
{
    wchar_t caption[64] = L"nothing";
    if (HWND active = ::GetActiveWindow()) ::GetWindowTextW(active, caption, 64);
    RhinoApp().Print(L"during: %ls, sheet window %ls\n", caption, ::IsWindow(operationSheetWindow) ? L"alive" : L"gone");
    return true;
}

void ProbeOperations()
{
    CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
    CROpman* opman = handler != nullptr ? handler->opman : nullptr;
    const int count = opman != nullptr && opman->operations != nullptr ? LSTCount(opman->operations) : 0;
    Rop* project = opman != nullptr ? opman->FindProject(nullptr) : nullptr;
    if (project == nullptr || project->workspace == nullptr) {
        RhinoApp().Print(L"ops: %d\n", count);
        return;
    }
    RhinoApp().Print(L"ops: %d project %g %g %d\n", count, project->workspace->width, project->workspace->length,
                     static_cast<int>(project->workspace->resolution));
}

// ---- Verbs ----

TestSheet* Newest(bool shown)
{
    for (auto it = sheets.rbegin(); it != sheets.rend(); ++it)
        if ((*it)->Shown() == shown) return *it;
    return nullptr;
}

bool SheetOptions(const ScriptLine& line, std::wstring* reason)
{
    for (std::size_t i = 1; i < line.words.size(); ++i) {
        const std::wstring& word = line.words[i];
        if (word == L"noapply") {
            nextOptions.noApply = true;
        } else if (word == L"unstacked") {
            nextOptions.unstacked = true;
        } else if (word == L"unshown") {
            nextOptions.unshown = true;
        } else if (word == L"generate") {
            nextOptions.generate = true;
        } else if (word == L"help" && i + 1 < line.words.size()) {
            nextOptions.help = std::stoi(line.words[++i]);
        } else {
            *reason = L"sheetoptions: unknown option " + word;
            return false;
        }
    }
    return true;
}

bool SheetShow(const ScriptLine& line, std::wstring* reason)
{
    TestSheet* sheet = Newest(true);
    if (sheet == nullptr || line.words.size() < 2) {
        *reason = L"sheetshow: no sheet, or no minimize|restore";
        return false;
    }
    ::ShowWindow(sheet->GetSafeHwnd(), line.words[1] == L"minimize" ? SW_MINIMIZE : SW_RESTORE);
    return true;
}

bool MoveMain(const ScriptLine& line, std::wstring* reason)
{
    CWnd* main = AfxGetMainWnd();
    if (main == nullptr || line.words.size() < 3) {
        *reason = L"movemain: no main window, or no x y";
        return false;
    }
    RECT r{};
    ::GetWindowRect(main->GetSafeHwnd(), &r);
    ::MoveWindow(main->GetSafeHwnd(), std::stoi(line.words[1]), std::stoi(line.words[2]), r.right - r.left,
                 r.bottom - r.top, TRUE);
    return true;
}

bool DeleteSheet(const ScriptLine&, std::wstring* reason)
{
    TestSheet* sheet = Newest(false);
    if (sheet == nullptr) {
        *reason = L"deletesheet: no sheet that was never shown";
        return false;
    }
    delete sheet;
    return true;
}

void PrintRect(const wchar_t* prefix, const wchar_t* what, const RECT& r, const std::wstring& more = L"")
{
    RhinoApp().Print(L"%ls: %ls %d %d %d %d%ls\n", prefix, what, static_cast<int>(r.left), static_cast<int>(r.top),
                     static_cast<int>(r.right), static_cast<int>(r.bottom), more.c_str());
}

RECT InClient(HWND window, HWND of)
{
    RECT r{};
    ::GetWindowRect(window, &r);
    ::MapWindowPoints(nullptr, of, reinterpret_cast<LPPOINT>(&r), 2);
    return r;
}

// The sheet's rectangle, its tab control, shown page and buttons (in its client coordinates).
void PrintLayout(const wchar_t* prefix, HWND sheet)
{
    RECT r{};
    ::GetWindowRect(sheet, &r);
    PrintRect(prefix, L"sheet", r);
    HWND tabs = ::GetDlgItem(sheet, AFX_IDC_TAB_CONTROL);
    PrintRect(prefix, L"tab", InClient(tabs, sheet),
              (::GetWindowLongPtrW(tabs, GWL_STYLE) & TCS_MULTILINE) ? L" multiline" : L" single");
    HWND page = reinterpret_cast<HWND>(::SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
    PrintRect(prefix, L"page", InClient(page, sheet));
    for (int id : {IDOK, IDCANCEL, ID_APPLY_NOW, ID_HELP}) {
        HWND button = ::GetDlgItem(sheet, id);
        if (button == nullptr) {
            RhinoApp().Print(L"%ls: button %d absent\n", prefix, id);
            continue;
        }
        std::wstring state = (::GetWindowLongPtrW(button, GWL_STYLE) & WS_VISIBLE) ? L" shown" : L" hidden";
        state += ::IsWindowEnabled(button) ? L" enabled" : L" disabled";
        PrintRect(prefix, (L"button " + std::to_wstring(id)).c_str(), InClient(button, sheet), state);
    }
}

// The layout of the framework's own sheet with the flags of `like` and these pages: made hidden and gone at once.
void PrintPlainLayout(const wchar_t* prefix, const CPropertySheet& like, CPropertyPage& first, CPropertyPage& second)
{
    auto plain = std::make_unique<CPropertySheet>(L"Plain");
    plain->m_psh.dwFlags |= like.m_psh.dwFlags & (PSH_HASHELP | PSH_NOAPPLYNOW);
    plain->EnableStackedTabs(like.m_bStacked);
    plain->AddPage(&first);
    plain->AddPage(&second);
    plain->Create(nullptr, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CONTEXTHELP);
    PrintLayout(prefix, plain->GetSafeHwnd());
    plain->DestroyWindow();
}

bool Probe(const ScriptLine& line, std::wstring* reason)
{
    const std::wstring what = line.words.size() >= 2 ? line.words[1] : L"";
    if (what == L"flag") {
        RhinoApp().Print(L"flag: %d\n", KRTIsOperationRunning());
    } else if (what == L"focus") {
        HWND focus = ::GetFocus();
        wchar_t caption[64] = L"nothing";
        if (focus != nullptr) ::GetWindowTextW(::GetAncestor(focus, GA_ROOT), caption, 64);
        RhinoApp().Print(L"focus: %d in %ls\n", focus != nullptr ? ::GetDlgCtrlID(focus) : 0, caption);
    } else if (what == L"keys") {
        RhinoApp().Print(L"keys: %d down, %d characters\n", editKeyDowns, editChars);
    } else if (what == L"layout") {
        TestSheet* sheet = Newest(true);
        if (sheet == nullptr) {
            *reason = L"probe: no sheet";
            return false;
        }
        PrintLayout(L"layout", sheet->GetSafeHwnd());
        RECT main{};
        ::GetWindowRect(AfxGetMainWnd()->GetSafeHwnd(), &main);
        PrintRect(L"layout", L"main", main);
        RhinoApp().Print(L"layout: topmost %d\n",
                         (::GetWindowLongPtrW(sheet->GetSafeHwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST) ? 1 : 0);
        ImagePage grey{greyTemplate, 2101, 250, true}, vector{vectorTemplate, 2103, 200, false};
        PrintPlainLayout(L"plain", *sheet, grey, vector);
    } else if (what == L"ops") {
        ProbeOperations();
    } else if (what == L"opsheet") {
        RhinoApp().Print(L"opsheet: window %ls, object %ls\n", ::IsWindow(operationSheetWindow) ? L"alive" : L"gone",
                         operationSheetLive ? L"live" : L"deleted");
    } else if (what == L"oplayout") {
        if (!operationSheetLive || !::IsWindow(operationSheetWindow)) {
            *reason = L"probe: no operation sheet";
            return false;
        }
        wchar_t text[64] = {};
        ::GetDlgItemTextW(operationSheetWindow, IDOK, text, 64);
        RhinoApp().Print(L"oplayout: ok reads %ls\n", text);
        PrintLayout(L"oplayout", operationSheetWindow);
        NumberPage size{sizeTemplate, 1201}, grid{gridTemplate, 0};
        PrintPlainLayout(L"opplain", *operationSheet, size, grid);
    } else {
        *reason = L"probe: flag|focus|keys|layout|ops|opsheet|oplayout";
        return false;
    }
    return true;
}

// The test picture: a red top band, a green bottom band, grey between; 24 bits.
std::unique_ptr<CRasterImage> Picture(int width, int height)
{
    auto image = std::make_unique<CRasterImage>();
    image->Create(static_cast<DWORD>(width), static_cast<DWORD>(height), 24);
    const int band = std::max(1, height / 10);
    for (int y = 0; y < height; ++y) {
        // Rows are stored bottom-up: y counts from the picture's bottom.
        const RGBQUAD colour = y < band             ? RGBQUAD{0, 255, 0, 0}
                               : y >= height - band ? RGBQUAD{0, 0, 255, 0}
                                                    : RGBQUAD{128, 128, 128, 0};
        for (int x = 0; x < width; ++x) image->SetPixelColor(x, y, colour);
    }
    return image;
}

// The image window with the id in the newest shown sheet, with its page.
COpenGL* ImageWindow(const std::wstring& word, ImagePage** page, std::wstring* reason)
{
    TestSheet* sheet = Newest(true);
    const int id = std::stoi(word);
    for (ImagePage* candidate :
         {sheet != nullptr ? &sheet->Grey() : nullptr, sheet != nullptr ? &sheet->Vector() : nullptr}) {
        if (candidate == nullptr) continue;
        if (COpenGL* window = candidate->Window(id); window != nullptr && window->GetSafeHwnd() != nullptr) {
            if (page != nullptr) *page = candidate;
            return window;
        }
    }
    *reason = L"no image window " + word;
    return nullptr;
}

bool GlImage(const ScriptLine& line, std::wstring* reason)
{
    if (line.words.size() < 4) {
        *reason = L"usage: glimage|gllend <id> <w> <h>";
        return false;
    }
    ImagePage* page = nullptr;
    COpenGL* window = ImageWindow(line.words[1], &page, reason);
    if (window == nullptr) return false;
    std::unique_ptr<CRasterImage> picture = Picture(std::stoi(line.words[2]), std::stoi(line.words[3]));
    if (line.words[0] == L"gllend")
        window->SetDisplayImage(page->Lend(std::move(picture)));
    else
        window->SetImage(picture.get());
    window->Redraw();
    return true;
}

bool GlFit(const ScriptLine& line, std::wstring* reason)
{
    COpenGL* window = line.words.size() >= 2 ? ImageWindow(line.words[1], nullptr, reason) : nullptr;
    if (window == nullptr) return false;
    window->FitImage();
    return true;
}

struct Verbs {
    Verbs()
    {
        ScriptAddVerb(L"sheetoptions", SheetOptions, false);
        ScriptAddVerb(L"opsheetoptions", OperationSheetOptions, false);
        ScriptAddVerb(L"during", During, true);
        ScriptAddVerb(L"sheetshow", SheetShow, false);
        ScriptAddVerb(L"deletesheet", DeleteSheet, false);
        ScriptAddVerb(L"movemain", MoveMain, false);
        ScriptAddVerb(L"probe", Probe, false);
        ScriptAddVerb(L"glimage", GlImage, false);
        ScriptAddVerb(L"gllend", GlImage, false);
        ScriptAddVerb(L"glfit", GlFit, false);
    }
} theVerbs;

} // namespace

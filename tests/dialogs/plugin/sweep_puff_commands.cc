// The sweep and puff sheets in the sheet test plug-in: commands that open them on new requests as the handler's
// openers make them (defaults first), verbs that change the blocks before opening, and probes.
//
//   sweepblock <section> <first.x> <first.z> <second.x> <second.z> <plot scale>   the next sheet's section
//   puffblock <shape> <profile height>                                            the next sheet's profile
//   TestSweepSheet / TestPuffSheet      open "Create Swept Volume" / "Puff" (modeless, generate mode)
//   sweepprobe    "sweep: type T scale S editscale E picture P cursor X Y shift H" and
//                 "plot: A ax ay B bx by r r1 r2 ab a b" (%.17g)
//   puffprobe     "puff: shape S height H smoothing N slider P" and "handles: sy ey py ratio R"
//                 both then "plotplace: L T R B" (the plot in the sheet's client area) and "sheetclient: W H"
//   snap sweep-plot|puff-preview <png>  what the plot shows
//
// Generate prints the block it hands on as "block <field>: <value>" lines.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "database/MDataBase.h"
#include "dialogs/PuffParamSheet.h"
#include "dialogs/SweptVolumeSheet.h"
#include "display/GLPlot.h"
#include "kernel/foundation/ring.h"
#include "platform/mfc/dialog_lines.h"
#include "window_picture.h"
#include "platform/rhino/rhinoSdk.h"
#include "platform/win32/gdi.h"
#include "plugin/KestrovaCmdHandler.h"
#include "plugin/OperationRequest.h"
#include "project/Rop.h"

namespace {

// Both pairs are written only by the open commands after a successful Create, so they refer to the
// sheet opened last. Nothing here clears them when a sheet goes away; that is why each reader asks
// ::IsWindow about the handle before it follows the sheet pointer.
HWND sweepWindow = nullptr, puffWindow = nullptr;
CSweptVolumeParams* sweepSheet = nullptr;
CPuffParamSheet* puffSheet = nullptr;
// Once a verb sets its flag it stays set: each sheet opened later gets the stored values until the
// verb runs again with others.
bool sweepOverride = false, puffOverride = false;
RopSweepParams sweepValues{};
RopPuffParams puffValues{};

// Seventeen significant digits let a double be read back exactly, at the price of text such as
// 0.10000000000000001 for 0.1. The longest finite result, with sign, point and three-digit
// exponent, takes 24 characters and fits the buffer.
std::string Number(double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// The line goes in as an argument, not as the format, so a percent sign in a block name prints as
// it is.
void Print(const std::string& line) { RhinoApp().Print("%s\n", line.c_str()); }

std::string Narrow(const wchar_t* text)
{
    std::string out;
    for (; *text != L'\0'; ++text) out += *text < 128 ? static_cast<char>(*text) : '?';
    return out;
}

std::string PointText(const Point3& p) { return Number(p.x) + " " + Number(p.y) + " " + Number(p.z); }

// The positions of the referenced objects in the model database's curve list, "none" without references.
std::string CurvePositions(const RopObjectRefs* refs)
{
    // "none" means there is no list; a list that exists but is empty gives an empty string
    // instead.
    if (refs == nullptr || refs->objects == nullptr) return "none";
    CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
    MDataBase* db = handler != nullptr ? handler->GetModelDataBase() : nullptr;
    // Positions are printed rather than addresses, which would differ from run to run. With curves
    // P, Q, R in the database, references to R and then P give "2,0".
    std::string curves;
    for (int i = 0; i < LSTCount(refs->objects); ++i) {
        // LSTGetAt yields the address of the list's slot, and the slot holds the object pointer,
        // hence the extra dereference.
        const CObject* object = *static_cast<CObject* const*>(LSTGetAt(refs->objects, i));
        // GetNext returns the current element and moves on, while position is raised only after
        // the comparison, so it still indexes the element compared. An object that is not in the
        // list, or a missing database, leaves -1.
        int position = 0, found = -1;
        if (db != nullptr)
            for (POSITION at = db->m_curveList.GetHeadPosition(); at != nullptr; ++position)
                if (db->m_curveList.GetNext(at) == object) found = position;
        curves += (curves.empty() ? "" : ",") + std::to_string(found);
    }
    return curves;
}

class CTestSweepSheet : public CSweptVolumeParams {
public:
    using CSweptVolumeParams::CSweptVolumeParams;
    void StorePageValues() override
    {
        // The base class has to run first, since it stores the page values in the block; printing
        // before it would show the block as it stood earlier.
        CSweptVolumeParams::StorePageValues();
        const RopSweepParams* b = GetRequest() != nullptr ? GetRequest()->sweep : nullptr;
        // Without a request or a sweep block the override adds no output to what the base class
        // did.
        if (b == nullptr) return;
        Print("block name: " + Narrow(b->name));
        Print("block mode: " + std::to_string(b->combineMode));
        Print("block section: " + std::to_string(b->section));
        Print("block first: " + PointText(b->secPt1));
        Print("block second: " + PointText(b->secPt2));
        Print("block plot scale: " + Number(b->sectionScale));
        Print("block scale: " + Number(b->scale));
        Print("block fill: " + std::to_string(b->fill));
        Print("block rails: " + CurvePositions(b->rails));
    }
};

// Same scheme as the sweep sheet: let the base class store the pages, then print the puff block of
// the request, if there is one.
class CTestPuffSheet : public CPuffParamSheet {
public:
    using CPuffParamSheet::CPuffParamSheet;
    void StorePageValues() override
    {
        CPuffParamSheet::StorePageValues();
        const RopPuffParams* b = GetRequest() != nullptr ? GetRequest()->puff : nullptr;
        if (b == nullptr) return;
        Print("block name: " + Narrow(b->name));
        Print("block mode: " + std::to_string(b->combineMode));
        Print("block shape: " + std::to_string(b->shape));
        Print("block profile: " + Number(b->profileH) + " " + Number(b->profileR));
        Print("block height: " + Number(b->maxHeight));
        Print("block smoothing: " + std::to_string(b->smoothing) + " " + std::to_string(b->smooth));
        Print("block borders: " + CurvePositions(b->borderCurves));
        Print("block details: " + CurvePositions(b->detailCurves));
    }
};

// Makes a request and a zeroed block of the given type, but does not join them: the caller must
// put the block into the request member that matches the kind. No constructor runs, so Block must
// be a type for which zero bytes are a valid start.
template <typename Block>
Block* NewBlock(OperationRequest** request, int kind, const wchar_t* name)
{
    if (OperationRequestCreate(kind, name, nullptr, request) != 0) return nullptr;
    (*request)->kind = kind;
    auto* block = static_cast<Block*>(std::calloc(1, sizeof(Block)));
    // The block is not attached yet, so only the request needs releasing. The null block is then
    // returned, which leaves callers a single failure test.
    if (block == nullptr) OperationRequestRelease(request);
    return block;
}

class CommandTestSweepSheet : public CRhinoCommand {
public:
    // Rhino identifies a command by this UUID, so it must stay unique among commands; the puff
    // command's differs in the last digit.
    ON_UUID CommandUUID() override { return ON_UuidFromString("5B0E2C47-91D3-4A8E-B6F2-640000000001"); }
    const wchar_t* EnglishCommandName() override { return L"TestSweepSheet"; }
    result RunCommand(const CRhinoCommandContext&) override
    {
        CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
        OperationRequest* request = nullptr;
        // A missing handler also ends as a null block, so the test below covers both cases and the
        // handler is known to be valid after it.
        RopSweepParams* block = handler != nullptr ? NewBlock<RopSweepParams>(&request, ROP_SWEEP, L"Sweep") : nullptr;
        if (block == nullptr) return failure;
        request->sweep = block;
        handler->FillSweepDefaults(block);
        // Applied after the defaults, so the four fields set by sweepblock win and the others keep
        // their default values.
        if (sweepOverride) {
            block->section = sweepValues.section;
            block->secPt1 = sweepValues.secPt1;
            block->secPt2 = sweepValues.secPt2;
            block->sectionScale = sweepValues.sectionScale;
        }
        // The sheet is modeless and must outlive this call, so it lives on the heap. It is deleted
        // here only when Create fails, and the globals then still refer to the earlier sheet.
        auto* sheet = new CTestSweepSheet(L"Create Swept Volume", nullptr, 0, request);
        if (!sheet->Create()) {
            delete sheet;
            return failure;
        }
        sweepWindow = sheet->GetSafeHwnd();
        sweepSheet = sheet;
        return success;
    }
};
// Rhino commands register through their constructor, so this one static instance is what makes the
// command available.
CommandTestSweepSheet theSweepCommand;

class CommandTestPuffSheet : public CRhinoCommand {
public:
    ON_UUID CommandUUID() override { return ON_UuidFromString("5B0E2C47-91D3-4A8E-B6F2-640000000002"); }
    const wchar_t* EnglishCommandName() override { return L"TestPuffSheet"; }
    result RunCommand(const CRhinoCommandContext&) override
    {
        CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
        OperationRequest* request = nullptr;
        RopPuffParams* block = handler != nullptr ? NewBlock<RopPuffParams>(&request, ROP_PUFF, L"Puff") : nullptr;
        if (block == nullptr) return failure;
        request->puff = block;
        handler->FillPuffDefaults(block);
        // Only shape and profile height are replaced; the remaining fields stay as
        // FillPuffDefaults left them.
        if (puffOverride) {
            block->shape = puffValues.shape;
            block->profileH = puffValues.profileH;
        }
        auto* sheet = new CTestPuffSheet(L"Puff", nullptr, 0, request);
        if (!sheet->Create()) {
            delete sheet;
            return failure;
        }
        puffWindow = sheet->GetSafeHwnd();
        puffSheet = sheet;
        return success;
    }
};
CommandTestPuffSheet thePuffCommand;

// Text that is no number counts as 0 and trailing text is ignored, so "12abc" gives 12. The index
// is not checked; callers test the word count first.
double Word(const ScriptLine& line, size_t i) { return std::wcstod(line.words[i].c_str(), nullptr); }

bool SweepBlock(const ScriptLine& line, std::wstring* reason)
{
    // Seven words are the verb itself, at index 0, plus six values.
    if (line.words.size() < 7) {
        *reason = L"sweepblock <section> <first.x> <first.z> <second.x> <second.z> <plot scale>";
        return false;
    }
    sweepOverride = true;
    // The cast drops the fraction, so 2.9 selects section 2.
    sweepValues.section = static_cast<int32_t>(Word(line, 1));
    // Section points lie in the plane y = 0. "sweepblock 1 0 2 3 4 1" stores (0, 0, 2) and (3, 0,
    // 4) with plot scale 1.
    sweepValues.secPt1 = Point3{Word(line, 2), 0.0, Word(line, 3)};
    sweepValues.secPt2 = Point3{Word(line, 4), 0.0, Word(line, 5)};
    sweepValues.sectionScale = Word(line, 6);
    return true;
}

bool PuffBlock(const ScriptLine& line, std::wstring* reason)
{
    if (line.words.size() < 3) {
        *reason = L"puffblock <shape> <profile height>";
        return false;
    }
    puffOverride = true;
    puffValues.shape = static_cast<int32_t>(Word(line, 1));
    puffValues.profileH = Word(line, 2);
    return true;
}

// Where the plot lies in its sheet's client area, and that area's size.
void PrintPlotPlace(CWnd* plot, CWnd* sheet)
{
    CRect place, client;
    // GetWindowRect answers in screen coordinates, so both corners are shifted to the sheet's
    // client origin. With that origin at (280, 150), a plot from (300, 200) to (500, 350) prints
    // as 20 50 220 200.
    plot->GetWindowRect(&place);
    sheet->ScreenToClient(&place);
    sheet->GetClientRect(&client);
    Print("plotplace: " + std::to_string(place.left) + " " + std::to_string(place.top) + " " +
          std::to_string(place.right) + " " + std::to_string(place.bottom));
    Print("sheetclient: " + std::to_string(client.Width()) + " " + std::to_string(client.Height()));
}

bool SweepProbe(const ScriptLine&, std::wstring* reason)
{
    if (!::IsWindow(sweepWindow) || sweepSheet == nullptr) {
        *reason = L"sweepprobe: no sweep sheet";
        return false;
    }
    CSweptVolumeDlg* page = sweepSheet->m_pPage;
    const CGLPlot* plot = page->GetPlot();
    Print("sweep: type " + std::to_string(page->m_sectionType) + " scale " + Number(plot->m_scale) + " editscale " +
          Number(page->m_editScale) + " picture " + std::to_string(page->GetShownPicture()) + " cursor " +
          Narrow(page->m_cursorX) + " " + Narrow(page->m_cursorY) + " shift " + Number(plot->AxisShift()));
    Print("plot: A " + Number(plot->m_pointA[0]) + " " + Number(plot->m_pointA[1]) + " B " + Number(plot->m_pointB[0]) +
          " " + Number(plot->m_pointB[1]) + " r " + Number(plot->m_radius1) + " " + Number(plot->m_radius2) + " ab " +
          Number(plot->m_semiA) + " " + Number(plot->m_semiB) + " profile " + std::to_string(plot->m_profileType));
    PrintPlotPlace(page->GetPlot(), sweepSheet);
    return true;
}

bool PuffProbe(const ScriptLine&, std::wstring* reason)
{
    if (!::IsWindow(puffWindow) || puffSheet == nullptr) {
        *reason = L"puffprobe: no puff sheet";
        return false;
    }
    CPuffVectorDlg* page = puffSheet->m_pPage;
    CGLPuff* preview = page->GetPreview();
    // Shape is read from the preview and height from the page. Smoothing is given twice, as the
    // page's member and as the slider control's position, so a mismatch between them shows.
    Print("puff: shape " + std::to_string(preview->m_profileType) + " height " + Number(page->m_puffHeight) +
          " smoothing " + std::to_string(page->m_smoothing) + " slider " + std::to_string(page->m_smoothingSlider.GetPos()));
    Print("handles: " + Number(preview->m_sphericalHandle[1]) + " " + Number(preview->m_ellipsoidalHandle[1]) + " " +
          Number(preview->m_paraboloidalHandle[1]) + " ratio " + Number(preview->m_ellipseRatio) + " arc " +
          std::to_string(ARRCount(preview->GetArcPoints())));
    PrintPlotPlace(preview, puffSheet);
    return true;
}

// `snap sweep-plot|puff-preview <png>`: what the plot shows.
bool PlotPictures(const std::wstring& name, const std::wstring& path, bool* written, std::wstring* reason)
{
    // False means the name belongs to neither plot. For a known name the result is true even when
    // no picture was saved; written and reason carry that outcome.
    if (name != L"sweep-plot" && name != L"puff-preview") return false;
    *written = false;
    CWnd* window = nullptr;
    if (name == L"sweep-plot" && ::IsWindow(sweepWindow) && sweepSheet != nullptr) window = sweepSheet->m_pPage->GetPlot();
    if (name == L"puff-preview" && ::IsWindow(puffWindow) && puffSheet != nullptr) window = puffSheet->m_pPage->GetPreview();
    if (window == nullptr || window->GetSafeHwnd() == nullptr) {
        *reason = L"no plot";
        return true;
    }
    *written = sheet_plugin::SaveClientPicture(window->GetSafeHwnd(), path, reason);
    return true;
}

// The constructor of the static object below does the registering while the plug-in's statics are
// initialised, so the script registry must be usable that early.
struct SweepPuffVerbs {
    SweepPuffVerbs()
    {
        ScriptAddPictureSource(PlotPictures);
        ScriptAddVerb(L"sweepblock", SweepBlock, false);
        ScriptAddVerb(L"puffblock", PuffBlock, false);
        ScriptAddVerb(L"sweepprobe", SweepProbe, false);
        ScriptAddVerb(L"puffprobe", PuffProbe, false);
    }
} theSweepPuffVerbs;

} // namespace

// The relief sheet in the sheet test plug-in: a command that opens it on a new relief request as the handler's
// relief opener makes one (defaults, the picture loaded into the block), verbs that set the picture and make the
// host's curves model curves, and probes of what the tests look at.
//
//   reliefpicture <path>|none     the picture the next TestReliefSheet loads into its block
//   reliefimport                  every host object made a model object
//   TestReliefSheet               opens "Create 3D Relief" (modeless, generate mode) on a new relief request
//   reliefprobe file <path>       "file: <digest>" of the picture in the file, as the block's is printed
//   reliefprobe sheet             "sheet: open|gone"
//   reliefprobe buttons|params|band|images|values
//       buttons: "buttons: N shown" then "button I RRGGBB checked|released [disabled]" for each shown one
//       params:  "params: sizeX sizeY aspect insertX insertY" (%.17g)
//       note:    "note: shown|hidden|none TEXT", the parameter page's note beside the sizes (none: no window)
//       band:    "band: source L T R B grey L T R B" in the main page's client coordinates
//       images:  "images: source W H grey W H" of the page's pictures, "none" for a missing one
//       values:  "values: red green blue height smoothing" as the pages hold them
//
//   snap relief-source|relief-grey <png>   what the main page's image windows show
//
// Generate prints the block it hands on, field by field, as "block <field>: <value>" lines.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "database/CMObList.h"
#include "database/MDataBase.h"
#include "dialogs/ReliefParamSheet.h"
#include "kernel/foundation/ring.h"
#include "platform/mfc/dialog_lines.h"
#include "platform/win32/gdi.h"
#include "platform/rhino/rhinoSdk.h"
#include "plugin/KestrovaCmdHandler.h"
#include "plugin/OperationRequest.h"
#include "project/RasterImage.h"
#include "project/Rop.h"
#include "resources/dialog_templates.h"
#include "picture_probe.h"

namespace {

using picture_probe::Number;
using picture_probe::PixelDigest;
using picture_probe::Print;
using picture_probe::Narrow;

std::wstring picturePath;
HWND reliefWindow = nullptr;
CReliefParamSheet* reliefSheet = nullptr;

void PrintBlock(const RopReliefParams& b)
{
    Print("block name: " + Narrow(b.name));
    Print("block mode: " + std::to_string(b.combineMode));
    Print("block weights: " + std::to_string(b.weightRed) + " " + std::to_string(b.weightGreen) + " " +
          std::to_string(b.weightBlue));
    Print("block invert: " + std::to_string(b.invertColor));
    Print("block height: " + Number(b.height));
    Print("block sizes: " + Number(b.sizeX) + " " + Number(b.sizeY));
    Print("block smoothing: " + std::to_string(b.smoothing));
    Print("block aspect: " + std::to_string(b.keepAspect));
    Print("block insertion: " + Number(b.position.x) + " " + Number(b.position.y) + " " + Number(b.position.z));
    Print("block image: " + PixelDigest(b.image));
    picture_probe::PrintBlockFilter(b);
    Print("block path: " + Narrow(b.imagePath));
    std::string curves = "none";
    if (b.curves != nullptr && b.curves->objects != nullptr) {
        CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
        MDataBase* db = handler != nullptr ? handler->GetModelDataBase() : nullptr;
        curves.clear();
        for (int i = 0; i < LSTCount(b.curves->objects); ++i) {
            const CObject* object = *static_cast<CObject* const*>(LSTGetAt(b.curves->objects, i));
            int position = 0, found = -1;
            if (db != nullptr)
                for (POSITION at = db->m_curveList.GetHeadPosition(); at != nullptr; ++position)
                    if (db->m_curveList.GetNext(at) == object) found = position;
            curves += (curves.empty() ? "" : ",") + std::to_string(found);
        }
    }
    Print("block curves: " + curves);
}

// The sheet with the block printed as Generate hands it on.
class CTestReliefSheet : public CReliefParamSheet {
public:
    using CReliefParamSheet::CReliefParamSheet;
    void StorePageValues() override
    {
        CReliefParamSheet::StorePageValues();
        if (GetRequest() != nullptr && GetRequest()->relief != nullptr) PrintBlock(*GetRequest()->relief);
    }
};

class CommandTestReliefSheet : public CRhinoCommand {
public:
    ON_UUID CommandUUID() override { return ON_UuidFromString("5B0E2C47-91D3-4A8E-B6F2-620000000001"); }
    const wchar_t* EnglishCommandName() override { return L"TestReliefSheet"; }
    result RunCommand(const CRhinoCommandContext&) override
    {
        CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
        OperationRequest* request = nullptr;
        if (handler == nullptr || OperationRequestCreate(ROP_RELIEF, L"Relief", nullptr, &request) != 0)
            return failure;
        request->kind = ROP_RELIEF;
        request->relief = static_cast<RopReliefParams*>(std::calloc(1, sizeof(RopReliefParams)));
        if (request->relief == nullptr) {
            OperationRequestRelease(&request);
            return failure;
        }
        RopReliefParams* block = request->relief;
        handler->FillReliefDefaults(block);
        picture_probe::LoadBlockPicture(block, picturePath);
        auto* sheet = new CTestReliefSheet(L"Create 3D Relief", nullptr, 0, request);
        if (!sheet->Create()) {
            delete sheet;
            return failure;
        }
        reliefWindow = sheet->GetSafeHwnd();
        reliefSheet = sheet;
        return success;
    }
};
CommandTestReliefSheet theReliefCommand;

std::string RectText(CWnd* window, CWnd* relativeTo)
{
    if (window == nullptr || window->GetSafeHwnd() == nullptr) return "absent";
    CRect rect;
    window->GetWindowRect(&rect);
    relativeTo->ScreenToClient(&rect);
    return std::to_string(rect.left) + " " + std::to_string(rect.top) + " " + std::to_string(rect.right) + " " +
           std::to_string(rect.bottom);
}

bool ReliefProbe(const ScriptLine& line, std::wstring* reason)
{
    if (picture_probe::SheetProbe(line, reliefWindow)) return true;
    const std::wstring what = line.words.size() >= 2 ? line.words[1] : L"";
    if (!::IsWindow(reliefWindow) || reliefSheet == nullptr) {
        *reason = L"reliefprobe: no relief sheet";
        return false;
    }
    CColorToGrayScaleDlg* main = reliefSheet->m_pMainPage;
    CReliefImagePage* image = reliefSheet->m_pImagePage;
    CReliefParamsPage* params = reliefSheet->m_pParamsPage;
    if (what == L"buttons") {
        picture_probe::PrintButtons(*image);
    } else if (what == L"values") {
        Print("values: " + std::to_string(image->m_red) + " " + std::to_string(image->m_green) + " " +
              std::to_string(image->m_blue) + " " + Number(params->m_height) + " " + std::to_string(params->m_smoothing));
    } else if (what == L"params") {
        Print("params: " + Number(params->m_sizeX) + " " + Number(params->m_sizeY) + " " +
              Number(main->GetAspectRatio()) + " " + Number(params->m_insertX) + " " + Number(params->m_insertY));
    } else if (what == L"note") {
        // What the parameter page shows beside the sizes, once its window is made.
        CWnd* note = params->GetSafeHwnd() != nullptr ? params->GetDlgItem(IDC_RELIEF_SIZE_NOTE) : nullptr;
        CString text;
        if (note != nullptr) note->GetWindowText(text);
        Print(std::string("note: ") + (note == nullptr ? "none" : note->IsWindowVisible() ? "shown" : "hidden") + " " +
              Narrow(static_cast<LPCWSTR>(text)));
    } else if (what == L"band") {
        Print("band: source " + RectText(main->GetSourceWindow(), main) + " grey " +
              RectText(main->GetGrayWindow(), main));
    } else if (what == L"images") {
        const auto size = [](CxImage* picture) {
            return picture == nullptr ? std::string("none")
                                      : std::to_string(picture->GetWidth()) + " " + std::to_string(picture->GetHeight());
        };
        Print("images: source " + size(main->GetSourceImage()) + " grey " + size(main->GetGrayImage()));
    } else {
        *reason = L"reliefprobe: buttons|params|note|band|images|values|file|sheet";
        return false;
    }
    return true;
}

bool ReliefPicture(const ScriptLine& line, std::wstring* reason)
{
    return picture_probe::SetPicturePath(line, L"reliefpicture", &picturePath, reason);
}

bool ReliefImport(const ScriptLine&, std::wstring* reason)
{
    CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
    MDataBase* db = handler != nullptr ? handler->GetModelDataBase() : nullptr;
    CRhinoDoc* doc = RhinoApp().ActiveDoc();
    if (db == nullptr || doc == nullptr) {
        *reason = L"reliefimport: no model database";
        return false;
    }
    CRhinoObjectIterator it(*doc, CRhinoObjectIterator::normal_or_locked_objects, CRhinoObjectIterator::active_objects);
    std::vector<CRhinoObject*> hosts;
    for (CRhinoObject* host = it.First(); host; host = it.Next()) hosts.push_back(host);
    CObList made(10);
    for (CRhinoObject* host : hosts) db->AddHostObject(host, &made);
    Print("imported " + std::to_string(made.GetCount()));
    return true;
}

// `snap relief-source|relief-grey <png>`: what the main page's image windows show (their control ids, 0 and 1,
// are the sheet's OK and of no use to find them by).
bool ReliefPictures(const std::wstring& name, const std::wstring& path, bool* written, std::wstring* reason)
{
    CColorToGrayScaleDlg* main =
        ::IsWindow(reliefWindow) && reliefSheet != nullptr ? reliefSheet->m_pMainPage : nullptr;
    return picture_probe::SnapEither(name, {L"relief-source", main != nullptr ? main->GetSourceWindow() : nullptr},
                                     {L"relief-grey", main != nullptr ? main->GetGrayWindow() : nullptr}, path, written,
                                     reason);
}

struct ReliefVerbs {
    ReliefVerbs()
    {
        ScriptAddPictureSource(ReliefPictures);
        ScriptAddVerb(L"reliefprobe", ReliefProbe, false);
        ScriptAddVerb(L"reliefpicture", ReliefPicture, false);
        ScriptAddVerb(L"reliefimport", ReliefImport, false);
    }
} theReliefVerbs;

} // namespace

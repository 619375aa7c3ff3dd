// The traced-curves sheet in the sheet test plug-in: a command that opens it on a new traced-curves request as the
// handler's opener makes one (defaults, the picture loaded into the block), or on a copy of the block the last
// Generate handed on (an operation opened again), and probes of what the tests look at.
//
//   vectorpicture <path>|none     the picture the next TestVectorSheet loads into its block
//   TestVectorSheet [again]       opens "Raster To Vector" (modeless, generate mode); "again": on the last block
//   vectorprobe file <path>       "file: <digest>" of the picture in the file, as the block's is printed
//   vectorprobe sheet             "sheet: open|gone"
//   vectorprobe buttons           "buttons: N shown" then "button I RRGGBB checked|released [disabled]"
//   vectorprobe sizes             "sizes: W H X Y" as the Vector Edits page holds them (%.17g)
//   vectorprobe values            "values: threshold W H resolution smoothing arc" as the pages hold them
//   vectorprobe texts             "texts: name|W|H|resolution" as the edits show them ("absent" on a page that
//                                 was never shown)
//   vectorprobe focus             "focus: <control id> on <page caption>" of the control that has the focus, or
//                                 "focus: none"
//   vectorprobe zoom              "zoom: source Z bw Z" of the two previews
//   vectorprobe controls          "controls: slider E edit E spin E button0 E" (1 enabled, 0 disabled) and
//                                 "slider: min max pos"
//   vectorprobe operation         "operation: type T traces N" of the host's current operation, or "operation: none"
//
//   snap vector-source|vector-bw <png>   what the main page's image windows show
//
// Generate prints the block it hands on, field by field, as "block <field>: <value>" lines.

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>

#include "dialogs/VectorParamSheet.h"
#include "kernel/curves/trace.h"
#include "platform/mfc/dialog_lines.h"
#include "platform/rhino/CRhinoScript.h"
#include "platform/rhino/rhinoSdk.h"
#include "plugin/KestrovaCmdHandler.h"
#include "plugin/OperationRequest.h"
#include "project/RasterImage.h"
#include "project/Rop.h"
#include "resources/dialog_templates.h"
#include "picture_probe.h"

namespace {

using picture_probe::Number;
using picture_probe::Narrow;
using picture_probe::PixelDigest;
using picture_probe::Print;

std::wstring picturePath;
HWND vectorWindow = nullptr;
CVectorParamSheet* vectorSheet = nullptr;
// The block the last Generate handed on, with a picture of its own.
std::unique_ptr<RopRasVecParams> lastBlock;
std::unique_ptr<CRasterImage> lastImage;

std::string PointText(const Point3& p) { return Number(p.x) + " " + Number(p.y) + " " + Number(p.z); }

void PrintBlock(const RopRasVecParams& b)
{
    Print("block name: " + Narrow(b.name));
    Print("block invert: " + std::to_string(b.invert));
    Print("block threshold: " + std::to_string(b.threshold));
    picture_probe::PrintBlockFilter(b);
    Print("block sizes: " + Number(b.sizeX) + " " + Number(b.sizeY));
    Print("block resolution: " + std::to_string(b.resolution));
    Print("block insertion: " + PointText(b.corner1));
    Print("block second: " + PointText(b.corner2));
    Print("block smoothing: " + std::to_string(b.fitArcs) + " " + Number(b.tolerance));
    Print("block arcs: " + std::to_string(b.checkArcFit) + " " + Number(b.arcFitTolerance));
    Print("block aspect: " + std::to_string(b.keepAspect));
    Print("block path: " + Narrow(b.imagePath));
    Print("block image: " + PixelDigest(b.image));
}

// The sheet with the block printed (and kept) as Generate hands it on.
class CTestVectorSheet : public CVectorParamSheet {
public:
    using CVectorParamSheet::CVectorParamSheet;
    void StorePageValues() override
    {
        CVectorParamSheet::StorePageValues();
        const OperationRequest* request = GetRequest();
        if (request == nullptr || request->rasVec == nullptr) return;
        PrintBlock(*request->rasVec);
        Print("request kind: " + std::to_string(request->kind));
        lastBlock = std::make_unique<RopRasVecParams>(*request->rasVec);
        lastImage.reset();
        if (request->rasVec->image != nullptr) {
            lastImage = std::make_unique<CRasterImage>();
            lastImage->Copy(*request->rasVec->image);
        }
        lastBlock->image = nullptr;
    }
};

CRhinoCommand::result OpenVectorSheet(const ScriptLine& line, CRhinoDoc&, std::wstring* reason)
{
    const bool again = line.words.size() >= 2 && line.words[1] == L"again";
    CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
    OperationRequest* request = nullptr;
    if (again && lastBlock == nullptr) {
        *reason = L"TestVectorSheet again: no block was generated";
        return CRhinoCommand::failure;
    }
    if (handler == nullptr || OperationRequestCreate(ROP_RASTER_TO_VECTOR, L"Raster To Vector", nullptr, &request) != 0)
        return CRhinoCommand::failure;
    request->kind = ROP_RASTER_TO_VECTOR;
    request->rasVec = static_cast<RopRasVecParams*>(std::calloc(1, sizeof(RopRasVecParams)));
    if (request->rasVec == nullptr) {
        OperationRequestRelease(&request);
        return CRhinoCommand::failure;
    }
    RopRasVecParams* block = request->rasVec;
    if (again) {
        *block = *lastBlock;
        if (lastImage != nullptr) {
            block->image = new CRasterImage;
            block->image->Copy(*lastImage);
        }
    } else {
        handler->FillVectorDefaults(block);
        picture_probe::LoadBlockPicture(block, picturePath);
    }
    auto* sheet = new CTestVectorSheet(L"Raster To Vector", nullptr, 0, request);
    if (!sheet->Create()) {
        delete sheet;
        return CRhinoCommand::failure;
    }
    vectorWindow = sheet->GetSafeHwnd();
    vectorSheet = sheet;
    return CRhinoCommand::success;
}
CRhinoScriptedCommand theVectorCommand(L"TestVectorSheet", "5B0E2C47-91D3-4A8E-B6F2-630000000001", OpenVectorSheet);

std::string Enabled(CWnd* page, int id)
{
    CWnd* control = page->GetDlgItem(id);
    return control == nullptr ? "absent" : control->IsWindowEnabled() ? "1" : "0";
}

int TraceCount(TraceNode* first)
{
    int count = 0;
    for (TraceNode* node = first; node != nullptr; node = node->next == first ? nullptr : node->next) ++count;
    return count;
}

bool VectorProbe(const ScriptLine& line, std::wstring* reason)
{
    if (picture_probe::SheetProbe(line, vectorWindow)) return true;
    const std::wstring what = line.words.size() >= 2 ? line.words[1] : L"";
    if (what == L"operation") {
        CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
        Rop* op = handler != nullptr ? handler->GetCurrentOperation() : nullptr;
        if (op == nullptr)
            Print("operation: none");
        else
            Print("operation: type " + std::to_string(op->type) + " traces " + std::to_string(TraceCount(op->traces)));
        return true;
    }
    if (!::IsWindow(vectorWindow) || vectorSheet == nullptr) {
        *reason = L"vectorprobe: no vector sheet";
        return false;
    }
    CRasterToVectorDlg* main = vectorSheet->m_pMainPage;
    CRasVecParams* image = vectorSheet->m_pImageEditsPage;
    CRasVecAdvanced* vector = vectorSheet->m_pVectorPage;
    if (what == L"buttons") {
        picture_probe::PrintButtons(*image);
    } else if (what == L"sizes") {
        Print("sizes: " + Number(vector->m_sizeW) + " " + Number(vector->m_sizeH) + " " + Number(vector->m_insertX) +
              " " + Number(vector->m_insertY));
    } else if (what == L"values") {
        Print("values: " + std::to_string(image->m_threshold) + " " + Number(vector->m_sizeW) + " " +
              Number(vector->m_sizeH) + " " + std::to_string(vector->m_resolution) + " " +
              Number(vector->m_smoothTolerance) + " " + Number(vector->m_arcTolerance));
    } else if (what == L"texts") {
        const auto text = [](CWnd* page, int id) {
            CWnd* edit = page->GetSafeHwnd() != nullptr ? page->GetDlgItem(id) : nullptr;
            CString shown;
            if (edit != nullptr) edit->GetWindowText(shown);
            return edit != nullptr ? Narrow(shown.GetString()) : std::string("absent");
        };
        Print("texts: " + text(main, IDC_RASVEC_NAME) + "|" + text(vector, IDC_RASVEC_SIZE_W) + "|" +
              text(vector, IDC_RASVEC_SIZE_H) + "|" + text(vector, IDC_RASVEC_RESOLUTION));
    } else if (what == L"focus") {
        CWnd* focus = CWnd::GetFocus();
        CWnd* page = focus != nullptr ? focus->GetParent() : nullptr;
        CString caption;
        if (page != nullptr) page->GetWindowText(caption);
        Print(focus == nullptr
                  ? std::string("focus: none")
                  : "focus: " + std::to_string(focus->GetDlgCtrlID()) + " on " + Narrow(caption.GetString()));
    } else if (what == L"zoom") {
        Print("zoom: source " + Number(main->GetSourceWindow()->GetZoom()) + " bw " +
              Number(main->GetBlackWhiteWindow()->GetZoom()));
    } else if (what == L"controls") {
        Print("controls: slider " + Enabled(image, IDC_RASVEC_THRESHOLD_SLIDER) + " edit " +
              Enabled(image, IDC_RASVEC_THRESHOLD) + " spin " + Enabled(image, IDC_RASVEC_THRESHOLD_SPIN) +
              " button0 " + Enabled(image, IDC_RELIEF_COLOR_FIRST));
        Print("slider: " + std::to_string(image->m_thresholdSlider.GetRangeMin()) + " " +
              std::to_string(image->m_thresholdSlider.GetRangeMax()) + " " +
              std::to_string(image->m_thresholdSlider.GetPos()));
    } else {
        *reason = L"vectorprobe: buttons|sizes|values|texts|focus|zoom|controls|operation|file|sheet";
        return false;
    }
    return true;
}

bool VectorPicture(const ScriptLine& line, std::wstring* reason)
{
    return picture_probe::SetPicturePath(line, L"vectorpicture", &picturePath, reason);
}

// `snap vector-source|vector-bw <png>`: what the main page's image windows show.
bool VectorPictures(const std::wstring& name, const std::wstring& path, bool* written, std::wstring* reason)
{
    CRasterToVectorDlg* main = ::IsWindow(vectorWindow) && vectorSheet != nullptr ? vectorSheet->m_pMainPage : nullptr;
    return picture_probe::SnapEither(name, {L"vector-source", main != nullptr ? main->GetSourceWindow() : nullptr},
                                     {L"vector-bw", main != nullptr ? main->GetBlackWhiteWindow() : nullptr}, path,
                                     written, reason);
}

struct VectorVerbs {
    VectorVerbs()
    {
        ScriptAddPictureSource(VectorPictures);
        ScriptAddVerb(L"vectorprobe", VectorProbe, false);
        ScriptAddVerb(L"vectorpicture", VectorPicture, false);
    }
} theVectorVerbs;

} // namespace

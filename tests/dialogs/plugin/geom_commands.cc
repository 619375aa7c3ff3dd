// The select-by-diameter page's command and script verbs in the sheet test plug-in:
//
//   TestSelectByGeom    runs a modal sheet "Select sheet" holding the page; prints "geom: <result> <inner>
//                       <outer>" with the page's diameters and "geomremembered: <inner> <outer>" after it
//   geomprobe           prints the page's edits ("geomtext: <inner> <outer>"), its pick buttons ("geombutton: <id>
//                       enabled|disabled icon|none") and the kernel tolerance it widens by ("geomtolerance: t")
//                       and the radius of each model curve ("geomradii: r0 r1 ...", -1 without one)
//   geomselected        prints the serial numbers of the selected host objects ("geomselected: 2 3")

#include <cwchar>
#include <string>

#include "database/MCurve.h"
#include "database/MDataBase.h"
#include "dialogs/SelectByGeomPage.h"
#include "kernel/foundation/tolerance.h"
#include "platform/mfc/afxwin.h"
#include "platform/mfc/dialog_lines.h"
#include "platform/rhino/rhinoSdk.h"
#include "plugin/KestrovaCmdHandler.h"

namespace {

CSelectByGeomPage* openPage = nullptr;

class CommandTestSelectByGeom : public CRhinoCommand {
public:
    ON_UUID CommandUUID() override { return ON_UuidFromString("6F0C29A4-7B1E-4D53-9E08-650000000005"); }
    const wchar_t* EnglishCommandName() override { return L"TestSelectByGeom"; }
    result RunCommand(const CRhinoCommandContext&) override
    {
        CSelectByGeomPage page;
        CPropertySheet sheet(L"Select sheet");
        sheet.AddPage(&page);
        openPage = &page;
        const INT_PTR answer = sheet.DoModal();
        openPage = nullptr;
        RhinoApp().Print(L"geom: %d %g %g\n", static_cast<int>(answer), page.m_fInnerDiameter, page.m_fOuterDiameter);
        RhinoApp().Print(L"geomremembered: %g %g\n", CSelectByGeomPage::s_dLastInnerDiameter,
                         CSelectByGeomPage::s_dLastOuterDiameter);
        return success;
    }
};
CommandTestSelectByGeom theGeomCommand;

bool GeomProbe(const ScriptLine&, std::wstring* reason)
{
    if (openPage == nullptr || openPage->GetSafeHwnd() == nullptr) {
        *reason = L"geomprobe: no page";
        return false;
    }
    wchar_t inner[32] = {}, outer[32] = {};
    ::GetDlgItemTextW(openPage->GetSafeHwnd(), IDC_GEOM_INNER, inner, 32);
    ::GetDlgItemTextW(openPage->GetSafeHwnd(), IDC_GEOM_OUTER, outer, 32);
    RhinoApp().Print(L"geomtext: %ls %ls\n", inner, outer);
    for (int id : {IDC_GEOM_INNER_PICK, IDC_GEOM_OUTER_PICK}) {
        HWND button = ::GetDlgItem(openPage->GetSafeHwnd(), id);
        const bool icon = ::SendMessageW(button, BM_GETIMAGE, IMAGE_ICON, 0) != 0;
        RhinoApp().Print(L"geombutton: %d %ls %ls\n", id, ::IsWindowEnabled(button) ? L"enabled" : L"disabled",
                         icon ? L"icon" : L"none");
    }
    if (MDataBase* base = CKestrovaCmdHandler::GetInstance()->GetModelDataBase()) {
        std::wstring radii;
        for (POSITION at = base->GetCurveList()->GetHeadPosition(); at != nullptr;) {
            const auto* curve = dynamic_cast<const MCurve*>(static_cast<CObject*>(base->GetCurveList()->GetNext(at)));
            Point3 centre{};
            wchar_t text[32];
            std::swprintf(text, 32, L" %g", curve != nullptr ? curve->ComputeCenterAndRadius(&centre) : -2.0);
            radii += text;
        }
        RhinoApp().Print(L"geomradii:%ls\n", radii.c_str());
    }
    double tolerance = 0.0;
    TOLGet(7, &tolerance);
    RhinoApp().Print(L"geomtolerance: %g\n", tolerance);
    return true;
}

bool GeomSelected(const ScriptLine&, std::wstring* reason)
{
    CRhinoDoc* doc = RhinoApp().ActiveDoc();
    if (doc == nullptr) {
        *reason = L"geomselected: no document";
        return false;
    }
    std::wstring serials;
    CRhinoObjectIterator it(*doc, CRhinoObjectIterator::normal_or_locked_objects, CRhinoObjectIterator::active_objects);
    for (CRhinoObject* object = it.First(); object != nullptr; object = it.Next())
        if (object->IsSelected() != 0) serials += L" " + std::to_wstring(object->RuntimeSerialNumber());
    RhinoApp().Print(L"geomselected:%ls\n", serials.c_str());
    return true;
}

struct GeomVerbs {
    GeomVerbs()
    {
        ScriptAddVerb(L"geomprobe", GeomProbe, true);
        ScriptAddVerb(L"geomselected", GeomSelected, false);
    }
} theGeomVerbs;

} // namespace

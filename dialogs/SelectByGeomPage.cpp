/*
 * Selects the curves whose radius lies between two limits, which the user enters as an inner and
 * an outer diameter. Each diameter can be typed, stepped with a spin or taken from a picked curve.
 * OnOK turns the diameters into a radius range, widens it by the kernel tolerance and selects the
 * host objects of the curves found. It then keeps both values in statics, from which OnInitDialog
 * fills the page the next time.
 */
#include "dialogs/SelectByGeomPage.h"

#include <algorithm>

#include "database/HostObjectRef.h"
#include "database/MCurve.h"
#include "database/MDataBase.h"
#include "framework/DlgInputCmd.h"
#include "framework/KdrDoc.h"
#include "kernel/foundation/tolerance.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/rhino/CRhinoObject.h"
#include "platform/win32/controls.h"
#include "plugin/KestrovaCmdHandler.h"

namespace {

// The kernel tolerance the page measures with (slot 7).
constexpr int toleranceSlot = 7;
// Pixels of this colour in the pick bitmap become transparent in the icon.
constexpr COLORREF seeThrough = RGB(0, 255, 0);

// Gives 0 if TOLGet leaves the variable untouched.
double KernelTolerance()
{
    double tolerance = 0.0;
    TOLGet(toleranceSlot, &tolerance);
    return tolerance;
}

// Null when there is no command handler; the callers then skip their work on the database.
MDataBase* ModelDataBase()
{
    CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
    return handler != nullptr ? handler->GetModelDataBase() : nullptr;
}

} // namespace

// Shared by all instances of the page and kept while the program runs; both start at 0.
double CSelectByGeomPage::s_dLastInnerDiameter = 0.0;
double CSelectByGeomPage::s_dLastOuterDiameter = 0.0;

BEGIN_MESSAGE_MAP(CSelectByGeomPage, CPropertyPage)
ON_BN_CLICKED(IDC_GEOM_INNER_PICK, OnInnerPick)
ON_BN_CLICKED(IDC_GEOM_OUTER_PICK, OnOuterPick)
ON_NOTIFY(UDN_DELTAPOS, IDC_GEOM_INNER_SPIN, OnDeltaPosInner)
ON_NOTIFY(UDN_DELTAPOS, IDC_GEOM_OUTER_SPIN, OnDeltaPosOuter)
END_MESSAGE_MAP()

CSelectByGeomPage::CSelectByGeomPage() : CPropertyPage(IDD) {}

CSelectByGeomPage::~CSelectByGeomPage()
{
    if (m_hPickIcon != nullptr) DestroyIcon(m_hPickIcon);
}

void CSelectByGeomPage::DoDataExchange(CDataExchange* exchange)
{
    CPropertyPage::DoDataExchange(exchange);
    DDX_Control(exchange, IDC_GEOM_OUTER_PICK, m_btnOuterPick);
    DDX_Control(exchange, IDC_GEOM_INNER_PICK, m_btnInnerPick);
    DDX_Text(exchange, IDC_GEOM_OUTER, m_fOuterDiameter);
    DDX_Text(exchange, IDC_GEOM_INNER, m_fInnerDiameter);
}

BOOL CSelectByGeomPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    // The tests for an existing image list and icon keep a second opening of the same page from
    // adding the picture again or leaking an icon.
    if (m_images.GetSafeHandle() == nullptr && m_images.Create(15, 15, ILC_COLOR24 | ILC_MASK, 1, 1)) {
        CBitmap picture;
        if (picture.LoadBitmap(IDB_PICK)) m_images.Add(&picture, seeThrough);
    }
    // ExtractIcon makes a new icon that belongs to the page, and BM_SETIMAGE does not pass it on
    // to the buttons, so the destructor destroys it.
    if (m_hPickIcon == nullptr && m_images.GetImageCount() > 0) m_hPickIcon = m_images.ExtractIcon(0);
    for (CButton* button : {&m_btnInnerPick, &m_btnOuterPick}) {
        button->EnableWindow(TRUE);
        button->SendMessage(BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(m_hPickIcon));
    }
    // Set after the base call, whose exchange showed the earlier members; the UpdateData(FALSE)
    // below puts these into the edits.
    m_fInnerDiameter = static_cast<float>(s_dLastInnerDiameter);
    m_fOuterDiameter = static_cast<float>(s_dLastOuterDiameter);
    m_fStep = 0.2f;
    if (MDataBase* base = ModelDataBase()) base->BuildWorkCurves(KernelTolerance());
    UpdateData(FALSE);
    return TRUE;
}

// The command is a reference to the page's own pointer for this pick, so that member is set only
// while the pick runs. Only the first picked object is looked at.
void CSelectByGeomPage::Pick(CDlgSingleSelectCmd*& command, float& diameter)
{
    // A value typed meanwhile is kept: the other diameter is read before the values are shown again.
    if (!UpdateData(TRUE)) return;
    command = new CDlgSingleSelectCmd(0, GetParent());
    CObList* objects = command->GetObjects();
    if (objects != nullptr && !objects->IsEmpty()) {
        // Only a curve has a radius; a picked surface leaves the diameter as it was.
        if (auto* curve = dynamic_cast<MCurve*>(static_cast<CObject*>(objects->GetHead()))) {
            Point3 centre{};
            const double radius = curve->ComputeCenterAndRadius(&centre);
            // A radius of 2.5 gives a diameter of 5; a negative radius counts as 0.
            diameter = static_cast<float>(2.0 * std::max(0.0, radius));
        }
    }
    // The list is freed here but not the objects in it.
    delete objects;
    delete command;
    command = nullptr;
    UpdateData(FALSE);
}

void CSelectByGeomPage::OnInnerPick() { Pick(m_pInnerPick, m_fInnerDiameter); }

void CSelectByGeomPage::OnOuterPick() { Pick(m_pOuterPick, m_fOuterDiameter); }

void CSelectByGeomPage::OnDeltaPosInner(NMHDR* header, LRESULT* result)
{
    *result = 0;
    // The step starts from what the edits show; text that is no number is left as typed.
    if (!UpdateData(TRUE)) return;
    // Stepping down stops at 0: with a step of 0.2, an inner diameter of 0.1 becomes 0.
    if (reinterpret_cast<const NMUPDOWN*>(header)->iDelta < 0)
        m_fInnerDiameter += m_fStep;
    else
        m_fInnerDiameter = std::max(0.0f, m_fInnerDiameter - m_fStep);
    UpdateData(FALSE);
    SetModified(TRUE);
}

void CSelectByGeomPage::OnDeltaPosOuter(NMHDR* header, LRESULT* result)
{
    *result = 0;
    if (!UpdateData(TRUE)) return;
    // Stepping down stops at the inner diameter: with 4.0 inside, 4.1 becomes 4.0, not 3.9.
    if (reinterpret_cast<const NMUPDOWN*>(header)->iDelta < 0)
        m_fOuterDiameter += m_fStep;
    else
        m_fOuterDiameter = std::max(m_fInnerDiameter, m_fOuterDiameter - m_fStep);
    UpdateData(FALSE);
    SetModified(TRUE);
}

void CSelectByGeomPage::OnOK()
{
    // A page whose values cannot be read selects nothing and remembers nothing.
    if (m_hWnd != nullptr && !UpdateData(TRUE)) return;
    const double tolerance = KernelTolerance();
    if (MDataBase* base = ModelDataBase()) {
        // Diameters of 4 and 6 search radii from 2 minus the tolerance to 3 plus it. The widening
        // lets two equal diameters still find curves of that size despite rounding.
        CObList* found = MDataBase::SelectCurvesByRadius(m_fInnerDiameter / 2.0 - tolerance,
                                                         m_fOuterDiameter / 2.0 + tolerance, base->GetCurveList());
        for (POSITION at = found->GetHeadPosition(); at != nullptr;) {
            const auto* curve = static_cast<const MObject*>(found->GetNext(at));
            const HostObjectRef* ref = curve->GetHostObjectRef();
            // A curve without a host object has nothing to select and is passed over.
            if (ref != nullptr && ref->hostObject != nullptr) ref->hostObject->Select(true, true, true, false);
        }
        // Only the list is freed; the curves it names live on.
        found->RemoveAll();
        delete found;
    }
    if (CKdrDoc* doc = CKdrDoc::GetInstance()) doc->UpdateAllViews(nullptr, 0, nullptr);
    // Reached only after a successful read, so refused text does not replace the remembered
    // values.
    s_dLastInnerDiameter = m_fInnerDiameter;
    s_dLastOuterDiameter = m_fOuterDiameter;
    CPropertyPage::OnOK();
}

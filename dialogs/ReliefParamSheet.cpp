/*
 * Builds the relief sheet from three pages it owns and carries values between them and the relief
 * block of the request. Construction makes, links and loads the pages; CheckPageValues later tests
 * the sizes and StorePageValues writes the pages back. Loading and storing each fetch the block
 * through GetRequest instead of keeping a pointer to it.
 */
#include "dialogs/ReliefParamSheet.h"

#include "plugin/OperationRequest.h"
#include "project/Rop.h"
#include "resources/dialog_templates.h"

IMPLEMENT_DYNAMIC(CReliefParamSheet, CKesPropertySheetModeless)

BEGIN_MESSAGE_MAP(CReliefParamSheet, CKesPropertySheetModeless)
ON_WM_SIZE()
END_MESSAGE_MAP()

CReliefParamSheet::CReliefParamSheet(UINT captionId, CWnd* parent, UINT selectPage, OperationRequest* request)
    : CKesPropertySheetModeless(captionId, parent, selectPage, request)
{
    // Inside a constructor this virtual call reaches this class's own AddPages, so the pages exist
    // before another method can use them.
    AddPages();
}

CReliefParamSheet::CReliefParamSheet(LPCWSTR caption, CWnd* parent, UINT selectPage, OperationRequest* request)
    : CKesPropertySheetModeless(caption, parent, selectPage, request)
{
    AddPages();
}

CReliefParamSheet::~CReliefParamSheet()
{
    // The main page first: it holds the nested sheet records, which only name the other two.
    delete m_pMainPage;
    delete m_pImagePage;
    delete m_pParamsPage;
}

// Meant to run once, from the constructor: a second call would replace the three pointers and leak
// the pages they held.
void CReliefParamSheet::AddPages()
{
    const OperationRequest* request = GetRequest();
    RopReliefParams* block = request != nullptr ? request->relief : nullptr;
    m_pMainPage = new CColorToGrayScaleDlg;
    m_pImagePage = new CReliefImagePage;
    m_pParamsPage = new CReliefParamsPage;
    // The links are set before loading, because loading the main page needs the parameter page.
    m_pImagePage->SetOwner(m_pMainPage);
    m_pParamsPage->SetOwner(m_pMainPage);
    m_pMainPage->SetImagePage(m_pImagePage);
    m_pMainPage->SetParamsPage(m_pParamsPage);
    // The main page reads the sizes the parameter page has loaded.
    m_pParamsPage->LoadFrom(block);
    m_pMainPage->LoadFrom(block);
    m_pImagePage->LoadFrom(block);
    AddPage(m_pMainPage);
    m_pMainPage->AddNestedPage(IDC_RELIEF_NESTED_BOX, m_pImagePage);
    m_pMainPage->AddNestedPage(IDC_RELIEF_NESTED_BOX, m_pParamsPage);
    SetHelpId(IDD_RELIEF_PARAMETERS);
    SetGenerateMode();
}

void CReliefParamSheet::StorePageValues() { StorePages(); }

bool CReliefParamSheet::TypedName(CString* name) const
{
    *name = m_pMainPage->m_name;
    return true;
}

bool CReliefParamSheet::CheckPageValues() { return m_pParamsPage->CheckSizes(); }

void CReliefParamSheet::StorePages()
{
    OperationRequest* request = GetRequest();
    RopReliefParams* block = request != nullptr ? request->relief : nullptr;
    // Without a request or a relief block there is nowhere to store, and the values stay in the
    // pages.
    if (block == nullptr) return;
    m_pMainPage->StoreTo(block);
    m_pImagePage->StoreTo(block);
    m_pParamsPage->StoreTo(block);
}

void CReliefParamSheet::OnSize(UINT type, int cx, int cy) { CKesPropertySheetModeless::OnSize(type, cx, cy); }

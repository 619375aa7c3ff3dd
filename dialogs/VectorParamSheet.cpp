/*
 * Builds a modeless sheet from three linked pages and moves their values to and from one block of
 * the request. Both constructors end in AddPages, which creates, connects and loads the pages;
 * CheckPageValues tests the typed values against the block, and StorePages writes them back. The
 * sheet owns the pages, while the pages hold plain pointers to each other.
 */
#include "dialogs/VectorParamSheet.h"

#include "plugin/OperationRequest.h"
#include "project/Rop.h"
#include "resources/dialog_templates.h"

IMPLEMENT_DYNAMIC(CVectorParamSheet, CKesPropertySheetModeless)

BEGIN_MESSAGE_MAP(CVectorParamSheet, CKesPropertySheetModeless)
ON_WM_SIZE()
END_MESSAGE_MAP()

CVectorParamSheet::CVectorParamSheet(UINT captionId, CWnd* parent, UINT selectPage, OperationRequest* request)
    : CKesPropertySheetModeless(captionId, parent, selectPage, request)
{
    // Within a constructor a virtual call runs this class's own version, so a derived class's
    // AddPages would not be reached from here.
    AddPages();
}

CVectorParamSheet::CVectorParamSheet(LPCWSTR caption, CWnd* parent, UINT selectPage, OperationRequest* request)
    : CKesPropertySheetModeless(caption, parent, selectPage, request)
{
    AddPages();
}

CVectorParamSheet::~CVectorParamSheet()
{
    // The main page first: it holds the nested sheet records, which only name the other two.
    delete m_pMainPage;
    delete m_pImageEditsPage;
    delete m_pVectorPage;
}

void CVectorParamSheet::AddPages()
{
    OperationRequest* request = GetRequest();
    RopRasVecParams* block = request != nullptr ? request->rasVec : nullptr;
    m_pMainPage = new CRasterToVectorDlg;
    m_pImageEditsPage = new CRasVecParams;
    m_pVectorPage = new CRasVecAdvanced;
    // The links are set before any page is loaded, because loading the main page can reach through
    // them to the vector page.
    m_pMainPage->SetImageEditsPage(m_pImageEditsPage);
    m_pMainPage->SetVectorEditsPage(m_pVectorPage);
    m_pImageEditsPage->SetOwner(m_pMainPage);
    m_pVectorPage->SetOwner(m_pMainPage);
    AddPage(m_pMainPage);
    // Nesting follows AddPage, and the order of these two calls sets the order of the nested
    // pages.
    m_pMainPage->AddNestedPage(IDC_RASVEC_NESTED_BOX, m_pImageEditsPage);
    m_pMainPage->AddNestedPage(IDC_RASVEC_NESTED_BOX, m_pVectorPage);
    // The main page may size the Vector Edits page from the picture: that page is loaded first.
    m_pVectorPage->LoadFrom(block);
    m_pMainPage->LoadFrom(block);
    m_pImageEditsPage->LoadFrom(block);
    if (request != nullptr) request->kind = ROP_RASTER_TO_VECTOR;
    SetHelpId(IDD_RASVEC_PARAMETERS);
    SetGenerateMode();
}

void CVectorParamSheet::StorePageValues() { StorePages(); }

bool CVectorParamSheet::TypedName(CString* name) const
{
    *name = m_pMainPage->m_name;
    return true;
}

bool CVectorParamSheet::CheckPageValues()
{
    const OperationRequest* request = GetRequest();
    const RopRasVecParams* block = request != nullptr ? request->rasVec : nullptr;
    // Without a request or a block there is nothing to check, and the values pass.
    return block == nullptr || m_pVectorPage->CheckValues(*block);
}

void CVectorParamSheet::StorePages()
{
    OperationRequest* request = GetRequest();
    RopRasVecParams* block = request != nullptr ? request->rasVec : nullptr;
    // This return also covers a null request, since the block is null then too; the write to
    // request->kind below relies on it.
    if (block == nullptr) return;
    m_pMainPage->StoreTo(block);
    m_pImageEditsPage->StoreTo(block);
    m_pVectorPage->StoreTo(block);
    request->kind = ROP_RASTER_TO_VECTOR;
}

void CVectorParamSheet::OnSize(UINT type, int cx, int cy) { CKesPropertySheetModeless::OnSize(type, cx, cy); }

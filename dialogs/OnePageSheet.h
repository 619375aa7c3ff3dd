#pragma once
// An operation sheet of one page: the page is made and loaded from the request's block when the sheet is
// constructed, and stores into that block when the sheet stores its pages. The sheet has help id `HelpId`, opens
// in Generate mode and frees its page when it goes.

#include "MFCExtensions/CKesPropertySheetModeless.h"
#include "plugin/OperationRequest.h"

template <typename Page, typename Block, Block* OperationRequest::*BlockOf, int HelpId>
class COnePageSheet : public CKesPropertySheetModeless {
public:
    // The base with the same arguments, then AddPages.
    COnePageSheet(UINT captionId, CWnd* parent, UINT selectPage, OperationRequest* request)
        : CKesPropertySheetModeless(captionId, parent, selectPage, request)
    {
        AddPages();
    }
    COnePageSheet(LPCWSTR caption, CWnd* parent, UINT selectPage, OperationRequest* request)
        : CKesPropertySheetModeless(caption, parent, selectPage, request)
    {
        AddPages();
    }
    ~COnePageSheet() override { delete m_pPage; }

    // The page made and loaded from the request's block, added; the help id; generate mode.
    void AddPages() override
    {
        const OperationRequest* request = GetRequest();
        m_pPage = new Page;
        m_pPage->LoadFrom(request != nullptr ? request->*BlockOf : nullptr);
        AddPage(m_pPage);
        SetHelpId(HelpId);
        SetGenerateMode();
    }
    void StorePageValues() override { StorePages(); }
    bool TypedName(CString* name) const override
    {
        *name = m_pPage->m_name;
        return true;
    }
    // The page into the request's block.
    void StorePages()
    {
        OperationRequest* request = GetRequest();
        if (request != nullptr && request->*BlockOf != nullptr) m_pPage->StoreTo(request->*BlockOf);
    }

    Page* m_pPage = nullptr; // owned
};

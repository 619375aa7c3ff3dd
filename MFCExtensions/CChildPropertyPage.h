#pragma once
// A property page that shows further property sheets inside itself. Each
// nested sheet covers a placeholder control of the page's template (a hidden
// group box, say) and has its own row of tabs. The pages of the nested
// sheets are registered before any window exists; the nested sheets are made
// when the hosting page's window is initialised.
//
// Reading: the hosting page's exchange, when saving, reads the active page of
// every nested sheet too (a page not active has read its controls when it was
// left, or keeps the values it was given). OK and Cancel of the hosting page
// press OK and Cancel of every nested sheet, which keeps its window, being a
// child. PSM_QUERYSIBLINGS reaching the hosting page goes on to the active
// page of each nested sheet until one answers.
//
// The page owns its nested sheet records and deletes them with itself; the
// pages in them are their creator's.

#include "platform/mfc/CArray.h"
#include "platform/mfc/CPropertySheet.h"

class CNestedPropSheet : public CPropertySheet {
public:
    CNestedPropSheet() = default;

    int m_startPage = 0;     // made active when the sheet is created
    int m_placeholderId = 0; // the placeholder control in the hosting page's template
    CArray<CPropertyPage*, CPropertyPage*> m_pages; // in tab order; not owned
};

class CChildPropertyPage : public CPropertyPage {
    DECLARE_DYNCREATE(CChildPropertyPage)
public:
    CChildPropertyPage();
    explicit CChildPropertyPage(UINT templateId, UINT captionId = 0);
    ~CChildPropertyPage() override;
    CChildPropertyPage(const CChildPropertyPage&) = delete;
    CChildPropertyPage& operator=(const CChildPropertyPage&) = delete;

    // Adds `page` at the end of the nested sheet on `placeholderId`, making that sheet (start page 0) when the
    // id is new. Before the page's window exists.
    void AddNestedPage(int placeholderId, CPropertyPage* page);
    // The start page of the first nested sheet on `placeholderId`, when `index` is below its page count.
    void SetNestedStartPage(int placeholderId, int index);
    // The n-th nested page counting through the sheets in order, then their pages; null when out of range.
    CPropertyPage* GetNestedPage(int n) const;
    // The active page of nested sheet `sheet`; null for an index outside the sheets.
    CPropertyPage* GetNestedActivePage(int sheet) const;
    // The page count of nested sheet `sheet`; 0 for an index outside the sheets.
    int GetNestedPageCount(int sheet) const;
    int GetNestedSheetCount() const { return static_cast<int>(m_nestedSheets.GetSize()); }
    CNestedPropSheet* GetNestedSheet(int sheet) const;

    // The page's own exchange (nothing here); when saving, the active page of every nested sheet reads its
    // controls too, and a value it refuses stops this exchange.
    void DoDataExchange(CDataExchange* exchange) override;
    // Makes each nested sheet a child over its placeholder, grown by 2 pixels on every side, its tab control
    // filling it, its start page active. TRUE.
    BOOL OnInitDialog() override;
    // Each nested sheet: its active page reads its controls, then its OK is pressed. Then the page's own OK.
    void OnOK() override;
    // Each nested sheet's Cancel is pressed, then the page's own Cancel.
    void OnCancel() override;

protected:
    // The first non-zero answer of the nested sheets' active pages; 0 when all answer 0.
    LRESULT OnQuerySiblings(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    CArray<CNestedPropSheet*, CNestedPropSheet*> m_nestedSheets; // owned
};

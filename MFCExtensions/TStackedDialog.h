#pragma once
// TStackedDialog: a dialog that shows one of several child dialogs
// (TStackedPage) at a time over a placeholder control, like a property sheet
// without tabs. A subclass makes each page on demand (CreatePage) and hears
// of every page shown or hidden (OnPageChanged); callers move between pages
// by id, or to the first, next or previous one (both directions wrap).
//
// The dialog keeps one record per page added, in the order added; the same
// id may be added twice, but look-ups by id find the first. The pages are
// the dialog's: they are destroyed with its window. A record whose page was
// destroyed stays listed until it is deleted, and is never shown again.

#include <list>

#include "platform/mfc/CDialog.h"

class TStackedDialog;

// A page of a stacked dialog: Enter and Esc inside it do not close it.
class TStackedPage : public CDialog {
public:
    // The page made from dialog template `templateId`; a name must be an integer resource id.
    TStackedPage(UINT templateId, CWnd* parent);
    TStackedPage(LPCWSTR templateName, CWnd* parent);
    ~TStackedPage() override;

    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    // ---- What the stack tells the page; nothing here ----
    // After the page has been shown.
    virtual void OnActivatePage();
    // Before the page is hidden, and before it is destroyed.
    virtual void OnDeactivatePage();
    // After the page has been created and placed.
    virtual void OnCreatePage();
    // Before the page's window is destroyed.
    virtual void OnDestroyPage();

    DECLARE_MESSAGE_MAP()
};

// One page of a stacked dialog.
struct StackedPageRecord {
    BOOL created = FALSE;            // TRUE while the page window exists
    BOOL active = FALSE;             // TRUE while the page is the one shown
    UINT pageId = 0;                 // the page's dialog template id, which names the page
    TStackedPage* page = nullptr;    // owned by the dialog; null before creation and after destruction
    TStackedDialog* owner = nullptr; // the dialog listing the record; not copied
    DWORD data1 = 0;                 // the caller's values, kept for it and never read here
    DWORD data2 = 0;
    DWORD data3 = 0;

    StackedPageRecord() = default;
    // Copies every field but the owner.
    StackedPageRecord(const StackedPageRecord& other);
    StackedPageRecord& operator=(const StackedPageRecord& other);

    BOOL IsActive() const { return active; }
    TStackedPage* GetPage() const { return page; }
    // Asks the owner to show this page (by its id).
    void Activate();
    // Asks the owner to hide whichever page is shown.
    void Deactivate();
};

class TStackedDialog : public CDialog {
public:
    // The pages stand at the top-left corner of control `placeholderId`.
    TStackedDialog(UINT placeholderId, UINT templateId, CWnd* parent = nullptr);
    TStackedDialog(UINT placeholderId, LPCWSTR templateName, CWnd* parent = nullptr);
    // Empties the list; pages still made are destroyed and deleted.
    ~TStackedDialog() override;

    void DoDataExchange(CDataExchange* exchange) override;
    // The base's, then WS_EX_CONTROLPARENT so that tabbing enters the pages; TRUE.
    BOOL OnInitDialog() override;

    // ---- What a subclass supplies ----
    // A new page for template `pageId`, on the heap; the dialog owns it from then on.
    virtual TStackedPage* CreatePage(UINT pageId) = 0;
    // Page `pageId` was shown (`shown` TRUE) or hidden.
    virtual void OnPageChanged(UINT pageId, BOOL shown) = 0;

    // ---- Pages ----
    // Lists, makes and places a page (hidden); the stored record, or null (nothing listed) when the page
    // cannot be made.
    StackedPageRecord* AddPage(UINT pageId, DWORD data1 = 0, DWORD data2 = 0, DWORD data3 = 0);
    // DestroyPage, then the record leaves the list.
    void DeletePage(StackedPageRecord* record);
    // Destroys and deletes the page of a created record; the record stays, its active flag as it was, and no
    // page change is reported.
    void DestroyPage(StackedPageRecord* record);
    // DestroyPage for every record in order, then empties the list.
    void DestroyAllPages();

    // ---- Showing ----
    // Hides the shown page, then shows the first page with `pageId` (the shown one too); none for an unknown id.
    void SetActivePage(UINT pageId);
    void ActivateFirstPage();
    void ActivateNextPage();
    void ActivatePrevPage();
    void DeactivateActivePage();

    // ---- Look-ups (null when none) ----
    StackedPageRecord* GetFirstPage();
    StackedPageRecord* GetLastPage();
    // The first record shown.
    StackedPageRecord* GetActivePage();
    // After the shown record, wrapping to the first; the first when none is shown.
    StackedPageRecord* GetNextPage();
    // Before the shown record, wrapping to the last; the last when none is shown.
    StackedPageRecord* GetPrevPage();
    StackedPageRecord* FindPage(UINT pageId);

    void OnDestroy();

protected:
    UINT m_placeholderId;                 // the control whose rectangle places the pages
    std::list<StackedPageRecord> m_pages; // in the order added

    DECLARE_MESSAGE_MAP()

private:
    void ShowRecord(StackedPageRecord& record);
    void HideRecord(StackedPageRecord& record);
};

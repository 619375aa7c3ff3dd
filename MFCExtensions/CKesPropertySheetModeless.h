#pragma once
// The base of every operation parameter sheet. The command handler builds a
// request, constructs the sheet for it and creates the sheet modeless, so
// that the user keeps working in the host's views meanwhile. The base decides
// the button row, makes every page commit its controls before the request is
// handed on, and hands the finished request to the command handler. It knows
// nothing of the request's contents: the derived sheets fill their pages from
// it (AddPages) and write the page values back into it (StorePageValues).
//
// In generate mode OK reads "Generate" and stands where Cancel stood, Cancel
// where Apply stood, and Apply is gone. Generate reads every page that has a
// window, stores the values, destroys the sheet's windows and only then
// commits the request through the command handler, so that the commit and its
// progress dialog run with no sheet on screen. A page that refuses a value
// keeps the sheet open and nothing is committed; so does a name that is empty
// or another operation's (TypedName), refused in the words a rename's
// refusal uses (CKestrovaCmdHandler::NameRefusal), everything typed kept.
//
// The sheet holds the request from construction and releases it once: after
// the commit, on Cancel, or, when neither came, when the sheet object goes.
// The sheet object deletes itself once its window is gone (see
// CPickPropertySheet); nothing of it is touched after its handlers return.

#include "dialogs/PickPropertySheet.h"

struct OperationRequest;

// Posted to the main window by Apply in edit mode, with the request as wParam; nothing handles it.
constexpr UINT WM_KES_APPLY_OPERATION = WM_APP + 3;
// The text of the OK button in generate mode.
constexpr UINT IDS_KES_GENERATE = 62052;

class CKesPropertySheetModeless : public CPickPropertySheet {
    DECLARE_DYNAMIC(CKesPropertySheetModeless)
public:
    // The sheet takes `request` (may be null) and releases it once.
    CKesPropertySheetModeless(UINT captionId, CWnd* parent, UINT selectPage, OperationRequest* request);
    CKesPropertySheetModeless(LPCWSTR caption, CWnd* parent, UINT selectPage, OperationRequest* request);
    ~CKesPropertySheetModeless() override;

    // Generate mode; before the window is created.
    void SetGenerateMode();
    BOOL IsGenerateMode() const { return m_newOperation != 0; }
    OperationRequest* GetRequest() const { return m_request; }

    // The framework's initialisation, then in generate mode the button row as above; every page with a window
    // marked modified. The framework's result.
    BOOL OnInitDialog() override;

    // Creates the sheet's pages and adds them; each derived constructor calls it once. Nothing here.
    virtual void AddPages();
    // Copies the page values into the request, after every page has read its controls. Nothing here.
    virtual void StorePageValues();
    // After every page has read its controls, before anything is stored: false keeps the sheet open, the sheet
    // having said what is missing. True here.
    virtual bool CheckPageValues();
    // The name the pages read for the operation, in *name; false for a sheet that names no operation (here).
    virtual bool TypedName(CString* name) const;

    // The framework's sizing, then the sheet and all its children redrawn; derived sheets call it from their
    // WM_SIZE handlers.
    void OnSize(UINT type, int cx, int cy);

protected:
    // Generate: read, store, destroy the sheet, commit.
    void OnOK();
    // Edit mode's Apply: read, store, close, post WM_KES_APPLY_OPERATION to the main window; no commit.
    void OnApplyNow();
    // The sheet goes, the request with it uncommitted.
    void OnCancel();
    // Default handling, then every page with a window marked modified.
    void OnChildActivate();
    DECLARE_MESSAGE_MAP()

private:
    // UpdateData(TRUE) on every page with a window, the typed name's check (NameAccepted), CheckPageValues, then
    // StorePageValues; false (nothing stored) when a page refused a value or a check failed.
    bool ReadPages();
    // The typed name names the request's operation alone: else false after the refusal's message.
    bool NameAccepted();
    void MarkPagesModified();
    void RedrawAll();
    void ReleaseRequest();

    int m_newOperation = 0;                 // 1: generate mode
    OperationRequest* m_request = nullptr;  // owned until released
};

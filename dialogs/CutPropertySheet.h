#pragma once
// Two sheet bases of the dialog library: the modal CCutPropertySheet and the
// modeless CCutPropertySheetModeless. In generate mode OK reads "Generate"
// and Apply "Save". Both mark their pages modified whenever the sheet is
// activated, so that Apply stays available, and both read every page that has
// a window before they end: a page that refuses a value keeps the sheet open
// and nothing is applied or stored.

#include "dialogs/PickPropertySheet.h"

// The text of Apply in generate mode.
constexpr UINT IDS_CUT_SAVE = 62165;

class CCutPropertySheet : public CPropertySheet {
    DECLARE_DYNAMIC(CCutPropertySheet)
public:
    // The framework's sheet with Help.
    explicit CCutPropertySheet(UINT captionId, CWnd* parent = nullptr, UINT selectPage = 0);
    explicit CCutPropertySheet(LPCWSTR caption, CWnd* parent = nullptr, UINT selectPage = 0);
    ~CCutPropertySheet() override;

    // The help context id the Help button opens; -1 (the start) means no help.
    void SetHelpId(int id) { m_nHelpId = id; }
    // Generate mode; before the window is created.
    void SetGenerateMode(BOOL generate = TRUE) { m_bGenerate = generate ? 1 : 0; }

    // The framework's initialisation; in generate mode "Generate" and "Save" on OK and Apply and every page
    // marked modified; Help shown and enabled; the sheet at the main window's top-left corner in its own size.
    BOOL OnInitDialog() override;

protected:
    void OnHelp();
    // Every page with a window read, the active page's OnApply, then the sheet ends with Apply's id.
    void OnApplyNow();
    void OnChildActivate();
    // While the sheet is the thread's main window, minimising it enables the host's main window and restoring
    // it disables that window again.
    void OnSize(UINT type, int cx, int cy);
    void OnClose();
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

    int32_t m_nHelpId = -1;
    int32_t m_bGenerate = 0;
};

class CCutPropertySheetModeless : public CPickPropertySheet {
    DECLARE_DYNAMIC(CCutPropertySheetModeless)
public:
    // `request` is the record the sheet edits, kept for the derived sheet.
    CCutPropertySheetModeless(UINT captionId, CWnd* parent, UINT selectPage, int32_t request);
    CCutPropertySheetModeless(LPCWSTR caption, CWnd* parent, UINT selectPage, int32_t request);
    ~CCutPropertySheetModeless() override;

    void SetGenerateMode(BOOL generate = TRUE) { m_bGenerate = generate ? 1 : 0; }
    int32_t GetRequest() const { return m_nRequest; }

    // The pick sheet's initialisation; in generate mode "Generate" and "Save" on OK and Apply; every page with
    // a window marked modified.
    BOOL OnInitDialog() override;

    // Creates and adds the pages; the constructors do not call it. Nothing here.
    virtual void AddPages();
    // Copies the page values into the request, after every page has read its controls. Nothing here.
    virtual void StorePages();

protected:
    // OK and Apply alike: every page read, StorePages, the sheet destroyed.
    void OnStore();
    void OnChildActivate();
    DECLARE_MESSAGE_MAP()

    int32_t m_bGenerate = 0;
    int32_t m_nRequest = 0;
};

#pragma once
// The project setup: the sheet that sets up or edits a project (a workspace
// operation) and its one page "Parameters" (dialog 6004). The page edits the
// project's length and width, its resolution in dots per unit (typed, stepped
// or chosen with a slider from "Standard" to "Fine"), and can take the
// location and extents from a rectangle picked in the host.
//
// Exchange rules: dots per unit below 1 is refused with the framework's
// message at the next full exchange (a spin, the pick, Generate), and the
// value stays as it was, and so are dots whose project would need more than
// the memory budget (the message names the size); typing changes a value only
// once the text is a valid number (the read of a changed edit shows no
// message). A Generate whose exchange fails keeps the sheet open.
//
// The slider covers 7 dots around the value for millimetres, 100 for inches.
// When the typed dots reach or leave its ends, the range moves to start 4
// (50) below the value, never below 1, keeping its span.
//
// A pick is read when the rectangle getter returns: the first corner, (x1,
// y0) and the opposite corner give the width (first to second) and the length
// (second to third). A cancelled pick leaves four equal corners and changes
// nothing. The pick command is deleted then; the restore's WM_SIZE only
// redraws the page.

#include "MFCExtensions/CKesPropertySheetModeless.h"
#include "platform/mfc/afxwin.h"

class CDlgRectInputCmd;
struct Rop;
struct RopWorkspaceParams;

class CKestrovaSetup : public CPropertyPage {
    DECLARE_DYNAMIC(CKestrovaSetup)
public:
    CKestrovaSetup();
    ~CKestrovaSetup() override;

    // Dots per unit, length, width, the first and third corner and the metric flag from the block.
    void LoadFrom(const RopWorkspaceParams* block);
    // Dots per unit, length, width, the first and third corner into the block, picked or not.
    void StoreTo(RopWorkspaceParams* block) const;

    CStatic m_unitLabel;            // 6026: "dots/inches" or "dots/mm"
    CStatic m_picture;              // 6025: the illustration
    CSliderCtrl m_slider;           // 6024
    CButton m_pickButton;           // 6007: image only
    CSpinButtonCtrl m_dotsSpin;     // 1336
    CSpinButtonCtrl m_widthSpin;    // 1335
    CSpinButtonCtrl m_lengthSpin;   // 1334
    double m_length = 1.0;          // 6002
    double m_width = 1.0;           // 6003
    UINT m_dots = 4294967295u;      // 6004; LoadFrom replaces it
    double m_firstCorner[3] = {};   // where the project starts
    double m_secondCorner[3] = {};  // (x1, y0) of the last pick
    double m_thirdCorner[3] = {};   // the opposite corner
    CDlgRectInputCmd* m_pRectCmd = nullptr; // the running pick; owned
    int m_metric = 0;               // 1 millimetres, 0 inches
    const Rop* m_editing = nullptr; // the project edited, null for a new one; borrowed
    UINT m_inchMin = 50;            // the slider's lowest position for inches
    UINT m_mmMin = 1;               // and for millimetres

protected:
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnInitDialog() override;
    void OnPick();
    void OnSize(UINT type, int cx, int cy);
    void OnLengthSpin(NMHDR* header, LRESULT* result);
    void OnWidthSpin(NMHDR* header, LRESULT* result);
    void OnDotsSpin(NMHDR* header, LRESULT* result);
    void OnSliderReleased(NMHDR* header, LRESULT* result);
    void OnLengthChange();
    void OnWidthChange();
    void OnDotsChange();
    DECLARE_MESSAGE_MAP()

private:
    // The slider's range (from the unit's minimum, 7 or 100 wide) at the dots, and the unit label.
    void ShowRange();
    // Moves the range when the dots reach or leave its ends.
    void RecentreSlider();

    HICON m_pickImage = nullptr;   // the button's image; owned
    HICON m_pictureIcon = nullptr; // the illustration; owned
};

class CWorkSpaceParamsSheet : public CKesPropertySheetModeless {
    DECLARE_DYNAMIC(CWorkSpaceParamsSheet)
public:
    // The sheet takes the request, whose workspace block it edits, and loads its page from it (AddPages).
    CWorkSpaceParamsSheet(UINT captionId, CWnd* parent, UINT selectPage, OperationRequest* request);
    CWorkSpaceParamsSheet(LPCWSTR caption, CWnd* parent, UINT selectPage, OperationRequest* request);
    ~CWorkSpaceParamsSheet() override;

    // Makes the setup page, loads it from the request's block, adds it; help context 6004, generate mode.
    void AddPages() override;
    // The store hook of Generate: StorePages.
    void StorePageValues() override;
    // The page's values into the request's workspace block.
    void StorePages();

    CKestrovaSetup* m_pSetup = nullptr; // owned

protected:
    DECLARE_MESSAGE_MAP()
};

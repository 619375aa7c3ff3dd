#pragma once
// The puff sheet: one page, "Parameters" (CPuffVectorDlg, dialog 511), that
// sets up a puff block: name and combine mode, the profile shape chosen on a
// small tool bar and shaped on the preview (CGLPuff), the puffing height, the
// smoothing, and the border and detail curves.
//
// Preview and block: the profile height is the current shape's handle height
// above the axis (handle y - 150) and the width 75 for the spherical and the
// ellipsoidal shapes, 150 for the paraboloidal one. Each shape keeps its own
// handle: loading sets only the loaded shape's, and storing takes the handle
// of the shape shown at that moment.
//
// Height: the spin adds or takes 0.1 and never goes below 0. Smoothing: the
// spin and the slider keep it within 0 to 20 (the slider upside down: 20 at
// the top); a typed smoothing outside 0 to 20, or a name of more than 255
// characters, is refused with the framework's message when the controls are
// read and leaves the values as they were.
//
// Borders and details: see PageCurvePicks.h; without picked borders the curves
// selected in the model database when the block is stored stand in; details
// are stored only when picked.

#include "MFCExtensions/CDlgBars.h"
#include "dialogs/OnePageSheet.h"
#include "platform/mfc/CButton.h"
#include "platform/mfc/CComboBox.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/CPropertyPage.h"
#include "platform/mfc/CSliderCtrl.h"
#include "platform/mfc/CSpinButtonCtrl.h"
#include "platform/mfc/CToolTipCtrl.h"
#include "resources/dialog_templates.h"

class CDlgSingleSelectCmd;
class CGLPuff;
class CObList;
struct RopPuffParams;

class CPuffVectorDlg : public CPropertyPage {
public:
    // Height 0.1, name "Operation 1", smoothing 3, smooth geometry on, mode 0; the preview object made.
    CPuffVectorDlg();
    // Frees the preview, both pick commands and both lists (not their objects), and the icon.
    ~CPuffVectorDlg() override;

    void LoadFrom(const RopPuffParams* block);
    void StoreTo(RopPuffParams* block);
    // The preview's shape (0 spherical, 1 ellipsoidal, 2 paraboloidal), repainted.
    void SelectShape(int shape);
    // The profile of the shape shown: its handle's height above the axis, and its width.
    void GetProfile(double* height, double* width) const;
    // The page's own OK, sent only by the sheet of the interactive puff command: with borders or details picked,
    // they go with the profile and the page's values to that command's Build.
    void OnOK() override;

    CGLPuff* GetPreview() const { return m_pPreview; }
    CObList* GetBorders() const { return m_pBorders; }
    CObList* GetDetails() const { return m_pDetails; }
    CDlgToolBar& GetToolBar() { return m_toolBar; }

    CSpinButtonCtrl m_smoothingSpin; // 1686
    CSpinButtonCtrl m_heightSpin;    // 1684
    CSliderCtrl m_smoothingSlider;   // 1685
    CComboBox m_modeBox;             // 1018
    CButton m_bordersButton;         // 1680
    CButton m_detailsButton;         // 1682
    double m_puffHeight = 0.1;       // 1683
    CString m_name;                  // 1000
    int m_smoothing = 3;             // 1440
    int m_smooth = 1;                // 1318
    int m_combineMode = 0;

protected:
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnSphere();
    void OnEllipse();
    void OnParabola();
    void OnHeightSpin(NMHDR* header, LRESULT* result);
    void OnSmoothingSpin(NMHDR* header, LRESULT* result);
    void OnSmoothingSlider(NMHDR* header, LRESULT* result);
    void OnEdited();
    void OnPickBorders();
    void OnPickDetails();
    BOOL OnToolTipText(UINT id, NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    CGLPuff* m_pPreview = nullptr;                 // owned
    CDlgToolBar m_toolBar;
    CToolTipCtrl m_toolTip;
    CDlgSingleSelectCmd* m_pBordersCmd = nullptr;  // owned
    CDlgSingleSelectCmd* m_pDetailsCmd = nullptr;  // owned
    CObList* m_pBorders = nullptr;                 // owned list, borrowed objects
    CObList* m_pDetails = nullptr;                 // owned list, borrowed objects
    HICON m_pickImage = nullptr;                   // owned
};

// The constructors run the base's, then AddPages: the page made and loaded from the request's puff block, added;
// help id 511; generate mode. Storing the pages stores the page into the puff block.
class CPuffParamSheet
    : public COnePageSheet<CPuffVectorDlg, RopPuffParams, &OperationRequest::puff, IDD_PUFF_PARAMETERS> {
public:
    using COnePageSheet::COnePageSheet;
};

#pragma once
// The swept-volume sheet: one page, "Create Swept Volume" (CSweptVolumeDlg,
// dialog 1377), that sets up a sweep block: name and combine mode, the
// section chosen on a small tool bar and shaped on the profile plot
// (CGLPlot), a scale, "Fill Insides if Closed" and the rail curves.
//
// Plot and block: the plot's origin is (25, 25) and 250 plot units are
// 1.0 x s in user units, s the plot's scale. The block holds the section in
// its XZ plane: a line from A to B stores
//   first = ((A.x - 25) / 250 s, 0, (A.y - 25) / 250 s), second likewise of B,
// an arc stores first = (r1 / 250 s, 0, 0) and second = (0, 0, r2 / 250 s),
// an ellipse first = (a / 250 s, 0, 0) and second = (0, 0, b / 250 s); loading
// runs the same backwards. A plot scale outside 1e-6 to 1e6 (0 too) is never
// divided by: such a block loads with scale 1.
//
// Scale: the spin multiplies by 10 (up) or divides by 10 (down) and stops at
// 1e-6 and 1e6; a typed scale follows the plot while it is a number in that
// range, and when the controls are read one outside it is refused with the
// framework's message and leaves the values as they were. A name of more than
// 255 characters is refused likewise.
//
// Rails: see PageCurvePicks.h; without picked rails the curves selected in
// the model database when the block is stored stand in.

#include "dialogs/OnePageSheet.h"
#include "platform/mfc/CButton.h"
#include "platform/mfc/CComboBox.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/CList.h"
#include "platform/mfc/CPropertyPage.h"
#include "platform/mfc/CSpinButtonCtrl.h"
#include "platform/mfc/CStatic.h"
#include "platform/mfc/CToolBar.h"
#include "platform/mfc/CToolTipCtrl.h"
#include "resources/dialog_templates.h"

class CDlgSingleSelectCmd;
class CGLPlot;
class CObList;
struct Point3;
struct RopSweepParams;

// A property page that gives some of its controls tooltips. The tips are named (AddTip) before the page's window
// is made; OnInitDialog attaches each to its control.
class CToolTipPage : public CPropertyPage {
public:
    struct TipID {
        int controlId;
        UINT stringId; // 0: an empty text
    };

    explicit CToolTipPage(UINT templateId, UINT captionId = 0);
    ~CToolTipPage() override;

    void AddTip(int controlId, UINT stringId);
    // The text of the tool on control `controlId`: a printf-style format (cut to 1024 characters), or a string.
    void SetTipText(int controlId, LPCWSTR format, ...);
    void SetTipText(int controlId, UINT stringId);

    // The base's, then the tooltip control made (TTS_ALWAYSTIP), a tool added for every named control that
    // exists, and the tips activated. TRUE.
    BOOL OnInitDialog() override;
    // Mouse messages but the double clicks of the left and right buttons are shown to the tips first.
    BOOL PreTranslateMessage(MSG* msg) override;

    CToolTipCtrl& GetToolTip() { return m_toolTip; }
    const CList<TipID, const TipID&>& GetTips() const { return m_tips; }

protected:
    CToolTipCtrl m_toolTip;
    CList<TipID, const TipID&> m_tips{10};
};

class CSweptVolumeDlg : public CToolTipPage {
public:
    // Name "Operation 1", scale 1, fill 0, mode 0, line section; the plot object made (its window comes with the
    // page's); tips "Operation Info" on the line and convex buttons and on the rail button.
    CSweptVolumeDlg();
    // Frees the plot, the last pick command and the rail list (not its objects), the pictures and the icon.
    ~CSweptVolumeDlg() override;

    // The page and the plot from the block; before the page's window exists.
    void LoadFrom(const RopSweepParams* block);
    // The page's and the plot's values into the block (see the top of this file).
    void StoreTo(RopSweepParams* block);
    // The cursor's position in user units into the X and Y read-outs ("%f").
    void ShowCursorPosition(float x, float y);
    // Section `type` as its tool-bar button does: the page's type, the plot's, the picture.
    void SelectSection(int type);
    // The plot's section in user units (see the top of this file); both left as they are for a type without
    // points.
    void GetSectionPoints(Point3* first, Point3* second) const;
    // The page's own OK, sent only by the sheet of the interactive sweep command: with rails picked, they go
    // with the section and the page's values to that command's Build.
    void OnOK() override;

    CGLPlot* GetPlot() const { return m_pPlot; }
    CObList* GetRails() const { return m_pRails; }
    CToolBar& GetToolBar() { return m_toolBar; }
    // The picture static 1679 shows: 605 to 608, 0 before the page opens.
    UINT GetShownPicture() const { return m_shownPicture; }

    CButton m_railButton;         // 1003
    CSpinButtonCtrl m_scaleSpin;  // 1009
    CComboBox m_modeBox;          // 1001
    CStatic m_picture;            // 1679
    CString m_name;               // 1000
    CString m_cursorX;            // 1006
    CString m_cursorY;            // 1005
    double m_editScale = 1.0;     // 1008
    int m_fill = 0;               // 1318
    int m_sectionType = 0;        // SweepSection
    int m_combineMode = 0;        // CombineMode

protected:
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnInitDialog() override;
    void OnSectionLine();
    void OnSectionConvexArc();
    void OnSectionConcaveArc();
    void OnSectionEllipse();
    void OnSectionSpline();
    void OnUpdateSectionSpline(CCmdUI* state);
    void OnScaleSpin(NMHDR* header, LRESULT* result);
    void OnScaleEdited();
    void OnValuesEdited();
    void OnPickRails();
    DECLARE_MESSAGE_MAP()

private:
    CToolBar m_toolBar;
    CBitmap m_pictures[4];                   // line, convex, concave, ellipse
    UINT m_shownPicture = 0;
    CGLPlot* m_pPlot = nullptr;              // owned
    CDlgSingleSelectCmd* m_pSelectCmd = nullptr; // the last pick; owned
    CObList* m_pRails = nullptr;             // owned list, borrowed objects; null: none picked
    HICON m_pickImage = nullptr;             // owned
};

// The constructors run the base's, then AddPages: the page made and loaded from the request's sweep block, added;
// help id 1377; generate mode. Storing the pages stores the page into the sweep block.
class CSweptVolumeParams
    : public COnePageSheet<CSweptVolumeDlg, RopSweepParams, &OperationRequest::sweep, IDD_SWEPT_VOLUME> {
public:
    using COnePageSheet::COnePageSheet;

protected:
    // A tip asking for the text of a tool id other than 0 gets that id's string.
    BOOL OnToolTipText(UINT id, NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()
};

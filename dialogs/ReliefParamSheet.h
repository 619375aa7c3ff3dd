#pragma once
// The relief sheet: the road from a picture to a relief. Its one page
// "Parameters" (CColorToGrayScaleDlg, dialog 1375) shows the chosen picture
// beside its grey form and hosts a nested sheet with "Image Edits"
// (CReliefImagePage, 6021: the grey weights and the colour filter) and
// "Parameter Edits" (CReliefParamsPage, 6022: height, size, smoothing,
// insertion point, containment curves). The pages work on copies until
// Generate; StorePages then writes the relief block of the request, main page
// first.
//
// The previews are what the relief builder makes of the block later:
//   grey = trunc((R wR + G wG + B wB) / 255 / 3)
// with the filter off from the source (each channel first 255 minus itself
// when inverted), with the filter on from the source where the filtered
// picture is not black (255 minus the grey when inverted), black elsewhere.
// The colour filter reduces the source to at most 32 colours, one button a
// colour (button i is colour i of the list, pixel (0, 0)'s colour first); a
// pressed button blacks its colour out.
//
// Exchange rules: weights outside 0-255, smoothing outside 0-20, a name of
// more than 255 characters and text that is not a number are refused with the
// framework's message and leave the values as they were; a Generate whose
// exchange fails keeps the sheet open. The operation type box is a list: the
// stored mode is always 0-3.
//
// Picks: a rectangle or a point is read when the host's getter returns, only
// when it succeeded (a cancelled pick changes nothing); the command is
// deleted then. Curves are picked as on every operation page
// (dialogs/PageCurvePicks.h): the pick's list replaces the previous one, a
// cancelled pick leaves none (the host's selected curves then stand in at
// Generate); its command lives until the next curve pick or the page goes.
//
// Images and the colour filter: see dialogs/ImageFilterPage.h.

#include "MFCExtensions/CKesPropertySheetModeless.h"
#include "dialogs/ImageFilterPage.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/CComboBox.h"
#include "platform/mfc/CSliderCtrl.h"
#include "platform/mfc/CSpinButtonCtrl.h"
#include "platform/mfc/CToolBar.h"

class CDlgPtInputCmd;
class CDlgSingleSelectCmd;
class CObList;
class CRasterImage;
class CReliefImagePage;
class CReliefParamsPage;
struct RopReliefParams;

// Colour buttons of the image page, and so entries of the filter list.
constexpr int RELIEF_COLOR_BUTTONS = FILTER_COLOR_BUTTONS;

// ---- The main page ----

class CColorToGrayScaleDlg : public CImageFilterPage {
    DECLARE_DYNCREATE(CColorToGrayScaleDlg)
public:
    // Name "Relief Operation", invert 0, mode 0, aspect 1, no pictures.
    CColorToGrayScaleDlg();
    ~CColorToGrayScaleDlg() override;

    void SetImagePage(CReliefImagePage* page);
    void SetParamsPage(CReliefParamsPage* page) { m_pParamsPage = page; }

    // Invert, mode, filter states and name; a copy of the block's picture (raised to 24 bits first) as the source
    // and grey pictures, the grey rebuilt. For a new relief (sizes 0): on a picture with a resolution, the sizes
    // from the current operation's project, locked to the picture's aspect when the block asks; on one without,
    // the picture fitted into that project with its aspect (see FitSizesToProject).
    void LoadFrom(RopReliefParams* block);
    // Mode, invert, name, the path of a picture opened here, a copy of the source picture (when there is one),
    // the filter count and states (1 pressed, 0 released, -1 beyond the count).
    void StoreTo(RopReliefParams* block);

    // The grey picture made by the relief build's own conversion (CReliefObject::MakeReliefGray) from the weights,
    // the filter switch, the pressed colour buttons and the invert box as they stand.
    void RebuildGrayImage();
    void RebuildProcessed() override { RebuildGrayImage(); }

    // ---- What the tests and the other pages read ----
    CRasterImage* GetGrayImage() const { return m_pProcessedImage; }
    COpenGL* GetGrayWindow() const { return m_pProcessedWnd; }
    double GetAspectRatio() const { return m_aspectRatio; }

    CComboBox m_typeBox;        // 1001
    int m_invert = 0;           // 1318
    CString m_name;             // 1000
    int m_combineMode = 0;      // 0-3; the list's entry
    double m_aspectRatio = 1.0; // width over height of the picture

protected:
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnOpenRasterImage();
    void OnReset();
    void OnInvert();
    void OnSize(UINT type, int cx, int cy);
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    // A colour button changed: the grey picture made again.
    void ProcessedFromFiltered() override;

    // A picture without a resolution: its sizes fitted into the current operation's project with the picture's
    // aspect, or without a project one pixel a unit of the document, which the parameter page then says.
    void FitSizesToProject();

    CReliefImagePage* m_pImagePage = nullptr;   // not owned
    CReliefParamsPage* m_pParamsPage = nullptr; // not owned
};

// ---- "Image Edits" ----

class CReliefImagePage : public CColorButtonPage {
    DECLARE_DYNCREATE(CReliefImagePage)
public:
    // Weights 255, filter off.
    CReliefImagePage();
    ~CReliefImagePage() override;

    void SetOwner(CColorToGrayScaleDlg* owner);
    // The three weights and the filter flag from the block (weights outside 0-255 become 255).
    void LoadFrom(const RopReliefParams* block);
    void StoreTo(RopReliefParams* block) const;

    CSliderCtrl m_greenSlider; // 1011
    CSliderCtrl m_blueSlider;  // 1012
    CSliderCtrl m_redSlider;   // 1006
    CSpinButtonCtrl m_redSpin;   // 1005
    CSpinButtonCtrl m_greenSpin; // 1009
    CSpinButtonCtrl m_blueSpin;  // 1010
    UINT m_red = 255;   // 1023
    UINT m_green = 255; // 1024
    UINT m_blue = 255;  // 1008

protected:
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnInitDialog() override;
    void OnRedSlider(NMHDR* header, LRESULT* result);
    void OnGreenSlider(NMHDR* header, LRESULT* result);
    void OnBlueSlider(NMHDR* header, LRESULT* result);
    void OnRedSpin(NMHDR* header, LRESULT* result);
    void OnGreenSpin(NMHDR* header, LRESULT* result);
    void OnBlueSpin(NMHDR* header, LRESULT* result);
    void OnWeightEdited();
    DECLARE_MESSAGE_MAP()

private:
    void OnWeightSlider(UINT& weight, CSliderCtrl& slider, LRESULT* result);
    void OnWeightSpin(UINT& weight, CSliderCtrl& slider, const NMHDR* header, LRESULT* result);

    CColorToGrayScaleDlg* m_pOwner = nullptr; // not owned
};

// ---- "Parameter Edits" ----

class CReliefParamsPage : public CChildPropertyPage {
    DECLARE_DYNCREATE(CReliefParamsPage)
public:
    // Height 0.2, sizes 0, smoothing 3, insertion (0, 0, 0), aspect not kept.
    CReliefParamsPage();
    // Deletes a running point pick, the last curve command and the picked list (not its objects).
    ~CReliefParamsPage() override;

    void SetOwner(CColorToGrayScaleDlg* owner) { m_pOwner = owner; }
    // Height, sizes, smoothing, the aspect flag and the insertion point; insertion X and Y its x and y.
    void LoadFrom(const RopReliefParams* block);
    // Height, sizes, smoothing, the insertion X and Y with the point's z, the aspect flag; the picked curves (or
    // the host's selected curves) as containment curves when there are any.
    void StoreTo(RopReliefParams* block);
    // The main page's WM_SIZE passed on: the page is redrawn.
    void OnOwnerSize(UINT type, int cx, int cy);
    // A note beside the sizes on how they were chosen (empty: none, the note hidden); shown once the page opens.
    void SetSizeNote(const CString& note);
    // Generate's check: true when both sizes are positive; else a message names the missing one.
    bool CheckSizes() const;

    CObList* GetPickedCurves() const { return m_pPickedCurves; }

    CButton m_curvesButton;         // 1672
    CSliderCtrl m_smoothingSlider;  // 1676
    CSpinButtonCtrl m_insertYSpin;  // 6021
    CSpinButtonCtrl m_insertXSpin;  // 6020
    CSpinButtonCtrl m_sizeYSpin;    // 1029
    CSpinButtonCtrl m_sizeXSpin;    // 1028
    CButton m_rectButton;           // 1670
    double m_height = 0.2;          // 1015
    double m_sizeX = 0.0;           // 1018
    double m_sizeY = 0.0;           // 1007
    UINT m_smoothing = 3;           // 1025
    double m_insertX = 0.0;         // 6019
    double m_insertY = 0.0;         // 1014
    CButton m_pointButton;          // 1671
    int m_keepAspect = 0;           // 1019
    double m_thirdCorner[3] = {};   // of the last picked rectangle
    double m_firstCorner[3] = {};
    double m_insertion[3] = {};     // the point stored, z kept from the block
    CString m_sizeNote;             // 1030, hidden while empty

protected:
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnInitDialog() override;
    void OnPickRectangle();
    void OnPickPoint();
    void OnPickCurves();
    void OnSizeXSpin(NMHDR* header, LRESULT* result);
    void OnSizeYSpin(NMHDR* header, LRESULT* result);
    void OnHeightSpin(NMHDR* header, LRESULT* result);
    void OnSmoothingSpin(NMHDR* header, LRESULT* result);
    void OnInsertXSpin(NMHDR* header, LRESULT* result);
    void OnInsertYSpin(NMHDR* header, LRESULT* result);
    void OnSizeXEdited();
    void OnSizeYEdited();
    void OnSmoothingSlider(NMHDR* header, LRESULT* result);
    void OnSize(UINT type, int cx, int cy);
    void OnEditChanged();
    DECLARE_MESSAGE_MAP()

private:
    void OnSizeSpin(bool sizeX, const NMHDR* header, LRESULT* result);
    void OnSizeEdited(bool sizeX);

    CColorToGrayScaleDlg* m_pOwner = nullptr;     // not owned
    CDlgPtInputCmd* m_pPointCmd = nullptr;        // the running point pick; owned
    CDlgSingleSelectCmd* m_pCurveCmd = nullptr;   // the last curve pick; owned
    CObList* m_pPickedCurves = nullptr;           // its objects; the list owned, the objects not; null: none
    HICON m_pickImage = nullptr;                  // the three buttons' image; owned
};

// ---- The sheet ----

class CReliefParamSheet : public CKesPropertySheetModeless {
    DECLARE_DYNAMIC(CReliefParamSheet)
public:
    // The base with the same arguments, then AddPages.
    CReliefParamSheet(UINT captionId, CWnd* parent, UINT selectPage, OperationRequest* request);
    CReliefParamSheet(LPCWSTR caption, CWnd* parent, UINT selectPage, OperationRequest* request);
    // Frees the three pages (their windows are gone with the sheet's).
    ~CReliefParamSheet() override;

    // The three pages made, linked and loaded (parameters, main, image); the main page added with the two nested
    // on its placeholder 6039, "Image Edits" first; help context 1375; generate mode.
    void AddPages() override;
    void StorePageValues() override;
    // The main page's name.
    bool TypedName(CString* name) const override;
    // A relief needs both sizes: a size of 0 keeps the sheet open, and a message names it.
    bool CheckPageValues() override;
    // Main page, image page, parameter page into the request's relief block.
    void StorePages();

    CColorToGrayScaleDlg* m_pMainPage = nullptr;   // owned
    CReliefImagePage* m_pImagePage = nullptr;      // owned
    CReliefParamsPage* m_pParamsPage = nullptr;    // owned

protected:
    void OnSize(UINT type, int cx, int cy);
    DECLARE_MESSAGE_MAP()
};

#pragma once
// The traced-curves sheet: the road from a picture to curves. Its one page
// "Parameters" (CRasterToVectorDlg, dialog 1376) shows the chosen picture
// beside its black-and-white form and hosts a nested sheet with "Image Edits"
// (CRasVecParams, 6019: the threshold and the colour filter) and "Vector
// Edits" (CRasVecAdvanced, 6020: size, insertion point, resolution, smoothing
// and arc fitting). The pages work on copies until Generate; StorePages then
// writes the request's traced-curves block, main page first.
//
// The black-and-white preview is what the tracing sees: with the filter off a
// pixel is white when its channel mean m (255 - m unless inverted) is above
// the threshold; with the filter on it is black where the filtered picture has
// any colour and white where it is black (a pressed colour button, or black in
// the picture).
//
// Exchange rules: a threshold outside 0-255, a resolution outside 1 to the
// block's largest (a signed 32-bit number), a name of more than 255
// characters and text that is not a number are refused with the framework's
// message and leave the values as they were; a Generate whose exchange fails
// keeps the sheet open. Generate also refuses values no tracing can be made
// from (CReliefObject::RasterToVectorRefusal: a size of 0, a size that gives
// less than one dot or more dots than a tracing may have at the resolution),
// with a message that names the value, and the sheet stays open with
// everything typed.
//
// Sizes: a new tracing of a picture that stores its resolution covers the
// picture's own size; one of a picture that stores none starts at 0 and 0, and
// Generate asks for sizes. With "Maintain Aspect Ratio" checked, a size typed
// or stepped sets the other from the picture's shape (its pixels, scaled by
// its resolution when it has one); a picked rectangle, a loaded block and a
// picture's resolution set both sizes as they are.
//
// Placement: the insertion edits are stored. Without a picked (or loaded)
// rectangle, or when X or Y was changed away from its first corner, the block
// gets insertion (X, Y, z) and second point (X + W, Y + H, z); otherwise the
// rectangle's first and third corners.
//
// Images and the colour filter: see dialogs/ImageFilterPage.h.

#include <functional>

#include "MFCExtensions/CKesPropertySheetModeless.h"
#include "dialogs/ImageFilterPage.h"
#include "platform/mfc/CButton.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/CSliderCtrl.h"
#include "platform/mfc/CSpinButtonCtrl.h"
#include "project/ReliefObject.h"

class CRasVecAdvanced;
class CRasVecParams;
struct RopRasVecParams;

// ---- The main page ----

class CRasterToVectorDlg : public CImageFilterPage {
    DECLARE_DYNCREATE(CRasterToVectorDlg)
public:
    // Name "Raster To Vector Geometry", invert 0, no pictures.
    CRasterToVectorDlg();
    ~CRasterToVectorDlg() override;

    void SetImageEditsPage(CRasVecParams* page);
    void SetVectorEditsPage(CRasVecAdvanced* page) { m_pVectorPage = page; }

    // Name, invert, filter states; a copy of the block's picture (raised to 24 bits first) as the source and
    // black-and-white pictures, thresholded; for sizes still 0 and a picture with a resolution, the sizes from it.
    void LoadFrom(RopRasVecParams* block);
    // Name, invert, the filter count and states, the path of a picture opened here, a copy of the source picture.
    void StoreTo(RopRasVecParams* block);

    // The black-and-white picture thresholded from the source; false, nothing changed, without both pictures.
    bool UpdateBlackWhite();
    // From the filtered picture with the filter on, else thresholded.
    void RebuildProcessed() override;
    // Filter Off: the source shown again and thresholded.
    void ShowThresholdPreview() { ShowUnfiltered(); }

    // Width over height of the picture as its resolution sizes it (its pixels' when it stores none); 0 without one.
    double GetAspectRatio() const;

    CRasterImage* GetBlackWhiteImage() const { return m_pProcessedImage; }
    COpenGL* GetBlackWhiteWindow() const { return m_pProcessedWnd; }

    CButton m_resetButton; // 1667
    CString m_name;        // 1000
    int m_invert = 0;      // 1318

protected:
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnInitDialog() override;
    void OnOpenRasterImage();
    void OnReset();
    void OnInvert();
    void OnSize(UINT type, int cx, int cy);
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    // Black where the filtered picture has any colour, white where it is black.
    void ProcessedFromFiltered() override;
    // The sizes of the Vector Edits page from the picture's resolution, when it has one.
    bool SizesFromResolution();

    CRasVecParams* m_pImageEditsPage = nullptr; // not owned
    CRasVecAdvanced* m_pVectorPage = nullptr;   // not owned
};

// ---- "Image Edits" ----

class CRasVecParams : public CColorButtonPage {
    DECLARE_DYNCREATE(CRasVecParams)
public:
    // Threshold 128, filter off.
    CRasVecParams();
    ~CRasVecParams() override;

    void SetOwner(CRasterToVectorDlg* owner);
    // The threshold (kept within 0-255) and the filter flag.
    void LoadFrom(const RopRasVecParams* block);
    void StoreTo(RopRasVecParams* block) const;

    // The threshold controls enabled, then the common Filter Off.
    void OnFilterOff() override;
    // The threshold controls disabled, then the common Filter On.
    void OnFilterOn() override;

    CSliderCtrl m_thresholdSlider;   // 1672
    CSpinButtonCtrl m_thresholdSpin; // 1674
    UINT m_threshold = 128;          // 1673

protected:
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnInitDialog() override;
    void OnThresholdSlider(NMHDR* header, LRESULT* result);
    void OnThresholdSpin(NMHDR* header, LRESULT* result);
    // A threshold typed: a number within 0-255 moves the slider and the preview as a step of the spin does; other
    // text waits for the exchange, which refuses it.
    void OnThresholdTyped();
    DECLARE_MESSAGE_MAP()

private:
    void EnableThreshold(BOOL enable);
    // The new threshold into the owner's black-and-white preview and the edit.
    void Rethreshold();
    // The threshold into the owner's black-and-white preview.
    void ShowThreshold();

    CRasterToVectorDlg* m_pOwner = nullptr; // not owned
    bool m_writingEdit = false;             // the page writes its threshold's edit itself
};

// ---- "Vector Edits" ----

class CRasVecAdvanced : public CChildPropertyPage {
    DECLARE_DYNCREATE(CRasVecAdvanced)
public:
    // W and H 1, resolution 100, smoothing 0.001 on, arc fitting 0.01 on, aspect kept, no rectangle.
    CRasVecAdvanced();
    ~CRasVecAdvanced() override;

    // The flags, tolerances, resolution (at least 1) and sizes; first corner the insertion point, third the
    // second point; insertion X and Y the insertion point's x and y.
    void LoadFrom(const RopRasVecParams* block);
    // See the placement rule in the file's head.
    void StoreTo(RopRasVecParams* block) const;
    // The main page's WM_SIZE passed on: the page is redrawn.
    void OnSize(UINT type, int cx, int cy);
    // The image page, whose picture's shape "Maintain Aspect Ratio" keeps.
    void SetOwner(CRasterToVectorDlg* owner) { m_pOwner = owner; }
    // Generate's check: the page's values stored over a copy of `block` as Generate stores them; true when a
    // tracing can be made from them, else false after a message that names the value refused, this page then
    // shown with that value's edit focused.
    bool CheckValues(const RopRasVecParams& block);

    CSpinButtonCtrl m_resolutionSpin; // 1668
    CSpinButtonCtrl m_arcTolSpin;     // 1009
    CSpinButtonCtrl m_insertYSpin;    // 1031
    CSpinButtonCtrl m_insertXSpin;    // 1030
    CSpinButtonCtrl m_smoothTolSpin;  // 1008
    CButton m_pickButton;             // 1670
    int m_keepAspect = 1;             // 1019
    int m_smooth = 1;                 // 1319
    double m_smoothTolerance = 0.001; // 1671
    double m_sizeW = 1.0;             // 6009
    double m_sizeH = 1.0;             // 6010
    double m_insertY = 0.0;           // 6023
    double m_insertX = 0.0;           // 6022
    UINT m_resolution = 100;          // 1440
    double m_arcTolerance = 0.01;     // 1675
    int m_arcFit = 1;                 // 1320
    double m_thirdCorner[3] = {};     // of the last picked (or loaded) rectangle
    double m_firstCorner[3] = {};

protected:
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnInitDialog() override;
    void OnPickRectangle();
    void OnKeepAspect();
    void OnSmooth();
    void OnArcFit();
    void OnSizeWSpin(NMHDR* header, LRESULT* result);
    void OnSizeHSpin(NMHDR* header, LRESULT* result);
    void OnSmoothTolSpin(NMHDR* header, LRESULT* result);
    void OnInsertXSpin(NMHDR* header, LRESULT* result);
    void OnInsertYSpin(NMHDR* header, LRESULT* result);
    void OnResolutionSpin(NMHDR* header, LRESULT* result);
    void OnArcTolSpin(NMHDR* header, LRESULT* result);
    void OnSizeWChanged();
    void OnSizeHChanged();
    DECLARE_MESSAGE_MAP()

private:
    // `value` stepped by 0.1 (not below 0) after a data exchange; `then` (when given) runs before the values are
    // written back: a size's step lets the other size follow it.
    void StepAfterExchange(double& value, const NMHDR* header, LRESULT* result, const std::function<void()>& then = {});
    // With the aspect kept, the other size from the width (or height) when that is a positive number; false,
    // nothing changed, when the aspect is not kept or there is no picture.
    bool FollowSize(bool width);
    // A size's edit changed: with the aspect kept and a picture, a positive number typed there is taken and the
    // other edit follows it. Nothing while the page writes its edits itself.
    void OnSizeTyped(bool width);
    // The message naming the value refused, from what the page holds.
    CString RefusalText(CReliefObject::RasVecRefusal refusal) const;
    // The page shown in its nested sheet, the refused value's edit focused with its text selected.
    void ShowRefusedValue(CReliefObject::RasVecRefusal refusal);

    CRasterToVectorDlg* m_pOwner = nullptr; // not owned
    bool m_writingEdits = false;            // the page's own exchange is writing its values into the edits
    HICON m_pickImage = nullptr;            // the pick button's image; owned
};

// ---- The sheet ----

class CVectorParamSheet : public CKesPropertySheetModeless {
    DECLARE_DYNAMIC(CVectorParamSheet)
public:
    // The base with the same arguments, then AddPages.
    CVectorParamSheet(UINT captionId, CWnd* parent, UINT selectPage, OperationRequest* request);
    CVectorParamSheet(LPCWSTR caption, CWnd* parent, UINT selectPage, OperationRequest* request);
    // Frees the three pages (their windows are gone with the sheet's).
    ~CVectorParamSheet() override;

    // The three pages made, linked and loaded (vector edits, main, image edits); the main page added with the two
    // nested on its placeholder 6039, "Image Edits" first; kind 3; help context 1376; generate mode.
    void AddPages() override;
    void StorePageValues() override;
    // The main page's name.
    bool TypedName(CString* name) const override;
    // A tracing needs values it can be made from: one it cannot keeps the sheet open, and a message names it.
    bool CheckPageValues() override;
    // Main page, image edits, vector edits into the request's traced-curves block; kind 3.
    void StorePages();

    CRasterToVectorDlg* m_pMainPage = nullptr; // owned
    CRasVecParams* m_pImageEditsPage = nullptr; // owned
    CRasVecAdvanced* m_pVectorPage = nullptr;  // owned

protected:
    void OnSize(UINT type, int cx, int cy);
    DECLARE_MESSAGE_MAP()
};

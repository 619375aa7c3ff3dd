#pragma once
// What the two picture sheets (the relief's and the traced curves') share.
//
// CImageFilterPage is a sheet's main page: a source picture beside what the
// operation makes of it (the processed picture: grey for a relief, black and
// white for traced curves), each in an image window, the tool bar that opens a
// new picture, and the colour filter. The filter reduces the source to at most
// 32 colours, one button a colour (button i is colour i of the list, pixel
// (0, 0)'s colour first); a pressed button blacks its colour out of the
// filtered picture, from which the derived page makes its processed picture.
//
// CColorButtonPage is the nested "Image Edits" page's common part: the 32
// colour buttons (1318-1349) and the filter switch (6042 off, 6043 on).
//
// Images: the main page owns its four pictures and frees each once; its two
// windows only borrow them and are emptied before they go. Opening a picture
// that cannot be read, or whose path is longer than the block's field, changes
// nothing and names the file in a message box. A new picture with the filter
// on rebuilds the reduction and the colour list at once and releases every
// colour button.

#include <vector>

#include "MFCExtensions/CChildPropertyPage.h"
#include "MFCExtensions/CColorCheck.h"
#include "dialogs/PageCurvePicks.h"
#include "display/OpenGL.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/CToolBar.h"
#include "project/ReliefObject.h"

class CRasterImage;
class CImageFilterPage;

// Colour buttons of an image page, and so entries of the filter list.
constexpr int FILTER_COLOR_BUTTONS = 32;

// ---- The colour buttons and the filter switch ----

class CColorButtonPage : public CChildPropertyPage {
    DECLARE_DYNAMIC(CColorButtonPage)
public:
    explicit CColorButtonPage(UINT templateId);
    ~CColorButtonPage() override;

    // Buttons 0 to count - 1 in the list's colours and shown, the rest hidden; on every call, so that a later
    // filter with more colours shows its buttons again.
    void SetColorButtons(const ColorArray& colors);
    // Button i of the list; the list holds the 32 buttons once the page has opened.
    CColorCheck* const* GetButtonList() const { return m_buttonList.data(); }
    int GetButtonCount() const { return static_cast<int>(m_buttonList.size()); }
    bool IsButtonChecked(int index) const;
    // Every button released.
    void ReleaseButtons();

    // Filter Off: the flag 0, the owner's unfiltered previews, the buttons disabled.
    virtual void OnFilterOff();
    // Filter On: the flag 1, the buttons enabled, the owner's colour filter prepared.
    virtual void OnFilterOn();

    CColorCheck m_colorButtons[FILTER_COLOR_BUTTONS]; // 1318-1349
    int m_filterOn = 0;                               // 6042 off, 6043 on

protected:
    void SetFilterOwner(CImageFilterPage* owner) { m_pFilterOwner = owner; }
    // The 32 buttons and the filter radios; after the derived page's own values.
    void ExchangeColorButtons(CDataExchange* exchange);
    // The button list in id order; every button owner-drawn, black and released.
    void InitColorButtons();
    void OnColorButton(UINT id);
    DECLARE_MESSAGE_MAP()

private:
    CImageFilterPage* m_pFilterOwner = nullptr; // not owned
    std::vector<CColorCheck*> m_buttonList;     // the members above, in id order
};

// ---- The main page ----

class CImageFilterPage : public CChildPropertyPage, public CImageWindowOwner {
    DECLARE_DYNAMIC(CImageFilterPage)
public:
    // No pictures; the two image windows (made in CreatePreviews).
    explicit CImageFilterPage(UINT templateId);
    // Empties the windows, then frees them and the four pictures.
    ~CImageFilterPage() override;

    // The processed picture made again from the source (or from the filtered picture with the filter on).
    virtual void RebuildProcessed() = 0;
    // Filter Off: the source shown again and the processed picture rebuilt.
    void ShowUnfiltered();
    // Filter On: the reduction, the colour list, the buttons coloured, every button's state applied; nothing
    // without a source picture.
    void PrepareColorFilter();
    // Every colour's button state into the filtered picture, then the processed one rebuilt; nothing without
    // colours.
    void ApplyColorFilterAll(CColorCheck* const* buttons, int count);
    // The same for colour `index` alone.
    void ApplyColorFilterOne(int index);

    // The processed window, then the source window, repainted.
    void RedrawPreviews() override;
    COpenGL* OtherImageWindow(const COpenGL* window) override;
    // Both windows fitted to their pictures.
    void FitPreviews();

    CRasterImage* GetSourceImage() const { return m_pSourceImage; }
    CRasterImage* GetProcessedImage() const { return m_pProcessedImage; }
    CRasterImage* GetFilteredImage() const { return m_pFilteredImage; }
    COpenGL* GetSourceWindow() const { return m_pSourceWnd; }
    COpenGL* GetProcessedWindow() const { return m_pProcessedWnd; }
    const ColorArray& GetFilterColors() const { return m_filterColors; }
    CToolBar& GetToolBar() { return m_toolBar; }

    CString m_fileName;                          // of the last picture opened here
    CString m_imagePath;                         // full path of the last picture opened here; empty until one is
    int m_filterStates[FILTER_COLOR_BUTTONS];    // as loaded; pressed into the buttons when the page opens
    double m_xDpi = 0.0, m_yDpi = 0.0;           // of the last picture opened here

protected:
    void SetButtonPage(CColorButtonPage* page) { m_pButtonPage = page; }
    // The block's picture (raised to 24 bits first) copied as the source and processed pictures, both windows
    // zoomed to its first view, the processed picture rebuilt; false, and nothing changed, without a picture.
    bool LoadPicture(CRasterImage* image);
    // The file dialog; a picture read from the chosen file replaces the source and processed pictures, is
    // processed (with the filter on: buttons released, reduction made again), fitted, and its resolution read.
    // False when the dialog was cancelled or the file refused (said in a message box).
    bool OpenPicture();
    // A copy of the source picture into `blockImage` (made when missing); the path of a picture opened here.
    void StorePicture(CRasterImage*& blockImage, wchar_t* pathField) const;
    // The filter count and states (1 pressed, 0 released, -1 beyond the count).
    void StoreFilterStates(int32_t& count, int32_t* states) const;
    // The two image windows over the placeholders, children 0 and 1.
    void CreatePreviews(UINT sourceBox, UINT processedBox);
    // The tool bar above the controls, which move down by its height while the page grows.
    bool PlaceToolBar(UINT toolBarId);
    // The filter switch as loaded (On or Off), the stored button states pressed and applied.
    void RestoreFilter();
    void OnPaint();
    DECLARE_MESSAGE_MAP()

    COpenGL* m_pSourceWnd = nullptr;             // owned
    COpenGL* m_pProcessedWnd = nullptr;          // owned
    CToolBar m_toolBar;
    CRasterImage* m_pSourceImage = nullptr;      // owned: the colour picture, 24 bits
    CRasterImage* m_pProcessedImage = nullptr;   // owned
    CRasterImage* m_pReducedImage = nullptr;     // owned: at most 32 colours
    CRasterImage* m_pFilteredImage = nullptr;    // owned: the reduced picture with removed colours black
    CColorButtonPage* m_pButtonPage = nullptr;   // not owned
    ColorArray m_filterColors;                   // at most 32, in the order found

private:
    // The processed picture from the filtered one (pixel by pixel, same size as the source).
    virtual void ProcessedFromFiltered() = 0;
    // Colour `index` (or every colour for -1) into the filtered picture by its button (pressed: black), then the
    // source window shows it and the processed picture is rebuilt from it.
    void FilterColors(int index, CColorCheck* const* buttons, int buttonCount);
};

// `text` into a block's fixed text field, cut to fit.
void CopyToField(wchar_t* field, const CString& text);

// ---- What the size pages share ----

// The host's rectangle pick for the top-level window of `page` (minimised meanwhile), read when the getter returns:
// on success the first and third corners, the width (first to second corner) and the height (second to third);
// false, and nothing changed, when the pick did not succeed.
bool PickRectangle(CWnd* page, double first[3], double third[3], double* width, double* height);
// A spin step: `value` up by `step` on a negative delta, else down, never below `floor`.
double SpinStep(double value, double step, double floor, const NMHDR* header);

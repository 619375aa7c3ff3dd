#pragma once
// CSelColorDlg: the modal colour picker on template 129. A painted colour
// field (hue across, saturation downwards, 190 x 190 pixels at (14, 13)), a
// painted luminance bar (20 x 190 at (218, 13)) with its marker, swatches of
// the colour the dialog opened with and of the new colour, edits for hue,
// saturation, luminance, red, green, blue and the hexadecimal text, and the
// twenty custom-colour boxes of CCustomColorTable, shared by every picker.
//
// All geometry is in client pixels, fixed whatever the dialog font. Colours
// are dragged by pressing on a swatch or a box and releasing on a box (stored
// there) or on the new-colour swatch (taken as the new colour); a right press
// cancels a drag. A press that begins on nothing carries no colour: releasing
// it changes nothing, so no colour the user did not pick becomes the result.
// GetColor gives the new colour when DoModal returned IDOK.

#include <cstdint>

#include "MFCExtensions/colour_model.h"
#include "platform/mfc/afxwin.h"

// The custom colours of every picker, one table for the life of the plug-in: twenty colours, all white at
// load, and the top-left corner of each box for hit testing.
class CCustomColorTable {
public:
    enum { count = 20 };
    CCustomColorTable();
    int GetCount() const { return count; }
    // 0 for an index outside 0 to 19.
    COLORREF GetColor(int index) const;
    // Ignored outside 0 to 19.
    void SetColor(int index, COLORREF colour);
    void SetPosition(int index, int x, int y);
    // 0 outside 0 to 19.
    int GetX(int index) const;
    int GetY(int index) const;

private:
    COLORREF m_colours[count];
    POINT m_positions[count];
};

// The plug-in's one table.
CCustomColorTable& AfxCustomColorTable();

class CSelColorDlg : public CDialog {
    DECLARE_DYNAMIC(CSelColorDlg)
public:
    enum { IDD = 129 };
    // Press modes.
    enum : int16_t { pressIdle = -1, pressField = 0, pressBar = 1, pressColour = 2 };
    // Drag sources besides a box index.
    enum : int16_t { dragNowhere = -1, dragNewSwatch = -2, dragCurrentSwatch = -3 };

    // Opens on red.
    explicit CSelColorDlg(CWnd* parent = nullptr);
    // Opens on the colour given.
    CSelColorDlg(BYTE red, BYTE green, BYTE blue, CWnd* parent = nullptr);
    ~CSelColorDlg() override;

    // The new colour.
    COLORREF GetColor() const { return RGB(m_newRed, m_newGreen, m_newBlue); }
    // Places the boxes (rows at y 216 and 243, 24 pixels apart from x = 11); with `resetColours` also gives
    // box k the grey 255 - 13 k.
    void LayoutCustomColors(bool resetColours);
    // Makes the colour the new colour: model, crosshair, bar, marker, swatch and edits follow.
    void SetNewColor(BYTE red, BYTE green, BYTE blue);
    COLORREF GetCustomColor(int16_t index) const;
    void SetCustomColor(int16_t index, COLORREF colour);

    CBitmap m_fieldBitmap; // the 190 x 190 colour field, built once
    CBitmap m_barBitmap;   // the 1 x 190 luminance bar, rebuilt when hue or saturation change
    CPen m_pen;            // re-created for each line colour while painting
    CBrush m_brush;        // re-created for each fill colour while painting
    bool m_bMoved = false; // the mouse has moved since the last press
    int16_t m_nPressMode = pressIdle;
    int16_t m_nDragSource = dragNowhere;
    BYTE m_dragRed = 0, m_dragGreen = 0, m_dragBlue = 0;
    int m_nCursorX = 0, m_nCursorY = 0; // the crosshair inside the field, 0 to 190 each
    CString m_strHex;                   // edit 1012: "%02X%02X%02X" of the new colour
    BYTE m_hue = 0, m_saturation = 240, m_luminance = 120;
    BYTE m_currentRed = 255, m_currentGreen = 0, m_currentBlue = 0;
    BYTE m_newRed = 255, m_newGreen = 0, m_newBlue = 0;
    uint16_t m_nNextCustom = 0; // the box "<< Add Custom Colour" fills next

protected:
    void DoDataExchange(CDataExchange* exchange) override;

    void OnPaint();
    void OnLButtonDown(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnRButtonDown(UINT flags, CPoint point);
    BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
    void OnChangeHue();
    void OnChangeSaturation();
    void OnChangeLuminance();
    void OnChangeRGB();
    void OnChangeHex();
    void OnAddCustomColor();
    DECLARE_MESSAGE_MAP()

private:
    void Init(BYTE red, BYTE green, BYTE blue);
    void BuildFieldBitmap();
    void BuildBarBitmap();
    // Hue, luminance and saturation from the new colour; the crosshair from them.
    void ModelFromNewColour();
    void NewColourFromModel();
    void UpdateHex();
    void ColourFromCrosshair();
    void AskForCursor();

    // Painting pieces, each into `dc`.
    void DrawLine(CDC& dc, int x0, int y0, int x1, int y1, COLORREF colour);
    void Fill(CDC& dc, const CRect& rect, COLORREF colour);
    void Frame(CDC& dc, CRect rect);
    void PaintBottomBand(CDC& dc);
    void PaintField(CDC& dc);
    void PaintBar(CDC& dc);
    void PaintCrosshair(CDC& dc);
    void PaintMarker(CDC& dc);
    void PaintCurrentSwatch(CDC& dc);
    void PaintNewSwatch(CDC& dc);
    void PaintCustomBoxes(CDC& dc);

    // The field press at a client point: crosshair, colour, bar, swatch and edits.
    void TrackField(CPoint point);
    // The bar press at a client point: luminance, marker, colour, swatch and edits.
    void TrackBar(CPoint point);
    // The custom box whose hit area holds the point; -1 for none.
    int BoxAt(CPoint point) const;
};

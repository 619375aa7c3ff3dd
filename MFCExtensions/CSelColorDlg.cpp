/*
 * Lets the user pick a colour from a painted field, a luminance bar, edits or a shared table of
 * custom boxes, and keeps these views in step. One colour is held in several forms: red, green and
 * blue, the hue model, the crosshair's position and the hexadecimal text. An input changes one
 * form; its handler derives the others, repaints what depends on them and ends with
 * UpdateData(FALSE). The crosshair must be set before the bar bitmap is built from it, and the
 * field repainted before a new crosshair is drawn, which wipes the old one. Presses set a mode
 * that the move and release handlers act on.
 */
#include "MFCExtensions/CSelColorDlg.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <vector>

#include "resources/dialog_templates.h"

namespace {

constexpr int fieldSize = 190;   // the colour field's side and the bar's height, in pixels
constexpr int fieldLeft = 14;    // the field's top-left pixel
constexpr int fieldTop = 13;
constexpr int barLeft = 218;     // the bar's top-left pixel; it is 20 pixels wide
constexpr int barWidth = 20;
constexpr COLORREF white = RGB(255, 255, 255);

// Both serve twice, as the area filled with the colour and as the hit area for presses and
// releases; the frames drawn round them lie one pixel further out.
const CRect currentSwatch(272, 30, 316, 49);
const CRect newSwatch(359, 30, 403, 49);

int Limit(int value, int low, int high) { return std::min(std::max(value, low), high); }

// The crosshair's column for a hue and its row for a saturation.
int CrosshairX(int hue) { return Limit(static_cast<int>(hue / 239.0 * fieldSize), 0, fieldSize); }
// Saturation runs downwards from full: 240 gives row 0, 180 gives 190 - 142.5, cut to 47, and 0
// gives row 190.
int CrosshairY(int saturation) { return Limit(static_cast<int>(fieldSize - saturation / 240.0 * fieldSize), 0, fieldSize); }

// All four edges count as inside, unlike CRect::PtInRect, which leaves out the right and bottom
// ones.
bool Inside(CPoint p, int left, int top, int right, int bottom)
{
    return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
}

// A 24-bit bitmap in CreateBitmap's layout (rows from the top, blue-green-red, rows of an even byte count) of
// `width` x `rows.size()` pixels, `rows[0]` the top.
void MakeBitmap(CBitmap& bitmap, int width, const std::vector<std::vector<RGBColour>>& rows)
{
    // Rounds the row up to an even byte count: 190 pixels need 570 bytes and keep them, 1 pixel
    // needs 3 and gets 4.
    const int stride = (width * 3 + 1) / 2 * 2;
    std::vector<BYTE> bytes(static_cast<std::size_t>(stride) * rows.size());
    for (std::size_t y = 0; y < rows.size(); ++y)
        for (int x = 0; x < width; ++x) {
            BYTE* p = &bytes[y * stride + 3 * x];
            p[0] = rows[y][x].blue, p[1] = rows[y][x].green, p[2] = rows[y][x].red;
        }
    // The bar's bitmap is rebuilt into the same member again and again, so the earlier handle has
    // to go before a new one is created.
    bitmap.DeleteObject();
    bitmap.CreateBitmap(width, static_cast<int>(rows.size()), 1, 24, bytes.data());
}

// The digit filter of a number edit: reading keeps the digits of the text, and when there are any takes
// their value limited to the range (the text becomes that number); writing puts the member, limited to the
// range, as "%d" with the caret where the selection began. The exchange's own changes of the text send no
// notification the dialog acts on: UpdateData holds them back.
void DDX_Digits(CDataExchange* exchange, int id, BYTE& value, int low, int high)
{
    // Names this edit to the exchange as the current one and gives its window handle.
    const HWND handle = exchange->PrepareEditCtrl(id);
    CEdit* edit = static_cast<CEdit*>(CWnd::FromHandle(handle));
    if (exchange->m_bSaveAndValidate) {
        CString text;
        edit->GetWindowText(text);
        CString digits;
        long number = 0;
        for (int i = 0; i < text.GetLength(); ++i) {
            const wchar_t c = text[i];
            if (c < L'0' || c > L'9') continue;
            digits += c;
            number = std::min(number * 10 + (c - L'0'), 100000L); // past any range: kept from overflowing
        }
        // Without a digit the member keeps its value and the edit is left empty until the next
        // writing pass. Otherwise "3a00" reads as 300, and for a range up to 239 both the member
        // and the text become 239.
        if (!digits.IsEmpty()) {
            value = static_cast<BYTE>(Limit(static_cast<int>(number), low, high));
            digits.Format(L"%d", static_cast<int>(value));
        }
        // Setting the text moves the caret to the start, so the selection is fetched before and
        // put back after; otherwise typing would continue in the wrong place.
        int start = 0, end = 0;
        edit->GetSel(start, end);
        edit->SetWindowText(digits);
        edit->SetSel(start, end);
        edit->SendMessage(EM_SCROLLCARET);
    } else {
        // The member itself is limited here, not just the text shown.
        value = static_cast<BYTE>(Limit(value, low, high));
        int start = 0, end = 0;
        edit->GetSel(start, end);
        CString text;
        text.Format(L"%d", static_cast<int>(value));
        edit->SetWindowText(text);
        edit->SetSel(start, start);
    }
}

} // namespace

// ---- The custom colour table ----

CCustomColorTable::CCustomColorTable()
{
    // The corners stay at (0, 0) until a dialog's constructor calls LayoutCustomColors.
    for (int i = 0; i < count; ++i) {
        m_colours[i] = white;
        m_positions[i] = POINT{0, 0};
    }
}

// The 0 returned for a bad index is also plain black, so a caller that must tell them apart has to
// check the index first.
COLORREF CCustomColorTable::GetColor(int index) const { return index >= 0 && index < count ? m_colours[index] : 0; }

void CCustomColorTable::SetColor(int index, COLORREF colour)
{
    if (index >= 0 && index < count) m_colours[index] = colour;
}

void CCustomColorTable::SetPosition(int index, int x, int y)
{
    if (index >= 0 && index < count) m_positions[index] = POINT{x, y};
}

int CCustomColorTable::GetX(int index) const { return index >= 0 && index < count ? m_positions[index].x : 0; }

int CCustomColorTable::GetY(int index) const { return index >= 0 && index < count ? m_positions[index].y : 0; }

// The table is built on the first call and outlives the dialogs, so a colour stored in one picker
// is there when the next one opens.
CCustomColorTable& AfxCustomColorTable()
{
    static CCustomColorTable table;
    return table;
}

// ---- The dialog ----

IMPLEMENT_DYNAMIC(CSelColorDlg, CDialog)

BEGIN_MESSAGE_MAP(CSelColorDlg, CDialog)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_RBUTTONDOWN()
ON_WM_SETCURSOR()
ON_EN_CHANGE(IDC_SEL_HUE, OnChangeHue)
ON_EN_CHANGE(IDC_SEL_SATURATION, OnChangeSaturation)
ON_EN_CHANGE(IDC_SEL_LUMINANCE, OnChangeLuminance)
ON_EN_CHANGE(IDC_SEL_RED, OnChangeRGB)
ON_EN_CHANGE(IDC_SEL_GREEN, OnChangeRGB)
ON_EN_CHANGE(IDC_SEL_BLUE, OnChangeRGB)
ON_EN_CHANGE(IDC_SEL_HEX, OnChangeHex)
ON_BN_CLICKED(IDC_SEL_ADD_CUSTOM, OnAddCustomColor)
END_MESSAGE_MAP()

CSelColorDlg::CSelColorDlg(CWnd* parent) : CDialog(IDD, parent)
{
    // Red, with the model given rather than computed from it.
    m_hue = 0, m_saturation = 240, m_luminance = 120;
    m_currentRed = m_newRed = 255;
    m_currentGreen = m_newGreen = m_currentBlue = m_newBlue = 0;
    // This is where the model above puts the crosshair: hue 0 is column 0 and saturation 240 is
    // row 0. BuildBarBitmap below relies on it.
    m_nCursorX = m_nCursorY = 0;
    UpdateHex();
    LayoutCustomColors(false);
    BuildFieldBitmap();
    BuildBarBitmap();
}

CSelColorDlg::CSelColorDlg(BYTE red, BYTE green, BYTE blue, CWnd* parent) : CDialog(IDD, parent)
{
    Init(red, green, blue);
}

// The new colour comes first, then the model and crosshair derived from it, and the bar bitmap
// last because it reads the crosshair. No window is needed, so this can run in the constructor.
// Custom colours are kept, only their positions are set.
void CSelColorDlg::Init(BYTE red, BYTE green, BYTE blue)
{
    m_currentRed = m_newRed = red;
    m_currentGreen = m_newGreen = green;
    m_currentBlue = m_newBlue = blue;
    ModelFromNewColour();
    UpdateHex();
    LayoutCustomColors(false);
    BuildFieldBitmap();
    BuildBarBitmap();
}

// GDI does not delete an object that is still selected into a device context; the painting methods
// select the old pen or bitmap back before they return, so these can go here.
CSelColorDlg::~CSelColorDlg()
{
    m_fieldBitmap.DeleteObject();
    m_barBitmap.DeleteObject();
    m_pen.DeleteObject();
    m_brush.DeleteObject();
}

void CSelColorDlg::LayoutCustomColors(bool resetColours)
{
    CCustomColorTable& table = AfxCustomColorTable();
    // Box i + 10 lies directly below box i: box 13 goes to x = 11 + 24 * 3 = 83, y = 243.
    for (int i = 0; i < 10; ++i) {
        table.SetPosition(i, 11 + 24 * i, 216);
        table.SetPosition(i + 10, 11 + 24 * i, 243);
    }
    if (resetColours)
        for (int k = 0; k < CCustomColorTable::count; ++k) {
            // The last box, k = 19, gets 255 - 247 = 8, so the value stays within a byte.
            const BYTE grey = static_cast<BYTE>(255 - 13 * k);
            table.SetColor(k, RGB(grey, grey, grey));
        }
}

COLORREF CSelColorDlg::GetCustomColor(int16_t index) const { return AfxCustomColorTable().GetColor(index); }

void CSelColorDlg::SetCustomColor(int16_t index, COLORREF colour) { AfxCustomColorTable().SetColor(index, colour); }

// ---- The model ----

void CSelColorDlg::ModelFromNewColour()
{
    const HLSColour hls = RGBtoHLS(RGBColour{m_newRed, m_newGreen, m_newBlue});
    m_hue = hls.hue, m_luminance = hls.luminance, m_saturation = hls.saturation;
    // The crosshair has to follow the model at once, since BuildBarBitmap and ColourFromCrosshair
    // read hue and saturation from its position and not from the members.
    m_nCursorX = CrosshairX(m_hue);
    m_nCursorY = CrosshairY(m_saturation);
}

// The reverse of ModelFromNewColour. It touches neither crosshair nor text, so callers run
// UpdateHex afterwards.
void CSelColorDlg::NewColourFromModel()
{
    const RGBColour rgb = HLStoRGB(m_hue, m_luminance, m_saturation);
    m_newRed = rgb.red, m_newGreen = rgb.green, m_newBlue = rgb.blue;
}

// Must run after a change of the new colour and before UpdateData(FALSE), which copies this text
// to its edit. 255, 0, 128 becomes "FF0080".
void CSelColorDlg::UpdateHex() { m_strHex.Format(L"%02X%02X%02X", m_newRed, m_newGreen, m_newBlue); }

// Turns the crosshair's position back into hue and saturation and keeps the luminance. At (95, 47)
// the hue is 119.5, cut to 119, and the saturation 180.6, cut to 180. Pixels are coarser than
// hues: hue 120 also stands at column 95 and so reads back as 119.
void CSelColorDlg::ColourFromCrosshair()
{
    m_hue = static_cast<BYTE>(m_nCursorX / static_cast<double>(fieldSize) * 239);
    m_saturation = static_cast<BYTE>(240 - m_nCursorY / static_cast<double>(fieldSize) * 240);
    NewColourFromModel();
    UpdateHex();
}

// The picture does not depend on the chosen colour, so building it in the constructor is enough.
// Here i counts from the bottom: at i = 0 the luminance is 0 and the lift 125, at i = 189 they are
// 127 and 30.
void CSelColorDlg::BuildFieldBitmap()
{
    // Hue across, saturation full, luminance and a whitening that grow upwards.
    std::vector<std::vector<RGBColour>> rows(fieldSize, std::vector<RGBColour>(fieldSize));
    for (int i = 0; i < fieldSize; ++i) {
        const int luminance = static_cast<int>(i / 1.48);
        const int lift = (250 - i) / 2;
        for (int x = 0; x < fieldSize; ++x) {
            const RGBColour c = HLStoRGB(static_cast<int>(1.3 * x), luminance, 240);
            // The cap comes before the cast because a byte would wrap: 240 + 30 would turn into
            // 14.
            auto lifted = [lift](int v) { return static_cast<uint8_t>(std::min(v + lift, 255)); };
            rows[fieldSize - 1 - i][x] = RGBColour{lifted(c.red), lifted(c.green), lifted(c.blue)};
        }
    }
    MakeBitmap(m_fieldBitmap, fieldSize, rows);
}

// Builds one pixel column, which PaintBar stretches to the bar's width. Row k from the bottom has
// luminance k / 190 * 240, from 0 up to 238.
void CSelColorDlg::BuildBarBitmap()
{
    const int hue = static_cast<int>(m_nCursorX / static_cast<double>(fieldSize) * 239);
    const int saturation = static_cast<int>(240 - m_nCursorY / static_cast<double>(fieldSize) * 240);
    std::vector<std::vector<RGBColour>> rows(fieldSize, std::vector<RGBColour>(1));
    for (int k = 0; k < fieldSize; ++k)
        rows[fieldSize - 1 - k][0] = HLStoRGB(hue, static_cast<int>(k / static_cast<double>(fieldSize) * 240), saturation);
    MakeBitmap(m_barBitmap, 1, rows);
}

// Needs the dialog's window, as it draws into the client area and writes the edits. The field is
// painted first to remove the old crosshair; the given red, green and blue are kept exactly, with
// the model derived from them.
void CSelColorDlg::SetNewColor(BYTE red, BYTE green, BYTE blue)
{
    CClientDC dc(this);
    PaintField(dc);
    m_newRed = red, m_newGreen = green, m_newBlue = blue;
    ModelFromNewColour();
    UpdateHex();
    BuildBarBitmap();
    PaintMarker(dc);
    PaintCrosshair(dc);
    PaintBar(dc);
    PaintNewSwatch(dc);
    UpdateData(FALSE);
}

// One UpdateData(TRUE) loads both the model and red, green and blue from the edits, so a handler
// must then choose which of them rules and recompute the other.
void CSelColorDlg::DoDataExchange(CDataExchange* exchange)
{
    CDialog::DoDataExchange(exchange);
    DDX_Text(exchange, IDC_SEL_HEX, m_strHex);
    DDX_Digits(exchange, IDC_SEL_HUE, m_hue, 0, 239);
    DDX_Digits(exchange, IDC_SEL_SATURATION, m_saturation, 0, 240);
    DDX_Digits(exchange, IDC_SEL_LUMINANCE, m_luminance, 0, 240);
    DDX_Digits(exchange, IDC_SEL_RED, m_newRed, 0, 255);
    DDX_Digits(exchange, IDC_SEL_GREEN, m_newGreen, 0, 255);
    DDX_Digits(exchange, IDC_SEL_BLUE, m_newBlue, 0, 255);
}

// ---- Painting ----

void CSelColorDlg::DrawLine(CDC& dc, int x0, int y0, int x1, int y1, COLORREF colour)
{
    m_pen.DeleteObject();
    m_pen.CreatePen(PS_SOLID, 1, colour);
    CPen* old = dc.SelectObject(&m_pen);
    dc.MoveTo(x0, y0);
    dc.LineTo(x1, y1);
    // The pen has to leave the device context here, or the next call could not delete it.
    dc.SelectObject(old);
}

void CSelColorDlg::Fill(CDC& dc, const CRect& rect, COLORREF colour)
{
    m_brush.DeleteObject();
    m_brush.CreateSolidBrush(colour);
    dc.FillRect(&rect, &m_brush);
}

// The rectangle is taken by value because it is grown for the second, outer ring. Grey at the top
// left and white at the bottom right make the area look sunken.
void CSelColorDlg::Frame(CDC& dc, CRect rect)
{
    const COLORREF dark = RGB(120, 120, 120);
    dc.Draw3dRect(&rect, dark, dark);
    rect.InflateRect(1, 1);
    dc.Draw3dRect(&rect, RGB(160, 160, 160), white);
}

// Shades the bottom strip from 255 at the lowest line to 195 thirty pixels higher; a dark line
// directly above a light one then forms an engraved separator.
void CSelColorDlg::PaintBottomBand(CDC& dc)
{
    CRect client;
    GetClientRect(&client);
    for (int i = 0; i <= 30; ++i) {
        const BYTE grey = static_cast<BYTE>(255 - 2 * i);
        DrawLine(dc, 0, client.bottom - i, client.right, client.bottom - i, RGB(grey, grey, grey));
    }
    DrawLine(dc, 3, client.bottom - 34, client.right - 3, client.bottom - 34, ::GetSysColor(COLOR_BTNSHADOW));
    DrawLine(dc, 3, client.bottom - 33, client.right - 3, client.bottom - 33, ::GetSysColor(COLOR_BTNHIGHLIGHT));
}

// Also the way to erase a crosshair inside the field, so it must come before PaintCrosshair.
void CSelColorDlg::PaintField(CDC& dc)
{
    CDC memory;
    memory.CreateCompatibleDC(&dc);
    CBitmap* old = memory.SelectObject(&m_fieldBitmap);
    dc.BitBlt(fieldLeft, fieldTop, fieldSize, fieldSize, &memory, 0, 0, SRCCOPY);
    memory.SelectObject(old);
    Frame(dc, CRect(13, 12, 205, 204));
}

void CSelColorDlg::PaintBar(CDC& dc)
{
    CDC memory;
    memory.CreateCompatibleDC(&dc);
    CBitmap* old = memory.SelectObject(&m_barBitmap);
    dc.StretchBlt(barLeft, fieldTop, barWidth, fieldSize, &memory, 0, 0, 1, fieldSize, SRCCOPY);
    memory.SelectObject(old);
    Frame(dc, CRect(217, 12, 239, 204));
}

void CSelColorDlg::PaintCrosshair(CDC& dc)
{
    // The arms of an earlier crosshair may stick out of the field: the margins round it are cleared first.
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    // The strips begin just outside the frame and reach as far as the arms can: at the leftmost
    // column, x = 14, an arm starts at x = 4, and at the rightmost, x = 204, it ends at x = 214.
    Fill(dc, CRect(4, 3, 205, 11), face);
    Fill(dc, CRect(4, 11, 12, 204), face);
    Fill(dc, CRect(4, 205, 205, 214), face);
    Fill(dc, CRect(206, 3, 215, 213), face);
    const int cx = m_nCursorX + fieldLeft, cy = m_nCursorY + fieldTop;
    const COLORREF black = RGB(0, 0, 0);
    // LineTo leaves out its end point, so each arm is 8 pixels long and the 5 pixels round the
    // centre stay open to show the colour.
    DrawLine(dc, cx, cy - 10, cx, cy - 2, black);
    DrawLine(dc, cx, cy + 3, cx, cy + 11, black);
    DrawLine(dc, cx - 10, cy, cx - 2, cy, black);
    DrawLine(dc, cx + 3, cy, cx + 11, cy, black);
}

void CSelColorDlg::PaintMarker(CDC& dc)
{
    Fill(dc, CRect(240, 5, 248, 209), ::GetSysColor(COLOR_BTNFACE));
    // Luminance 240 puts the tip at y = 14, 120 at 109 and 0 at 204. The triangle widens to the
    // right, and the strip cleared above covers it at both extremes.
    const int y = static_cast<int>(204 - m_luminance / 240.0 * fieldSize);
    for (int i = 0; i <= 5; ++i) DrawLine(dc, 240 + i, y - i, 240 + i, y + i, RGB(0, 0, 0));
}

void CSelColorDlg::PaintCurrentSwatch(CDC& dc)
{
    Fill(dc, currentSwatch, RGB(m_currentRed, m_currentGreen, m_currentBlue));
    Frame(dc, CRect(271, 29, 317, 50));
}

void CSelColorDlg::PaintNewSwatch(CDC& dc)
{
    Fill(dc, newSwatch, RGB(m_newRed, m_newGreen, m_newBlue));
    Frame(dc, CRect(358, 29, 404, 50));
}

void CSelColorDlg::PaintCustomBoxes(CDC& dc)
{
    // Painted where they are hit-tested: the table's corners.
    const CCustomColorTable& table = AfxCustomColorTable();
    for (int i = 0; i < CCustomColorTable::count; ++i) {
        const int x = table.GetX(i), y = table.GetY(i);
        Fill(dc, CRect(x, y, x + 14, y + 13), table.GetColor(i));
        Frame(dc, CRect(x - 1, y - 1, x + 15, y + 14));
    }
}

// Draws everything from the members, so the window can be restored at any moment, even during a
// drag.
void CSelColorDlg::OnPaint()
{
    CPaintDC dc(this);
    PaintBottomBand(dc);
    PaintField(dc);
    PaintBar(dc);
    PaintCrosshair(dc);
    PaintMarker(dc);
    PaintCurrentSwatch(dc);
    PaintNewSwatch(dc);
    PaintCustomBoxes(dc);
}

// ---- The mouse ----

int CSelColorDlg::BoxAt(CPoint point) const
{
    // A hit area is 16 by 18 pixels, a little larger than the painted box. With boxes 24 apart
    // across and 27 down the areas do not overlap, so the first match is the only one.
    const CCustomColorTable& table = AfxCustomColorTable();
    for (int i = 0; i < CCustomColorTable::count; ++i)
        if (Inside(point, table.GetX(i), table.GetY(i), table.GetX(i) + 15, table.GetY(i) + 17)) return i;
    return -1;
}

// Makes OnSetCursor run at once after a change of mode; otherwise the old cursor would stay until
// the mouse moves.
void CSelColorDlg::AskForCursor()
{
    SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
}

void CSelColorDlg::TrackField(CPoint point)
{
    CClientDC dc(this);
    PaintField(dc);
    // With the mouse captured the point may lie outside the field, even at negative coordinates;
    // it is held to the nearest edge, so x = 300 gives column 190.
    m_nCursorX = Limit(point.x - fieldLeft, 0, fieldSize);
    m_nCursorY = Limit(point.y - fieldTop, 0, fieldSize);
    PaintCrosshair(dc);
    ColourFromCrosshair();
    BuildBarBitmap();
    PaintBar(dc);
    PaintNewSwatch(dc);
    UpdateData(FALSE);
}

void CSelColorDlg::TrackBar(CPoint point)
{
    // The ends are handled apart because a captured drag may go past the bar, and the formula
    // would then leave the range of a byte. In between, y = 108 gives 240 - 120 = 120. The bar is
    // not repainted, as it depends on hue and saturation alone.
    if (point.y > 203)
        m_luminance = 0;
    else if (point.y < 13)
        m_luminance = 240;
    else
        m_luminance = static_cast<BYTE>(240 - static_cast<int>((point.y - 13) / static_cast<double>(fieldSize) * 240));
    CClientDC dc(this);
    PaintMarker(dc);
    ColourFromCrosshair();
    PaintNewSwatch(dc);
    UpdateData(FALSE);
}

void CSelColorDlg::OnLButtonDown(UINT, CPoint point)
{
    if (Inside(point, 14, 13, 204, 203)) {
        // Capture keeps the moves and the release coming when the drag leaves the window;
        // OnLButtonUp gives it back.
        SetCapture();
        m_nPressMode = pressField;
        TrackField(point);
    } else if (Inside(point, 218, 13, 238, 203)) {
        SetCapture();
        m_nPressMode = pressBar;
        TrackBar(point);
    } else if (Inside(point, currentSwatch.left, currentSwatch.top, currentSwatch.right, currentSwatch.bottom)) {
        m_nPressMode = pressColour;
        m_nDragSource = dragCurrentSwatch;
        m_bMoved = false;
        // The colour is copied at the press, and it is this copy that the release stores or takes.
        m_dragRed = m_currentRed, m_dragGreen = m_currentGreen, m_dragBlue = m_currentBlue;
        AskForCursor();
    } else if (Inside(point, newSwatch.left, newSwatch.top, newSwatch.right, newSwatch.bottom)) {
        m_nPressMode = pressColour;
        m_nDragSource = dragNewSwatch;
        m_bMoved = false;
        m_dragRed = m_newRed, m_dragGreen = m_newGreen, m_dragBlue = m_newBlue;
    } else {
        m_nPressMode = pressColour;
        // BoxAt's -1 equals dragNowhere, so a press on nothing is marked as such without a test of
        // its own.
        m_nDragSource = static_cast<int16_t>(BoxAt(point));
        m_bMoved = false;
        const COLORREF colour = m_nDragSource >= 0 ? AfxCustomColorTable().GetColor(m_nDragSource) : RGB(0, 0, 0);
        m_dragRed = GetRValue(colour), m_dragGreen = GetGValue(colour), m_dragBlue = GetBValue(colour);
    }
}

void CSelColorDlg::OnMouseMove(UINT, CPoint point)
{
    if (m_nPressMode == pressField)
        TrackField(point);
    else if (m_nPressMode == pressBar)
        TrackBar(point);
    else if (m_nPressMode == pressColour && !m_bMoved)
        AskForCursor();
    // Set last, so the first move of a colour drag still finds it false and asks for the cursor
    // once. OnLButtonUp uses it to tell a drag from a click.
    m_bMoved = true;
}

void CSelColorDlg::OnLButtonUp(UINT flags, CPoint point)
{
    // A press that began on nothing carries no colour: it neither sets the new colour nor fills a box.
    if (m_nPressMode == pressColour && m_nDragSource != dragNowhere) {
        // This rectangle spans the hit areas of the twenty boxes: the last begins at (227, 243)
        // and ends at (242, 260).
        if (Inside(point, 11, 216, 242, 260)) {
            const int box = BoxAt(point);
            // A click on a box, or a drag that returns to it, takes its colour; a drag to another
            // box stores the carried colour there. A release in the gap between boxes does
            // neither.
            if (!m_bMoved || box == m_nDragSource) {
                SetNewColor(m_dragRed, m_dragGreen, m_dragBlue);
            } else if (box >= 0) {
                AfxCustomColorTable().SetColor(box, RGB(m_dragRed, m_dragGreen, m_dragBlue));
                CClientDC dc(this);
                PaintCustomBoxes(dc);
                // Only a drop beyond the next box moves it on: with 3 next, a drop on box 7 makes
                // it 8, one on box 19 makes it 0, and one on box 2 leaves it at 3.
                if (box > m_nNextCustom) m_nNextCustom = static_cast<uint16_t>(box + 1 == 20 ? 0 : box + 1);
            }
        } else if ((m_nDragSource == dragCurrentSwatch && !m_bMoved) ||
                   Inside(point, newSwatch.left, newSwatch.top, newSwatch.right, newSwatch.bottom)) {
            // Reached by a plain click on the opening colour, which brings that colour back, or by
            // a drop on the new swatch.
            SetNewColor(m_dragRed, m_dragGreen, m_dragBlue);
        }
    }
    m_bMoved = false;
    // The mode must be idle before AskForCursor, or OnSetCursor would show the drag cursor again.
    m_nPressMode = pressIdle;
    AskForCursor();
    ReleaseCapture();
    CDialog::OnLButtonUp(flags, point);
}

void CSelColorDlg::OnRButtonDown(UINT flags, CPoint point)
{
    // With the mode idle, the later release of the left button changes no colour and only gives
    // back a capture still held.
    m_nPressMode = pressIdle;
    m_nDragSource = dragNowhere;
    AskForCursor();
    CDialog::OnRButtonDown(flags, point);
}

BOOL CSelColorDlg::OnSetCursor(CWnd* window, UINT hitTest, UINT message)
{
    if (m_nPressMode != pressIdle) {
        ::SetCursor(LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDC_SEL_DRAG_CURSOR)));
        // TRUE ends the handling; passing the message on would let the default cursor replace this
        // one.
        return TRUE;
    }
    return CDialog::OnSetCursor(window, hitTest, message);
}

// ---- The edits ----
// Each handler reads every edit first and writes them all back last, so an edit left empty or out of range
// shows its value again at once. The exchange's own writes send no notification that reaches these handlers.

void CSelColorDlg::OnChangeHue()
{
    UpdateData(TRUE);
    CClientDC dc(this);
    PaintField(dc);
    // Only the column moves, as the saturation is unchanged. It must be set before BuildBarBitmap,
    // which takes the hue from it.
    m_nCursorX = CrosshairX(m_hue);
    NewColourFromModel();
    UpdateHex();
    BuildBarBitmap();
    PaintCrosshair(dc);
    PaintBar(dc);
    PaintNewSwatch(dc);
    PaintMarker(dc);
    UpdateData(FALSE);
}

void CSelColorDlg::OnChangeSaturation()
{
    UpdateData(TRUE);
    CClientDC dc(this);
    PaintField(dc);
    // The counterpart of the hue handler: only the row moves, again before the bar is built.
    m_nCursorY = CrosshairY(m_saturation);
    NewColourFromModel();
    UpdateHex();
    BuildBarBitmap();
    PaintCrosshair(dc);
    PaintBar(dc);
    PaintNewSwatch(dc);
    PaintMarker(dc);
    UpdateData(FALSE);
}

void CSelColorDlg::OnChangeLuminance()
{
    UpdateData(TRUE);
    // Neither the crosshair nor the bar depends on luminance, so the field and bar need no
    // repainting.
    NewColourFromModel();
    UpdateHex();
    CClientDC dc(this);
    PaintNewSwatch(dc);
    PaintMarker(dc);
    UpdateData(FALSE);
}

void CSelColorDlg::OnChangeRGB()
{
    UpdateData(TRUE);
    CClientDC dc(this);
    PaintField(dc);
    // Here the typed red, green and blue rule and the model follows; they are not recomputed from
    // it, so rounding cannot alter what was typed.
    ModelFromNewColour();
    UpdateHex();
    BuildBarBitmap();
    PaintCrosshair(dc);
    PaintBar(dc);
    PaintNewSwatch(dc);
    PaintMarker(dc);
    UpdateData(FALSE);
}

void CSelColorDlg::OnChangeHex()
{
    UpdateData(TRUE);
    // Read as "%02X%02X%02X" reads it: the parts before the first that cannot be read are taken, the rest stay.
    unsigned int parts[3] = {m_newRed, m_newGreen, m_newBlue};
    // With blue at 0, "FF8" gives 255, 8 and the old 0, and the edit is then rewritten as
    // "FF0800".
    std::swscanf(static_cast<LPCWSTR>(m_strHex), L"%02X%02X%02X", &parts[0], &parts[1], &parts[2]);
    SetNewColor(static_cast<BYTE>(parts[0]), static_cast<BYTE>(parts[1]), static_cast<BYTE>(parts[2]));
    UpdateData(FALSE);
}

void CSelColorDlg::OnAddCustomColor()
{
    CCustomColorTable& table = AfxCustomColorTable();
    // Finds the last box that is not white. With boxes 0 to 4 filled k stops at 4 and box 5 is
    // next, which also finds the place after colours left by an earlier dialog. If the table is
    // wholly white, or box 19 is filled, m_nNextCustom stays as it was.
    int k = CCustomColorTable::count - 1;
    while (k >= 0 && table.GetColor(k) == white) --k;
    // A run of white boxes at the end that begins after box 0: the next box is its first.
    if (k + 1 < CCustomColorTable::count && k + 1 > 0) m_nNextCustom = static_cast<uint16_t>(k + 1);
    table.SetColor(m_nNextCustom, GetColor());
    // After box 19 the count starts again at 0, so a full table is overwritten from its beginning.
    m_nNextCustom = static_cast<uint16_t>(m_nNextCustom + 1 == CCustomColorTable::count ? 0 : m_nNextCustom + 1);
    CClientDC dc(this);
    PaintCustomBoxes(dc);
}

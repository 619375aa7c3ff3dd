#pragma once
// CToolBar: a control bar of buttons, each a command id with an image from
// the bar's bitmap, that sends its command to its owner when pressed.
//
// Layout, in the bar's client coordinates: the bar's border lines
// (CBRS_BORDER_* bits, one pixel each), then 2 pixels and the margins
// CreateEx was given; there the buttons stand in a row from the left, each
// the button size wide (23 x 22 at first; LoadToolBar makes it the image
// size plus 7 each way) and separators 8 pixels wide (or the width
// SetButtonInfo gives a separator as its image). The bar is as high as a
// button plus those gaps and borders; RepositionBars gives it its parent's
// width at the top (CBRS_ALIGN_TOP) or the bottom.
//
// Painting: the button face everywhere; top and left border lines in
// BTNHIGHLIGHT, bottom and right ones in BTNSHADOW. A button's image is
// centred in it, one pixel down and right while pressed or checked; pixels
// of RGB(192, 192, 192) in the bitmap are the face and are not drawn.
// - Normal: a raised frame (Draw3dRect BTNHIGHLIGHT / BTNSHADOW) unless the
//   bar is TBSTYLE_FLAT.
// - Pressed: a sunken frame (BTNSHADOW / BTNHIGHLIGHT).
// - Checked: a sunken frame around BTNHIGHLIGHT.
// - Disabled or indeterminate: the image's silhouette in BTNSHADOW (every
//   pixel that is not the face), on the face, without a frame. An
//   indeterminate button can still be pressed.
// - Separators of a flat bar: a BTNSHADOW column with a BTNHIGHLIGHT one
//   right of it at the separator's middle, 2 pixels short of its ends.
//
// Pressing: a left click released over the same enabled button, or the
// script line `click <command id>`, toggles a check button (TBBS_CHECKBOX;
// in a TBBS_CHECKGROUP the button is checked and the others of its group
// cleared), then sends WM_COMMAND with the command id (notification 0,
// lParam the bar) to the bar's owner, once.
//
// Tool tips (CBRS_TOOLTIPS, or EnableToolTips): the button under the mouse
// is the tool (its command id under the bar's window). Its text is asked of
// the bar's owner with the same TTN_NEEDTEXT notification; when the owner
// gives none, the text after the first '\n' of the command's string is
// taken. The tip shows in the bar's own tool-tip control when SetToolTips
// gave it one.
//
// Command state: OnUpdateCmdUI asks, for each button, the bar's own map and
// then the target (ON_UPDATE_COMMAND_UI): Enable sets TBBS_DISABLED;
// SetCheck(1) checks and SetCheck(2) makes the button indeterminate, both
// making it a check button; SetText does nothing. A button without any
// handler is disabled only when `disableIfNoHandler`.

#include <vector>

#include "platform/mfc/CDC.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CToolTipCtrl.h"

// The class of tool-bar windows.
inline constexpr LPCWSTR TOOLBARCLASSNAME = L"ToolbarWindow32";

// Control styles (CreateEx's first argument).
constexpr DWORD TBSTYLE_TOOLTIPS = 0x0100;
constexpr DWORD TBSTYLE_FLAT = 0x0800; // buttons without frames until pressed

// A button's style word: its kind in the low word, its state in the high word.
constexpr UINT TBBS_BUTTON = 0x0000;
constexpr UINT TBBS_SEPARATOR = 0x0001;
constexpr UINT TBBS_CHECKBOX = 0x0002;
constexpr UINT TBBS_GROUP = 0x0004;
constexpr UINT TBBS_CHECKGROUP = TBBS_GROUP | TBBS_CHECKBOX;
constexpr UINT TBBS_CHECKED = 0x00010000;
constexpr UINT TBBS_PRESSED = 0x00020000;
constexpr UINT TBBS_DISABLED = 0x00040000;
constexpr UINT TBBS_HIDDEN = 0x00080000;
constexpr UINT TBBS_INDETERMINATE = 0x00100000;

class CToolBar : public CControlBar {
    DECLARE_DYNAMIC(CToolBar)
public:
    CToolBar();
    ~CToolBar() override;

    // Makes the bar as a child of `parent` with the id; the CBRS_* bits of `style` become the bar's style
    // (CBRS_ALIGN_TOP when none aligns it). FALSE on failure.
    virtual BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT id = AFX_IDW_TOOLBAR);
    virtual BOOL CreateEx(CWnd* parent, DWORD controlStyle = TBSTYLE_FLAT,
                          DWORD style = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, CRect margins = CRect(0, 0, 0, 0),
                          UINT id = AFX_IDW_TOOLBAR);
    // The tool bar resource `id` (current module, else the host's): its image size, its bitmap and its buttons
    // in place of the bar's own. FALSE, the bar unchanged, when either is missing or the bitmap unreadable.
    BOOL LoadToolBar(UINT id);
    // The images only, from bitmap resource `id`.
    BOOL LoadBitmap(UINT id);
    // One button per id (ID_SEPARATOR: a separator), the images numbered in order over the buttons; with no
    // ids, `count` separators to fill in with SetButtonInfo.
    BOOL SetButtons(const UINT* ids, int count);
    void SetSizes(SIZE button, SIZE image);
    CSize GetButtonSize() const { return m_button; }
    CSize GetImageSize() const { return m_image; }

    int GetCount() const { return static_cast<int>(m_buttons.size()); }
    int CommandToIndex(UINT id) const;
    UINT GetItemID(int index) const;
    // The button's rectangle in the bar's client coordinates (empty for a hidden one or a bad index).
    virtual void GetItemRect(int index, LPRECT rect) const;
    UINT GetButtonStyle(int index) const;
    void SetButtonStyle(int index, UINT style);
    void GetButtonInfo(int index, UINT& id, UINT& style, int& image) const;
    void SetButtonInfo(int index, UINT id, UINT style, int image);

    void SetToolTips(CToolTipCtrl* tips) { m_toolTips = tips; }
    CToolTipCtrl* GetToolTips() const { return m_toolTips; }

    void OnUpdateCmdUI(CCmdTarget* target, BOOL disableIfNoHandler) override;
    INT_PTR OnToolHitTest(CPoint point, TOOLINFO* info) const override;
    int BarHeight() const override;

protected:
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    LRESULT OnUserAction(WPARAM wParam, LPARAM lParam);
    BOOL OnToolTipText(UINT id, NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    struct Button {
        UINT id;
        UINT style; // TBBS_*
        int image;  // index into the bitmap; a separator's width
    };
    int HitButton(CPoint point) const;
    // Checks or clears as a click does, then sends the command to the owner.
    void Press(int index);
    void DrawButton(CDC& dc, int index);
    bool ReadBitmap(UINT id);

    std::vector<Button> m_buttons;
    CSize m_button{23, 22};
    CSize m_image{16, 15};
    CRect m_margins;
    DWORD m_controlStyle = 0;
    std::vector<COLORREF> m_pixels; // the bitmap's pixels, rows from the top
    CSize m_bitmapSize;
    int m_pressed = -1; // the button the left button went down on
    CToolTipCtrl* m_toolTips = nullptr;
};

#pragma once
// The host's dialog pieces that the browser's pages are built on:
//
// CRhinoUiDialogItemResizer keeps a dialog's controls anchored to its edges
// as it is resized. Each control is added with anchor flags: a control held
// at both left and right grows with the width, one held at the right only
// keeps its distance to the right edge, and likewise top and bottom.
//
// CRhinoUiTabCtrlPage is a page of a tab control: a child dialog made from a
// template, whose WM_SIZE its item resizer follows.

#include <vector>

#include "platform/mfc/CDialog.h"

class CRhinoUiDialogItemResizer {
public:
    enum : UINT {
        anchor_left = 1,   // keeps its distance to the left edge
        anchor_right = 2,  // keeps its distance to the right edge (with anchor_left: grows)
        anchor_top = 4,    // keeps its distance to the top edge
        anchor_bottom = 8, // keeps its distance to the bottom edge (with anchor_top: grows)
    };

    // Notes where control `id` of `dialog` stands now against the dialog's client edges; FALSE when the
    // dialog has no such control.
    BOOL Add(CWnd* dialog, UINT id, UINT flags);
    // Moves every noted control of `dialog` for a client area of cx by cy.
    void Resize(CWnd* dialog, int cx, int cy);
    int Count() const { return static_cast<int>(m_items.size()); }

private:
    struct Item {
        UINT id;
        UINT flags;
        RECT margins; // distances of the control's sides to the client's left, top, right and bottom edges
        SIZE size;
    };
    std::vector<Item> m_items;
};

class CRhinoUiTabCtrlPage : public CDialog {
    DECLARE_DYNAMIC(CRhinoUiTabCtrlPage)
public:
    explicit CRhinoUiTabCtrlPage(UINT templateId, CWnd* parent = nullptr);
    ~CRhinoUiTabCtrlPage() override;

    // Makes the page's window, a child of `parent`, from the page's template; FALSE on failure.
    BOOL CreatePage(CWnd* parent);
    // The controls follow the page's size.
    void OnSize(UINT type, int cx, int cy);

    CRhinoUiDialogItemResizer m_Resize;

    DECLARE_MESSAGE_MAP()
};

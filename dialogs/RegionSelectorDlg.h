#pragma once
// The region list of the dialog library: a modeless dialog listing one row
// "Region" per selected curve of the model database, opened at the mouse
// cursor. Nothing in the plug-in opens it.
//
// Its owner may keep a pointer to the open selector (CRegionSelectorOwner);
// the selector clears that pointer when its window is destroyed. The object
// itself stays its creator's to delete.

#include <cstdint>

#include "platform/mfc/CListCtrl.h"
#include "platform/rhino/CRhinoDialog.h"
#include "platform/rhino/CRhinoGet.h"
#include "resources/dialog_templates.h"

class CRegionSelectorDlg;

// The title of the list's column.
constexpr UINT IDS_REGIONS = 62594;

// A window that keeps the open selector; mixed into the owner's class.
class CRegionSelectorOwner {
public:
    virtual ~CRegionSelectorOwner() = default;
    CRegionSelectorDlg* m_pRegionSelector = nullptr; // the open selector; cleared when its window goes
};

class CRegionSelectorDlg : public CRhinoDialog {
public:
    enum { IDD = IDD_REGION_SELECTOR };
    // The id and period of the timer started when the dialog opens.
    enum : UINT_PTR { timerId = 201 };
    enum : UINT { timerPeriod = 200 };

    explicit CRegionSelectorDlg(CWnd* parent);
    ~CRegionSelectorDlg() override;

    // The list's styles, column and rows; the dialog's corner at the cursor; the timer; the busy state.
    BOOL OnInitDialog() override;
    // The busy state left, the window destroyed.
    void OnOK() override;

    CWnd* m_pParent;            // the owner; not owned
    int32_t m_nState = 0;       // kept for derived dialogs; nothing reads it here
    CRhinoGetObject m_getObject; // lives as long as the dialog
    CListCtrl m_list;

protected:
    void OnTimer(UINT_PTR id);
    void OnClose();
    void OnDestroy();
    void OnSize(UINT type, int cx, int cy);
    BOOL OnToolTipText(UINT id, NMHDR* header, LRESULT* result);
    void OnIgnoredCommand();
    DECLARE_MESSAGE_MAP()
};

#pragma once
// CSTabCtrl: a tab control that lays ordinary dialog controls out on its
// tabs. Each control is attached to one tab or more; whenever a tab is
// selected, by the user or by SetCurSel, the controls of every tab are
// disabled and hidden and those of the selected tab enabled and shown.
// Enabling or disabling the tab control does the same to the controls of
// every tab, the hidden ones too, until the next selection.
//
// The control keeps a page per tab that has controls, a list of the
// controls (not owned); the pages are its own and go with its window.

#include "platform/mfc/CList.h"
#include "platform/mfc/CMap.h"
#include "platform/mfc/CTabCtrl.h"

class CSTabCtrl : public CTabCtrl {
    DECLARE_DYNAMIC(CSTabCtrl)
public:
    // The controls of one tab, in the order attached; not owned.
    class CSTabPage : public CList<CWnd*, CWnd*> {
    public:
        CSTabPage() : CList<CWnd*, CWnd*>(10) {}
    };
    // Tab index to its page; owns the pages.
    class CPageToControlsMap : public CMap<int, int, CSTabPage*, CSTabPage*> {
    public:
        CPageToControlsMap() : CMap<int, int, CSTabPage*, CSTabPage*>(10) {}
    };

    CSTabCtrl();
    ~CSTabCtrl() override;

    // Adds the control to the tab's page and hides it; FALSE (nothing changed) for a tab the control has not.
    virtual BOOL AttachControlToTab(CWnd* control, int tab);
    // Selects the tab and lays out the controls as a user's selection does, even for the current tab; the
    // previous selection.
    virtual int SetCurSel(int tab);
    // The tab whose controls are shown; -1 before the first selection.
    int GetCurrentTab() const { return m_currentTab; }

    BOOL OnSelChange(NMHDR* header, LRESULT* result);
    void OnEnable(BOOL enable);
    int OnCreate(LPCREATESTRUCTW create);
    void OnDestroy();

protected:
    int m_currentTab = -1;      // the tab whose controls are shown; -1 before the first selection
    CPageToControlsMap m_pages; // tab index to its page; owned

    DECLARE_MESSAGE_MAP()

private:
    // Deletes every page and empties the map.
    void DeletePages();
    // Calls `act` on every control of the tab's page; nothing for a tab without one.
    template <typename Act>
    void ForControls(int tab, Act act);
};

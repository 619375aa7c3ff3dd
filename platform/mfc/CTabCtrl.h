/*
 * Drives a native tab control through TCM_ messages, so the tabs, the selection and the focus live
 * in the control's window and not in this object. The inline item methods only convert arguments
 * and results around one message. The image list is the exception: its handle goes to the control,
 * while the wrapper's pointer is kept here for GetImageList.
 */
#pragma once
// CTabCtrl: a row of tabs, one selected.

#include <utility>

#include "platform/mfc/CImageList.h"
#include "platform/mfc/CWnd.h"

class CTabCtrl : public CWnd {
    DECLARE_DYNAMIC(CTabCtrl)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    LONG InsertItem(int index, LPCWSTR caption);
    LONG InsertItem(int index, TCITEMW* item)
    {
        return static_cast<LONG>(
            SendMessage(TCM_INSERTITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item)));
    }
    BOOL DeleteItem(int index) { return static_cast<BOOL>(SendMessage(TCM_DELETEITEM, static_cast<WPARAM>(index))); }
    BOOL DeleteAllItems() { return static_cast<BOOL>(SendMessage(TCM_DELETEALLITEMS)); }
    int GetItemCount() const { return static_cast<int>(SendMessage(TCM_GETITEMCOUNT)); }
    int GetCurSel() const { return static_cast<int>(SendMessage(TCM_GETCURSEL)); }
    // Returns the index selected before, or -1 when no tab was selected.
    int SetCurSel(int index) { return static_cast<int>(SendMessage(TCM_SETCURSEL, static_cast<WPARAM>(index))); }
    int GetCurFocus() const { return static_cast<int>(SendMessage(TCM_GETCURFOCUS)); }
    void SetCurFocus(int index) { SendMessage(TCM_SETCURFOCUS, static_cast<WPARAM>(index)); }
    BOOL GetItem(int index, TCITEMW* item) const
    {
        return static_cast<BOOL>(SendMessage(TCM_GETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item)));
    }
    BOOL SetItem(int index, TCITEMW* item)
    {
        return static_cast<BOOL>(SendMessage(TCM_SETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item)));
    }
    BOOL GetItemRect(int index, LPRECT rect) const
    {
        return static_cast<BOOL>(
            SendMessage(TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)));
    }
    // Changes `rect` in place: TRUE turns a display area into the window rectangle around it,
    // FALSE does the reverse.
    void AdjustRect(BOOL larger, LPRECT rect) { SendMessage(TCM_ADJUSTRECT, larger, reinterpret_cast<LPARAM>(rect)); }
    int GetRowCount() const { return static_cast<int>(SendMessage(TCM_GETROWCOUNT)); }
    // The tabs' pictures (not owned: the list outlives the control); the list given before.
    CImageList* SetImageList(CImageList* images)
    {
        // A null list sends a null handle, which takes the pictures off the tabs.
        SendMessage(TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images != nullptr ? images->GetSafeHandle() : nullptr));
        return std::exchange(m_images, images);
    }
    CImageList* GetImageList() const { return m_images; }

private:
    // Null until SetImageList is first given a list.
    CImageList* m_images = nullptr;
};

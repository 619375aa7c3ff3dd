#pragma once
// CApplyOnlyPropSheet: a property sheet that adds nothing but its run-time
// class; its window is made through the plain window creation.

#include "platform/mfc/CPropertyPage.h"

class CApplyOnlyPropSheet : public CPropertySheet {
    DECLARE_DYNAMIC(CApplyOnlyPropSheet)
public:
    explicit CApplyOnlyPropSheet(UINT captionId, CWnd* parent = nullptr, UINT selectPage = 0);
    explicit CApplyOnlyPropSheet(LPCWSTR caption, CWnd* parent = nullptr, UINT selectPage = 0);
    ~CApplyOnlyPropSheet() override;

    using CPropertySheet::Create;
    // The window's creation as any window's (CWnd::Create).
    BOOL Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                CCreateContext* context = nullptr) override;

protected:
    DECLARE_MESSAGE_MAP()
};

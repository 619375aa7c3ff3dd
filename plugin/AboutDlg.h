#pragma once
// CAboutDlg: the About box (template 100) that the plug-in menu's About item
// runs modally. It shows the splash picture (bitmap 596) and the product
// version read from the version record of the plug-in's resource module,
// "Product Version 1,0,0,0". Any click into it closes it.

#include "platform/mfc/CDC.h"
#include "platform/mfc/CDialog.h"

class CAboutDlg : public CDialog {
public:
    explicit CAboutDlg(CWnd* parent = nullptr);
    ~CAboutDlg() override;

    // Shows the picture and the version; false (no text set) when bitmap 596 cannot be loaded. A module without a
    // version record leaves the version field empty.
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* exchange) override;
    void OnOK() override;

    // The text of the version field for a version record, "Product Version 1,0,0,0"; empty when the file has no
    // record.
    static CString ProductVersionText(LPCWSTR fileName);

protected:
    void OnPictureClicked();
    void OnLButtonDown(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    CBitmap m_picture; // bitmap 596 while the dialog exists
};

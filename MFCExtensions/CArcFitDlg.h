#pragma once
// CArcFitDlg: a modal dialog asking how traced contours are fitted with arcs:
// a tolerance, the smallest and largest radius of a fitted arc, and three
// options (fit arcs, keep straight lines, close small gaps). Its caller sets
// the values before DoModal and reads them after IDOK. Help (the button or
// F1) opens the plug-in's help at the dialog's own context, 292.

#include "platform/mfc/CDialog.h"
#include "resources/dialog_templates.h"

class CArcFitDlg : public CDialog {
public:
    enum { IDD = IDD_ARC_FIT };

    explicit CArcFitDlg(CWnd* parent = nullptr);
    ~CArcFitDlg() override;

    double m_tolerance = 0;  // edit 1293
    double m_minRadius = 0;  // edit 1292
    double m_maxRadius = 0;  // edit 1291
    BOOL m_fitArcs = FALSE;  // check box 1288
    BOOL m_keepLines = FALSE; // check box 1049
    BOOL m_closeGaps = FALSE; // check box 1050

protected:
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    // The Help button.
    void OnHelp();
    // The maximum radius edited: nothing to follow.
    void OnChangeMaxRadius();
    // F1: the help; TRUE.
    LRESULT OnHelpInfo(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void ShowHelp();
};

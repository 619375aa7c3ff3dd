#pragma once
// The preferences dialog: the ten display and export settings of the command
// handler. The handler copies its settings into the members before DoModal
// and copies them back only after IDOK. While the dialog is open, a change of
// a colour, of the base height or of the display type recolours the current
// operation's project at once, so that the views show it; Cancel puts the
// project's colours back as they were when the dialog opened, so that the
// display agrees with the settings kept. Everything runs on the interface
// thread, where the views read the colours; the dialog is modal, so no
// regeneration runs beside it.

#include "MFCExtensions/CColorButton.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CSpinButtonCtrl.h"
#include "resources/dialog_templates.h"

class CKestrovaOptionsDlg : public CDialog {
public:
    enum { IDD = IDD_KESTROVA_OPTIONS };

    explicit CKestrovaOptionsDlg(CWnd* parent = nullptr);
    ~CKestrovaOptionsDlg() override;

    // With a current operation: its project's display colours from the dialog's colours, base height and
    // display type, then a redraw of the browser (hint 0). Nothing without a current operation.
    void ApplyToCurrentProject();
    // Edit 1675, spin 1334, button 6047 and labels 6054 and 6055 enabled exactly for display type 1.
    void EnableBaseControls();
    // The decimation edits and their spins enabled exactly while the decimate flag is set.
    void EnableDecimationControls();

    CSpinButtonCtrl m_spinBaseHeight;
    CColorButton m_btnBaseColor;
    CColorButton m_btnReliefColor;
    int m_bRegenOnLoad = 0;
    double m_dBaseHeight = 0.0; // heights whose absolute value is at or below it take the base colour
    int m_nDisplayType = 0;     // 0 relief colour only, 1 relief and base colours
    int m_bMeshWithBase = 0;
    int m_bDecimate = 0;
    float m_fAspectRatio = 0.25f;
    float m_fLimitingLength = 0.5f;
    float m_fChordalDeviation = 0.001f;
    COLORREF m_crBase = 0;
    COLORREF m_crRelief = 0;

protected:
    void DoDataExchange(CDataExchange* exchange) override;
    // The colour buttons, the enabled states, the place beside the browser (else the main window).
    BOOL OnInitDialog() override;
    // The settings stay as they were; the project's colours go back to those the dialog opened with.
    void OnCancel() override;

    void OnReliefColor();
    void OnBaseColor();
    void OnChangeBaseHeight();
    void OnDeltaPosBaseHeight(NMHDR* header, LRESULT* result);
    void OnDisplayType();
    void OnDecimate();
    void OnDeltaPosAspectRatio(NMHDR* header, LRESULT* result);
    void OnDeltaPosLimitingLength(NMHDR* header, LRESULT* result);
    void OnDeltaPosChordalDeviation(NMHDR* header, LRESULT* result);
    void OnHelp();
    DECLARE_MESSAGE_MAP()

private:
    // The colour picker on `colour`; on OK the new colour is kept, shown on the button and applied.
    void PickColour(COLORREF& colour, CColorButton& button, UINT id);
    // Reads the controls; false (nothing stepped) when one of them holds no number.
    bool ReadForStep(LRESULT* result);

    // What the project was coloured with when the dialog opened, and whether it has been recoloured since.
    COLORREF m_crStartBase = 0;
    COLORREF m_crStartRelief = 0;
    double m_dStartBaseHeight = 0.0;
    int m_nStartDisplayType = 0;
    bool m_bRecoloured = false;
};

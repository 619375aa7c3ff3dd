#pragma once
// A small modal dialog asking for an X and a Y value, each with an up-down
// control that steps the value by 0.1. Its caller fills X and Y before
// DoModal and reads them back after IDOK.

#include "platform/mfc/CDialog.h"
#include "resources/dialog_templates.h"

class CEnterCoords : public CDialog {
public:
    enum { IDD = IDD_ENTER_COORDS };

    explicit CEnterCoords(CWnd* parent = nullptr);

    double m_x = 0.0;
    double m_y = 0.0;

protected:
    // X with the X edit, Y with the Y edit, as floating-point text.
    void DoDataExchange(CDataExchange* exchange) override;
    // The up arrow (a negative delta, the control's range running from 100 down to 0) adds 0.1, any other
    // delta takes 0.1 away; the step starts from what the edits show.
    void OnDeltaPosX(NMHDR* header, LRESULT* result);
    void OnDeltaPosY(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    void Step(double& value, const NMHDR* header, LRESULT* result);
};

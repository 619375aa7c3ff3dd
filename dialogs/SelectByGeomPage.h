#pragma once
// The select-by-diameter page of the dialog library: an inner and an outer
// diameter, each typed, stepped with its arrows or picked from a circle or arc
// in the host; OK selects in the host every model curve whose radius lies
// between half of each, widened by the kernel tolerance. The diameters are
// remembered for the next opening while the process runs. Nothing in the
// plug-in opens the page.

#include "platform/mfc/CButton.h"
#include "platform/mfc/CImageList.h"
#include "platform/mfc/CPropertyPage.h"
#include "resources/dialog_templates.h"
#include "resources/pictures.h"

class CDlgSingleSelectCmd;

class CSelectByGeomPage : public CPropertyPage {
public:
    enum { IDD = IDD_SELECT_BY_GEOM };

    // Template 535; no picks; both diameters 0.
    CSelectByGeomPage();
    ~CSelectByGeomPage() override;

    // The last diameters OK took, for the next opening; 0 until then.
    static double s_dLastInnerDiameter;
    static double s_dLastOuterDiameter;

    // The pick buttons' picture; the remembered diameters; the work curves rebuilt at the kernel tolerance.
    BOOL OnInitDialog() override;
    // The controls read; the model curves with a radius between inner / 2 and outer / 2 (each widened by the
    // kernel tolerance of slot 7) selected in the host; hint 0; the diameters remembered.
    void OnOK() override;

    CDlgSingleSelectCmd* m_pInnerPick = nullptr; // the running pick of the inner diameter
    CDlgSingleSelectCmd* m_pOuterPick = nullptr; // the running pick of the outer diameter
    float m_fStep = 0.2f;                        // what one arrow click changes
    CButton m_btnOuterPick;
    CButton m_btnInnerPick;
    float m_fOuterDiameter = 0.0f;
    float m_fInnerDiameter = 0.0f;

protected:
    void DoDataExchange(CDataExchange* exchange) override;
    void OnInnerPick();
    void OnOuterPick();
    // Up (a negative delta) adds the step; down takes it away, not below 0.
    void OnDeltaPosInner(NMHDR* header, LRESULT* result);
    // Up adds the step; down takes it away, not below the inner diameter.
    void OnDeltaPosOuter(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    // A pick in the host through `command`: the first picked curve's diameter into `diameter`.
    void Pick(CDlgSingleSelectCmd*& command, float& diameter);

    CImageList m_images;
    HICON m_hPickIcon = nullptr; // the buttons' icon; destroyed with the page
};

#include "MFCExtensions/CEnterCoords.h"

#include "platform/mfc/CDataExchange.h"
#include "platform/win32/controls.h"

BEGIN_MESSAGE_MAP(CEnterCoords, CDialog)
ON_NOTIFY(UDN_DELTAPOS, IDC_ENTER_COORDS_X_SPIN, OnDeltaPosX)
ON_NOTIFY(UDN_DELTAPOS, IDC_ENTER_COORDS_Y_SPIN, OnDeltaPosY)
END_MESSAGE_MAP()

CEnterCoords::CEnterCoords(CWnd* parent) : CDialog(IDD, parent) {}

void CEnterCoords::DoDataExchange(CDataExchange* exchange)
{
    CDialog::DoDataExchange(exchange);
    DDX_Text(exchange, IDC_ENTER_COORDS_X, m_x);
    DDX_Text(exchange, IDC_ENTER_COORDS_Y, m_y);
}

void CEnterCoords::OnDeltaPosX(NMHDR* header, LRESULT* result) { Step(m_x, header, result); }

void CEnterCoords::OnDeltaPosY(NMHDR* header, LRESULT* result) { Step(m_y, header, result); }

void CEnterCoords::Step(double& value, const NMHDR* header, LRESULT* result)
{
    const auto* change = reinterpret_cast<const NMUPDOWN*>(header);
    // A value typed but not yet read is the one stepped. Text that is no number keeps both values and the
    // edits as they are (the exchange has said why), rather than overwriting what was typed.
    if (!UpdateData(TRUE)) {
        *result = 0;
        return;
    }
    value += change->iDelta < 0 ? 0.1 : -0.1;
    UpdateData(FALSE);
    *result = 0;
}

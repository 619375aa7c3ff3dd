#pragma once
// Data exchange between a dialog's controls and its members (DDX_*), and the
// checks of the values read (DDV_*).
//
// Saving (reading controls into members), a text that is not a number of the
// member's kind, or a value outside its range, shows the framework's message
// (a message box), puts the focus on the control (selecting an edit's text)
// and stops the exchange: the member keeps its old value. Writing (members
// into controls) sets a control's text only when it changes. Numbers are read
// and written in the C locale: a point before decimals, whatever the user's
// locale; non-finite numbers (infinities, NaN) are refused.

#include "platform/mfc/CString.h"
#include "platform/win32/windows.h"

class CWnd;

class CDataExchange {
public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate);

    // The control `id` of the dialog, remembered as the one a failure points at; throws CInvalidArgException
    // when the dialog has no such control.
    HWND PrepareCtrl(int id);
    // The same for an edit: a failure also selects its text.
    HWND PrepareEditCtrl(int id);
    // Stops the exchange after a failure the user has been told of: focus to the last control, CUserException.
    [[noreturn]] void Fail();

    BOOL m_bSaveAndValidate; // TRUE: controls into members
    CWnd* m_pDlgWnd;
    HWND m_idLastControl = nullptr;
    BOOL m_bEditLastControl = FALSE;
};

// Attaches `control` to the dialog's control `id` (once).
void DDX_Control(CDataExchange* exchange, int id, CWnd& control);
// A control's text as text or as a number.
void DDX_Text(CDataExchange* exchange, int id, CString& value);
void DDX_Text(CDataExchange* exchange, int id, int& value);
void DDX_Text(CDataExchange* exchange, int id, UINT& value);
void DDX_Text(CDataExchange* exchange, int id, BYTE& value);
void DDX_Text(CDataExchange* exchange, int id, short& value);
void DDX_Text(CDataExchange* exchange, int id, double& value);
void DDX_Text(CDataExchange* exchange, int id, float& value);
// A check box's state (0, 1, 2).
void DDX_Check(CDataExchange* exchange, int id, int& value);
// The index of the checked radio button of the group starting with control `id`; -1 for none.
void DDX_Radio(CDataExchange* exchange, int id, int& value);
// A combo box's selection index, or its text (the entry starting with it, else the text itself).
void DDX_CBIndex(CDataExchange* exchange, int id, int& value);
void DDX_CBString(CDataExchange* exchange, int id, CString& value);
void DDX_CBStringExact(CDataExchange* exchange, int id, CString& value);
// A list box's selection index, or its selected entry's text.
void DDX_LBIndex(CDataExchange* exchange, int id, int& value);
void DDX_LBString(CDataExchange* exchange, int id, CString& value);
// A slider's position.
void DDX_Slider(CDataExchange* exchange, int id, int& value);

// Checks, when saving, that the value just read lies in the range (or the text is short enough).
void DDV_MinMaxInt(CDataExchange* exchange, int value, int minimum, int maximum);
void DDV_MinMaxUInt(CDataExchange* exchange, UINT value, UINT minimum, UINT maximum);
void DDV_MinMaxLong(CDataExchange* exchange, LONG value, LONG minimum, LONG maximum);
void DDV_MinMaxDouble(CDataExchange* exchange, const double& value, double minimum, double maximum);
void DDV_MinMaxFloat(CDataExchange* exchange, const float& value, float minimum, float maximum);
void DDV_MaxChars(CDataExchange* exchange, const CString& value, int count);

// One control read back without the others' exchange and without a message: its text as DDX_Text reads it.
// FALSE, `value` unchanged, when the dialog has no such control or the text is no number of the kind.
BOOL AfxReadDlgItemNumber(HWND dialog, int id, double* value);
BOOL AfxReadDlgItemNumber(HWND dialog, int id, UINT* value);

// The framework's message ids for the data exchange.
constexpr UINT AFX_IDP_PARSE_INT = 61712;
constexpr UINT AFX_IDP_PARSE_REAL = 61713;
constexpr UINT AFX_IDP_PARSE_INT_RANGE = 61714;
constexpr UINT AFX_IDP_PARSE_REAL_RANGE = 61715;
constexpr UINT AFX_IDP_PARSE_STRING_SIZE = 61716;
constexpr UINT AFX_IDP_PARSE_RADIO_BUTTON = 61717;
constexpr UINT AFX_IDP_PARSE_BYTE = 61718;
constexpr UINT AFX_IDP_PARSE_UINT = 61719;
constexpr UINT AFX_IDS_IDLEMESSAGE = 57345;

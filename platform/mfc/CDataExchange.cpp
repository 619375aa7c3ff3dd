/*
 * Moves values between a dialog's controls and variables, in the direction m_bSaveAndValidate
 * gives: true reads the controls, false fills them. The DDX functions find their control through
 * PrepareCtrl or PrepareEditCtrl, which also record it as the last one. The DDV functions check a
 * value already read, and a refusal shows a message, returns the focus to that last control and
 * throws. A DDV call must therefore come straight after the DDX call for its control. The throw
 * ends the exchange midway: variables read before it keep their new values, and later ones stay
 * untouched.
 */
#include "platform/mfc/CDataExchange.h"

#include <locale.h>

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cwchar>
#include <cwctype>
#include <limits>
#include <string>
#include <utility>

#include "platform/mfc/CException.h"
#include "platform/mfc/CWnd.h"
#include "platform/mfc/afx_message_box.h"

namespace {

// Made on the first call and kept for the life of the program. Real numbers go through it so that
// the decimal point is "." whatever locale the program runs in.
locale_t CLocale()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

CString TextOf(HWND control)
{
    CString text;
    CWnd::FromHandle(control)->GetWindowText(text);
    return text;
}

// Sets a control's text only when it changes, so that writing the same value causes no notification.
void SetTextIfChanged(HWND control, LPCWSTR text)
{
    if (TextOf(control) != text) ::SetWindowTextW(control, text);
}

// The terminating null is not a blank, so the loop stops at the end of the text.
const wchar_t* SkipBlanks(const wchar_t* p)
{
    while (std::iswspace(static_cast<wint_t>(*p))) ++p;
    return p;
}

// An integer that fills the text (blanks around it allowed); false when there is none or it does not fit.
bool ParseInteger(const CString& text, bool allowMinus, long long minimum, long long maximum, long long* out)
{
    const wchar_t* p = SkipBlanks(text.GetString());
    // wcstoll would accept a minus, so unsigned fields refuse it here, even in "-0".
    if (*p == L'-' && !allowMinus) return false;
    // A digit must follow at once or after one sign, since wcstoll gives 0 for a text without
    // digits and skips blanks by itself. "+5" passes; "", "-" and "+ 5" do not.
    if (!(std::iswdigit(static_cast<wint_t>(*p)) ||
          ((*p == L'-' || *p == L'+') && std::iswdigit(static_cast<wint_t>(p[1])))))
        return false;
    wchar_t* end = nullptr;
    // wcstoll sets errno on overflow but does not clear it on success, so an old ERANGE would
    // refuse a good number.
    errno = 0;
    const long long value = std::wcstoll(p, &end, 10);
    // "12 " passes because only blanks follow the digits, while "12x" stops at the x and fails. On
    // failure `out` is not written.
    if (errno == ERANGE || *SkipBlanks(end) != L'\0' || value < minimum || value > maximum) return false;
    *out = value;
    return true;
}

// A finite number in the C locale that fills the text (blanks around it allowed).
bool ParseReal(const CString& text, double maximumMagnitude, double* out)
{
    const wchar_t* p = SkipBlanks(text.GetString());
    if (*p == L'\0') return false;
    wchar_t* end = nullptr;
    errno = 0;
    const double value = wcstod_l(p, &end, CLocale());
    // An overflow yields infinity, which isfinite refuses along with the texts "inf" and "nan".
    // "1,5" stops at the comma and fails. The magnitude limit serves float: 1e39 is a good double
    // but beyond the largest float, about 3.4e38.
    if (end == p || *SkipBlanks(end) != L'\0' || !std::isfinite(value) || std::fabs(value) > maximumMagnitude)
        return false;
    *out = value;
    return true;
}

CString FormatNumber(double value, int digits)
{
    // %g drops trailing zeros and turns to an exponent for large or tiny values: with 15 digits,
    // 0.1 gives "0.1" and 1e20 gives "1e+20". Both digit counts used here fit the buffer with room
    // to spare.
    wchar_t buffer[64];
    // swprintf takes its decimal point from the current locale. uselocale changes it for this
    // thread alone, and the old one must be back before returning.
    const locale_t old = uselocale(CLocale());
    std::swprintf(buffer, 64, L"%.*g", digits, value);
    uselocale(old);
    return buffer;
}

// Shows message `id` with %1 and %2 replaced, then fails the exchange.
[[noreturn]] void Refuse(CDataExchange* exchange, UINT id, LPCWSTR first = nullptr, LPCWSTR second = nullptr)
{
    LPCWSTR pattern = AfxFindString(id);
    std::wstring text = pattern != nullptr ? pattern : L"";
    // Only the first occurrence of each mark is replaced, and a null argument leaves its mark in
    // the text. With "1" and "10", a pattern "%1 to %2" becomes "1 to 10".
    for (auto [key, value] : {std::pair{L"%1", first}, std::pair{L"%2", second}}) {
        const std::size_t at = text.find(key);
        if (at != std::wstring::npos && value != nullptr) text.replace(at, 2, value);
    }
    // The box comes before Fail, which throws: in the other order it would never appear. The focus
    // is thus set after the box has closed.
    AfxMessageBox(text.c_str(), MB_OK | MB_ICONEXCLAMATION, id);
    exchange->Fail();
}

// Serves the integer overloads of DDX_Text; the limits come from the variable's own type, so 256
// is refused for a BYTE and 40000 for a short.
template <typename Integer>
void ExchangeInteger(CDataExchange* exchange, int id, Integer& value, bool allowMinus, UINT messageId)
{
    HWND control = exchange->PrepareEditCtrl(id);
    if (exchange->m_bSaveAndValidate) {
        long long parsed = 0;
        const long long minimum = allowMinus ? static_cast<long long>(std::numeric_limits<Integer>::min()) : 0;
        // Refuse does not return, so a refused text leaves `value` as it was.
        if (!ParseInteger(TextOf(control), allowMinus, minimum, std::numeric_limits<Integer>::max(), &parsed))
            Refuse(exchange, messageId);
        value = static_cast<Integer>(parsed);
    } else {
        // A BYTE is promoted to int here, so 65 is shown as "65" and not as a letter.
        SetTextIfChanged(control, std::to_wstring(value).c_str());
    }
}

template <typename Real>
void ExchangeReal(CDataExchange* exchange, int id, Real& value, int digits)
{
    HWND control = exchange->PrepareEditCtrl(id);
    if (exchange->m_bSaveAndValidate) {
        double parsed = 0;
        // Limiting the magnitude to the target type's largest value keeps the cast below from
        // overflowing a float.
        if (!ParseReal(TextOf(control), std::numeric_limits<Real>::max(), &parsed))
            Refuse(exchange, AFX_IDP_PARSE_REAL);
        value = static_cast<Real>(parsed);
    } else {
        SetTextIfChanged(control, FormatNumber(value, digits));
    }
}

template <typename Value>
void CheckRange(CDataExchange* exchange, Value value, Value minimum, Value maximum, UINT messageId,
                CString (*format)(Value))
{
    // Filling the controls checks nothing, so a variable out of range is still shown. Both limits
    // are allowed: with 1 and 10, 10 passes and 11 is refused with both limits in the message.
    if (!exchange->m_bSaveAndValidate || (value >= minimum && value <= maximum)) return;
    Refuse(exchange, messageId, format(minimum), format(maximum));
}

CString FormatLong(long long value) { return CString(std::to_wstring(value).c_str()); }
CString FormatUnsigned(unsigned long long value) { return CString(std::to_wstring(value).c_str()); }
CString FormatDouble(double value) { return FormatNumber(value, DBL_DIG); }
CString FormatFloat(float value) { return FormatNumber(value, FLT_DIG); }

} // namespace

CDataExchange::CDataExchange(CWnd* dialog, BOOL saveAndValidate)
    : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog)
{
}

HWND CDataExchange::PrepareCtrl(int id)
{
    HWND control = ::GetDlgItem(m_pDlgWnd->GetSafeHwnd(), id);
    // A missing control means the dialog and the code disagree, so this throws a different
    // exception from the one for refused input.
    if (control == nullptr) AfxThrowInvalidArgException();
    // Despite its name, this holds the control's window handle, not its id.
    m_idLastControl = control;
    m_bEditLastControl = FALSE;
    return control;
}

HWND CDataExchange::PrepareEditCtrl(int id)
{
    HWND control = PrepareCtrl(id);
    // Must follow PrepareCtrl, which clears the mark.
    m_bEditLastControl = TRUE;
    return control;
}

void CDataExchange::Fail()
{
    // The handle is tested again because the window may have gone since it was recorded.
    if (m_idLastControl != nullptr && ::IsWindow(m_idLastControl)) {
        ::SetFocus(m_idLastControl);
        // 0 to -1 selects the whole text, so that typing replaces the refused entry.
        if (m_bEditLastControl) ::SendMessageW(m_idLastControl, EM_SETSEL, 0, -1);
    }
    AfxThrowUserException();
}

void DDX_Control(CDataExchange* exchange, int id, CWnd& control)
{
    // The control is attached in the first exchange, and later ones return here. They do so before
    // PrepareCtrl, so the last control recorded is then still that of an earlier call.
    if (control.GetSafeHwnd() != nullptr) return;
    exchange->PrepareCtrl(id);
    if (!control.SubclassDlgItem(static_cast<UINT>(id), exchange->m_pDlgWnd)) AfxThrowInvalidArgException();
}

void DDX_Text(CDataExchange* exchange, int id, CString& value)
{
    HWND control = exchange->PrepareEditCtrl(id);
    if (exchange->m_bSaveAndValidate)
        value = TextOf(control);
    else
        SetTextIfChanged(control, value);
}

void DDX_Text(CDataExchange* exchange, int id, int& value)
{
    ExchangeInteger(exchange, id, value, true, AFX_IDP_PARSE_INT);
}
void DDX_Text(CDataExchange* exchange, int id, UINT& value)
{
    ExchangeInteger(exchange, id, value, false, AFX_IDP_PARSE_UINT);
}
void DDX_Text(CDataExchange* exchange, int id, BYTE& value)
{
    ExchangeInteger(exchange, id, value, false, AFX_IDP_PARSE_BYTE);
}
void DDX_Text(CDataExchange* exchange, int id, short& value)
{
    // Shares the message for int, although the limits are those of short.
    ExchangeInteger(exchange, id, value, true, AFX_IDP_PARSE_INT);
}
void DDX_Text(CDataExchange* exchange, int id, double& value) { ExchangeReal(exchange, id, value, DBL_DIG); }
void DDX_Text(CDataExchange* exchange, int id, float& value) { ExchangeReal(exchange, id, value, FLT_DIG); }

void DDX_Check(CDataExchange* exchange, int id, int& value)
{
    // The value is the button's check state: 0 clear, 1 checked, 2 undetermined for a three-state
    // box.
    HWND control = exchange->PrepareCtrl(id);
    if (exchange->m_bSaveAndValidate)
        value = static_cast<int>(::SendMessageW(control, BM_GETCHECK, 0, 0));
    else
        ::SendMessageW(control, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}

void DDX_Radio(CDataExchange* exchange, int id, int& value)
{
    HWND control = exchange->PrepareCtrl(id);
    // `id` names the first button of the group. The value stays -1 if no button is checked, and
    // writing -1 clears them all.
    if (exchange->m_bSaveAndValidate) value = -1;
    int index = 0;
    for (HWND button = control; button != nullptr; button = ::GetWindow(button, GW_HWNDNEXT)) {
        // The group ends before the next control with WS_GROUP. The first button usually has that
        // style itself, so it is exempt; otherwise the loop would end at once.
        if (button != control && (GetWindowLongW(button, GWL_STYLE) & WS_GROUP)) break;
        // Other controls among the buttons take no index: with a button, a label and two more
        // buttons, the last button is 2.
        if (!(::SendMessageW(button, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON)) continue;
        if (exchange->m_bSaveAndValidate) {
            if (::SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED) value = index;
        } else {
            ::SendMessageW(button, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
        }
        ++index;
    }
}

void DDX_CBIndex(CDataExchange* exchange, int id, int& value)
{
    // With no choice the value read is CB_ERR, -1, and writing -1 clears the choice again.
    HWND control = exchange->PrepareCtrl(id);
    if (exchange->m_bSaveAndValidate)
        value = static_cast<int>(::SendMessageW(control, CB_GETCURSEL, 0, 0));
    else
        ::SendMessageW(control, CB_SETCURSEL, static_cast<WPARAM>(value), 0);
}

void DDX_CBString(CDataExchange* exchange, int id, CString& value)
{
    // When filling, the first item that begins with the text is selected, so "Re" may select
    // "Red". The text itself is written only if no item matches.
    HWND control = exchange->PrepareCtrl(id);
    if (exchange->m_bSaveAndValidate) {
        value = TextOf(control);
    } else if (::SendMessageW(control, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                              reinterpret_cast<LPARAM>(value.GetString())) == CB_ERR) {
        SetTextIfChanged(control, value);
    }
}

void DDX_CBStringExact(CDataExchange* exchange, int id, CString& value)
{
    HWND control = exchange->PrepareCtrl(id);
    if (exchange->m_bSaveAndValidate) {
        value = TextOf(control);
        return;
    }
    // Only an item equal to the text, letter case aside, is taken. This message finds without
    // selecting, so CB_SETCURSEL has to follow.
    const LRESULT index = ::SendMessageW(control, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                         reinterpret_cast<LPARAM>(value.GetString()));
    if (index != CB_ERR)
        ::SendMessageW(control, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    else
        SetTextIfChanged(control, value);
}

void DDX_LBIndex(CDataExchange* exchange, int id, int& value)
{
    HWND control = exchange->PrepareCtrl(id);
    if (exchange->m_bSaveAndValidate)
        value = static_cast<int>(::SendMessageW(control, LB_GETCURSEL, 0, 0));
    else
        ::SendMessageW(control, LB_SETCURSEL, static_cast<WPARAM>(value), 0);
}

void DDX_LBString(CDataExchange* exchange, int id, CString& value)
{
    HWND control = exchange->PrepareCtrl(id);
    if (exchange->m_bSaveAndValidate) {
        // Emptied first, so a list without a choice gives an empty text rather than the old value.
        value.Empty();
        const LRESULT index = ::SendMessageW(control, LB_GETCURSEL, 0, 0);
        if (index == LB_ERR) return;
        const LRESULT length = ::SendMessageW(control, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
        // LB_GETTEXT writes a terminating null too, so a text of 3 needs 4 characters. A negative
        // length, the error code, counts as 0.
        std::wstring text(static_cast<std::size_t>(length < 0 ? 0 : length) + 1, L'\0');
        ::SendMessageW(control, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
        // Going through c_str() stops at the null, so the extra character does not enter the
        // value.
        value = text.c_str();
    } else {
        ::SendMessageW(control, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.GetString()));
    }
}

void DDX_Slider(CDataExchange* exchange, int id, int& value)
{
    // A slider keeps its position within its range, so set the range before filling it. TRUE makes
    // it redraw at once.
    HWND control = exchange->PrepareCtrl(id);
    if (exchange->m_bSaveAndValidate)
        value = static_cast<int>(::SendMessageW(control, TBM_GETPOS, 0, 0));
    else
        ::SendMessageW(control, TBM_SETPOS, TRUE, value);
}

void DDV_MinMaxInt(CDataExchange* exchange, int value, int minimum, int maximum)
{
    // Naming long long widens the int arguments, so one formatter serves this and DDV_MinMaxLong.
    CheckRange<long long>(exchange, value, minimum, maximum, AFX_IDP_PARSE_INT_RANGE, FormatLong);
}

void DDV_MinMaxLong(CDataExchange* exchange, LONG value, LONG minimum, LONG maximum)
{
    CheckRange<long long>(exchange, value, minimum, maximum, AFX_IDP_PARSE_INT_RANGE, FormatLong);
}

void DDV_MinMaxUInt(CDataExchange* exchange, UINT value, UINT minimum, UINT maximum)
{
    CheckRange<unsigned long long>(exchange, value, minimum, maximum, AFX_IDP_PARSE_INT_RANGE, FormatUnsigned);
}

void DDV_MinMaxDouble(CDataExchange* exchange, const double& value, double minimum, double maximum)
{
    CheckRange<double>(exchange, value, minimum, maximum, AFX_IDP_PARSE_REAL_RANGE, FormatDouble);
}

void DDV_MinMaxFloat(CDataExchange* exchange, const float& value, float minimum, float maximum)
{
    // Stays in float so that the limits are written with 6 digits: 0.1f reads "0.1", where 15
    // digits would give "0.100000001490116".
    CheckRange<float>(exchange, value, minimum, maximum, AFX_IDP_PARSE_REAL_RANGE, FormatFloat);
}

void DDV_MaxChars(CDataExchange* exchange, const CString& value, int count)
{
    // While filling, the limit is given to the last control prepared, so that the user cannot type
    // past it.
    if (!exchange->m_bSaveAndValidate) {
        if (exchange->m_idLastControl != nullptr)
            ::SendMessageW(exchange->m_idLastControl, EM_LIMITTEXT, static_cast<WPARAM>(count), 0);
        return;
    }
    // Still needed when reading, because the edit's limit does not bind text set by the program.
    // With a count of 10, a text of 11 is refused.
    if (value.GetLength() > count) Refuse(exchange, AFX_IDP_PARSE_STRING_SIZE, std::to_wstring(count).c_str());
}

// Reads outside an exchange: bad input shows no message and throws nothing, but returns FALSE with
// `value` unchanged.
BOOL AfxReadDlgItemNumber(HWND dialog, int id, double* value)
{
    HWND control = ::GetDlgItem(dialog, id);
    double parsed = 0;
    if (control == nullptr || value == nullptr || !ParseReal(TextOf(control), std::numeric_limits<double>::max(), &parsed))
        return FALSE;
    *value = parsed;
    return TRUE;
}

BOOL AfxReadDlgItemNumber(HWND dialog, int id, UINT* value)
{
    HWND control = ::GetDlgItem(dialog, id);
    long long parsed = 0;
    // The null tests come first, so no text is read from a missing control. 4294967295 is the
    // largest number accepted, and a minus sign is refused.
    if (control == nullptr || value == nullptr ||
        !ParseInteger(TextOf(control), false, 0, std::numeric_limits<UINT>::max(), &parsed))
        return FALSE;
    *value = static_cast<UINT>(parsed);
    return TRUE;
}

#include "MFCExtensions/CDecimalEdit.h"

#include "kernel/foundation/string_to_double.h"

IMPLEMENT_DYNAMIC(CDecimalEdit, CEdit)

BEGIN_MESSAGE_MAP(CDecimalEdit, CEdit)
END_MESSAGE_MAP()

BOOL CDecimalEdit::IsValidNumber(const CString& text)
{
    CString trimmed = text;
    trimmed.Trim();
    if (trimmed.IsEmpty()) return FALSE;
    if (trimmed[0] != L'.' && trimmed[0] != L'-') return TRUE;
    // A sign or point must lead to a number other than 0; a text with none to read ("-", ".") reads as 0.
    return StringToDouble(trimmed) != 0;
}

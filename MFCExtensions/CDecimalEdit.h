#pragma once
// CDecimalEdit: an edit control for decimal numbers; it behaves as a plain
// edit and offers the check whether a text is an acceptable number.

#include "platform/mfc/CEdit.h"
#include "platform/mfc/CString.h"

class CDecimalEdit : public CEdit {
    DECLARE_DYNAMIC(CDecimalEdit)
public:
    CDecimalEdit() = default;
    ~CDecimalEdit() override = default;

    // FALSE for a blank text. A text (blanks trimmed) that begins with anything but "." or "-" is accepted; one
    // that begins with either is accepted when its leading number is not 0 (so "-0", ".0" and "-" are refused).
    static BOOL IsValidNumber(const CString& text);

protected:
    DECLARE_MESSAGE_MAP()
};

#pragma once
// CCalcEdit: an edit control that works out the arithmetic typed into it.
// Typing "=" at the end of an expression replaces the text by its value
// ("2+3*4=" becomes "14"); a rejected expression keeps its text and reports
// why through the kernel's error report.
//
// Expressions: numbers (a comma reads as a point), + - * / ^, postfix "!",
// parentheses; blanks are ignored. Operators of equal priority group to the
// left ("2^3^2" is 64); a minus sign at the start or after an operator or a
// parenthesis belongs to the number that follows.
//
// The evaluation turns the tokens into prefix order (each operator followed
// by its right operand, then its left one) and reduces that list until one
// number is left. Error numbers (ReportError): 1 a character, number or form
// that cannot be read; 2 unbalanced parentheses; 3 a number with two points;
// 4 a division by zero or a result beyond the doubles (171! and above).

#include "platform/mfc/CEdit.h"
#include "platform/mfc/CPtrArray.h"
#include "platform/mfc/CString.h"

// The kinds of token of an expression.
enum CalcTokenKind {
    CALC_NUMBER = 0,
    CALC_ADD = 1,
    CALC_SUBTRACT = 2,
    CALC_MULTIPLY = 3,
    CALC_DIVIDE = 4,
    CALC_OPEN = 5,
    CALC_CLOSE = 6,
    CALC_POWER = 8,
    CALC_FACTORIAL = 9, // postfix
};

// One token of an expression; the evaluation owns every token it makes.
struct CalcToken {
    int kind = CALC_NUMBER; // CalcTokenKind
    int priority = 11;      // 1 + -, 2 * /, 3 ^ !, 10 parentheses, 11 numbers
    BOOL used = FALSE;      // already placed by the prefix ordering
    CString text;           // the number's text, or the operator character
    double value = 0;       // the number's value; the result once an operator is reduced
};

class CCalcEdit : public CEdit {
    DECLARE_DYNAMIC(CCalcEdit)
public:
    CCalcEdit() = default;
    ~CCalcEdit() override = default;

    // The value of the expression (a final "=" allowed) as text: "%f" without trailing zeros and point. Empty
    // when the expression is rejected (the reason reported); an empty text or "=" alone comes back unchanged.
    CString Evaluate(const CString& expression);

    // The character before a "-" that makes it a sign rather than a subtraction: ! ( ) * + - / ^.
    static BOOL IsOperatorChar(WCHAR c);
    // Reports error 1-3 as status -2, error 4 as -13, error 5 as -20 (KRTReportError).
    static void ReportError(int error);

protected:
    void OnKeyUp(UINT key, UINT repeat, UINT flags);
    DECLARE_MESSAGE_MAP()

private:
    // Appends the tokens[first..last] in prefix order to `prefix`.
    void ToPrefix(CPtrArray& tokens, int first, int last, CPtrArray& prefix);
    // Reduces the prefix list to one number: 0 and the value, 1 division by zero, 2 refused by the user,
    // 3 a list that does not reduce.
    int EvaluatePrefix(CPtrArray& prefix, double* value);
};

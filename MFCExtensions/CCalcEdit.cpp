#include "MFCExtensions/CCalcEdit.h"

#include <cmath>
#include <cwchar>

#include "kernel/foundation/report.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/string_to_double.h"
#include "platform/win32/message_box.h"

IMPLEMENT_DYNAMIC(CCalcEdit, CEdit)

BEGIN_MESSAGE_MAP(CCalcEdit, CEdit)
ON_WM_KEYUP()
END_MESSAGE_MAP()

namespace {

// The statuses whose messages the reports show: a division by zero and an internal fault.
constexpr int kStatusDivideByZero = -13;
constexpr int kStatusInternal = -20;
// The key that carries "=" on a US keyboard.
constexpr UINT kKeyEquals = 187;
// Factorials from here on ask before they run.
constexpr double kLongFactorial = 1000;
// Lower than any token's priority: a number or parenthesis is taken when no operator qualifies.
constexpr int kStartBound = 12;

CalcToken* At(const CPtrArray& tokens, INT_PTR i) { return static_cast<CalcToken*>(tokens[i]); }

// Owns the tokens of one evaluation, so that every way out frees them.
struct TokenList {
    CPtrArray tokens;
    ~TokenList()
    {
        for (INT_PTR i = 0; i < tokens.GetSize(); ++i) delete At(tokens, i);
    }
    void AddOperator(int kind, int priority, WCHAR c)
    {
        CalcToken* token = new CalcToken;
        token->kind = kind;
        token->priority = priority;
        token->text = CString(c);
        tokens.Add(token);
    }
    // A non-empty number text becomes a number token and is emptied.
    void EndNumber(CString& number)
    {
        if (number.IsEmpty()) return;
        CalcToken* token = new CalcToken;
        token->text = number;
        tokens.Add(token);
        number.Empty();
    }
};

// TRUE when the "(" at `first` is closed by the ")" at `last`, not before.
bool ClosesAtEnd(const CPtrArray& tokens, int first, int last)
{
    int depth = 0;
    for (int i = first; i < last; ++i) {
        depth += (At(tokens, i)->kind == CALC_OPEN) - (At(tokens, i)->kind == CALC_CLOSE);
        if (depth == 0) return false;
    }
    return true;
}

bool IsBinary(int kind)
{
    return kind == CALC_ADD || kind == CALC_SUBTRACT || kind == CALC_MULTIPLY || kind == CALC_DIVIDE ||
           kind == CALC_POWER;
}

// 1 * 2 * ... up to n, multiplied in that order; 1 below 1. The loop stops once the product has overflowed,
// so that a huge n ends at once (its result is infinite whatever follows).
double Factorial(double n)
{
    double product = 1;
    for (double k = 1; k <= n && std::isfinite(product); k += 1) product *= k;
    return product;
}

CString FormatValue(double value)
{
    CString text;
    text.Format(L"%f", value);
    int length = text.GetLength();
    if (text.Find(L'.') >= 0) {
        while (length > 0 && text[length - 1] == L'0') --length;
        if (length > 0 && text[length - 1] == L'.') --length;
    }
    return text.Left(length);
}

} // namespace

BOOL CCalcEdit::IsOperatorChar(WCHAR c)
{
    return std::wcschr(L"!()*+-/^", c) != nullptr && c != 0;
}

void CCalcEdit::ReportError(int error)
{
    switch (error) {
    case 1:
    case 2:
    case 3: KRTReportError(KRT_ERR_ARG); break;
    case 4: KRTReportError(kStatusDivideByZero); break;
    case 5: KRTReportError(kStatusInternal); break;
    default: break;
    }
}

void CCalcEdit::OnKeyUp(UINT key, UINT repeat, UINT flags)
{
    if (key == kKeyEquals) {
        CString text;
        GetWindowText(text);
        if (text.GetLength() > 0 && text[text.GetLength() - 1] == L'=') {
            CString result = Evaluate(text);
            if (!result.IsEmpty()) SetWindowText(result);
        }
    }
    CEdit::OnKeyUp(key, repeat, flags);
}

CString CCalcEdit::Evaluate(const CString& expression)
{
    if (expression.IsEmpty() || expression == L"=") return expression;

    // The text the tokens are read from: no final "=", no spaces, commas as points.
    CString text;
    int length = expression.GetLength();
    if (expression[length - 1] == L'=') --length;
    for (int i = 0; i < length; ++i) {
        WCHAR c = expression[i];
        if (c == L' ') continue;
        text += c == L',' ? L'.' : c;
    }
    if (text.IsEmpty()) return CString();

    int opens = 0, closes = 0;
    for (int i = 0; i < text.GetLength(); ++i) {
        WCHAR c = text[i];
        if (!(c >= L'0' && c <= L'9') && std::wcschr(L"+-*/!^.()", c) == nullptr) {
            ReportError(1);
            return CString();
        }
        opens += c == L'(';
        closes += c == L')';
    }
    if (opens != closes) {
        ReportError(2);
        return CString();
    }

    TokenList list;
    CString number;
    for (int i = 0; i < text.GetLength(); ++i) {
        WCHAR c = text[i];
        int kind = -1, priority = 0;
        switch (c) {
        case L'+': kind = CALC_ADD, priority = 1; break;
        case L'*': kind = CALC_MULTIPLY, priority = 2; break;
        case L'/': kind = CALC_DIVIDE, priority = 2; break;
        case L'^': kind = CALC_POWER, priority = 3; break;
        case L'!': kind = CALC_FACTORIAL, priority = 3; break;
        case L'(': kind = CALC_OPEN, priority = 10; break;
        case L')': kind = CALC_CLOSE, priority = 10; break;
        case L'-':
            if (i > 0 && !IsOperatorChar(text[i - 1])) kind = CALC_SUBTRACT, priority = 1;
            break;
        default: break;
        }
        if (kind < 0) {
            number += c;
            continue;
        }
        list.EndNumber(number);
        list.AddOperator(kind, priority, c);
    }
    list.EndNumber(number);

    for (INT_PTR i = 0; i < list.tokens.GetSize(); ++i) {
        CalcToken* token = At(list.tokens, i);
        if (token->kind != CALC_NUMBER) continue;
        int points = 0;
        for (int k = 0; k < token->text.GetLength(); ++k) points += token->text[k] == L'.';
        if (points > 1) {
            ReportError(3);
            return CString();
        }
        // A text the reader does not take whole ("-", ".", "--3") has no value of its own: rejected.
        const wchar_t* end = nullptr;
        if (!StringToDoubleEnd(token->text, &token->value, &end) || *end != 0) {
            ReportError(1);
            return CString();
        }
    }

    CPtrArray prefix;
    ToPrefix(list.tokens, 0, static_cast<int>(list.tokens.GetSize()) - 1, prefix);
    double value = 0;
    int code = EvaluatePrefix(prefix, &value);
    // A result beyond the doubles is no number to show; it counts as the division by zero does.
    if (code == 0 && !std::isfinite(value)) code = 1;
    if (code != 0) {
        if (code == 1) ReportError(4);
        if (code == 3) ReportError(1);
        return CString();
    }
    return FormatValue(value);
}

void CCalcEdit::ToPrefix(CPtrArray& tokens, int first, int last, CPtrArray& prefix)
{
    if (first > last) return;
    // An outer pair around the whole range is dropped, as often as there is one. The pair encloses the range
    // when the "(" first closes at the range's last token: "(1+(2))*3" grouped inside another pair, or
    // "((1)+(2))", would otherwise keep their outer pair and leave their inside unordered.
    while (first < last && At(tokens, first)->kind == CALC_OPEN && At(tokens, last)->kind == CALC_CLOSE &&
           ClosesAtEnd(tokens, first, last))
        ++first, --last;
    if (first > last) return;

    // The unused token of the lowest priority outside parentheses, the rightmost on ties. A token is outside
    // when as many ")" as "(" stand from it to the end of the range: the balance is kept from the right, so
    // that the pass stays linear in the range.
    int chosen = -1, best = kStartBound;
    int balance = 0; // count of ")" minus count of "(" from the token to the end
    for (int i = last; i >= first; --i) {
        CalcToken* token = At(tokens, i);
        balance += (token->kind == CALC_CLOSE) - (token->kind == CALC_OPEN);
        if (balance != 0 || token->used || token->priority >= best) continue;
        chosen = i, best = token->priority;
    }
    if (chosen < 0) return;

    CalcToken* token = At(tokens, chosen);
    token->used = TRUE;
    if (token->kind != CALC_OPEN && token->kind != CALC_CLOSE) prefix.Add(token);
    ToPrefix(tokens, chosen, last, prefix);
    ToPrefix(tokens, first, chosen - 1, prefix);
}

int CCalcEdit::EvaluatePrefix(CPtrArray& prefix, double* value)
{
    while (prefix.GetSize() > 1) {
        bool removed = false;
        for (INT_PTR i = 0; i < prefix.GetSize(); ++i) {
            CalcToken* token = At(prefix, i);
            INT_PTR rest = prefix.GetSize() - i - 1;
            if (IsBinary(token->kind) && rest >= 2 && At(prefix, i + 1)->kind == CALC_NUMBER &&
                At(prefix, i + 2)->kind == CALC_NUMBER) {
                double right = At(prefix, i + 1)->value, left = At(prefix, i + 2)->value;
                switch (token->kind) {
                case CALC_ADD: token->value = left + right; break;
                case CALC_SUBTRACT: token->value = left - right; break;
                case CALC_MULTIPLY: token->value = left * right; break;
                case CALC_DIVIDE:
                    if (right == 0) return 1;
                    token->value = left / right;
                    break;
                default: token->value = std::pow(left, right); break;
                }
                token->kind = CALC_NUMBER;
                prefix.RemoveAt(i + 1, 2);
                removed = true;
            } else if (token->kind == CALC_FACTORIAL && rest >= 1 && At(prefix, i + 1)->kind == CALC_NUMBER) {
                double n = At(prefix, i + 1)->value;
                if (n >= kLongFactorial &&
                    MessageBoxW(nullptr, L"This operation can take long time.\nAre You sure You want to continue?",
                                L"Confirm operation", MB_ICONINFORMATION | MB_YESNO) == IDNO)
                    return 2;
                token->value = Factorial(n);
                token->kind = CALC_NUMBER;
                prefix.RemoveAt(i + 1);
                removed = true;
            }
        }
        if (!removed) return 3;
    }
    // What is left must be a number: "()" leaves nothing, "+" alone an operator without operands.
    if (prefix.GetSize() != 1 || At(prefix, 0)->kind != CALC_NUMBER) return 3;
    *value = At(prefix, 0)->value;
    return 0;
}

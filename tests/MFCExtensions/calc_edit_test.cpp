// The calculator edit and the decimal edit: the evaluator against Python's
// own arithmetic on one table, its rejections with the statuses they report,
// and the edit typed into through `type` lines as a user types.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "MFCExtensions/CCalcEdit.h"
#include "MFCExtensions/CDecimalEdit.h"
#include "kernel/foundation/report.h"
#include "platform/mfc/afxwin.h"
#include "platform/mfc/snap_support.h"
#include "tests/MFCExtensions/ext_test_support.h"

using ext_test::Narrow;

namespace {

// Reports go to the log only while a test runs; each case starts with no status reported.
class QuietReports {
public:
    QuietReports()
    {
        m_wasQuiet = KRTIsQuiet();
        KRTSetQuiet();
        KRTSetLastStatus(0);
    }
    ~QuietReports()
    {
        if (!m_wasQuiet) KRTClearQuiet();
    }

private:
    int m_wasQuiet = 0;
};

// ---- The evaluator against Python ----

// The expression as typed, and the same in Python written with the evaluator's grouping: "^" to the left, a
// sign bound to its number, "!" on what stands left of it (f, the product 1 * 2 * ... up to n in doubles).
struct Case {
    const wchar_t* typed;
    const char* python;
};
const Case kArithmetic[] = {
    {L"2+3*4=", "2+3*4"},           {L"(2+3)*4=", "(2+3)*4"},         {L"7/2=", "7/2"},
    {L"2^10=", "2.0**10"},          {L"5!=", "f(5)"},                 {L"1,5*2=", "1.5*2"},
    {L"-3*2=", "(-3)*2"},           {L"2*(3-1)=", "2*(3-1)"},         {L"2^3^2=", "(2.0**3)**2"},
    {L"8-2-1=", "(8-2)-1"},         {L"100/10/5=", "(100/10)/5"},     {L"10/4*2=", "(10/4)*2"},
    {L"2*-3=", "2*(-3)"},           {L"2--3=", "2-(-3)"},             {L"-2^2=", "(-2.0)**2"},
    {L"3!+2=", "f(3)+2"},           {L"2*3!=", "2*f(3)"},             {L"(1+2)!=", "f(1+2)"},
    {L"0.1+0.2=", "0.1+0.2"},       {L"1/3=", "1/3"},                 {L"2^0.5=", "2**0.5"},
    {L"2^-1=", "2.0**(-1)"},        {L" 1 + 2 =", "1+2"},             {L"((2))=", "2"},
    {L"(2+3)*(4-1)=", "(2+3)*(4-1)"}, {L"0!=", "f(0)"},               {L"2.5!=", "f(2.5)"},
    {L"170!=", "f(170)"},           {L"1-2*3+4/8=", "(1-2*3)+4/8"},   {L"-.5*4", "(-0.5)*4"},
    // Pairs inside pairs, and a pair that holds two pairs, are ordered whole.
    {L"2*(3+(4-1)*2)^2=", "2*(3+(4-1)*2)**2"}, {L"((1)+(2))*3=", "((1)+(2))*3"}, {L"(2)^(1+1)=", "2.0**2"},
};

TEST(CalcEvaluate, AgreesWithPythonOnTheTable)
{
    QuietReports quiet;
    std::string program = "def f(n):\n    p, k = 1.0, 1.0\n    while k <= n:\n        p *= k\n        k += 1\n"
                          "    return p\n";
    std::vector<const Case*> cases;
    for (const Case& c : kArithmetic)
        if (c.python != nullptr) {
            program += "print(repr(float(" + std::string(c.python) + ")))\n";
            cases.push_back(&c);
        }
    const std::string script = ::testing::TempDir() + "kestrova_calc_reference.py";
    FILE* file = std::fopen(script.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs(program.c_str(), file);
    std::fclose(file);
    std::string output;
    ASSERT_TRUE(snap_test::RunCommand("/usr/bin/python3 " + script, &output)) << output;
    std::remove(script.c_str());

    CCalcEdit edit;
    const char* line = output.c_str();
    for (const Case* c : cases) {
        SCOPED_TRACE(c->python);
        char* end = nullptr;
        const double reference = std::strtod(line, &end);
        ASSERT_NE(end, line) << "no reference value left";
        line = end;
        const CString result = edit.Evaluate(c->typed);
        ASSERT_FALSE(result.IsEmpty());
        const double ours = std::wcstod(result, nullptr);
        // "%f" keeps six decimals: the shown value is the reference rounded there.
        EXPECT_NEAR(ours, reference, 5.000001e-7 + 1e-15 * std::fabs(reference)) << Narrow(result);
    }
    EXPECT_EQ(KRTLastStatus(), 0);
}

TEST(CalcEvaluate, ShowsTheValueWithoutTrailingZeros)
{
    QuietReports quiet;
    CCalcEdit edit;
    const struct {
        const wchar_t* typed;
        const wchar_t* shown;
    } cases[] = {
        {L"2+3*4=", L"14"}, {L"7/2=", L"3.5"},    {L"1/3=", L"0.333333"}, {L"1,5*2=", L"3"},
        {L"5!=", L"120"},   {L"100*10", L"1000"}, {L"-3*2=", L"-6"},      {L"2^10", L"1024"},
        // An empty text and "=" alone come back as they are; blanks alone give nothing, and report nothing.
        {L"", L""},         {L"=", L"="},         {L"  =", L""},
    };
    for (const auto& c : cases) EXPECT_EQ(edit.Evaluate(c.typed), CString(c.shown)) << Narrow(c.typed);
    EXPECT_EQ(KRTLastStatus(), 0);
}

// ---- Rejections ----

TEST(CalcEvaluate, RejectsWithTheStatusOfEachFault)
{
    const struct {
        const wchar_t* typed;
        int status;
    } cases[] = {
        {L"2a=", -2},      // a character that is no part of an expression
        {L"(2+3=", -2},    // unbalanced parentheses
        {L"1.2.3+1=", -2}, // a number with two points
        {L"(5)-2=", -2},   // a minus after ")" is a sign: two numbers, no operator between
        {L"5*-=", -2},     // a lone sign is no number
        {L"-=", -2},       {L".=", -2},   {L"--3=", -2}, {L"()=", -2}, {L"+=", -2}, {L"2(3)=", -2},
        {L"1/0=", -13},    {L"1/(2-2)=", -13},
        {L"171!=", -13},   // beyond the doubles, like a division by zero
        {L"10^400=", -13}, {L"(0-8)^0.5=", -13},
    };
    CCalcEdit edit;
    for (const auto& c : cases) {
        QuietReports quiet;
        EXPECT_TRUE(edit.Evaluate(c.typed).IsEmpty()) << Narrow(c.typed);
        EXPECT_EQ(KRTLastStatus(), c.status) << Narrow(c.typed);
    }
}

TEST(CalcEvaluate, EndsOnLongAndDeepExpressions)
{
    QuietReports quiet;
    CCalcEdit edit;
    std::wstring deep(2000, L'(');
    deep += L"1";
    deep += std::wstring(2000, L')');
    EXPECT_EQ(edit.Evaluate(deep.c_str()), CString(L"1"));
    std::wstring sum = L"1";
    for (int i = 0; i < 1500; ++i) sum += L"+1";
    EXPECT_EQ(edit.Evaluate(sum.c_str()), CString(L"1501"));
}

TEST(CalcEdit, OperatorCharacters)
{
    for (WCHAR c : std::wstring(L"!()*+-/^")) EXPECT_TRUE(CCalcEdit::IsOperatorChar(c)) << char(c);
    for (WCHAR c : std::wstring(L"0.9,=a ")) EXPECT_FALSE(CCalcEdit::IsOperatorChar(c)) << char(c);
    EXPECT_FALSE(CCalcEdit::IsOperatorChar(0));
}

// ---- The edit typed into ----

enum : UINT { IDC_CALC = 701 };

class CalcWindow : public CWnd {
public:
    CalcWindow()
    {
        CreateEx(0, AfxRegisterWndClass(0), L"Calculator", WS_POPUP | WS_VISIBLE, 0, 0, 300, 80, nullptr, nullptr);
        edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, CRect(10, 10, 290, 34), this, IDC_CALC);
        ScriptRunToQuiescence();
    }
    ~CalcWindow() override
    {
        DestroyWindow();
        ScriptRunToQuiescence();
    }
    CString Text() const
    {
        CString text;
        edit.GetWindowText(text);
        return text;
    }
    CCalcEdit edit;
};

class CalcTyping : public snap_test::ScriptLinesTest {
protected:
    bool Type(const std::wstring& text)
    {
        ScriptLine line;
        line.words = {L"type", L"701", text};
        std::wstring reason;
        const bool ran = ScriptRunDialogLine(line, &reason);
        ScriptRunToQuiescence();
        EXPECT_TRUE(ran) << std::string(reason.begin(), reason.end());
        return ran;
    }
};

TEST_F(CalcTyping, EqualsReplacesTheTextByTheValue)
{
    QuietReports quiet;
    const struct {
        const wchar_t* typed;
        const wchar_t* shown;
        int status;
    } cases[] = {
        {L"2+3*4=", L"14", 0},     {L"(2+3)*4=", L"20", 0}, {L"5!=", L"120", 0},  {L"1,5*2=", L"3", 0},
        {L"1/0=", L"1/0=", -13},   {L"2a=", L"2a=", -2},    {L"(2+3=", L"(2+3=", -2},
        {L"7/2", L"7/2", 0},       // no "=" typed: nothing is worked out
    };
    for (const auto& c : cases) {
        CalcWindow window;
        KRTSetLastStatus(0);
        ASSERT_TRUE(Type(c.typed));
        EXPECT_EQ(window.Text(), CString(c.shown)) << Narrow(c.typed);
        EXPECT_EQ(KRTLastStatus(), c.status) << Narrow(c.typed);
    }
}

TEST_F(CalcTyping, ALongFactorialAsksFirstAndNoKeepsTheText)
{
    QuietReports quiet;
    CalcWindow window;
    Add({L"answer no"});
    ASSERT_TRUE(Type(L"1000!="));
    EXPECT_EQ(window.Text(), CString(L"1000!="));
    EXPECT_EQ(KRTLastStatus(), 0) << "No reports nothing";
    EXPECT_EQ(lines.Remaining(), 0);
    ASSERT_FALSE(lines.printed.empty());
    EXPECT_NE(lines.printed.back().find(L"This operation can take long time."), std::wstring::npos);

    // Yes goes on: the product overflows, which is reported as a division by zero is.
    CalcWindow again;
    Add({L"answer yes"});
    ASSERT_TRUE(Type(L"1000!="));
    EXPECT_EQ(again.Text(), CString(L"1000!="));
    EXPECT_EQ(KRTLastStatus(), -13);

    // A factorial of a huge number stops as soon as the product overflows.
    Add({L"answer yes"});
    KRTSetLastStatus(0);
    EXPECT_TRUE(again.edit.Evaluate(L"999^99!=").IsEmpty());
    EXPECT_EQ(KRTLastStatus(), -13);
}

// ---- The decimal edit ----

TEST(DecimalEdit, IsValidNumber)
{
    const struct {
        const wchar_t* text;
        BOOL valid;
    } cases[] = {
        {L"", FALSE},     {L"   ", FALSE}, {L"\t", FALSE}, {L"-0", FALSE}, {L".0", FALSE},  {L"-", FALSE},
        {L".", FALSE},    {L"-.", FALSE},  {L"-x", FALSE}, {L"12", TRUE},  {L"-1.5", TRUE}, {L" .5 ", TRUE},
        {L"-0.25", TRUE}, {L"0", TRUE},    {L"abc", TRUE}, // anything not led by "." or "-" is taken as it is
    };
    for (const auto& c : cases) EXPECT_EQ(CDecimalEdit::IsValidNumber(c.text), c.valid) << Narrow(c.text);
}

} // namespace

#include <gtest/gtest.h>

#include "kernel/foundation/string_to_double.h"

namespace {

struct NumberCase {
    const wchar_t* text;
    double value;
};

TEST(StringToDouble, ReadsTheLeadingNumberAndZeroWhenThereIsNone)
{
    const NumberCase cases[] = {
        {L"3.5abc", 3.5}, {L"  -2e3", -2000.0}, {L"7", 7.0}, {L"1,5", 1.0},    {L"", 0.0},
        {L"abc", 0.0},    {L".", 0.0},          {L"-", 0.0}, {L"+.25x", 0.25},
    };
    for (const NumberCase& c : cases) {
        EXPECT_DOUBLE_EQ(StringToDouble(c.text), c.value);
    }
    EXPECT_DOUBLE_EQ(StringToDouble(nullptr), 0.0);
}

TEST(StringToDouble, EndPointsPastTheNumberOrStaysAtTheText)
{
    const wchar_t* text = L" 12.5, 3";
    double value = -1.0;
    const wchar_t* end = nullptr;
    EXPECT_EQ(StringToDoubleEnd(text, &value, &end), 1);
    EXPECT_DOUBLE_EQ(value, 12.5);
    EXPECT_EQ(end, text + 5);

    const wchar_t* letters = L"x1";
    EXPECT_EQ(StringToDoubleEnd(letters, &value, &end), 0);
    EXPECT_DOUBLE_EQ(value, 0.0);
    EXPECT_EQ(end, letters);
}

} // namespace

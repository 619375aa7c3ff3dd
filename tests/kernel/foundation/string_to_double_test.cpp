#include <gtest/gtest.h>

#include <locale.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "kernel/foundation/string_to_double.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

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

// What swscanf(text, L"%lf") stores, read in the C locale; 0 when it stores nothing.
double FormattedInput(const wchar_t* text)
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const locale_t previous = uselocale(c);
    double value = 0.0;
    if (std::swscanf(text, L"%lf", &value) != 1) {
        value = 0.0;
    }
    uselocale(previous);
    return value;
}

// Same bits: -0 differs from +0, and NaNs must agree in sign and payload too.
void ExpectSameBits(double got, double want, const std::wstring& text)
{
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    std::memcpy(&a, &got, sizeof a);
    std::memcpy(&b, &want, sizeof b);
    EXPECT_EQ(a, b) << "text \"" << std::string(text.begin(), text.end()) << "\": " << got << " against " << want;
}

TEST(StringToDouble, GivesTheValueOfFormattedInputForEveryText)
{
    // The forms where the wide conversion and formatted input part ways, and their neighbours.
    const wchar_t* texts[] = {
        L"3e",
        L"1e+",
        L"1e-x",
        L"1.5E+3",
        L"0x",
        L"-0x",
        L"-0xg",
        L"0x.",
        L"-0x.p3",
        L"0x1p3",
        L"0x1p",
        L"0X1P-2",
        L"0xp3",
        L"inf",
        L"-INF",
        L"infi",
        L"-infin",
        L"infinit",
        L"infinity",
        L"Infinityx",
        L"infn",
        L"nan",
        L"-nan",
        L"nan(12)",
        L"-nan(a)",
        L"NAN()",
        L"nana",
        L"1e99999",
        L"-1e-400",
        L"-0",
        L"+-1",
        L" \t\n\v\f\r8",
        L"00012",
        L"1.e5",
        L".e1",
        L"-.",
        L"2.4703282292062328e-324",
        L"\u00a01",
        L"\u20031",
    };
    for (const wchar_t* text : texts) {
        ExpectSameBits(StringToDouble(text), FormattedInput(text), text);
    }
    // Short texts over the characters numbers are made of, plus a few that end them.
    const wchar_t alphabet[] = L"0123456789.eE+-xXpPinfatyINFATY()_ ,\t";
    std::mt19937 random(46);
    std::uniform_int_distribution<size_t> letter(0, std::wcslen(alphabet) - 1);
    for (int i = 0; i < 40000; ++i) {
        std::wstring text;
        for (int n = static_cast<int>(random() % 9); n > 0; --n) text += alphabet[letter(random)];
        ExpectSameBits(StringToDouble(text.c_str()), FormattedInput(text.c_str()), text);
        if (HasFailure()) break;
    }
}

struct EndCase {
    const wchar_t* text;
    int read;     // what StringToDoubleEnd returns
    size_t taken; // characters up to *end
};

TEST(StringToDouble, EndStopsAfterTheWholeNumber)
{
    const EndCase cases[] = {
        {L" 12.5, 3", 1, 5},  {L"3e", 1, 1},      {L"1e+", 1, 1},  {L"1e+5x", 1, 4}, {L"0x.", 1, 1}, {L"0x1p3", 1, 5},
        {L"-infinity", 1, 9}, {L"nan(12)", 1, 3}, {L"infi", 0, 0}, {L"0x", 0, 0},    {L"x1", 0, 0},  {L"  ", 0, 0},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(std::string(c.text, c.text + std::wcslen(c.text)));
        double value = -1.0;
        const wchar_t* end = nullptr;
        EXPECT_EQ(StringToDoubleEnd(c.text, &value, &end), c.read);
        EXPECT_EQ(static_cast<size_t>(end - c.text), c.taken);
        if (c.read == 0) {
            EXPECT_EQ(value, 0.0);
        }
    }
}

// A locale whose decimal point is a comma, compiled with localedef into a
// temporary folder from a definition and an ASCII character map written here.
class CommaLocale {
public:
    CommaLocale()
    {
        folder_ = std::filesystem::path(::testing::TempDir()) / ("kestrova_locale_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
        std::ofstream(folder_ / "comma.def") << "LC_NUMERIC\ndecimal_point \"<U002C>\"\nthousands_sep \"\"\n"
                                                "grouping -1\nEND LC_NUMERIC\n";
        std::ofstream map(folder_ / "ascii.map");
        map << "<code_set_name> KESTROVA-ASCII\n<mb_cur_min> 1\n<mb_cur_max> 1\nCHARMAP\n";
        for (int code = 0; code < 128; ++code) {
            char line[32];
            std::snprintf(line, sizeof line, "<U%04X> \\x%02x\n", code, code);
            map << line;
        }
        map << "END CHARMAP\n";
        map.close();
        // -c: categories not defined here are left empty (only LC_NUMERIC is used), which localedef reports
        // with exit status 1: the locale is judged by whether it loads.
        const std::string command = "localedef -c -i " + (folder_ / "comma.def").string() + " -f " +
                                    (folder_ / "ascii.map").string() + " " + (folder_ / "comma").string() +
                                    " >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        (void)status;
        setenv("LOCPATH", folder_.c_str(), 1);
        {
#if defined(__SANITIZE_ADDRESS__)
            // The C library keeps the search path of a load through LOCPATH for good.
            __lsan::ScopedDisabler kept;
#endif
            locale_ = newlocale(LC_NUMERIC_MASK, "comma", static_cast<locale_t>(nullptr));
        }
        unsetenv("LOCPATH");
    }
    ~CommaLocale()
    {
        if (locale_ != static_cast<locale_t>(nullptr)) freelocale(locale_);
        std::filesystem::remove_all(folder_);
    }
    locale_t get() const { return locale_; }

private:
    std::filesystem::path folder_;
    locale_t locale_ = static_cast<locale_t>(nullptr);
};

TEST(StringToDouble, ReadsInTheCLocaleWhateverLocaleTheThreadHas)
{
    CommaLocale comma;
    ASSERT_NE(comma.get(), static_cast<locale_t>(nullptr)) << "localedef could not make the comma locale";
    const locale_t previous = uselocale(comma.get());
    // The locale is really in force: the plain conversion now takes the comma.
    wchar_t* stop = nullptr;
    const double plain = std::wcstod(L"1,5", &stop);
    const double withComma = StringToDouble(L"1,5");
    const double withPoint = StringToDouble(L"2.25e1");
    double value = 0.0;
    const wchar_t* end = nullptr;
    const int read = StringToDoubleEnd(L"-0.5,7", &value, &end);
    uselocale(previous);

    EXPECT_EQ(plain, 1.5);
    EXPECT_EQ(withComma, 1.0);
    EXPECT_EQ(withPoint, 22.5);
    EXPECT_EQ(read, 1);
    EXPECT_EQ(value, -0.5);
}

} // namespace

// The handler's settings in the registry: every member round-trips, missing
// and unusable values give the load defaults, reals are written and read
// with a point under a locale whose decimal sign is a comma, and nothing
// goes to HKEY_LOCAL_MACHINE.

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "MFCExtensions/CRegistry.h"
#include "kernel/foundation/memory_budget.h"
#include "plugin/KestrovaCmdHandler.h"
#include "plugin/handler_members.h"
#include "registry_folder.h"

using handler_test::Line;
using handler_test::MemberLine;
using handler_test::Members;
using kestrova_test::RegistryFolder;

namespace {

// The tests pass this key to LoadSettings, which keeps it in settingsKey. SaveSettings takes no
// argument and works from that stored key, so a test has to load before it can save. The section
// names used below, such as Settings or SectionPuff, are sub-keys joined to it with a backslash.
const wchar_t kKey[] = L"Software\\Test Host\\4.0\\Plug-ins\\Kestrova";

// The folder is a member, so it exists before SetUp makes the first handler and is destroyed only
// after TearDown has released the last one. The handler pointer follows the current instance,
// because Fresh replaces it each time.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override { Fresh(); }
    void TearDown() override { CKestrovaCmdHandler::ReleaseInstance(); }

    // A new handler, as the next start of the plug-in makes it.
    CKestrovaCmdHandler& Fresh()
    {
        // Releasing first is what makes GetInstance build a new object, so that values seen later
        // must have come from the registry and not from memory. Pointers and references to the
        // earlier handler are dead after this call; copy out what is still needed before it.
        CKestrovaCmdHandler::ReleaseInstance();
        handler = CKestrovaCmdHandler::GetInstance();
        // An EXPECT is used because the ASSERT macros return without a value and so compile only
        // in functions returning void.
        EXPECT_NE(handler, nullptr);
        return *handler;
    }
    // The stored text of a value of the settings.
    static CString StoredText(LPCWSTR section, LPCWSTR name)
    {
        // The text is read through a CRegistry of its own, without the handler, so a test sees the
        // characters as stored. A round trip alone would not notice a number format that the
        // handler writes and reads back in the same unusual way.
        CRegistry registry(HKEY_CURRENT_USER);
        CString text;
        registry.GetStringValue((CString(kKey) + L"\\" + section), name, &text);
        return text;
    }

    RegistryFolder folder;
    CKestrovaCmdHandler* handler = nullptr;
};

// Sets every stored member to a value in its range that is not its construction value.
void SetEveryMember(CKestrovaCmdHandler& h)
{
    // Values must stay inside the ranges that LoadSettings accepts, otherwise the round trip would
    // end in a default. They must also differ from the construction values, otherwise a member
    // that is never stored would still compare equal. A new stored member needs a line here.
    h.gettingStarted = 0;
    h.modelUnits = 0;
    // In the pairs, index 0 holds the English value and index 1 the metric one, as the value names
    // ProjectXSizeEngish and ProjectXSizeMetric in the case table show. The two get different
    // numbers so that swapped storage would be noticed.
    h.projectLength[0] = 2.5;
    h.projectLength[1] = 120.25;
    h.projectWidth[0] = 3.75;
    h.projectWidth[1] = 80.5;
    h.projectXSize[0] = 100;
    h.projectXSize[1] = 1;
    h.reliefOpName = L"A relief name longer than the twenty-nine characters of a small buffer \u00c4\u20ac";
    h.reliefOpType = 3;
    h.reliefEditRed = 0;
    h.reliefEditGreen = 17;
    h.reliefEditBlue = 254;
    h.reliefInvertColor = 1;
    h.reliefEditSmoothing = 0;
    h.reliefHeight[0] = 0.125;
    h.reliefHeight[1] = 7.5;
    // 255 characters is the longest name that loads; the case table shows 256 falling back to the
    // default.
    h.rasvecOpName = CString(L'r', 255);
    h.rasvecBooleanOpType = 2;
    h.rasvecMaintainAspect = 0;
    h.rasvecFitArc = 0;
    h.rasvecSizeX[0] = 2.5;
    h.rasvecSizeX[1] = 25.5;
    h.rasvecSizeY[0] = 3.5;
    h.rasvecSizeY[1] = 35.5;
    h.rasvecTolerance[0] = 0.002;
    h.rasvecTolerance[1] = 0.05;
    h.rasvecEditThreshold = 0;
    h.rasvecCheckArcFitting = 1;
    h.rasvecArcFitTol[0] = 0.004;
    h.rasvecArcFitTol[1] = 0.02;
    h.rasvecResolution[0] = 1;
    h.rasvecResolution[1] = 7;
    h.sweepOpName = L"S";
    h.sweepBooleanOpType = 0; // differs from the load default 1
    h.sweepCrossSectionType = 3;
    h.sweepCsScale = 0.25;
    h.sweepEditScale[0] = 0.2;
    h.sweepEditScale[1] = 20.0;
    h.sweepCheckFill = 0; // differs from the load default 1
    h.puffH = 60.5;
    h.puffR = 30.25;
    h.puffOpName = L"Cushion";
    h.puffEditSmooth = 9;
    h.puffCheckSmooth = 0;
    h.puffMaxHt[0] = 0.5;
    h.puffMaxHt[1] = 9.75;
    h.puffSelectionType = 2;
    h.puffBoolOpType = 3;
    h.colorBase = 0; // black is a colour like any other
    // This is the top of the colour range: 0x1000000, one more, is refused on loading.
    h.colorRelief = 0xFFFFFF;
    h.regenOnLoad = 1;
    h.memoryShare = 80;
    h.reliefDisplayType = 1;
    h.meshSingle = 1;
    h.decimateCheck = 1;
    h.decimateAspectRatio = 0.75f;
    h.decimateLimitingLength = 2.5f;
    h.decimateChordalDeviation = 0.0625f;
}

// The construction values with what a fresh user's first load changes.
std::vector<std::wstring> LoadDefaults(const CKestrovaCmdHandler& fresh)
{
    // The handler passed in must be untouched since its construction, because its present members
    // are the basis of the list. Only the three members named below have a load default, 1, that
    // differs from what construction gives them.
    std::vector<std::wstring> lines = Members(fresh);
    for (std::wstring& line : lines) {
        // The equals sign belongs to the prefix, so a name matches only as a whole and not as the
        // start of a longer member name. Calling rfind with position 0 tests just the beginning of
        // the line.
        for (const wchar_t* name : {L"reliefOpType", L"sweepBooleanOpType", L"sweepCheckFill"})
            if (line.rfind(std::wstring(name) + L"=", 0) == 0) line = Line(name, 1);
    }
    return lines;
}

// The size check comes first because the loop indexes both lists by the length of the expected
// one. Its ASSERT leaves only this helper, not the test that called it.
void ExpectSameMembers(const std::vector<std::wstring>& actual, const std::vector<std::wstring>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) EXPECT_EQ(actual[k], expected[k]);
}

} // namespace

TEST_F(SettingsTest, EveryMemberReadsBackAsSavedAndOnlyTheUsersHiveIsWritten)
{
    // Nothing is stored yet, so this load brings only defaults, but it gives SaveSettings the key
    // to write under.
    handler->LoadSettings(kKey);
    EXPECT_EQ(handler->settingsKey, kKey);
    SetEveryMember(*handler);
    handler->baseZHeight = 0.5; // not stored
    ASSERT_TRUE(handler->SaveSettings());
    // The members are copied as text here because Fresh releases this handler before the
    // comparison.
    const std::vector<std::wstring> saved = Members(*handler);

    // The exact list proves that no hive file for HKEY_LOCAL_MACHINE came into being; the lock
    // file beside the user's hive is expected.
    EXPECT_EQ(folder.Files(), (std::vector<std::string>{"HKEY_CURRENT_USER.reg", "HKEY_CURRENT_USER.reg.lock"}));
    EXPECT_EQ(StoredText(L"SettingsRelief", L"ReliefReliefHeightMet"), L"7.500000");
    EXPECT_EQ(StoredText(L"SectionPuff", L"szDecimateChordalDeviation"), L"0.062500");
    EXPECT_EQ(StoredText(L"SettingsRasVec", L"RasvecOpName"), CString(L'r', 255));
    // The sweep's name is kept under the value name RasvecResolutionMet in the sweep section.
    // Saving and loading must both keep this name, since a corrected one would leave names already
    // stored by users unread.
    EXPECT_EQ(StoredText(L"SectionSweep", L"RasvecResolutionMet"), L"S");

    CKestrovaCmdHandler& next = Fresh();
    next.LoadSettings(kKey);
    // Everything should return as saved except baseZHeight, which is not stored: the 0.5 set above
    // is lost and the new handler has its 0.001 again.
    std::vector<std::wstring> expected = saved;
    for (std::wstring& line : expected)
        if (line.rfind(L"baseZHeight=", 0) == 0) line = Line(L"baseZHeight", 0.001);
    ExpectSameMembers(Members(next), expected);
}

TEST_F(SettingsTest, WithoutStoredValuesTheLoadDefaultsApply)
{
    // The defaults have to be taken before SetEveryMember overwrites the construction values they
    // are built from.
    const std::vector<std::wstring> expected = LoadDefaults(*handler);
    // Whatever the members held before, a missing value gives the load default.
    SetEveryMember(*handler);
    handler->LoadSettings(kKey);
    ExpectSameMembers(Members(*handler), expected);
    // The literal 1 is checked separately because the expected list is itself computed: were the
    // name in LoadDefaults to match no line, the replacement would silently not happen.
    EXPECT_EQ(MemberLine(*handler, L"reliefOpType"), Line(L"reliefOpType", 1));
    EXPECT_EQ(folder.Files(), std::vector<std::string>{}); // reading makes no hive
}

TEST_F(SettingsTest, StoredValuesOutOfRangeOfAnotherTypeOrNotNumbersGiveTheLoadDefault)
{
    // The kind selects the registry type written and which field supplies the data: DWord and
    // Binary take number, Text takes text.
    enum Kind { DWord, Text, Binary };
    struct Case {
        const wchar_t* section;
        const wchar_t* name;
        Kind kind;
        DWORD number;
        const wchar_t* text;
        const wchar_t* member;
        std::wstring expected;
    };
    // Both strings must outlive the table, which keeps only the pointers from c_str(). They lie on
    // either side of the 255-character limit.
    const std::wstring longName(256, L'n');
    const std::wstring fitting(255, L'n');
    // A bad value gives the default and is not clamped: 300 for RasvecEditThreshold loads as 128,
    // not 255. The type counts too, so the text "0" does not set ModelUnits. Reals may have
    // leading blanks and trailing text, " 7.25 mm" giving 7.25, but zero, negative, tiny, infinite
    // and non-numeric texts are refused. For a float member, 1e300 is refused because it exceeds
    // what a float can hold.
    const Case cases[] = {
        {L"Settings", L"ModelUnits", DWord, 0, nullptr, L"modelUnits", Line(L"modelUnits", 0)},
        {L"Settings", L"ModelUnits", DWord, 2, nullptr, L"modelUnits", Line(L"modelUnits", 1)},
        {L"Settings", L"ModelUnits", Text, 0, L"0", L"modelUnits", Line(L"modelUnits", 1)},
        {L"Settings", L"GettingStartedKES", DWord, 5, nullptr, L"gettingStarted", Line(L"gettingStarted", 1)},
        {L"Settings", L"ProjectXSizeEngish", DWord, 0, nullptr, L"projectXSize[0]", Line(L"projectXSize[0]", 50)},
        {L"Settings", L"ProjectXSizeEngish", DWord, 1, nullptr, L"projectXSize[0]", Line(L"projectXSize[0]", 1)},
        {L"Settings", L"ProjectXSizeEngish", DWord, 0xFFFFFFFF, nullptr, L"projectXSize[0]",
         Line(L"projectXSize[0]", 50)},
        {L"Settings", L"ProjectXSizeMetric", DWord, 0, nullptr, L"projectXSize[1]", Line(L"projectXSize[1]", 4)},
        {L"Settings", L"MemorySharePercent", DWord, 25, nullptr, L"memoryShare", Line(L"memoryShare", 25)},
        {L"Settings", L"MemorySharePercent", DWord, 100, nullptr, L"memoryShare", Line(L"memoryShare", 100)},
        {L"Settings", L"MemorySharePercent", DWord, 0, nullptr, L"memoryShare", Line(L"memoryShare", 50)},
        {L"Settings", L"MemorySharePercent", DWord, 101, nullptr, L"memoryShare", Line(L"memoryShare", 50)},
        {L"Settings", L"ProjectLengthMetric", Text, 0, L"12.5", L"projectLength[1]", Line(L"projectLength[1]", 12.5)},
        {L"Settings", L"ProjectLengthMetric", Text, 0, L" 7.25 mm", L"projectLength[1]",
         Line(L"projectLength[1]", 7.25)},
        {L"Settings", L"ProjectLengthMetric", Text, 0, L"abc", L"projectLength[1]", Line(L"projectLength[1]", 50)},
        {L"Settings", L"ProjectLengthMetric", Text, 0, L"0", L"projectLength[1]", Line(L"projectLength[1]", 50)},
        {L"Settings", L"ProjectLengthMetric", Text, 0, L"-5", L"projectLength[1]", Line(L"projectLength[1]", 50)},
        {L"Settings", L"ProjectLengthMetric", Text, 0, L"1e-7", L"projectLength[1]", Line(L"projectLength[1]", 50)},
        {L"Settings", L"ProjectLengthMetric", Text, 0, L"0.000000", L"projectLength[1]", Line(L"projectLength[1]", 50)},
        {L"Settings", L"ProjectLengthMetric", Text, 0, L"", L"projectLength[1]", Line(L"projectLength[1]", 50)},
        {L"Settings", L"ProjectLengthMetric", Text, 0, L"inf", L"projectLength[1]", Line(L"projectLength[1]", 50)},
        {L"Settings", L"ProjectLengthMetric", Text, 0, L"nan", L"projectLength[1]", Line(L"projectLength[1]", 50)},
        {L"Settings", L"ProjectLengthMetric", DWord, 5, nullptr, L"projectLength[1]", Line(L"projectLength[1]", 50)},
        {L"SettingsRelief", L"ReliefOpType", DWord, 0, nullptr, L"reliefOpType", Line(L"reliefOpType", 0)},
        {L"SettingsRelief", L"ReliefOpType", DWord, 4, nullptr, L"reliefOpType", Line(L"reliefOpType", 1)},
        {L"SettingsRelief", L"ReliefOpType", Text, 0, L"2", L"reliefOpType", Line(L"reliefOpType", 1)},
        {L"SettingsRelief", L"ReliefEditRed", DWord, 256, nullptr, L"reliefEditRed", Line(L"reliefEditRed", 255)},
        {L"SettingsRelief", L"ReliefEditRed", DWord, 0, nullptr, L"reliefEditRed", Line(L"reliefEditRed", 0)},
        {L"SettingsRelief", L"ReliefInvertColor", DWord, 1, nullptr, L"reliefInvertColor",
         Line(L"reliefInvertColor", 1)},
        {L"SettingsRelief", L"ReliefInvertColor", DWord, 2, nullptr, L"reliefInvertColor",
         Line(L"reliefInvertColor", 0)},
        {L"SettingsRelief", L"ReliefOpName", Text, 0, L"", L"reliefOpName", Line(L"reliefOpName", L"Relief Operation")},
        {L"SettingsRelief", L"ReliefOpName", DWord, 3, nullptr, L"reliefOpName",
         Line(L"reliefOpName", L"Relief Operation")},
        {L"SettingsRelief", L"ReliefOpName", Text, 0, longName.c_str(), L"reliefOpName",
         Line(L"reliefOpName", L"Relief Operation")},
        {L"SettingsRelief", L"ReliefOpName", Text, 0, fitting.c_str(), L"reliefOpName",
         Line(L"reliefOpName", fitting.c_str())},
        {L"SettingsRasVec", L"RasvecbooleanOpType", DWord, 0, nullptr, L"rasvecBooleanOpType",
         Line(L"rasvecBooleanOpType", 0)},
        {L"SettingsRasVec", L"RasvecbooleanOpType", DWord, 5, nullptr, L"rasvecBooleanOpType",
         Line(L"rasvecBooleanOpType", 0)},
        {L"SettingsRasVec", L"RasvecEditThreshold", DWord, 300, nullptr, L"rasvecEditThreshold",
         Line(L"rasvecEditThreshold", 128)},
        {L"SectionSweep", L"SweepbooleanOpType", DWord, 0, nullptr, L"sweepBooleanOpType",
         Line(L"sweepBooleanOpType", 0)},
        {L"SectionSweep", L"SweepbooleanOpType", DWord, 7, nullptr, L"sweepBooleanOpType",
         Line(L"sweepBooleanOpType", 1)},
        {L"SectionSweep", L"SweepCheckFill", DWord, 0, nullptr, L"sweepCheckFill", Line(L"sweepCheckFill", 0)},
        {L"SectionSweep", L"SweepCheckFill", DWord, 7, nullptr, L"sweepCheckFill", Line(L"sweepCheckFill", 1)},
        {L"SectionSweep", L"RasvecResolutionMet", Text, 0, L"My sweep", L"sweepOpName",
         Line(L"sweepOpName", L"My sweep")},
        {L"SectionPuff", L"puffEditSmooth", DWord, 0, nullptr, L"puffEditSmooth", Line(L"puffEditSmooth", 0)},
        {L"SectionPuff", L"puffEditSmooth", DWord, 0xFFFFFFFF, nullptr, L"puffEditSmooth", Line(L"puffEditSmooth", 3)},
        {L"SectionPuff", L"szpuffSelectionType", DWord, 2, nullptr, L"puffSelectionType",
         Line(L"puffSelectionType", 2)},
        {L"SectionPuff", L"szpuffSelectionType", DWord, 3, nullptr, L"puffSelectionType",
         Line(L"puffSelectionType", 1)},
        {L"SectionPuff", L"szpuffBoolOpType", DWord, 3, nullptr, L"puffBoolOpType", Line(L"puffBoolOpType", 3)},
        {L"SectionPuff", L"szpuffBoolOpType", DWord, 4, nullptr, L"puffBoolOpType", Line(L"puffBoolOpType", 0)},
        {L"SectionPuff", L"szColorBase", DWord, 0, nullptr, L"colorBase", Line(L"colorBase", 0)},
        {L"SectionPuff", L"szColorBase", DWord, 0x1000000, nullptr, L"colorBase", Line(L"colorBase", 0xC0C0C0)},
        {L"SectionPuff", L"szMeshSingle", Binary, 1, nullptr, L"meshSingle", Line(L"meshSingle", 0)},
        {L"SectionPuff", L"szDecimateAspectRatio", Text, 0, L"0.125", L"decimateAspectRatio",
         Line(L"decimateAspectRatio", 0.125)},
        {L"SectionPuff", L"szDecimateAspectRatio", Text, 0, L"1e300", L"decimateAspectRatio",
         Line(L"decimateAspectRatio", 0.25)},
    };
    for (const Case& c : cases) {
        RegistryFolder own; // each case alone in a registry of its own
        CRegistry registry(HKEY_CURRENT_USER);
        // WriteInt and WriteString take a section below this base key, whereas SetBinaryValue is
        // given the whole path, which is why path is built as well.
        registry.SetBaseKey(kKey);
        const CString path = CString(kKey) + L"\\" + c.section;
        switch (c.kind) {
        // The cast turns 0xFFFFFFFF into -1, which has the same 32 bits, so the stored DWORD is
        // the number in the table.
        case DWord: ASSERT_TRUE(registry.WriteInt(c.section, c.name, static_cast<int>(c.number))); break;
        case Text: ASSERT_TRUE(registry.WriteString(c.section, c.name, c.text)); break;
        case Binary: ASSERT_TRUE(registry.SetBinaryValue(path, c.name, &c.number, sizeof(c.number))); break;
        }
        CKestrovaCmdHandler& h = Fresh();
        h.LoadSettings(kKey);
        EXPECT_EQ(MemberLine(h, c.member), c.expected) << c.section << "\\" << c.name;
        // Loading also passes the share on to the kernel, so the two must agree in every case,
        // including those where a refused 0 or 101 became 50.
        EXPECT_EQ(KRTMemoryShare(), h.memoryShare) << "the kernel takes the share it is given";
    }
    // The kernel's share is not part of the handler and would outlast it, so it is put back for
    // the tests that follow in this process.
    KRTSetMemoryShare(KRT_MEMORY_SHARE_DEFAULT);
}

// A real comes back as the value it was: six decimals when they give it, more when they would not (a scale
// stepped down to a millionth and a half, a third, a float that is no decimal of six places), never rounded to
// another value or below the floor to the default.
TEST_F(SettingsTest, RealsComeBackAsTheValuesTheyWere)
{
    struct Case {
        double sweepCsScale;
        float aspectRatio;
        const wchar_t* scaleText; // as stored
    };
    // Six decimals are enough for 1.5. They can express only whole millionths, so 1.5e-6 would be
    // rounded; a third needs sixteen digits to return as the same double; and 123456.0078125,
    // which is 123456 plus 1/128, would lose its seventh decimal.
    const Case cases[] = {
        {1.5, 0.25f, L"1.500000"},
        {1.5e-6, 0.1f, L"1.5e-06"},
        {1.0 / 3.0, 1.0f / 3.0f, L"0.3333333333333333"},
        {123456.0078125, 0.0625f, L"123456.0078125"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sweepCsScale);
        // From the second case on, this handler is the one Fresh made in the previous round and
        // the registry still holds that round's values. Both members under test are therefore set
        // again after loading.
        handler->LoadSettings(kKey);
        handler->sweepCsScale = c.sweepCsScale;
        handler->decimateAspectRatio = c.aspectRatio;
        ASSERT_TRUE(handler->SaveSettings());
        EXPECT_EQ(StoredText(L"SectionSweep", L"SweepcsScale"), c.scaleText);
        CKestrovaCmdHandler& next = Fresh();
        next.LoadSettings(kKey);
        // The comparison is exact on purpose: a tolerance would hide the rounding that this test
        // is meant to catch.
        EXPECT_EQ(next.sweepCsScale, c.sweepCsScale);
        EXPECT_EQ(next.decimateAspectRatio, c.aspectRatio);
    }
}

TEST_F(SettingsTest, RealsKeepTheirPointUnderACommaLocale)
{
    // A locale whose decimal sign is a comma: an installed German one, else one made here for the test.
    std::string made;
    const char* previousPath = std::getenv("LOCPATH");
    // The text is copied because later changes to the environment may invalidate the pointer from
    // getenv. The pointer itself is still tested afterwards, but only for null, to tell an unset
    // variable from an empty one.
    const std::string savedPath = previousPath ? previousPath : "";
    const char* chosen = nullptr;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"})
        if (std::setlocale(LC_NUMERIC, name)) {
            chosen = name;
            break;
        }
    if (!chosen) {
        made = folder.Path() + "/locales";
        std::filesystem::create_directories(made);
        std::ofstream(made + "/comma.src") << "LC_NUMERIC\ndecimal_point \",\"\nthousands_sep \".\"\ngrouping 3;3\n"
                                              "END LC_NUMERIC\n";
        const std::string command =
            "localedef -c -i '" + made + "/comma.src' -f ANSI_X3.4-1968 '" + made + "/xx_XX' >/dev/null 2>&1";
        // A result other than -1 says only that a child process could be started. Whether
        // localedef made a usable locale is decided by setlocale below, which returns null when it
        // cannot load one.
        if (std::system(command.c_str()) != -1) {
            // Only while the locale is set: what else reads LOCPATH meanwhile should not see it.
            setenv("LOCPATH", made.c_str(), 1);
            if (std::setlocale(LC_NUMERIC, "xx_XX")) chosen = "xx_XX";
            if (previousPath)
                setenv("LOCPATH", savedPath.c_str(), 1);
            else
                unsetenv("LOCPATH");
        }
    }
    // The locale's name proves nothing about its decimal sign, so 2.5 is printed and the test goes
    // on only if "2,5" comes out. With no locale chosen the probe stays empty and comma is false.
    wchar_t probe[32] = L"";
    if (chosen) std::swprintf(probe, 32, L"%.1f", 2.5);
    const bool comma = std::wstring(probe) == L"2,5";

    if (comma) {
        handler->LoadSettings(kKey);
        handler->projectLength[1] = 12.5;
        handler->decimateAspectRatio = 0.75f;
        // The checks in this block are EXPECTs, so a failure does not leave the test before the
        // locale is set back.
        EXPECT_TRUE(handler->SaveSettings());
        CRegistry registry(HKEY_CURRENT_USER);
        registry.SetBaseKey(kKey);
        // This text is written with a point by hand, independently of SaveSettings. A reader that
        // followed the locale would stop at the point and give 7 instead of 7.25.
        EXPECT_TRUE(registry.WriteString(L"SettingsRelief", L"ReliefReliefHeightMet", L"7.25"));
        CKestrovaCmdHandler& next = Fresh();
        next.LoadSettings(kKey);
        EXPECT_EQ(next.projectLength[1], 12.5);
        EXPECT_EQ(next.decimateAspectRatio, 0.75f);
        EXPECT_EQ(next.reliefHeight[1], 7.25);
    }
    // The locale applies to the whole process, and GTEST_SKIP returns from the test, so the reset
    // has to come before it.
    std::setlocale(LC_NUMERIC, "C");
    if (!comma) GTEST_SKIP() << "no locale with a decimal comma could be installed or made";
    // The stored texts are checked as well because a comma both written and read would survive the
    // round trip above unnoticed.
    EXPECT_EQ(StoredText(L"Settings", L"ProjectLengthMetric"), L"12.500000");
    EXPECT_EQ(StoredText(L"SectionPuff", L"szDecimateAspectRatio"), L"0.750000");
}

TEST_F(SettingsTest, SavingReportsValuesThatCouldNotBeWritten)
{
    // No key yet: nothing is written anywhere.
    EXPECT_FALSE(handler->SaveSettings());
    EXPECT_EQ(folder.Files(), std::vector<std::string>{});

    // A damaged hive is never rewritten: every write fails and says so.
    const std::string damaged = "not a registry file\n";
    kestrova_test::WriteFileBytes(folder.Hive("HKEY_CURRENT_USER"), damaged);
    // The load is needed even though the hive is unusable: without a key, SaveSettings would
    // return false for that reason and the failing writes would go untested.
    handler->LoadSettings(kKey);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(handler->SaveSettings());
    ::testing::internal::GetCapturedStderr();
    // Comparing the bytes shows that a failed save leaves the damaged file as it was, neither
    // replaced by a new hive nor partly overwritten.
    EXPECT_EQ(kestrova_test::ReadFileBytes(folder.Hive("HKEY_CURRENT_USER")), damaged);
}

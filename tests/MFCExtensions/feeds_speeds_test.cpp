// The feeds-and-speeds table: fixture texts for each rule of the format
// (tests/data/feeds), texts made here for sizes and line ends, the unit
// conversions both ways and the cutting data of a cutter, worked by hand.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "MFCExtensions/CFeedsSpeedsTable.h"

namespace {

// The tests feed small table texts to a CFeedsSpeedsTable and compare the names, records and
// cutting data it gives back with values worked out beforehand. A text comes from a fixture on
// disk or from a string written to a temporary file, and either way it is held by an owning File
// handle while the table is handed the raw stream. The handle is declared before the table, so the
// stream is still open for as long as the table lives. The name lists are filled as soon as the
// table is constructed, and the record count is the product of their three sizes. The cutting-data
// tests go through one helper that builds a two-section text and another that compares the
// resulting fields.
struct FileCloser {
    void operator()(FILE* file) const
    {
        // The unique_ptr does not call its deleter for a null pointer, so this guard matters for a
        // direct call, where fclose on null would be undefined.
        if (file != nullptr) std::fclose(file);
    }
};
using File = std::unique_ptr<FILE, FileCloser>;

// A file that can't be opened gives an empty handle, which the tests assert against first, because
// a table built on a null stream is a valid empty table and would fail later with less clear
// messages.
File Fixture(const char* name)
{
    return File(std::fopen((std::string(KESTROVA_TEST_DATA "/feeds/") + name).c_str(), "rb"));
}

// A table text made in memory, read through a file as the table reads.
File Text(const std::string& text)
{
    // The temporary file is opened for binary update, so line ends are stored as written, and it
    // is removed when the handle closes it.
    FILE* file = std::tmpfile();
    if (file != nullptr) {
        std::fwrite(text.data(), 1, text.size(), file);
        // C requires a flush or a repositioning between writing and reading the same stream, so
        // this seek also makes the text ready for the table to read.
        std::fseek(file, 3, SEEK_SET); // anywhere: every pass starts at the beginning
    }
    return File(file);
}

// Joins the names with commas so that one comparison checks their number, order and spelling. A
// missing list gives "(none)", which keeps it apart from an empty list, which gives an empty text.
std::string Names(const CStringArray* names)
{
    if (names == nullptr) return "(none)";
    std::string joined;
    for (INT_PTR i = 0; i < names->GetSize(); ++i) {
        std::wstring w(static_cast<LPCWSTR>((*names)[i]));
        // The comma goes before every name but the first, so empty names still show: three of them
        // give ",,".
        joined += (i ? "," : "") + std::string(w.begin(), w.end());
    }
    return joined;
}

// The six value cells of a row. The leading tab joins them to a "stock, tab, tool" prefix to make
// eight cells, and the closing line feed is needed because an unterminated last line is not read.
const char kRecord[] = "\t30\tm/min\t0.05\tmm\t1\tci/min/hp\n";

// ---- The format, one fixture a rule ----

TEST(FeedsTable, OnlyCommentsGiveTwentyEmptyNamesEachAnd8000Records)
{
    File file = Fixture("comments_only.txt");
    ASSERT_NE(file, nullptr);
    CFeedsSpeedsTable table(file.get());
    ASSERT_NE(table.OperationTypes(), nullptr);
    EXPECT_EQ(table.OperationTypes()->GetSize(), 20);
    EXPECT_EQ(table.StockMaterials()->GetSize(), 20);
    EXPECT_EQ(table.ToolMaterials()->GetSize(), 20);
    // Twenty empty names have nineteen commas between them.
    EXPECT_EQ(Names(table.OperationTypes()), std::string(19, ','));
    // One record for each combination of names: 20 x 20 x 20.
    EXPECT_EQ(table.RecordCount(), 8000);
    CFeedsSpeedsData* record = table.FindRecord(L"", L"", L"");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetSurfaceSpeed(), 0);
    EXPECT_TRUE(record->GetSSUnits().IsEmpty());
}

TEST(FeedsTable, NamesDifferingInCaseAreTwoOperationTypes)
{
    File file = Fixture("letter_case.txt");
    ASSERT_NE(file, nullptr);
    CFeedsSpeedsTable table(file.get());
    EXPECT_EQ(Names(table.OperationTypes()), "Roughing,roughing");
    // Two operation types with one stock and one tool material: 2 x 1 x 1.
    EXPECT_EQ(table.RecordCount(), 2);
    ASSERT_NE(table.FindRecord(L"Roughing", L"Steel", L"HSS"), nullptr);
    ASSERT_NE(table.FindRecord(L"roughing", L"Steel", L"HSS"), nullptr);
    EXPECT_EQ(table.FindRecord(L"Roughing", L"Steel", L"HSS")->GetSurfaceSpeed(), 30);
    EXPECT_EQ(table.FindRecord(L"roughing", L"Steel", L"HSS")->GetSurfaceSpeed(), 40);
    // A third spelling finds nothing, so the lookup compares case exactly, as the list does; the
    // next line checks the same for the stock material.
    EXPECT_EQ(table.FindRecord(L"ROUGHING", L"Steel", L"HSS"), nullptr);
    EXPECT_EQ(table.FindRecord(L"Roughing", L"steel", L"HSS"), nullptr);
}

TEST(FeedsTable, ASixCellRowNamesItsMaterialsButSetsNoValues)
{
    File file = Fixture("six_cells.txt");
    ASSERT_NE(file, nullptr);
    CFeedsSpeedsTable table(file.get());
    EXPECT_EQ(Names(table.StockMaterials()), "Steel,Brass");
    EXPECT_EQ(Names(table.ToolMaterials()), "HSS,Carbide");
    // One operation type, two stock and two tool materials: 1 x 2 x 2.
    EXPECT_EQ(table.RecordCount(), 4);
    const CFeedsSpeedsData* full = table.FindRecord(L"Milling", L"Steel", L"HSS");
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->GetSurfaceSpeed(), 30);
    EXPECT_EQ(full->GetSSUnits(), CString(L"m/min"));
    EXPECT_EQ(full->GetFeedPerTooth(), 0.05);
    EXPECT_EQ(full->GetFPTUnits(), CString(L"mm"));
    EXPECT_EQ(full->GetMachinability(), 1.5);
    EXPECT_EQ(full->GetMachinabilityUnits(), CString(L"ci/min/hp"));
    const CFeedsSpeedsData* six = table.FindRecord(L"Milling", L"Brass", L"Carbide");
    ASSERT_NE(six, nullptr);
    EXPECT_EQ(six->GetSurfaceSpeed(), 0);
    EXPECT_TRUE(six->GetSSUnits().IsEmpty());
    // Records are made for the whole product of the names, so the mixed pairs of stock and tool
    // have one too.
    ASSERT_NE(table.FindRecord(L"Milling", L"Brass", L"HSS"), nullptr);
    ASSERT_NE(table.FindRecord(L"Milling", L"Steel", L"Carbide"), nullptr);
}

TEST(FeedsTable, TheLaterOfTwoRowsWins)
{
    File file = Fixture("repeats.txt");
    ASSERT_NE(file, nullptr);
    CFeedsSpeedsTable table(file.get());
    EXPECT_EQ(Names(table.OperationTypes()), "Milling");
    // The repeated names are not listed again, so the product stays 1 x 1 x 1 and the second row
    // lands in the same record.
    EXPECT_EQ(table.RecordCount(), 1);
    const CFeedsSpeedsData* record = table.FindRecord(L"Milling", L"Steel", L"HSS");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetSurfaceSpeed(), 35);
    EXPECT_EQ(record->GetSSUnits(), CString(L"m/sec"));
    EXPECT_EQ(record->GetFeedPerTooth(), 0.002);
    EXPECT_EQ(record->GetFPTUnits(), CString(L"in"));
    EXPECT_EQ(record->GetMachinabilityUnits(), CString(L"hp. min/in.cu."));
}

TEST(FeedsTable, AnUnterminatedLastLineIsNotRead)
{
    File file = Fixture("unterminated.txt");
    ASSERT_NE(file, nullptr);
    CFeedsSpeedsTable table(file.get());
    EXPECT_EQ(Names(table.OperationTypes()), "Milling,Drilling");
    // The unterminated row names no material: Brass and Cobalt are unknown.
    EXPECT_EQ(Names(table.StockMaterials()), "Steel");
    EXPECT_EQ(Names(table.ToolMaterials()), "HSS");
    EXPECT_EQ(table.FindRecord(L"Drilling", L"Brass", L"Cobalt"), nullptr);
    // Drilling's section line was read, so its record exists through the product of names, but
    // with no values set it holds 0.
    ASSERT_NE(table.FindRecord(L"Drilling", L"Steel", L"HSS"), nullptr);
    EXPECT_EQ(table.FindRecord(L"Drilling", L"Steel", L"HSS")->GetSurfaceSpeed(), 0);
}

TEST(FeedsTable, ARowBeforeAnySectionBelongsToTheEmptyName)
{
    File file = Fixture("row_before_section.txt");
    ASSERT_NE(file, nullptr);
    CFeedsSpeedsTable table(file.get());
    EXPECT_EQ(Names(table.OperationTypes()), "Milling");
    // No empty name is listed here, so this lookup fails, unlike in the table made from comments
    // alone, whose twenty names of each kind are empty.
    EXPECT_EQ(table.FindRecord(L"", L"Steel", L"HSS"), nullptr);
    ASSERT_NE(table.FindRecord(L"Milling", L"Steel", L"HSS"), nullptr);
    EXPECT_EQ(table.FindRecord(L"Milling", L"Steel", L"HSS")->GetSurfaceSpeed(), 20);
}

// ---- Line ends, sizes, blocks ----

TEST(FeedsTable, CarriageReturnsBeforeLineFeedsAreDropped)
{
    File file = Fixture("crlf.txt");
    ASSERT_NE(file, nullptr);
    CFeedsSpeedsTable table(file.get());
    EXPECT_EQ(Names(table.OperationTypes()), "Milling");
    const CFeedsSpeedsData* record = table.FindRecord(L"Milling", L"Steel", L"HSS");
    ASSERT_NE(record, nullptr) << "two tabs between the materials are one separator";
    EXPECT_EQ(record->GetSurfaceSpeed(), 300);
    EXPECT_EQ(record->GetMachinabilityUnits(), CString(L"ci/min/hp"));
}

TEST(FeedsTable, AnOverlongLineIsCutAndItsRestSkipped)
{
    // The 1023 characters kept end inside the seventh cell: a row of seven cells sets nothing, and the rest of
    // the line (an eighth cell, then what would be a section line after a line feed inside it) is not read.
    std::string longRow = "Steel\tHSS\t30\tm/min\t0.05\tmm\t";
    // The six cells so far take 27 characters, so 1006 sevens are added and the row reaches 1033,
    // ten more than are kept. The size is read before the append changes it.
    longRow += std::string(1023 - longRow.size() + 10, '7');
    longRow += "\tci/min/hp\n";
    // The ordinary Brass row after the long one shows that reading picks up again at the next real
    // line.
    File file = Text("Milling\n{\n" + longRow + "Brass\tHSS" + kRecord + "}\n" + std::string(2000, 'x') + "\n");
    ASSERT_NE(file, nullptr);
    CFeedsSpeedsTable table(file.get());
    // The 2000-character line outside the block is one cell cut to 1023: a section line.
    ASSERT_EQ(table.OperationTypes()->GetSize(), 2);
    EXPECT_EQ((*table.OperationTypes())[1].GetLength(), 1023);
    EXPECT_EQ(Names(table.StockMaterials()), "Steel,Brass");
    // The cut row still names Steel and HSS, so the record exists and only its values stay 0.
    EXPECT_EQ(table.FindRecord(L"Milling", L"Steel", L"HSS")->GetSurfaceSpeed(), 0);
    EXPECT_EQ(table.FindRecord(L"Milling", L"Brass", L"HSS")->GetSurfaceSpeed(), 30);
}

TEST(FeedsTable, TwentyFiveOfEachNameGrowPastTwenty)
{
    std::string text;
    for (int t = 0; t < 25; ++t) {
        text += "Type" + std::to_string(t) + "\n{\n";
        // 25 stock materials with 25 tool materials: each row its own stock and tool.
        if (t == 0)
            for (int m = 0; m < 25; ++m) text += "S" + std::to_string(m) + "\tT" + std::to_string(m) + kRecord;
        text += "}\n";
    }
    // Opens Type24 a second time with a stock and a tool that are already known, so the lists stay
    // at 25 and one record gets its values.
    text += "Type24\n{\nS24\tT3\t77\tm/min\t0.1\tmm\t1\tci/min/hp\n}\n";
    File file = Text(text);
    ASSERT_NE(file, nullptr);
    CFeedsSpeedsTable table(file.get());
    EXPECT_EQ(table.OperationTypes()->GetSize(), 25);
    EXPECT_EQ(table.StockMaterials()->GetSize(), 25);
    EXPECT_EQ(table.ToolMaterials()->GetSize(), 25);
    EXPECT_EQ(table.RecordCount(), 25 * 25 * 25);
    EXPECT_EQ(table.FindRecord(L"Type0", L"S20", L"T20")->GetSurfaceSpeed(), 30);
    // S20 and T21 never share a row, so their record exists with no speed.
    EXPECT_EQ(table.FindRecord(L"Type0", L"S20", L"T21")->GetSurfaceSpeed(), 0);
    EXPECT_EQ(table.FindRecord(L"Type24", L"S24", L"T3")->GetSurfaceSpeed(), 77);
}

TEST(FeedsTable, ATextAskingForTooManyRecordsGivesNone)
{
    // 50 names of each kind ask for 125 000 records (past the bound); 46 of each (97 336) are still made.
    for (const int names : {50, 46}) {
        std::string text;
        // Section lines that follow one another each add a name; the last one is in force when the
        // block opens, so the rows below belong to it.
        for (int n = 0; n < names; ++n) text += "Type" + std::to_string(n) + "\n";
        text += "{\n";
        for (int n = 0; n < names; ++n) text += "S" + std::to_string(n) + "\tT" + std::to_string(n) + kRecord;
        text += "}\n";
        File file = Text(text);
        ASSERT_NE(file, nullptr);
        CFeedsSpeedsTable table(file.get());
        // The names are listed even when the records they ask for are refused.
        EXPECT_EQ(table.OperationTypes()->GetSize(), names);
        const bool made = names * names * names <= kMaxFeedsRecords;
        EXPECT_EQ(table.RecordCount(), made ? names * names * names : 0) << names;
        // Type1 has no row of its own, so finding this record depends purely on whether the
        // product was made.
        CFeedsSpeedsData* record = table.FindRecord(L"Type1", L"S1", L"T1");
        EXPECT_EQ(record != nullptr, made) << names;
    }
}

TEST(FeedsTable, BlocksAndLineKinds)
{
    // A row outside a block names nothing; "}" outside a block is no line of any kind; a section line inside a
    // block changes the operation type of the rows after it; a cell without a number reads as 0.
    File file = Text(std::string("Milling\nLoose\tRow") + kRecord + "}\n{\n" + "Steel\tHSS" + kRecord +
                     "Drilling\nSteel\tHSS\tfast\tm/min\t0.05\tmm\t1\tci/min/hp\n}\n");
    ASSERT_NE(file, nullptr);
    CFeedsSpeedsTable table(file.get());
    EXPECT_EQ(Names(table.OperationTypes()), "Milling,Drilling");
    EXPECT_EQ(Names(table.StockMaterials()), "Steel");
    // The closing brace does not end the section: Milling is still the operation type when the
    // next block opens.
    EXPECT_EQ(table.FindRecord(L"Milling", L"Steel", L"HSS")->GetSurfaceSpeed(), 30);
    EXPECT_EQ(table.FindRecord(L"Drilling", L"Steel", L"HSS")->GetSurfaceSpeed(), 0);
    // The unit from the same row is stored, so "fast" cost the row its speed and nothing else.
    EXPECT_EQ(table.FindRecord(L"Drilling", L"Steel", L"HSS")->GetSSUnits(), CString(L"m/min"));
}

TEST(FeedsTable, WithoutAFileTheTableIsEmpty)
{
    CFeedsSpeedsTable table(nullptr);
    EXPECT_EQ(table.OperationTypes(), nullptr);
    EXPECT_EQ(table.RecordCount(), 0);
    EXPECT_EQ(table.FindRecord(L"", L"", L""), nullptr);
    CStringArray names;
    // A missing file or a missing list is answered with -1, not with a count.
    EXPECT_EQ(table.ReadRecords(nullptr, &names, &names, &names), -1);
    File file = Text("x\n");
    EXPECT_EQ(table.ReadRecords(file.get(), &names, nullptr, &names), -1);
    CuttingData data;
    // A value other than 0 beforehand, so that the 0 below proves the call clears the record even
    // when the table has nothing to compute from.
    data.computed = 7;
    table.ComputeCuttingData(1, 10, 2, &data);
    EXPECT_EQ(data.computed, 0);
    EXPECT_EQ(data.spindleSpeed, 0);
}

// ---- Units ----

TEST(FeedsUnits, EveryUnitTextBothWays)
{
    CFeedsSpeedsTable table(nullptr);
    const struct {
        const wchar_t* units;
        double mmPerMin; // of 1 in the unit
    } speeds[] = {
        {L"mm/min", 1},         {L"mmpm", 1},          {L"mm/sec", 60},      {L"mmps", 60},
        {L"mmpsec", 60},        {L"m/sec", 60000},     {L"mps", 60000},      {L"mpsec", 60000},
        {L"m/min", 1000},       {L"mpm", 1000},        {L"in/sec", 1524},    {L"ips", 1524},
        {L"in/min", 25.4},      {L"ipm", 25.4},        {L"ft/sec", 18288},   {L"fps", 18288},
        {L"ft/min", 304.8},     {L"fpm", 304.8},       {L"MM/MIN", 1},       {L"M/SEC", 1},
        {L"Mps", 1},            {L"", 1},
    };
    for (const auto& s : speeds) {
        const std::wstring w(s.units);
        SCOPED_TRACE(std::string(w.begin(), w.end()));
        // Unit texts are matched with exact case, and an unknown one leaves the number unchanged:
        // "M/SEC" expects 1 where "m/sec" expects 60000.
        EXPECT_DOUBLE_EQ(table.SpeedToMmPerMin(s.units, 1), s.mmPerMin);
        EXPECT_DOUBLE_EQ(table.SpeedToMmPerMin(s.units, 2.5), 2.5 * s.mmPerMin);
        EXPECT_DOUBLE_EQ(table.SpeedFromMmPerMin(s.units, s.mmPerMin), 1);
    }
    EXPECT_EQ(table.SpeedToMmPerMin(L"mps", 1), 60000);
    EXPECT_EQ(table.SpeedFromMmPerMin(L"mpsec", 60000), 1);

    const struct {
        const wchar_t* units;
        double mm;
    } lengths[] = {{L"mm", 1}, {L"in", 25.4}, {L"m", 1000}, {L"ft", 304.8}, {L"IN", 1}, {L"Ft", 1}, {L"", 1}};
    for (const auto& l : lengths) {
        const std::wstring w(l.units);
        SCOPED_TRACE(std::string(w.begin(), w.end()));
        // "IN" and "Ft" are unknown for the same reason and keep the length as it is.
        EXPECT_DOUBLE_EQ(table.LengthToMillimetres(l.units, 2), 2 * l.mm);
        EXPECT_DOUBLE_EQ(table.LengthFromMillimetres(l.units, 2 * l.mm), 2);
    }

    // A cubic inch is 16387.064 cubic millimetres; a horsepower 0.736 kW.
    EXPECT_DOUBLE_EQ(table.MachinabilityToMetric(L"ci/min/hp", 16387.064), 60 * 0.736);
    // Giving the size of a cubic inch as the value cancels the division by it and leaves the power
    // factor alone.
    EXPECT_DOUBLE_EQ(table.MachinabilityToMetric(L"hp. min/in.cu.", 16387.064), 0.736);
    EXPECT_EQ(table.MachinabilityToMetric(L"CI/MIN/HP", 5), 5);
}

// ---- Cutting data ----

CuttingData Compute(const std::string& record, int unitSystem, double diameter, int teeth)
{
    // The computation uses the table's first combination, so the record under test goes first. The
    // Drilling row is there to be ignored: its 30 m/min would show up as 500 mm/s.
    File file = Text("Milling\n{\n" + record + "\n}\nDrilling\n{\nBrass\tCobalt" + kRecord + "}\n");
    CFeedsSpeedsTable table(file.get());
    CuttingData data;
    table.ComputeCuttingData(unitSystem, diameter, teeth, &data);
    return data;
}

// Checks one result against the speed, feed, spindle speed and feed rate given, then the rates
// derived from them. The factors are compared exactly because 0.75 and 2 have exact binary forms.
void ExpectRates(const CuttingData& d, double s, double f, double n, double v, double reduced, double increased)
{
    EXPECT_EQ(d.computed, 1);
    EXPECT_DOUBLE_EQ(d.surfaceSpeed, s);
    EXPECT_DOUBLE_EQ(d.feedPerTooth, f);
    EXPECT_DOUBLE_EQ(d.spindleSpeed, n);
    EXPECT_DOUBLE_EQ(d.feedRate, v);
    EXPECT_DOUBLE_EQ(d.feedRateCopy, v);
    EXPECT_DOUBLE_EQ(d.doubledFeedRate, 2 * v);
    EXPECT_DOUBLE_EQ(d.firstReducedFeedRate, reduced);
    EXPECT_DOUBLE_EQ(d.secondReducedFeedRate, reduced);
    EXPECT_DOUBLE_EQ(d.increasedFeedRate, increased);
    EXPECT_EQ(d.firstReductionFactor, 0.75);
    EXPECT_EQ(d.secondReductionFactor, 0.75);
    EXPECT_EQ(d.increaseFactor, 2.0);
    EXPECT_EQ(d.trailing[0] + d.trailing[1] + d.trailing[2], 0);
    EXPECT_EQ(d.trailingFlag, 0);
}

TEST(FeedsCuttingData, Millimetres)
{
    // 300 m/min is 5000 mm/s; N = 5000 x 60 / (pi x 10) = 9549.2965... cut to 9549.296; V = 2 x 0.1 x N / 60 =
    // 31.8309... cut to 31.83; 0.75 V = 23.8725 cut to 23.872; 2 V = 63.66.
    const CuttingData d = Compute("Steel\tHSS\t300\tm/min\t0.1\tmm\t1\tci/min/hp", 1, 10, 2);
    // Rounding would give 9549.297, 31.831 and 23.873, so these numbers hold only while digits are
    // cut off.
    ExpectRates(d, 5000, 0.1, 9549.296, 31.83, 23.872, 63.66);
}

TEST(FeedsCuttingData, Inches)
{
    // 600 ft/min stays 600; 0.004 in is 0.000333... ft, cut to 0.0003; N = 600 x 12 / (pi x 0.5) = 4583.6623...
    // cut to 4583.662; V = 4 x 0.0003 x N = 5.50039... cut to 5.5; 0.75 V = 4.125; 2 V = 11.
    const CuttingData d = Compute("Steel\tHSS\t600\tft/min\t0.004\tin\t1\tci/min/hp", 2, 0.5, 4);
    // The feed per tooth is cut before it is used: with 0.000333... the feed rate would be about
    // 6.11 instead of 5.5.
    ExpectRates(d, 600, 0.0003, 4583.662, 5.5, 4.125, 11);
}

TEST(FeedsCuttingData, NothingToComputeFromLeavesTheRecordCleared)
{
    const std::string record = "Steel\tHSS\t300\tm/min\t0.1\tmm\t1\tci/min/hp";
    const struct {
        double diameter;
        int teeth;
    } cutters[] = {{0, 2}, {-3, 2}, {10, 0}, {10, -1}};
    for (const auto& c : cutters) {
        const CuttingData d = Compute(record, 1, c.diameter, c.teeth);
        EXPECT_EQ(d.computed, 0) << c.diameter << " " << c.teeth;
        EXPECT_EQ(d.spindleSpeed, 0);
        // The factors stay 0 as well, so a refused cutter leaves no partly filled result.
        EXPECT_EQ(d.increaseFactor, 0);
    }
    // A first combination whose row has too few cells has a record of zeros: the speeds come out 0.
    const CuttingData zero = Compute("Steel\tHSS\t300", 1, 10, 2);
    // The flag says that the cutter and the record could be used, not that the speeds are above 0.
    EXPECT_EQ(zero.computed, 1);
    EXPECT_EQ(zero.spindleSpeed, 0);
}

TEST(FeedsTable, StoredSettingsKeepPositiveValuesOnly)
{
    CFeedsSpeedsTable table(nullptr);
    table.SetCutSettings(1.5, -2, 0, 4, L"mm", 5, L"mm/min");
    table.SetSixthSetting(-6, L"a");
    table.SetSeventhSetting(7, L"b");
    table.SetEighthSetting(8, L"c");
    // Both -2 and 0 are stored as 0, and so is the -6 given to the sixth setting.
    const double expected[8] = {1.5, 0, 0, 4, 5, 0, 7, 8};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(table.Setting(i), expected[i]) << i;
    // The unit "a" came with the refused -6 and is kept all the same: a unit is stored whatever
    // its number.
    const wchar_t* units[5] = {L"mm", L"mm/min", L"a", L"b", L"c"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(table.SettingUnits(i), CString(units[i])) << i;
}

} // namespace

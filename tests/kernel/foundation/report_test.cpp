/*
 * Tests how the kernel reports errors, texts and refused memory requests: as a message box, as a
 * stamped log line, and as the last status. The fixture replaces real boxes by an observer that
 * records them and gives each test its own log directory, so a test calls a report function and
 * then compares the recorded box with the log. Quiet mode, the log file, the memory share and the
 * held memory are kernel-wide state; a test that changes them has to put them back, or later tests
 * see them. Time stamps and beeps are tested without the fixture.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <algorithm>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "kernel/foundation/memory_budget.h"
#include "kernel/foundation/report.h"
#include "kernel/foundation/status.h"
#include "platform/mfc/afx_message_box.h"

namespace {

// One recorded message box. The text is copied, since the pointer passed to the observer need not
// stay valid after the call.
struct ShownBox {
    std::wstring text;
    DWORD style;
    DWORD helpId;
};

// Stands in for the user: it stores the box in the vector passed as context and answers OK at
// once. That answer is what KRTReportError returns when it is not quiet.
int RecordBox(const MSGBOXPARAMSW* params, void* context)
{
    static_cast<std::vector<ShownBox>*>(context)->push_back(
        ShownBox{params->lpszText, params->dwStyle, params->dwContextHelpId});
    return IDOK;
}

// Reads the bytes as they are, so UTF-8 and line ends can be checked exactly. A file that cannot
// be opened reads as an empty string.
std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Observes message boxes and logs to a fresh file of its own.
class ReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetMessageBoxObserver(RecordBox, &boxes);
        // The process id and the test name keep test processes that run side by side out of each
        // other's logs.
        dir =
            std::filesystem::temp_directory_path() / ("kestrova_report_" + std::to_string(::getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        logPath = dir / "kernel.log";
        KRTClearQuiet();
    }
    void TearDown() override
    {
        // The observer points at boxes, a member of this fixture, so it is removed before the
        // fixture goes. The log file is given up before its directory is deleted.
        SetMessageBoxObserver(nullptr, nullptr);
        KRTSetLogFile(L"");
        KRTClearQuiet();
        std::filesystem::remove_all(dir);
    }
    // Logging to the file is opt-in: a test that reads logPath calls this first.
    void UseLog() { ASSERT_EQ(KRTSetLogFile(logPath.wstring().c_str()), 0); }

    std::vector<ShownBox> boxes;
    std::filesystem::path dir;
    std::filesystem::path logPath;
};

// Matches a whole log of exactly one line, because the dot does not match a line end. Group 1 is
// the text after the stamp, which lets tests ignore the time itself.
const std::regex stampedLine(R"(\d{1,2}/\d{1,2}/\d{4}-\d{1,2}:\d{1,2}:\d{1,2}: (.*)\n)");

} // namespace

TEST(ErrorStringId, MapsStatusesToMessageIds)
{
    struct Case {
        int status;
        int id;
    };
    // Statuses may share a message, as -15 and -27 do. Zero, positive values and negative ones
    // without an entry all give the default 61489, and the call still returns KRT_OK.
    for (Case c :
         {Case{-1, 61496}, Case{-7, 61479}, Case{-15, 61487}, Case{-27, 61487}, Case{-53, 62085}, Case{-101, 61488},
          Case{-501, 62011}, Case{0, 61489}, Case{5, 61489}, Case{-37, 61489}, Case{-1000, 61489}}) {
        int id = 0;
        EXPECT_EQ(KRTErrorStringId(c.status, &id), KRT_OK);
        EXPECT_EQ(id, c.id) << "status " << c.status;
    }
}

TEST_F(ReportTest, ReportErrorLogsIdAndShowsStopBox)
{
    UseLog();
    EXPECT_EQ(KRTReportError(KRT_ERR_NOMEM), IDOK);
    std::smatch line;
    // Kept in a named variable because the match results hold iterators into this string and are
    // read afterwards.
    const std::string log = ReadFile(logPath);
    ASSERT_TRUE(std::regex_match(log, line, stampedLine)) << log;
    // The log carries the number of the message string, not its text, so it reads the same in
    // every language of the resources.
    EXPECT_EQ(line[1], "User Toolkit Error Message: 61479");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].helpId, 61479u);
    EXPECT_EQ(boxes[0].style, MB_ICONSTOP | MB_OK);
    EXPECT_EQ(boxes[0].text, FindResourceString(AfxGetResourceHandle(), 61479));
    EXPECT_FALSE(boxes[0].text.empty());
    EXPECT_EQ(KRTLastStatus(), KRT_ERR_NOMEM);
}

TEST_F(ReportTest, StatusesWithoutOwnMessageReportDefaultId)
{
    // The boxes add up over calls, so they are cleared before each status.
    for (int status : {0, 5}) {
        boxes.clear();
        KRTReportError(status);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].helpId, 61489u) << status;
    }
}

TEST_F(ReportTest, QuietReportOnlyLogsAndReturnsStatus)
{
    UseLog();
    KRTSetQuiet();
    EXPECT_EQ(KRTIsQuiet(), 1);
    // Clears the last status, so that the check below proves the quiet report has set it.
    KRTSetLastStatus(0);
    // Without a box there is no button to return, so a quiet report hands back the status itself.
    EXPECT_EQ(KRTReportError(KRT_ERR_READ), KRT_ERR_READ);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(KRTLastStatus(), KRT_ERR_READ);
    std::smatch line;
    const std::string log = ReadFile(logPath);
    ASSERT_TRUE(std::regex_match(log, line, stampedLine)) << log;
    EXPECT_EQ(line[1], "User Toolkit Error Message: 62008");
    KRTClearQuiet();
    EXPECT_EQ(KRTIsQuiet(), 0);
}

TEST_F(ReportTest, ReportTextShowsTextAsGivenWithoutIcon)
{
    UseLog();
    KRTReportText(L"100% done %s %n"); // caller text is never a format
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"100% done %s %n");
    EXPECT_EQ(boxes[0].style, MB_OK);
    EXPECT_EQ(boxes[0].helpId, 0u);
    std::smatch line;
    const std::string log = ReadFile(logPath);
    ASSERT_TRUE(std::regex_match(log, line, stampedLine)) << log;
    // Given texts get the same prefix in the log as numbered errors.
    EXPECT_EQ(line[1], "User Toolkit Error Message: 100% done %s %n");
}

TEST_F(ReportTest, LongTextsAreCutToTheReportBuffer)
{
    UseLog();
    const std::wstring longText(5000, L'x');
    KRTReportText(longText.c_str());
    ASSERT_EQ(boxes.size(), 1u);
    // One place of the buffer is taken by the terminator, so at most KRT_REPORT_CHARS - 1
    // characters are shown.
    EXPECT_EQ(boxes[0].text, std::wstring(KRT_REPORT_CHARS - 1, L'x'));
    std::smatch line;
    const std::string log = ReadFile(logPath);
    ASSERT_TRUE(std::regex_match(log, line, stampedLine));
    // The limit covers the whole log message including its prefix of 28 characters, so the log
    // holds 28 fewer x's than the box does.
    EXPECT_EQ(line[1].length(), static_cast<std::size_t>(KRT_REPORT_CHARS - 1));
}

TEST_F(ReportTest, ReportSystemCodeShowsStringOfId)
{
    UseLog();
    KRTReportSystemCode(62292);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"Rename");
    // Only the icon bits are looked at: this report shows no icon.
    EXPECT_EQ(boxes[0].style & MB_ICONMASK, 0u);
    std::smatch line;
    const std::string log = ReadFile(logPath);
    ASSERT_TRUE(std::regex_match(log, line, stampedLine));
    EXPECT_EQ(line[1], "User Message System Code: 62292");
    KRTSetQuiet();
    // Quiet returns 0 here, not the code passed in, unlike KRTReportError. The box count below
    // stays at 1 from the first call.
    EXPECT_EQ(KRTReportSystemCode(62292), 0);
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(ReportTest, NoLogFileNameWritesNoFile)
{
    KRTSetLogFile(L"");
    // Logging without a file is no error: it returns 0, and reporting an error still works.
    EXPECT_EQ(KRTLog(L"nothing"), 0);
    KRTReportError(KRT_ERR_ARG);
    EXPECT_FALSE(std::filesystem::exists(logPath));
}

TEST_F(ReportTest, SetLogFileTruncatesWithoutDeleting)
{
    {
        // The temporary stream is closed at the end of the statement, so the old lines are on disk
        // before stat reads the file.
        std::ofstream(logPath) << "old line 1\nold line 2\n";
    }
    struct stat before {};
    ASSERT_EQ(::stat(logPath.c_str(), &before), 0);
    UseLog();
    struct stat after {};
    ASSERT_EQ(::stat(logPath.c_str(), &after), 0);
    // An equal inode number shows that the file was emptied in place and not deleted and made
    // anew.
    EXPECT_EQ(after.st_ino, before.st_ino); // the same file, emptied
    EXPECT_EQ(after.st_size, 0);
    KRTLog(L"fresh \u00e9");
    std::smatch line;
    const std::string log = ReadFile(logPath);
    ASSERT_TRUE(std::regex_match(log, line, stampedLine)) << log;
    EXPECT_EQ(line[1], "fresh \xc3\xa9"); // UTF-8
    KRTLog(L"second");
    const std::string both = ReadFile(logPath);
    // The file is emptied only when it is set; later lines are appended.
    EXPECT_EQ(std::count(both.begin(), both.end(), '\n'), 2);
}

TEST_F(ReportTest, SetLogFileRefusesNamesThatDoNotFitOrCannotBeCreated)
{
    UseLog();
    // As many characters as the name buffer holds, which leaves no room for the terminator: the
    // shortest name that must be refused.
    const std::wstring tooLong(KRT_LOG_NAME_CHARS, L'a');
    EXPECT_EQ(KRTSetLogFile(tooLong.c_str()), -1);
    KRTLog(L"still logged"); // the old log stays in use
    EXPECT_NE(ReadFile(logPath).find("still logged"), std::string::npos);
    // The directory does not exist and is not created for the log.
    const std::wstring unreachable = (dir / "missing" / "kernel.log").wstring();
    EXPECT_EQ(KRTSetLogFile(unreachable.c_str()), -1);
    EXPECT_EQ(KRTLog(L"lost"), 0); // an unopenable log is a no-op
}

TEST(TimeStamp, FormatsWithoutLeadingZerosAndIsBounded)
{
    wchar_t buffer[KRT_TIMESTAMP_CHARS];
    const int written = KRTTimeStamp(buffer);
    // The returned count leaves out the terminator, as wcslen does.
    EXPECT_EQ(written, static_cast<int>(std::wcslen(buffer)));
    // Month, day, four-digit year, then the time on a 24-hour clock; a value such as 07 would fail
    // the match.
    const std::wregex form(
        LR"(([1-9]|1[0-2])/([1-9]|[12]\d|3[01])/\d{4}-([0-9]|1\d|2[0-3]):([0-9]|[1-5]\d):([0-9]|[1-5]\d))");
    EXPECT_TRUE(std::regex_match(std::wstring(buffer), form)) << buffer;

    // One element longer than the limit passed below. With a limit of 5, four characters and the
    // terminator are written, and the sixth element must keep its mark.
    wchar_t small[6];
    std::wmemset(small, L'#', 6);
    EXPECT_EQ(KRTTimeStamp(small, 5), 4);
    EXPECT_EQ(small[4], L'\0');
    EXPECT_EQ(small[5], L'#');
}

namespace {

int beeps = 0;
UINT lastBeep = 0;
// Counts beeps and keeps the last type instead of making a sound.
void CountBeep(UINT type, void*)
{
    ++beeps;
    lastBeep = type;
}

} // namespace

TEST(Beep, ReadsBeepTypeOnceAndSoundsStandardBeep)
{
    SetMessageBeepObserver(CountBeep, nullptr);
    ::setenv("QERNA_BEEP_TYPE", "1", 1);
    // The type is -1 until the first beep reads the environment, so this holds only if nothing in
    // the process has beeped before.
    EXPECT_EQ(KRTBeepType(), -1);
    KRTBeep();
    EXPECT_EQ(KRTBeepType(), 1);
    ::setenv("QERNA_BEEP_TYPE", "0", 1);
    KRTBeep();
    // The value 1 from the first beep stays in force after the variable is changed and after it is
    // removed.
    EXPECT_EQ(KRTBeepType(), 1); // read once only
    ::unsetenv("QERNA_BEEP_TYPE");
    KRTBeep();
    EXPECT_EQ(beeps, 3);
    // 0xFFFFFFFF is the type MessageBeep takes for the simple standard beep.
    EXPECT_EQ(lastBeep, 0xFFFFFFFFu);
    SetMessageBeepObserver(nullptr, nullptr);
}

TEST_F(ReportTest, TwoThreadsLoggingWriteWholeLines)
{
    UseLog();
    // Quiet, so that 400 reports write to the log without 400 boxes. The observer's vector is then
    // not touched from two threads either.
    KRTSetQuiet();
    auto logMany = [](const wchar_t* text) {
        for (int i = 0; i < 200; ++i) KRTReportText(text);
    };
    std::thread a(logMany, L"from the worker");
    std::thread b(logMany, L"from the interface");
    a.join();
    b.join();
    // Read only after both joins, when no more lines can come.
    std::istringstream lines(ReadFile(logPath));
    std::string line;
    int count = 0;
    // A line mixed from both threads, or one without its stamp, does not match; together with the
    // count of 400 this shows that no line was torn or lost.
    const std::regex whole(R"(\S+: User Toolkit Error Message: from the (worker|interface))");
    while (std::getline(lines, line)) {
        EXPECT_TRUE(std::regex_match(line, whole)) << line;
        ++count;
    }
    EXPECT_EQ(count, 400);
    EXPECT_TRUE(boxes.empty());
}

// A refusal by the memory share names what the step needs and, beside what the projects hold, what is left of the
// budget, the two never reading alike; nothing held, the budget itself. The advice is the refused step's: a
// decimated export told that one without decimation fits names the size that would.
TEST_F(ReportTest, MemoryRefusalsNameTheNeedWhatIsLeftAndTheStepsAdvice)
{
    // A kernel-wide setting, put back at the end of the test. The 10 returns in the expected
    // sentence as its percentage.
    KRTSetMemoryShare(10);
    const uint64_t budget = KRTMemoryBudget(), mb = uint64_t(1) << 20;
    const std::wstring share = L"(10% of this machine's ";
    UseLog();
    // Nothing held: the need against the whole budget.
    ASSERT_EQ(KRTCheckMemory(budget + 3 * mb), KRT_ERR_MEMORY_SHARE);
    EXPECT_EQ(KRTReportError(KRT_ERR_MEMORY_SHARE), IDOK);
    // The sizes are formatted as one group, because the digits each needs depend on the others
    // beside it. The order is need, what is left, budget, machine, alternative, with 0 where there
    // is none. Nothing is held yet, so what is left equals the budget.
    const std::vector<std::wstring> whole =
        KRTFormatBytesApart({budget + 3 * mb, budget, budget, KRTMachineMemory(), 0});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"This needs " + whole[0] + L" of memory, more than the " + whole[1] +
                                 L" that projects may hold together " + share + whole[3] +
                                 L"). Choose fewer cells per unit or a smaller workspace.");
    EXPECT_NE(whole[0], whole[1]);
    EXPECT_EQ(boxes[0].helpId, 62650u);
    EXPECT_EQ(boxes[0].style, MB_ICONSTOP | MB_OK);
    EXPECT_EQ(KRTLastStatus(), KRT_ERR_MEMORY_SHARE);
    EXPECT_NE(ReadFile(logPath).find("User Toolkit Error Message: 62650"), std::string::npos);

    // Half held: a need just past what is left.
    const int project = 0;
    // The holder is known by its address; the value of the variable plays no part.
    KRTHoldMemory(&project, budget / 2);
    // Subtracting the half, rather than taking it again, keeps this right for an odd budget: of
    // 1001, 500 are held and 501 are left. The need lies only about a tenth of a megabyte above
    // that, so that rounded figures could easily read alike.
    const uint64_t left = budget - budget / 2, needed = left + mb / 10;
    ASSERT_EQ(KRTCheckMemory(needed), KRT_ERR_MEMORY_SHARE);
    struct Case {
        int advice;
        uint64_t alternative;
        std::wstring adviceText;
    };
    const std::vector<std::wstring> sizes = KRTFormatBytesApart({needed, left, budget, KRTMachineMemory(), left / 2});
    ASSERT_NE(sizes[0], sizes[1]);
    const Case cases[] = {
        {KRT_ADVICE_WORKSPACE, 0, L"Choose fewer cells per unit or a smaller workspace."},
        {KRT_ADVICE_OPERATION, 0,
         L"Delete the operations or projects no longer needed, or choose fewer cells per unit."},
        {KRT_ADVICE_CURVE, 0, L"Draw a shorter curve, or delete the projects no longer needed."},
        {KRT_ADVICE_EXPORT, 0, L"Delete the projects no longer needed, or choose fewer cells per unit."},
        {KRT_ADVICE_NO_DECIMATION, left / 2,
         L"Without decimation the export needs " + sizes[4] + L", which fits: turn decimation off to export it."},
    };
    for (const Case& c : cases) {
        boxes.clear();
        // The refused size and what was left are those remembered from the failed check above.
        // Each row changes only the closing advice; the alternative size appears only in the row
        // without decimation.
        EXPECT_EQ(KRTReportMemoryRefusal(KRTLastRefusedBytes(), KRTLastRefusedLeft(), c.advice, c.alternative), IDOK);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, L"This needs " + sizes[0] + L" of memory, but only " + sizes[1] + L" of the " +
                                     sizes[2] + L" that projects may hold together " + share + sizes[3] +
                                     L") is left. " + c.adviceText);
    }
    // Quiet: logged, no box.
    boxes.clear();
    KRTSetQuiet();
    EXPECT_EQ(KRTReportMemoryRefusal(needed, left, KRT_ADVICE_CURVE), KRT_ERR_MEMORY_SHARE);
    EXPECT_TRUE(boxes.empty());
    // Holdings and share outlast the test, so both are reset for the tests that follow.
    KRTForgetHeldMemory();
    KRTSetMemoryShare(KRT_MEMORY_SHARE_DEFAULT);
}

// The machine's memory reads alike in every refusal, whatever sizes stand beside it; at a share of 100% the budget
// is the machine's memory and reads as it does, and a need far from both keeps its usual digits (once "35.9261898 GB
// ... more than the 23.5387000 GB ... of this machine's 23.5387001 GB").
TEST_F(ReportTest, EveryRefusalGivesOneFigureForTheMachine)
{
    const std::wstring machine = KRTFormatMachineMemory();
    const uint64_t mb = uint64_t(1) << 20;
    struct Case {
        int share;
        double need; // of the budget
        double held; // of the budget, by another holder
    };
    // Group 1 is the need, 2 what is left, 3 the budget, 4 the share and 5 the machine's memory.
    // Both forms of the sentence match, and group 2 is set only in the one used while memory is
    // held.
    const std::wregex sentence(LR"(This needs (\S+ \S+) of memory, (?:more than|but only (\S+ \S+) of) the (\S+ \S+) that )"
                               LR"(projects may hold together \((\d+)% of this machine's (\S+ \S+)\)[ .].*)");
    // Up to four significant digits, such as 1.234, 12.34, 123.4 or 1234, followed by the unit.
    const std::wregex fewDigits(LR"((\d(\.\d{1,3})?|\d\d(\.\d{1,2})?|\d{3}(\.\d)?|\d{4}) (KB|MB|GB|TB))");
    // Each row must end in a refusal. Either the need alone exceeds the budget, or it exceeds what
    // the other holder leaves: with 0.4 held, 0.6 is left for a need of 0.7.
    for (const Case c : {Case{100, 1.53, 0}, Case{100, 1.0001, 0}, Case{10, 1.5, 0}, Case{10, 0.7, 0.4},
                         Case{10, 0.2, 0.9}, Case{1, 0.9, 0.2}}) {
        SCOPED_TRACE(std::to_string(c.share) + "% " + std::to_string(c.need));
        KRTSetMemoryShare(c.share);
        const uint64_t budget = KRTMemoryBudget();
        if (c.share == 100) {
            EXPECT_EQ(budget, KRTMachineMemory());
        }
        const int other = 0;
        KRTHoldMemory(&other, uint64_t(c.held * double(budget)));
        ASSERT_EQ(KRTCheckMemory(uint64_t(c.need * double(budget)) + mb), KRT_ERR_MEMORY_SHARE);
        const std::wstring text =
            KRTMemoryRefusalText(KRTLastRefusedBytes(), KRTLastRefusedLeft(), KRT_ADVICE_WORKSPACE);
        std::wsmatch parts;
        ASSERT_TRUE(std::regex_match(text, parts, sentence)) << KRTUtf8(text.c_str());
        EXPECT_EQ(parts[5].str(), machine);
        EXPECT_EQ(parts[4].str(), std::to_wstring(c.share));
        if (c.share == 100) {
            EXPECT_EQ(parts[3].str(), machine) << "the whole machine";
        }
        // No size reads like another here, so none takes more than four significant digits.
        for (int k : {1, 2, 3}) {
            // The size left is missing when nothing is held, so it is checked only where it was
            // matched.
            if (parts[k].matched) {
                EXPECT_TRUE(std::regex_match(parts[k].str(), fewDigits)) << KRTUtf8(text.c_str());
            }
        }
        // Drops the holding before the next round, whose budget and share may differ.
        KRTForgetHeldMemory();
    }
    KRTSetMemoryShare(KRT_MEMORY_SHARE_DEFAULT);
}

// A refusal beside memory that only Undo keeps (a deleted project whose deletion may be undone) says how much of what
// is held that is; a holder kept for Undo that the step replaces, or none at all, adds nothing to the sentence.
TEST_F(ReportTest, ARefusalSaysWhatUndoKeepsOfWhatIsHeld)
{
    KRTSetMemoryShare(10);
    const uint64_t budget = KRTMemoryBudget();
    // Two objects, so two addresses: the kernel tells the holders apart although both values are
    // 0.
    const int project = 0, deleted = 0;
    KRTHoldMemory(&project, budget / 4);
    // The last argument marks this half as kept only for Undo. It takes up budget like any other
    // holding but is also counted on its own.
    KRTHoldMemory(&deleted, budget / 2, true);
    const uint64_t left = budget - budget / 4 - budget / 2;
    // A single byte more than the remaining quarter or so is already refused.
    ASSERT_EQ(KRTCheckMemory(left + 1), KRT_ERR_MEMORY_SHARE);
    EXPECT_EQ(KRTLastRefusedKept(), budget / 2);
    UseLog();
    EXPECT_EQ(KRTReportError(KRT_ERR_MEMORY_SHARE), IDOK);
    // The same group as before with a sixth size, the one kept for Undo. It must be part of the
    // group, as it too can change how many digits the others get.
    const std::vector<std::wstring> sizes =
        KRTFormatBytesApart({left + 1, left, budget, KRTMachineMemory(), 0, budget / 2});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"This needs " + sizes[0] + L" of memory, but only " + sizes[1] + L" of the " + sizes[2] +
                                 L" that projects may hold together (10% of this machine's " + sizes[3] +
                                 L") is left: the projects hold the rest, of which " + sizes[5] +
                                 L" is kept for Undo. Choose fewer cells per unit or a smaller workspace.");
    // In place of the deleted project's holding, nothing kept for Undo is counted.
    ASSERT_EQ(KRTCheckMemoryInPlace(&deleted, budget), KRT_ERR_MEMORY_SHARE);
    // Replacing the deleted project frees its half, but the other project's quarter remains, so
    // the whole budget still does not fit. What is held then contains nothing kept for Undo.
    EXPECT_EQ(KRTLastRefusedKept(), 0u);
    // Taken out (its undo record gone), it counts no more.
    KRTHoldMemory(&deleted, 0);
    // Holding 0 bytes removes the holder. The first project's quarter is still held, which is why
    // a need of the full budget is refused.
    ASSERT_EQ(KRTCheckMemory(budget), KRT_ERR_MEMORY_SHARE);
    EXPECT_EQ(KRTLastRefusedKept(), 0u);
    boxes.clear();
    EXPECT_EQ(KRTReportError(KRT_ERR_MEMORY_SHARE), IDOK);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.find(L"Undo"), std::wstring::npos) << KRTUtf8(boxes[0].text.c_str());
    KRTForgetHeldMemory();
    KRTSetMemoryShare(KRT_MEMORY_SHARE_DEFAULT);
}

/*
 * Turns status codes into message strings, log lines and message boxes. A report first writes its
 * line to the log, then stops if quiet mode is on, and otherwise shows a box whose answer it
 * returns. Status reports also record the last status before the quiet check. The refusal for lack
 * of memory share takes its own path, because its text is built from sizes instead of being one
 * fixed string. The flags are atomics and the log has a mutex, so threads can report at the same
 * time.
 */
#include "kernel/foundation/report.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <mutex>
#include <string>
#include <vector>

#include "kernel/foundation/memory_budget.h"
#include "kernel/foundation/status.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/afx_message_box.h"
#include "platform/win32/local_time.h"

namespace {

// Used for a status that has no row in the table below.
constexpr int DEFAULT_STRING_ID = 61489;

struct StatusString {
    int status;
    int stringId;
};

// Searched from the top, first match wins. Several statuses may share a string, as -15 and -27 do.
const StatusString statusStrings[] = {
    {-1, 61496},   {-2, 61497},   {-3, 61495},   {-4, 61498},   {-5, 61477},   {-6, 61478},   {-7, 61479},
    {-8, 61480},   {-9, 61481},   {-10, 61482},  {-11, 61483},  {-12, 61484},  {-13, 61485},  {-14, 61486},
    {-15, 61487},  {-16, 62006},  {-17, 62009},  {-18, 62008},  {-19, 62010},  {-20, 62022},  {-21, 62034},
    {-22, 62043},  {-23, 62080},  {-24, 62081},  {-25, 62218},  {-26, 62219},  {-27, 61487},  {-28, 62231},
    {-29, 61499},  {-30, 61500},  {-31, 61501},  {-32, 61502},  {-33, 62235},  {-34, 61490},  {-35, 62326},
    {-36, 62327},  {-38, 62328},  {-39, 62329},  {-50, 62012},  {-51, 62051},  {-53, 62085},  {-54, 62083},
    {-55, 62084},  {-56, 62185},  {-57, 62196},  {-58, 62228},  {-59, 62633},  {-61, 62265},  {-62, 62266},
    {-63, 62292},  {-64, 62293},  {-65, 62283},  {-66, 62648},  {-67, 62649},  {-68, 62650},  {-69, 62652},
    {-76, 62294},  {-77, 62295},  {-78, 62296},  {-101, 61488}, {-150, 62102}, {-151, 62097}, {-152, 62098},
    {-153, 62100}, {-154, 62099}, {-155, 62101}, {-450, 62267}, {-451, 62268}, {-500, 62036}, {-501, 62011},
};

// A flag, not a counter: one KRTClearQuiet ends quiet mode however often it was set.
std::atomic<int> quiet{0};
std::atomic<int> lastStatus{0};
std::atomic<int> beepType{-1};
std::once_flag beepTypeRead;

// Guards the name and the file work done with it, so lines from two threads do not mix. It is not
// recursive: code holding it must not call KRTLog.
std::mutex logMutex;
wchar_t logFileName[KRT_LOG_NAME_CHARS] = L"";

// Copies `text` into a buffer of `capacity` characters, cut to fit; the characters copied.
int CopyCut(wchar_t* buffer, int capacity, const std::wstring& text)
{
    // The capacity must be at least 1, as one place goes to the terminator. With capacity 4, "abc"
    // fits whole and "abcd" is cut to "abc".
    const int length = static_cast<int>(
        text.size() < static_cast<std::size_t>(capacity) ? text.size() : static_cast<std::size_t>(capacity - 1));
    std::wmemcpy(buffer, text.data(), length);
    buffer[length] = L'\0';
    return length;
}

// The UTF-8 bytes of a wide text.
std::string Utf8(const wchar_t* text)
{
    // Takes each wide character as one whole code point, so a surrogate is replaced on its own and
    // not paired with its neighbour.
    std::string bytes;
    for (; *text != L'\0'; ++text) {
        char32_t c = static_cast<char32_t>(*text);
        // Bad values are replaced before the length is chosen, so the last branch below handles
        // nothing above 0x10FFFF.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
        if (c < 0x80) {
            bytes += static_cast<char>(c);
        } else if (c < 0x800) {
            bytes += static_cast<char>(0xC0 | (c >> 6));
            bytes += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // Three bytes carry 4, 6 and 6 bits: U+20AC becomes E2 82 AC.
            bytes += static_cast<char>(0xE0 | (c >> 12));
            bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            bytes += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            bytes += static_cast<char>(0xF0 | (c >> 18));
            bytes += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            bytes += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return bytes;
}

// The text of a string; empty when there is none.
std::wstring StringText(int stringId)
{
    CString text;
    if (!text.LoadString(static_cast<UINT>(stringId))) return L"";
    return text.GetString();
}

// These three strings take different argument lists, so a changed placeholder in one of them needs
// the matching swprintf call in KRTMemoryRefusalText changed too.
constexpr int MEMORY_SHARE_STRING_ID = 62650;      // the size needed, more than the whole budget
constexpr int MEMORY_SHARE_LEFT_STRING_ID = 62660; // the size needed, more than what is left of the budget
constexpr int MEMORY_SHARE_UNDO_STRING_ID = 62666; // the same, some of the rest kept for Undo

} // namespace

std::wstring KRTMemoryRefusalText(uint64_t needed, uint64_t left, int adviceId, uint64_t alternativeBytes,
                                  uint64_t keptForUndo)
{
    const uint64_t budget = KRTMemoryBudget(), machine = KRTMachineMemory();
    // One sentence names the whole budget when nothing else holds any of it, else what is left of it.
    const bool all = left >= budget;
    // All sizes are formatted in one call so that they can be told apart from each other. The
    // result is used by position: 0 needed, 1 left, 2 budget, 3 machine, 4 alternative, 5 kept for
    // Undo.
    const std::vector<std::wstring> sizes =
        KRTFormatBytesApart({needed, left, budget, machine, alternativeBytes, keptForUndo});
    wchar_t advice[KRT_REPORT_CHARS];
    // The advice is filled first because it goes into the main sentence as a finished text. Advice
    // without a placeholder simply ignores the size passed.
    std::swprintf(advice, KRT_REPORT_CHARS, StringText(adviceId).c_str(), sizes[4].c_str());
    wchar_t filled[KRT_REPORT_CHARS];
    // With a budget of 8 GB, 8 GB left picks the first string and 3 GB left the second, or the
    // third if some is kept for Undo. When the whole budget is left, `keptForUndo` is not
    // mentioned.
    if (all)
        std::swprintf(filled, KRT_REPORT_CHARS, StringText(MEMORY_SHARE_STRING_ID).c_str(), sizes[0].c_str(),
                      sizes[2].c_str(), KRTMemoryShare(), sizes[3].c_str(), advice);
    else if (keptForUndo == 0)
        std::swprintf(filled, KRT_REPORT_CHARS, StringText(MEMORY_SHARE_LEFT_STRING_ID).c_str(), sizes[0].c_str(),
                      sizes[1].c_str(), sizes[2].c_str(), KRTMemoryShare(), sizes[3].c_str(), advice);
    else
        std::swprintf(filled, KRT_REPORT_CHARS, StringText(MEMORY_SHARE_UNDO_STRING_ID).c_str(), sizes[0].c_str(),
                      sizes[1].c_str(), sizes[2].c_str(), KRTMemoryShare(), sizes[3].c_str(), sizes[5].c_str(),
                      advice);
    return filled;
}

int KRTReportMemoryRefusal(uint64_t needed, uint64_t left, int adviceId, uint64_t alternativeBytes,
                           uint64_t keptForUndo)
{
    wchar_t report[KRT_REPORT_CHARS];
    // The log gets the string id alone; the sizes appear in the box only.
    CopyCut(report, KRT_REPORT_CHARS, L"User Toolkit Error Message: " + std::to_wstring(MEMORY_SHARE_STRING_ID));
    KRTLog(report);
    KRTSetLastStatus(KRT_ERR_MEMORY_SHARE);
    if (KRTIsQuiet()) return KRT_ERR_MEMORY_SHARE;
    const std::wstring text = KRTMemoryRefusalText(needed, left, adviceId, alternativeBytes, keptForUndo);
    // The string id doubles as the help context of the box.
    return AfxMessageBox(text.c_str(), MB_ICONSTOP | MB_OK, static_cast<UINT>(MEMORY_SHARE_STRING_ID));
}

std::string KRTUtf8(const wchar_t* text) { return Utf8(text != nullptr ? text : L""); }

int KRTErrorStringId(int status, int* outStringId)
{
    int id = DEFAULT_STRING_ID;
    // Status -2 finds 61497; -37 has no row and keeps the default.
    for (const StatusString& entry : statusStrings) {
        if (entry.status == status) {
            id = entry.stringId;
            break;
        }
    }
    if (outStringId != nullptr) *outStringId = id;
    return KRT_OK;
}

std::wstring KRTErrorText(int status)
{
    // Relies on the figures of the last refusal, so it must be called before another refusal
    // replaces them.
    if (status == KRT_ERR_MEMORY_SHARE)
        return KRTMemoryRefusalText(KRTLastRefusedBytes(), KRTLastRefusedLeft(), KRT_ADVICE_WORKSPACE, 0,
                                    KRTLastRefusedKept());
    int stringId = DEFAULT_STRING_ID;
    KRTErrorStringId(status, &stringId);
    return StringText(stringId);
}

int KRTReportError(int status)
{
    if (status == KRT_ERR_MEMORY_SHARE)
        return KRTReportMemoryRefusal(KRTLastRefusedBytes(), KRTLastRefusedLeft(), KRT_ADVICE_WORKSPACE, 0,
                                      KRTLastRefusedKept());
    int stringId = DEFAULT_STRING_ID;
    KRTErrorStringId(status, &stringId);
    // Each report formats into a buffer of its own call, so reports from two threads never share one.
    wchar_t report[KRT_REPORT_CHARS];
    // The log line names the string id, not the status number.
    CopyCut(report, KRT_REPORT_CHARS, L"User Toolkit Error Message: " + std::to_wstring(stringId));
    KRTLog(report);
    // Recorded before the quiet check, so KRTLastStatus also knows about reports that showed no
    // box.
    KRTSetLastStatus(status);
    if (KRTIsQuiet()) return status;
    return AfxMessageBox(static_cast<UINT>(stringId), MB_ICONSTOP | MB_OK, static_cast<UINT>(stringId));
}

int KRTReportText(const wchar_t* text)
{
    // Free text has no status, so the last status is left as it was.
    const std::wstring shown = text != nullptr ? text : L"";
    wchar_t report[KRT_REPORT_CHARS];
    CopyCut(report, KRT_REPORT_CHARS, L"User Toolkit Error Message: " + shown);
    KRTLog(report);
    if (KRTIsQuiet()) return 0;
    // The buffer is reused once its prefixed line is logged: the box shows the text without the
    // prefix, cut to 2047 characters.
    CopyCut(report, KRT_REPORT_CHARS, shown);
    return AfxMessageBox(report, MB_OK, 0);
}

int KRTReportSystemCode(int stringId)
{
    wchar_t report[KRT_REPORT_CHARS];
    CopyCut(report, KRT_REPORT_CHARS, L"User Message System Code: " + std::to_wstring(stringId));
    KRTLog(report);
    if (KRTIsQuiet()) return 0;
    return AfxMessageBox(static_cast<UINT>(stringId), MB_OK);
}

void KRTSetQuiet() { quiet.store(1); }

void KRTClearQuiet() { quiet.store(0); }

int KRTIsQuiet() { return quiet.load(); }

void KRTSetLastStatus(int status) { lastStatus.store(status); }

int KRTLastStatus() { return lastStatus.load(); }

int KRTSetLogFile(const wchar_t* name)
{
    if (name == nullptr) name = L"";
    // A cut name would name another file: a name that does not fit is refused.
    if (std::wcslen(name) >= KRT_LOG_NAME_CHARS) return KRT_ERR_OPEN;
    std::lock_guard<std::mutex> lock(logMutex);
    // Fits, since longer names were refused above. The name is stored before the file is tried, so
    // it stays set even when opening fails, and KRTLog then tries it again for each line.
    std::wcscpy(logFileName, name);
    if (name[0] == L'\0') return 0;
    // Start the log empty by truncating the file, never by deleting it.
    std::FILE* file = std::fopen(Utf8(name).c_str(), "w");
    if (file == nullptr) return KRT_ERR_OPEN;
    std::fclose(file);
    return 0;
}

int KRTLog(const wchar_t* text)
{
    std::lock_guard<std::mutex> lock(logMutex);
    if (logFileName[0] == L'\0') return 0;
    // Opened and closed for each line, so no handle is held between calls. If opening fails the
    // line is dropped and the result is still 0.
    std::FILE* file = std::fopen(Utf8(logFileName).c_str(), "a+");
    if (file == nullptr) return 0;
    wchar_t stamp[KRT_TIMESTAMP_CHARS];
    KRTTimeStamp(stamp, KRT_TIMESTAMP_CHARS);
    std::fprintf(file, "%s: %s\n", Utf8(stamp).c_str(), Utf8(text != nullptr ? text : L"").c_str());
    std::fclose(file);
    return 0;
}

int KRTTimeStamp(wchar_t* buffer, int bufferChars)
{
    if (buffer == nullptr || bufferChars <= 0) return 0;
    SYSTEMTIME now{};
    GetLocalTime(&now);
    // Numbers are not padded: five past nine and two seconds reads 9:5:2.
    const std::wstring stamp = std::to_wstring(now.wMonth) + L"/" + std::to_wstring(now.wDay) + L"/" +
                               std::to_wstring(now.wYear) + L"-" + std::to_wstring(now.wHour) + L":" +
                               std::to_wstring(now.wMinute) + L":" + std::to_wstring(now.wSecond);
    return CopyCut(buffer, bufferChars, stamp);
}

void KRTBeep()
{
    // The environment is read once, even when two threads beep first together. A value starting
    // with '1' gives type 1; anything else, or no value, gives 0.
    std::call_once(beepTypeRead, [] {
        const char* value = std::getenv("QERNA_BEEP_TYPE");
        beepType.store(value != nullptr && value[0] == '1' ? 1 : 0);
    });
    // Both beep types sound the standard beep.
    MessageBeep(0xFFFFFFFF);
}

int KRTBeepType() { return beepType.load(); }

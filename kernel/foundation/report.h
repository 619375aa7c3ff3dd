#pragma once
// Error reports and the kernel log: a failed status becomes a logged line and
// a message box showing the message string of the status. Reports switched to
// quiet go to the log only. Log lines are written as UTF-8 text.

#include <cstdint>
#include <string>

// Capacity, in wide characters with the terminator, of each report buffer.
enum { KRT_REPORT_CHARS = 2048, KRT_LOG_NAME_CHARS = 1024, KRT_TIMESTAMP_CHARS = 1024 };

// ---- Reports ----
// Logs and (unless quiet) shows the message of a failed status; the box's answer, or the status when quiet.
int KRTReportError(int status);
// Logs the text and (unless quiet) shows it in a plain box; the box's answer, or 0 when quiet.
int KRTReportText(const wchar_t* text);
// Logs the string id and (unless quiet) shows its string in a plain box; the box's answer, or 0 when quiet.
int KRTReportSystemCode(int stringId);
// The message string id of a status (61489 for a status without its own); always 0.
int KRTErrorStringId(int status, int* outStringId);
// The text KRTReportError shows for a status (the last refusal's, with KRT_ADVICE_WORKSPACE, for
// KRT_ERR_MEMORY_SHARE), for a message that says more around it; nothing is logged or shown.
std::wstring KRTErrorText(int status);

// ---- Refusals by the memory share ----
// The advice that ends a refusal's message (string ids): what the user can change for the refused step to fit.
enum KrtMemoryAdvice : int {
    KRT_ADVICE_WORKSPACE = 62661,     // fewer cells per unit or a smaller workspace (KRTReportError's)
    KRT_ADVICE_OPERATION = 62662,     // delete operations or projects, or fewer cells
    KRT_ADVICE_CURVE = 62663,         // a shorter curve, or delete projects
    KRT_ADVICE_NO_DECIMATION = 62664, // the export without decimation fits: its size fills the text's %ls
    KRT_ADVICE_EXPORT = 62665,        // delete projects, or fewer cells
};
// The message of a refusal by the memory share (memory_budget.h): the size the step needed, what was left of the
// budget (or the budget alone when it was all left) and, when some of the rest was only kept for Undo
// (`keptForUndo`), how much; the share, the machine's memory, then the advice of string `adviceId` with
// `alternativeBytes` written into it as a size. Sizes that differ read differently (KRTFormatBytesApart).
std::wstring KRTMemoryRefusalText(uint64_t needed, uint64_t left, int adviceId, uint64_t alternativeBytes = 0,
                                  uint64_t keptForUndo = 0);
// Logs and (unless quiet) shows that message as KRTReportError shows a status's; the box's answer, or
// KRT_ERR_MEMORY_SHARE when quiet. KRTReportError(KRT_ERR_MEMORY_SHARE) shows the last refusal with
// KRT_ADVICE_WORKSPACE.
int KRTReportMemoryRefusal(uint64_t needed, uint64_t left, int adviceId, uint64_t alternativeBytes = 0,
                           uint64_t keptForUndo = 0);

// ---- Quiet mode and the last status ----
// Switches reports to the log only.
void KRTSetQuiet();
// Switches message boxes back on.
void KRTClearQuiet();
// 1 while reports are quiet.
int KRTIsQuiet();
// Records a status as the last reported one.
void KRTSetLastStatus(int status);
// The status most recently reported.
int KRTLastStatus();

// ---- Log ----
// Names the log file and creates or empties it (an empty name: no log); 0, KRT_ERR_OPEN when it cannot be made or the name is too long.
int KRTSetLogFile(const wchar_t* name);
// Appends "<time stamp>: <text>" as one line to the log file when one is set; 0.
int KRTLog(const wchar_t* text);
// Writes the local time as month/day/year-hour:minute:second; the characters written.
int KRTTimeStamp(wchar_t* buffer, int bufferChars = KRT_TIMESTAMP_CHARS);

// ---- Beep ----
// Sounds the system beep (the beep type is read from QERNA_BEEP_TYPE on the first beep).
void KRTBeep();
// The beep type: -1 before the first beep, then 0 or 1.
int KRTBeepType();

// ---- Text ----
// The UTF-8 bytes of a wide text (file names for fopen); unpaired surrogates become U+FFFD.
std::string KRTUtf8(const wchar_t* text);

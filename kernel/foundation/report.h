#pragma once
// Error reports and the kernel log: a failed status becomes a logged line and
// a message box showing the message string of the status. Reports switched to
// quiet go to the log only. Log lines are written as UTF-8 text.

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

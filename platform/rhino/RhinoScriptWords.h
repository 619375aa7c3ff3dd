#pragma once
// Reading the words of a script line: numbers and serial numbers, each
// refusal a reason that quotes the word.

#include <string>
#include <vector>

#include "platform/mfc/dialog_lines.h"

class CRhinoDoc;

// The word as a finite number; false with the reason ("<verb>: \"<word>\" is not a number").
bool RhinoScriptNumber(const std::wstring& verb, const std::wstring& word, double* value, std::wstring* reason);
// Words first .. first + count - 1 of the line as numbers; false with the reason (a missing word named by usage).
bool RhinoScriptNumbers(const ScriptLine& line, std::size_t first, std::size_t count, const wchar_t* usage,
                        double* values, std::wstring* reason);
// The word as a serial number (1 or more); false with the reason.
bool RhinoScriptSerial(const std::wstring& verb, const std::wstring& word, unsigned int* serial, std::wstring* reason);
// The objects words `first` on name, as serial numbers in the order named: serial numbers themselves, or
// `[last <n>] <kind>` with the kind as List prints it (point, curve, mesh, ...; its plural too): every live
// object of that kind, or the n added last, in the order added. False, with the reason, for a word that is no
// serial number or kind, none of the kind, or fewer than n.
bool RhinoScriptSerials(const ScriptLine& line, std::size_t first, const CRhinoDoc& doc,
                        std::vector<unsigned int>* serials, std::wstring* reason);
// The word in lower case, for comparing verbs.
std::wstring RhinoScriptLower(const std::wstring& word);

// The next line of the running script when its verb is one of `verbs`: taken, with the current line set to it,
// and copied to *line. False, nothing taken, when there is no script, no line, or another verb.
bool RhinoScriptTakeLineOf(const std::vector<std::wstring>& verbs, ScriptLine* line);
// Reports a failure of the line to the running script (standard error when none runs).
void RhinoScriptReportFailure(const ScriptLine& line, const std::wstring& reason);

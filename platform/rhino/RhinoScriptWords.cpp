#include "platform/rhino/RhinoScriptWords.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <cwctype>

#include "platform/win32/wide_text.h"

bool RhinoScriptNumber(const std::wstring& verb, const std::wstring& word, double* value, std::wstring* reason)
{
    wchar_t* end = nullptr;
    errno = 0;
    const double number = word.empty() ? 0.0 : std::wcstod(word.c_str(), &end);
    if (word.empty() || *end != 0 || errno == ERANGE || !std::isfinite(number)) {
        *reason = verb + L": \"" + word + L"\" is not a number";
        return false;
    }
    *value = number;
    return true;
}

bool RhinoScriptNumbers(const ScriptLine& line, std::size_t first, std::size_t count, const wchar_t* usage,
                        double* values, std::wstring* reason)
{
    const std::wstring verb = line.words.empty() ? std::wstring() : line.words[0];
    if (line.words.size() < first + count) {
        *reason = verb + L": numbers missing (" + usage + L")";
        return false;
    }
    for (std::size_t i = 0; i < count; ++i)
        if (!RhinoScriptNumber(verb, line.words[first + i], &values[i], reason)) return false;
    return true;
}

bool RhinoScriptSerial(const std::wstring& verb, const std::wstring& word, unsigned int* serial, std::wstring* reason)
{
    bool digits = !word.empty() && word.size() <= 9;
    for (wchar_t c : word) digits = digits && std::iswdigit(static_cast<wint_t>(c));
    const unsigned long value = digits ? std::wcstoul(word.c_str(), nullptr, 10) : 0;
    if (!digits || value == 0) {
        *reason = verb + L": \"" + word + L"\" is not a serial number";
        return false;
    }
    *serial = static_cast<unsigned int>(value);
    return true;
}

std::wstring RhinoScriptLower(const std::wstring& word)
{
    std::wstring lower = word;
    for (wchar_t& c : lower) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return lower;
}

bool RhinoScriptTakeLineOf(const std::vector<std::wstring>& verbs, ScriptLine* line)
{
    ScriptLineSource* source = ScriptGetLineSource();
    ScriptLine next;
    if (!source || !source->WaitLine(&next, verbs) || next.words.empty()) return false;
    const std::wstring verb = RhinoScriptLower(next.words[0]);
    for (const std::wstring& wanted : verbs) {
        if (verb != wanted) continue;
        source->TakeLine();
        ScriptSetCurrentLine(next.number);
        *line = next;
        return true;
    }
    return false;
}

void RhinoScriptReportFailure(const ScriptLine& line, const std::wstring& reason)
{
    if (ScriptLineSource* source = ScriptGetLineSource()) {
        source->ReportFailure(line.number, reason);
        return;
    }
    std::fprintf(stderr, "script:%d: %s\n", line.number, Utf8FromWide(reason).c_str());
}

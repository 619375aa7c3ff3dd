/*
 * Reads the words of script lines for commands: numbers, serial numbers and kinds of objects, and
 * verbs compared without regard to case. The reading functions return false and put a message
 * starting with the verb in `reason`, which the caller passes on. RhinoScriptSerials turns either
 * typed numbers or a kind into serial numbers by searching the document. The last two functions
 * work with the current script line source, one taking a following line from it and the other
 * reporting a failure to it.
 */
#include "platform/rhino/RhinoScriptWords.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <cwctype>

#include "platform/rhino/CRhinoDoc.h"
#include "platform/rhino/CRhinoObject.h"
#include "platform/win32/wide_text.h"

bool RhinoScriptNumber(const std::wstring& verb, const std::wstring& word, double* value, std::wstring* reason)
{
    wchar_t* end = nullptr;
    // wcstod sets errno on a range error but never clears it, so an old value would make a good
    // number fail.
    errno = 0;
    const double number = word.empty() ? 0.0 : std::wcstod(word.c_str(), &end);
    // The empty word is tested first because end is still null then. The rest refuses trailing
    // text such as `5mm`, values out of range such as `1e999`, and `inf` and `nan`, which wcstod
    // itself accepts.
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
    // Nine digits reach at most 999999999, which fits an unsigned int. Testing for digits also
    // refuses signs and spaces that wcstoul would let through.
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

bool RhinoScriptSerials(const ScriptLine& line, std::size_t first, const CRhinoDoc& doc,
                        std::vector<unsigned int>* serials, std::wstring* reason)
{
    const std::wstring verb = line.words.empty() ? std::wstring() : line.words[0];
    serials->clear();
    if (line.words.size() <= first) {
        *reason = verb + L": objects wanted (serial numbers, or [last <n>] <kind>)";
        return false;
    }
    const std::wstring& word = line.words[first];
    // The first character chooses the form: after a digit, the remaining words must be serial
    // numbers too, and kinds cannot be mixed in.
    if (!word.empty() && std::iswdigit(static_cast<wint_t>(word[0]))) {
        for (std::size_t i = first; i < line.words.size(); ++i) {
            unsigned int serial = 0;
            if (!RhinoScriptSerial(verb, line.words[i], &serial, reason)) return false;
            serials->push_back(serial);
        }
        return true;
    }
    std::size_t at = first;
    // Zero stands for no count, meaning all objects of the kind. It cannot be typed, since
    // RhinoScriptSerial refuses 0.
    unsigned long wanted = 0;
    if (RhinoScriptLower(word) == L"last") {
        unsigned int count = 0;
        if (line.words.size() != first + 3 || !RhinoScriptSerial(verb, line.words[first + 1], &count, reason)) {
            *reason = verb + L": \"last\" wants a count and a kind: last <n> <kind>";
            return false;
        }
        wanted = count;
        at = first + 2;
    } else if (line.words.size() != first + 1) {
        *reason = verb + L": one kind of object, or serial numbers";
        return false;
    }
    const std::wstring kind = RhinoScriptLower(line.words[at]);
    for (const CRhinoObject* object : doc.Objects()) {
        if (object->IsDeleted()) continue;
        // Either form of the object's description matches, in any case.
        if (kind == RhinoScriptLower(object->ShortDescription(false)) ||
            kind == RhinoScriptLower(object->ShortDescription(true)))
            serials->push_back(object->RuntimeSerialNumber());
    }
    // The document keeps its objects in the order added; serial numbers grow with it.
    std::sort(serials->begin(), serials->end());
    if (serials->empty() || serials->size() < wanted) {
        *reason = verb + L": " + std::to_wstring(serials->size()) + L" objects of the kind \"" + line.words[at] +
                  L"\"" + (wanted > 0 ? L", " + std::to_wstring(wanted) + L" wanted" : std::wstring());
        return false;
    }
    // Keeps the highest serial numbers: with 3, 7 and 9 found, `last 2` leaves 7 and 9. The size
    // check above keeps the erase within range.
    if (wanted > 0) serials->erase(serials->begin(), serials->end() - static_cast<std::ptrdiff_t>(wanted));
    return true;
}

std::wstring RhinoScriptLower(const std::wstring& word)
{
    std::wstring lower = word;
    for (wchar_t& c : lower) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return lower;
}

// Peeks before taking, so a line with another verb stays for whoever reads next. The wanted verbs
// must be given in lower case.
bool RhinoScriptTakeLineOf(const std::vector<std::wstring>& verbs, ScriptLine* line)
{
    ScriptLineSource* source = ScriptGetLineSource();
    ScriptLine next;
    if (!source || !source->PeekLine(&next) || next.words.empty()) return false;
    const std::wstring verb = RhinoScriptLower(next.words[0]);
    for (const std::wstring& wanted : verbs) {
        if (verb != wanted) continue;
        source->TakeLine();
        // Moves the current line along with the source, so the script's position matches the line
        // just taken.
        ScriptSetCurrentLine(next.number);
        *line = next;
        return true;
    }
    return false;
}

void RhinoScriptReportFailure(const ScriptLine& line, const std::wstring& reason)
{
    // A running script's source gets the failure; without one it goes to standard error.
    if (ScriptLineSource* source = ScriptGetLineSource()) {
        source->ReportFailure(line.number, reason);
        return;
    }
    std::fprintf(stderr, "script:%d: %s\n", line.number, Utf8FromWide(reason).c_str());
}

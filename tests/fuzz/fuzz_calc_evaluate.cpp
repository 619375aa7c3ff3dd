// Fuzz target: the calculator edit's evaluator on arbitrary text. Bytes are
// characters (most of them outside the allowed set, so the mutator soon keeps
// to digits and operators); bit 0 of the first byte answers the question of a
// long factorial. An evaluation must end, never crash or leak, and give
// either nothing or a number in "%f" form without trailing zeros.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <string>

#include "MFCExtensions/CCalcEdit.h"
#include "kernel/foundation/report.h"
#include "platform/win32/message_box.h"

namespace {

void Check(bool holds)
{
    if (!holds) std::abort();
}

int Answer(const MSGBOXPARAMSW*, void* context) { return *static_cast<int*>(context); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    static int answer = IDNO;
    answer = (data[0] & 1) ? IDYES : IDNO;
    SetMessageBoxObserver(Answer, &answer);
    KRTSetQuiet();

    std::wstring text;
    // A text ends at its first NUL, as the edit's text does.
    for (size_t i = 1; i < size && data[i] != 0; ++i) text += static_cast<wchar_t>(data[i]);
    CCalcEdit edit;
    const CString result = edit.Evaluate(text.c_str());
    if (text.empty() || text == L"=") {
        Check(result == CString(text.c_str()));
        return 0;
    }
    if (result.IsEmpty()) return 0;
    // A number: an optional sign, digits, and a point only before further digits that do not end in 0.
    const wchar_t* end = nullptr;
    const double value = std::wcstod(result, const_cast<wchar_t**>(&end));
    Check(*end == 0 && value == value);
    const int point = result.Find(L'.');
    if (point >= 0) Check(result[result.GetLength() - 1] != L'0' && point < result.GetLength() - 1);
    return 0;
}

#pragma once
// How the language test plug-in prints a text, shared with the test that reads what it printed: '\n' as "\n",
// ASCII as it is, every other character as "<U+number>", no text at all as "<none>".

#include <string>

#include "platform/win32/win_types.h"

inline std::string PrintableText(LPCWSTR text)
{
    if (text == nullptr) return "<none>";
    std::string out;
    for (const wchar_t* c = text; *c != L'\0'; ++c) {
        if (*c == L'\n')
            out += "\\n";
        else if (*c < 0x80)
            out += static_cast<char>(*c);
        else
            out += "<U+" + std::to_string(static_cast<unsigned>(*c)) + ">";
    }
    return out;
}

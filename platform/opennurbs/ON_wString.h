#pragma once
// A wide text of the geometry library: names, descriptions and texts stored
// in archives.

#include <string>

class ON_wString {
public:
    ON_wString() = default;
    ON_wString(const wchar_t* text) : m_text(text ? text : L"") {}
    ON_wString(const std::wstring& text) : m_text(text) {}

    // Number of characters.
    int Length() const { return static_cast<int>(m_text.size()); }
    bool IsEmpty() const { return m_text.empty(); }
    void Empty() { m_text.clear(); }
    // The zero-terminated characters; valid until the text changes.
    const wchar_t* Array() const { return m_text.c_str(); }
    operator const wchar_t*() const { return m_text.c_str(); }
    const std::wstring& Text() const { return m_text; }
    // Compares without regard to case (ASCII letters); 0 when equal.
    int CompareNoCase(const wchar_t* other) const;

    ON_wString& operator=(const wchar_t* text)
    {
        m_text = text ? text : L"";
        return *this;
    }
    ON_wString& operator+=(const wchar_t* text)
    {
        if (text) m_text += text;
        return *this;
    }
    bool operator==(const ON_wString& other) const { return m_text == other.m_text; }
    bool operator!=(const ON_wString& other) const { return m_text != other.m_text; }

private:
    std::wstring m_text;
};

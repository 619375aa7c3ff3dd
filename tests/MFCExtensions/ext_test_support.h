#pragma once
// What the toolkit's tests share: a text narrowed to compare with a literal,
// words joined into one text to compare, and a tree's items and selection
// named by their labels.

#include <string>
#include <vector>

#include "platform/mfc/CTreeCtrl.h"

namespace ext_test {

// The text with each character cut to a byte: the tests' texts are ASCII.
inline std::string Narrow(const CString& text)
{
    return std::string(static_cast<LPCWSTR>(text), static_cast<LPCWSTR>(text) + text.GetLength());
}

inline std::wstring Joined(const std::vector<std::wstring>& words, const wchar_t* separator = L" ")
{
    std::wstring text;
    for (const std::wstring& w : words) text += (text.empty() ? L"" : separator) + w;
    return text;
}

// An item's label; "-" for none.
inline std::wstring Name(const CTreeCtrl& tree, HTREEITEM item)
{
    return item == nullptr ? L"-" : std::wstring(tree.GetItemText(item));
}

// The labels of the selected visible items from the top, of a tree with several items selected.
template <typename Tree>
std::wstring Selected(const Tree& tree)
{
    std::vector<std::wstring> names;
    for (HTREEITEM item = tree.GetFirstSelectedItem(); item != nullptr; item = tree.GetNextSelected(item))
        names.push_back(Name(tree, item));
    return Joined(names);
}

} // namespace ext_test

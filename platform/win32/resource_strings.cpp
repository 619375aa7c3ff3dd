/*
 * Looks up a module's resources in the tables its ResourceModule points to; a null module finds
 * nothing. Strings are found by binary search in the id-sorted string table, while the other kinds
 * share one linear search through their own pointer and count. Results point into the module's
 * tables, so nothing is allocated and the caller frees nothing. Only LoadStringW copies text, into
 * the caller's buffer.
 */
#include "platform/win32/resource_strings.h"

#include <algorithm>
#include <cwchar>

#include "platform/win32/cursor.h"
#include "platform/win32/wide_text.h"

LPCWSTR FindResourceString(HINSTANCE module, UINT id)
{
    if (module == nullptr || module->strings == nullptr) return nullptr;
    const ResourceString* first = module->strings;
    const ResourceString* last = first + module->count;
    // The search lands on the first id not below the one asked, so the id is compared again: with
    // ids 10 and 20, asking for 15 lands on 20 and gives null.
    const ResourceString* found =
        std::lower_bound(first, last, id, [](const ResourceString& entry, UINT key) { return entry.id < key; });
    return (found != last && found->id == id) ? found->text : nullptr;
}

int LoadStringW(HINSTANCE module, UINT id, LPWSTR buffer, int bufferSize)
{
    if (buffer == nullptr || bufferSize <= 0) return 0;
    buffer[0] = L'\0';
    LPCWSTR text = FindResourceString(module, id);
    if (text == nullptr) return 0;
    // One place is kept for the NUL: a text of 10 characters in a buffer of 8 is cut to 7.
    const int length = static_cast<int>(std::min<std::size_t>(std::wcslen(text), bufferSize - 1));
    std::wmemcpy(buffer, text, length);
    buffer[length] = L'\0';
    return length;
}

namespace {

// The entry of `id` among a module's `count` entries of one kind; null when none has it.
template <typename Entry>
const Entry* FindById(const Entry* entries, int count, UINT id)
{
    for (int i = 0; entries != nullptr && i < count; ++i)
        if (entries[i].id == id) return &entries[i];
    return nullptr;
}

} // namespace

const DialogTemplate* FindResourceDialog(HINSTANCE module, UINT id)
{
    return module != nullptr ? FindById(module->dialogs, module->dialogCount, id) : nullptr;
}

const ResourceBitmap* FindResourceBitmap(HINSTANCE module, UINT id)
{
    return module != nullptr ? FindById(module->bitmaps, module->bitmapCount, id) : nullptr;
}

const ResourceToolBar* FindResourceToolBar(HINSTANCE module, UINT id)
{
    return module != nullptr ? FindById(module->toolBars, module->toolBarCount, id) : nullptr;
}

const ResourceCursor* FindResourceCursor(HINSTANCE module, UINT id)
{
    return module != nullptr ? FindById(module->cursors, module->cursorCount, id) : nullptr;
}

const ResourceMenu* FindResourceMenu(HINSTANCE module, UINT id)
{
    return module != nullptr ? FindById(module->menus, module->menuCount, id) : nullptr;
}

const DialogTemplate* FindResourceDialogByName(HINSTANCE module, LPCWSTR name)
{
    if (module == nullptr || name == nullptr) return nullptr;
    // This test must come first: such a name is an id held in the pointer, and comparing it as
    // text would read a bad address.
    if (IS_INTRESOURCE(name)) return FindResourceDialog(module, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name)));
    for (int i = 0; module->dialogNames != nullptr && i < module->dialogNameCount; ++i)
        if (module->dialogNames[i].name != nullptr && WideCompareNoCase(module->dialogNames[i].name, name) == 0)
            return FindResourceDialog(module, module->dialogNames[i].id);
    return nullptr;
}

#include "platform/win32/resource_strings.h"

#include <algorithm>
#include <cwchar>

LPCWSTR FindResourceString(HINSTANCE module, UINT id)
{
    if (module == nullptr || module->strings == nullptr) return nullptr;
    const ResourceString* first = module->strings;
    const ResourceString* last = first + module->count;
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
    const int length = static_cast<int>(std::min<std::size_t>(std::wcslen(text), bufferSize - 1));
    std::wmemcpy(buffer, text, length);
    buffer[length] = L'\0';
    return length;
}

const DialogTemplate* FindResourceDialog(HINSTANCE module, UINT id)
{
    if (module == nullptr || module->dialogs == nullptr) return nullptr;
    for (int i = 0; i < module->dialogCount; ++i)
        if (module->dialogs[i].id == id) return &module->dialogs[i];
    return nullptr;
}

const ResourceBitmap* FindResourceBitmap(HINSTANCE module, UINT id)
{
    if (module == nullptr || module->bitmaps == nullptr) return nullptr;
    for (int i = 0; i < module->bitmapCount; ++i)
        if (module->bitmaps[i].id == id) return &module->bitmaps[i];
    return nullptr;
}

const ResourceToolBar* FindResourceToolBar(HINSTANCE module, UINT id)
{
    if (module == nullptr || module->toolBars == nullptr) return nullptr;
    for (int i = 0; i < module->toolBarCount; ++i)
        if (module->toolBars[i].id == id) return &module->toolBars[i];
    return nullptr;
}

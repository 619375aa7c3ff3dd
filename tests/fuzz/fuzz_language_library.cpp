// Fuzz target: the language file reader on arbitrary bytes. It must never crash, leak or read outside its
// input. A library it accepts must hold sorted string ids and tables a look-up can walk, and must write as a
// language file that reads back to the same text: read, write, read and write again gives the first text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/win32/menu.h"
#include "resources/language_library.h"

namespace {

void Check(bool holds)
{
    if (!holds) std::abort();
}

// Touches every table the way look-ups do.
void Walk(const ResourceModule& module)
{
    for (int i = 0; i < module.count; ++i) {
        Check(module.strings[i].text != nullptr);
        if (i > 0) Check(module.strings[i - 1].id < module.strings[i].id);
        Check(FindResourceString(&module, module.strings[i].id) == module.strings[i].text);
    }
    for (int i = 0; i < module.menuCount; ++i)
        for (int j = 0; j < module.menus[i].itemCount; ++j) {
            // The first item at the top; each deeper one only just after a pop-up.
            const ResourceMenuItem& item = module.menus[i].items[j];
            const ResourceMenuItem* before = j > 0 ? &module.menus[i].items[j - 1] : nullptr;
            Check(item.depth <= (before == nullptr ? 0 : before->depth + ((before->flags & MF_POPUP) ? 1 : 0)));
        }
    for (int i = 0; i < module.dialogCount; ++i)
        for (int j = 0; j < module.dialogs[i].itemCount; ++j) (void)module.dialogs[i].items[j].id;
    for (int i = 0; i < module.bitmapCount; ++i)
        if (module.bitmaps[i].size > 0) (void)module.bitmaps[i].bytes[module.bitmaps[i].size - 1];
    for (int i = 0; i < module.toolBarCount; ++i)
        for (int j = 0; j < module.toolBars[i].itemCount; ++j) (void)module.toolBars[i].items[j];
    for (int i = 0; i < module.cursorCount; ++i)
        for (int row = 0; row < module.cursors[i].height; ++row)
            Check(std::strlen(module.cursors[i].rows[row]) == module.cursors[i].width);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    LanguageReadError error;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::unique_ptr<LanguageLibrary> library = ReadLanguageLibrary(text, error);
    if (library == nullptr) {
        Check(error.line >= 1 && !error.reason.empty());
        return 0;
    }
    Walk(*library->Module());
    std::string written;
    Check(WriteLanguageLibrary(*library->Module(), written));
    std::unique_ptr<LanguageLibrary> again = ReadLanguageLibrary(written, error);
    Check(again != nullptr);
    std::string rewritten;
    Check(WriteLanguageLibrary(*again->Module(), rewritten));
    Check(rewritten == written);
    return 0;
}

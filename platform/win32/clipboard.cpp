/*
 * Keeps the last text set in this process under a mutex and hands it to the X clipboard; a read
 * tries the X side first when this process does not own it.
 */
#include "platform/win32/clipboard.h"

#include <mutex>
#include <optional>

#include "platform/win32/x_clipboard.h"

namespace {

struct Clipboard {
    std::mutex mutex;
    // Without a value until the first set, so a copied empty string still reads as text.
    std::optional<std::wstring> text;
};

Clipboard& TheClipboard()
{
    static Clipboard clipboard;
    return clipboard;
}

} // namespace

void SetClipboardText(const std::wstring& text)
{
    Clipboard& clipboard = TheClipboard();
    {
        std::lock_guard<std::mutex> lock(clipboard.mutex);
        clipboard.text = text;
    }
    XClipboardOwn(text);
}

bool GetClipboardText(std::wstring* text)
{
    // What another program copied since, when the desktop shows.
    std::wstring fetched;
    // A failed fetch falls through to the text kept here.
    if (!XClipboardOwned() && XClipboardFetch(&fetched)) {
        if (text != nullptr) *text = fetched;
        return true;
    }
    Clipboard& clipboard = TheClipboard();
    std::lock_guard<std::mutex> lock(clipboard.mutex);
    if (!clipboard.text) return false;
    if (text != nullptr) *text = *clipboard.text;
    return true;
}

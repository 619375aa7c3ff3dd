#include "platform/win32/message_box.h"

#include <cstdio>
#include <mutex>

namespace {

std::mutex observerMutex;
MessageBoxObserverFn boxObserver = nullptr;
void* boxContext = nullptr;
MessageBeepObserverFn beepObserver = nullptr;
void* beepContext = nullptr;

const char* IconName(DWORD style)
{
    switch (style & MB_ICONMASK) {
    case MB_ICONHAND: return "stop";
    case MB_ICONQUESTION: return "question";
    case MB_ICONEXCLAMATION: return "warning";
    case MB_ICONASTERISK: return "information";
    default: return "none";
    }
}

// The button an unattended box answers with: its first button.
int DefaultButton(DWORD style)
{
    switch (style & MB_TYPEMASK) {
    case MB_YESNO:
    case MB_YESNOCANCEL: return IDYES;
    default: return IDOK;
    }
}

void PrintBox(const MSGBOXPARAMSW* params)
{
    std::fprintf(stderr, "[message box] %ls: %ls (icon %s, help id %u)\n",
                 params->lpszCaption ? params->lpszCaption : L"",
                 params->lpszText ? params->lpszText : L"", IconName(params->dwStyle),
                 static_cast<unsigned>(params->dwContextHelpId));
}

} // namespace

MessageBoxObserverFn SetMessageBoxObserver(MessageBoxObserverFn observer, void* context)
{
    std::lock_guard<std::mutex> lock(observerMutex);
    MessageBoxObserverFn previous = boxObserver;
    boxObserver = observer;
    boxContext = context;
    return previous;
}

int MessageBoxIndirectW(const MSGBOXPARAMSW* params)
{
    if (params == nullptr)
        return 0;
    MessageBoxObserverFn observer;
    void* context;
    {
        std::lock_guard<std::mutex> lock(observerMutex);
        observer = boxObserver;
        context = boxContext;
    }
    if (observer != nullptr)
        return observer(params, context);
    PrintBox(params);
    return DefaultButton(params->dwStyle);
}

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type)
{
    MSGBOXPARAMSW params{sizeof(MSGBOXPARAMSW), owner, text, caption, type, 0};
    return MessageBoxIndirectW(&params);
}

MessageBeepObserverFn SetMessageBeepObserver(MessageBeepObserverFn observer, void* context)
{
    std::lock_guard<std::mutex> lock(observerMutex);
    MessageBeepObserverFn previous = beepObserver;
    beepObserver = observer;
    beepContext = context;
    return previous;
}

BOOL MessageBeep(UINT type)
{
    MessageBeepObserverFn observer;
    void* context;
    {
        std::lock_guard<std::mutex> lock(observerMutex);
        observer = beepObserver;
        context = beepContext;
    }
    if (observer != nullptr)
        observer(type, context);
    else
        std::fputc('\a', stderr);
    return TRUE;
}

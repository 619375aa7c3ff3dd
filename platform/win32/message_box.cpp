#include "platform/win32/message_box.h"

#include <cstdio>
#include <mutex>

namespace {

// An installable observer: a function and its context, swapped under a lock.
template <typename Fn>
class Observer {
public:
    Fn Install(Fn fn, void* context)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Fn previous = m_fn;
        m_fn = fn;
        m_context = context;
        return previous;
    }
    // The installed function and its context, read together.
    Fn Current(void** context)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        *context = m_context;
        return m_fn;
    }

private:
    std::mutex m_mutex;
    Fn m_fn = nullptr;
    void* m_context = nullptr;
};

Observer<MessageBoxObserverFn> boxObserver;
Observer<MessageBeepObserverFn> beepObserver;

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
                 params->lpszCaption ? params->lpszCaption : L"", params->lpszText ? params->lpszText : L"",
                 IconName(params->dwStyle), static_cast<unsigned>(params->dwContextHelpId));
}

} // namespace

MessageBoxObserverFn SetMessageBoxObserver(MessageBoxObserverFn observer, void* context)
{
    return boxObserver.Install(observer, context);
}

int MessageBoxIndirectW(const MSGBOXPARAMSW* params)
{
    if (params == nullptr) return 0;
    void* context = nullptr;
    MessageBoxObserverFn observer = boxObserver.Current(&context);
    if (observer != nullptr) return observer(params, context);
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
    return beepObserver.Install(observer, context);
}

BOOL MessageBeep(UINT type)
{
    void* context = nullptr;
    MessageBeepObserverFn observer = beepObserver.Current(&context);
    if (observer != nullptr)
        observer(type, context);
    else
        std::fputc('\a', stderr);
    return TRUE;
}

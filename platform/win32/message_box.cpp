#include "platform/win32/message_box.h"

#include <cstdio>
#include <mutex>

#include "platform/win32/message_queue.h"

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

void PrintBox(const MSGBOXPARAMSW* params)
{
    std::fprintf(stderr, "[message box] %ls: %ls (icon %s, help id %u)\n",
                 params->lpszCaption ? params->lpszCaption : L"", params->lpszText ? params->lpszText : L"",
                 IconName(params->dwStyle), static_cast<unsigned>(params->dwContextHelpId));
}

struct BoxCall {
    const MSGBOXPARAMSW* params;
};

int ShowHere(const MSGBOXPARAMSW* params)
{
    void* context = nullptr;
    MessageBoxObserverFn observer = boxObserver.Current(&context);
    if (observer != nullptr) return observer(params, context);
    PrintBox(params);
    return MessageBoxDefaultButton(params->dwStyle);
}

} // namespace

int MessageBoxButtons(DWORD style, int buttons[3])
{
    static const int table[][3] = {
        {IDOK, 0, 0},     {IDOK, IDCANCEL, 0},   {IDABORT, IDRETRY, IDIGNORE}, {IDYES, IDNO, IDCANCEL},
        {IDYES, IDNO, 0}, {IDRETRY, IDCANCEL, 0}};
    const DWORD type = style & MB_TYPEMASK;
    const int* row = table[type < 6 ? type : 0];
    int count = 0;
    for (int i = 0; i < 3; ++i) {
        if (row[i] == 0) break;
        buttons[count++] = row[i];
    }
    return count;
}

int MessageBoxDefaultButton(DWORD style)
{
    int buttons[3];
    const int count = MessageBoxButtons(style, buttons);
    const int index = static_cast<int>((style & MB_DEFMASK) >> 8);
    return buttons[index < count ? index : 0];
}

MessageBoxObserverFn SetMessageBoxObserver(MessageBoxObserverFn observer, void* context)
{
    return boxObserver.Install(observer, context);
}

int MessageBoxIndirectW(const MSGBOXPARAMSW* params)
{
    if (params == nullptr) return 0;
    const DWORD interfaceThread = GetInterfaceThreadId();
    if (interfaceThread != 0 && interfaceThread != GetCurrentThreadId()) {
        BoxCall call{params};
        const LRESULT answer = SendThreadCall(
            interfaceThread, [](void* c) -> LRESULT { return ShowHere(static_cast<BoxCall*>(c)->params); }, &call);
        if (answer != 0) return static_cast<int>(answer);
        // The interface thread has ended: the box is shown here.
    }
    return ShowHere(params);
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

#include "platform/win32/x_clipboard.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "platform/win32/message_queue.h"
#include "platform/win32/threads.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/x_desktop.h"
#include "platform/win32/x_display.h"

namespace {

// A paste waits this long for the owner's answer.
constexpr int kAnswerMs = 500;
// Larger texts would need a transfer in parts (INCR), which is not offered: the request is refused.
constexpr std::size_t kLargestText = 256 * 1024;

struct Clipboard {
    Display* display = nullptr;
    Window window = 0; // owns the selection and receives what is pasted; never mapped
    Atom clipboard = 0, utf8 = 0, targets = 0, property = 0, incr = 0;
    std::string text; // what this process offers, UTF-8
    bool owned = false;
};

Clipboard state;

// The clipboard's window on the display, made at first use; false when the clipboard cannot use the display now.
bool Ready()
{
    if (!XDesktopShowing() || GetInterfaceThreadId() != GetCurrentThreadId()) return false;
    Display* display = GetXDisplay();
    if (display == nullptr) return false;
    if (state.display == display && state.window != 0) return true;
    state = Clipboard{};
    state.display = display;
    state.window = XCreateSimpleWindow(display, DefaultRootWindow(display), -10, -10, 1, 1, 0, 0, 0);
    state.clipboard = XInternAtom(display, "CLIPBOARD", False);
    state.utf8 = XInternAtom(display, "UTF8_STRING", False);
    state.targets = XInternAtom(display, "TARGETS", False);
    state.property = XInternAtom(display, "KESTROVA_CLIPBOARD", False);
    state.incr = XInternAtom(display, "INCR", False);
    return state.window != 0;
}

// Answers another program's request for the selection: the targets offered, or the text as UTF-8.
void Answer(const XSelectionRequestEvent& request)
{
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = request.display;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    reply.property = None;
    // Old clients name no property: the target's name is theirs then.
    const Atom property = request.property != None ? request.property : request.target;
    if (state.owned && request.selection == state.clipboard) {
        if (request.target == state.targets) {
            const Atom offered[] = {state.targets, state.utf8};
            XChangeProperty(state.display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(offered), 2);
            reply.property = property;
        } else if (request.target == state.utf8 && state.text.size() <= kLargestText) {
            XChangeProperty(state.display, request.requestor, property, state.utf8, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(state.text.data()),
                            static_cast<int>(state.text.size()));
            reply.property = property;
        }
    }
    XSendEvent(state.display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
    XFlush(state.display);
}

// The text of the property a SelectionNotify names, deleted as it is read; false for none or one not text.
bool ReadAnswer(const XSelectionEvent& answer, std::wstring* text)
{
    if (answer.property == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const int read =
        XGetWindowProperty(state.display, state.window, answer.property, 0, static_cast<long>(kLargestText / 4), True,
                           AnyPropertyType, &type, &format, &items, &after, &data);
    bool taken = false;
    if (read == Success && data != nullptr && format == 8 && (type == state.utf8 || type == XA_STRING) && after == 0) {
        const std::string bytes(reinterpret_cast<const char*>(data), items);
        std::wstring decoded;
        if (type == state.utf8) {
            taken = WideFromUtf8(bytes, decoded);
        } else {
            for (char c : bytes) decoded += static_cast<wchar_t>(static_cast<unsigned char>(c)); // Latin-1
            taken = true;
        }
        if (taken) *text = std::move(decoded);
    }
    if (data != nullptr) XFree(data);
    return taken;
}

} // namespace

bool XClipboardOwn(const std::wstring& text)
{
    if (!Ready()) return false;
    state.text = Utf8FromWide(text);
    XSetSelectionOwner(state.display, state.clipboard, state.window, CurrentTime);
    state.owned = XGetSelectionOwner(state.display, state.clipboard) == state.window;
    return state.owned;
}

bool XClipboardOwned() { return state.window != 0 && state.owned && XDesktopShowing(); }

bool XClipboardFetch(std::wstring* text)
{
    if (text == nullptr || !Ready()) return false;
    const Window owner = XGetSelectionOwner(state.display, state.clipboard);
    if (owner == None || owner == state.window) return false;
    XDeleteProperty(state.display, state.window, state.property);
    XConvertSelection(state.display, state.clipboard, state.utf8, state.property, state.window, CurrentTime);
    XFlush(state.display);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerMs);
    for (;;) {
        XEvent event;
        if (XCheckTypedWindowEvent(state.display, state.window, SelectionNotify, &event))
            return ReadAnswer(event.xselection, text);
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) return false;
        pollfd connection{ConnectionNumber(state.display), POLLIN, 0};
        poll(&connection, 1, static_cast<int>(std::min<long long>(left, kAnswerMs)));
    }
}

bool XClipboardHandleEvent(const XEvent& event)
{
    if (state.window == 0) return false;
    switch (event.type) {
    case SelectionRequest:
        if (event.xselectionrequest.owner != state.window) return false;
        Answer(event.xselectionrequest);
        return true;
    case SelectionClear:
        if (event.xselectionclear.window != state.window) return false;
        if (event.xselectionclear.selection == state.clipboard) state.owned = false;
        return true;
    case SelectionNotify:
        // An answer that came after its paste gave up: nothing waits for it.
        if (event.xselection.requestor != state.window) return false;
        if (event.xselection.property != None) XDeleteProperty(state.display, state.window, event.xselection.property);
        return true;
    default: return false;
    }
}

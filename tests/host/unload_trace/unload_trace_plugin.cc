// A plug-in for the host's test of Kestrova's unload. Registered beside
// Kestrova.rhp and loaded before it (its id sorts first), it is unloaded after
// it. Its command UnloadTrace arms it: from then on every registry write,
// every call that turns an event watcher on or off, and its own unload print
// one line each, "trace <event>: <state>", where the state is what Kestrova
// shows the host at that moment:
//   menu 1|0                 the pop-up "Kestrova" is in the main frame's menu bar
//   bar shown|hidden|none    the dock bar Kestrova made
//   watcher on|off registered|unregistered   Kestrova's event watcher
//   command N                what the command Kestrova answers now
// Nothing here calls into Kestrova but its command, whose answer is all it does.

#include <cstring>
#include <string>
#include <typeinfo>

#include "platform/rhino/event_watcher_observer.h"
#include "platform/rhino/rhinoSdk.h"
#include "platform/win32/registry_observer.h"

extern "C" __attribute__((visibility("default"))) int RhinoPlugInSdkVersion() { return RHINO_PLUG_IN_SDK_VERSION; }
extern "C" __attribute__((visibility("default"))) int RhinoPlugInSdkServiceRelease()
{
    return RHINO_PLUG_IN_SDK_VERSION;
}

namespace {

const ON_UUID kestrovaId = ON_UuidFromString("900B004D-582D-44B7-A17E-E9DC3504DCF0");

bool armed = false;
// Kestrova's watcher, found among the registered ones when the trace is armed.
const CRhinoEventWatcher* kestrovaWatcher = nullptr;

bool IsKestrovaWatcher(const CRhinoEventWatcher& watcher)
{
    return std::strstr(typeid(watcher).name(), "CommandEventWatcher") != nullptr;
}

bool MenuInBar()
{
    CRhinoMainFrame* frame = RhinoApp().MainFrame();
    HMENU bar = frame != nullptr ? GetMenu(frame->GetSafeHwnd()) : nullptr;
    for (int position = 0; bar != nullptr && position < GetMenuItemCount(bar); ++position) {
        wchar_t text[64] = {};
        GetMenuStringW(bar, static_cast<UINT>(position), text, 64, MF_BYPOSITION);
        if (std::wcscmp(text, L"Kestrova") == 0) return true;
    }
    return false;
}

std::wstring State()
{
    std::wstring state = MenuInBar() ? L"menu 1" : L"menu 0";
    CRhinoUiDockBar* bar = nullptr;
    for (CRhinoUiDockBar* live : CRhinoUiDockBarManager::DockBars())
        if (live->PlugInID() == kestrovaId) bar = live;
    state += bar == nullptr ? L" bar none" : bar->IsWindowVisible() ? L" bar shown" : L" bar hidden";
    if (kestrovaWatcher != nullptr) {
        state += kestrovaWatcher->IsEnabled() ? L" watcher on" : L" watcher off";
        state += kestrovaWatcher->IsRegistered() ? L" registered" : L" unregistered";
    } else {
        state += L" watcher none";
    }
    CRhinoCommand* command = CRhinoCommandTable::Table().Find(L"Kestrova");
    CRhinoDoc* doc = RhinoApp().ActiveDoc();
    if (command != nullptr && doc != nullptr) {
        CRhinoCommandContext context(*doc);
        state += L" command " + std::to_wstring(static_cast<int>(command->RunCommand(context)));
    } else {
        state += L" command none";
    }
    return state;
}

void Trace(const std::wstring& event) { RhinoApp().Print(L"trace %ls: %ls\n", event.c_str(), State().c_str()); }

void RegistryWritten(HKEY root, const wchar_t* keyPath, const wchar_t* valueName, void*)
{
    Trace(std::wstring(L"write ") + (root == HKEY_CURRENT_USER ? L"HKCU\\" : L"HKLM\\") + keyPath + L"\\" + valueName);
}

void WatcherCalled(const CRhinoEventWatcher& watcher, WatcherCall call, void*)
{
    static const wchar_t* const names[] = {L"registered", L"unregistered", L"enabled", L"disabled"};
    Trace(std::wstring(IsKestrovaWatcher(watcher) ? L"watcher " : L"other watcher ") + names[static_cast<int>(call)]);
}

class UnloadTracePlugIn : public CRhinoUtilityPlugIn {
public:
    ON_UUID PlugInID() const override { return ON_UuidFromString("0C3E5A71-2B4D-4E6F-8A1C-5730D2E4F6A8"); }
    const wchar_t* PlugInName() const override { return L"UnloadTrace"; }
    const wchar_t* PlugInVersion() const override { return L"1.0"; }
    int PlugInLoadTime() override { return load_plugin_at_startup; }
    void OnUnloadPlugIn() override
    {
        if (!armed) return;
        Trace(L"end");
        SetRegistryWriteObserver(nullptr, nullptr);
        SetEventWatcherObserver(nullptr, nullptr);
        armed = false;
    }
};

UnloadTracePlugIn thePlugIn;

class UnloadTraceCommand : public CRhinoCommand {
public:
    UnloadTraceCommand() : CRhinoCommand(false) {}
    ON_UUID CommandUUID() override { return ON_UuidFromString("7B1D9E24-6C3A-4F85-B2E7-5730C8A4E1F2"); }
    const wchar_t* EnglishCommandName() override { return L"UnloadTrace"; }
    result RunCommand(const CRhinoCommandContext&) override
    {
        const ON_SimpleArray<CRhinoEventWatcher*> watchers = rhino_detail::RegisteredWatchers();
        for (int i = 0; i < watchers.Count(); ++i)
            if (IsKestrovaWatcher(*watchers[i])) kestrovaWatcher = watchers[i];
        SetRegistryWriteObserver(RegistryWritten, nullptr);
        SetEventWatcherObserver(WatcherCalled, nullptr);
        armed = true;
        Trace(L"armed");
        return success;
    }
};

UnloadTraceCommand theCommand;

} // namespace

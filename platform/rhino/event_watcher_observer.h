#pragma once
// Sees the calls that register, enable, disable and unregister event watchers,
// so that a test can tell where among other events a plug-in turned its
// watcher on or off.

class CRhinoEventWatcher;

// What a call did to a watcher.
enum class WatcherCall { registered, unregistered, enabled, disabled };

// Told of each Register, UnRegister and Enable call, after it took effect, even a call that changed nothing (a
// second UnRegister): the watcher and the call.
typedef void (*EventWatcherObserverFn)(const CRhinoEventWatcher& watcher, WatcherCall call, void* context);

// Installs (or with null removes) the observer; returns the previous one.
EventWatcherObserverFn SetEventWatcherObserver(EventWatcherObserverFn observer, void* context);

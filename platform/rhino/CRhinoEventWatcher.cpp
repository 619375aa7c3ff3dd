/*
 * Keeps the one list of watchers that events are sent to, shared by the whole process. Register
 * and UnRegister edit it, and RhinoDispatchEvent in the header walks a copy taken by
 * RegisteredWatchers, asking IsRegistered and IsEnabled again just before each call. A single
 * observer function, set apart from the watchers, hears of Register, UnRegister and Enable calls
 * once they have taken effect. The event methods are empty here, so a derived class overrides just
 * those it needs.
 */
#include "platform/rhino/CRhinoEventWatcher.h"
#include "platform/rhino/event_watcher_observer.h"

#include <algorithm>
#include <vector>

namespace {

// Registration order. Only the interface thread dispatches and registers, as the document is changed there only.
std::vector<CRhinoEventWatcher*>& watcherList()
{
    // Allocated once and never freed: a watcher with static storage may be destroyed during exit,
    // and its destructor still needs the list.
    static std::vector<CRhinoEventWatcher*>* list = new std::vector<CRhinoEventWatcher*>;
    return *list;
}

EventWatcherObserverFn watcherObserver = nullptr;
void* watcherObserverContext = nullptr;

void tellCall(const CRhinoEventWatcher& watcher, WatcherCall call)
{
    if (watcherObserver != nullptr) watcherObserver(watcher, call, watcherObserverContext);
}

} // namespace

// Only the previous function is handed back, not its context, so a caller that wants to restore it
// must still have that context.
EventWatcherObserverFn SetEventWatcherObserver(EventWatcherObserverFn observer, void* context)
{
    EventWatcherObserverFn previous = watcherObserver;
    watcherObserver = observer;
    watcherObserverContext = observer != nullptr ? context : nullptr;
    return previous;
}

ON_SimpleArray<CRhinoEventWatcher*> rhino_detail::RegisteredWatchers()
{
    // A copy, because a callback that registers or unregisters would otherwise invalidate the
    // iteration.
    ON_SimpleArray<CRhinoEventWatcher*> snapshot;
    for (CRhinoEventWatcher* watcher : watcherList()) snapshot.Append(watcher);
    return snapshot;
}

CRhinoEventWatcher::CRhinoEventWatcher() = default;

// By now the derived part is gone, so an observer told of this call sees only the base class.
CRhinoEventWatcher::~CRhinoEventWatcher() { UnRegister(); }

void CRhinoEventWatcher::Register()
{
    // Checked first so that a watcher is listed once and hears each event once; the observer is
    // told even when nothing was added.
    if (!IsRegistered()) watcherList().push_back(this);
    tellCall(*this, WatcherCall::registered);
}

void CRhinoEventWatcher::UnRegister()
{
    std::vector<CRhinoEventWatcher*>& list = watcherList();
    // Keeps the order of the others, and changes nothing when the watcher is not listed.
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    tellCall(*this, WatcherCall::unregistered);
}

void CRhinoEventWatcher::Enable(bool enable)
{
    // The watcher keeps its place in the list while disabled.
    m_enabled = enable;
    tellCall(*this, enable ? WatcherCall::enabled : WatcherCall::disabled);
}

bool CRhinoEventWatcher::IsEnabled() const { return m_enabled; }

bool CRhinoEventWatcher::IsRegistered() const
{
    const std::vector<CRhinoEventWatcher*>& list = watcherList();
    return std::find(list.begin(), list.end(), this) != list.end();
}

void CRhinoEventWatcher::OnCloseDocument(CRhinoDoc&) {}
void CRhinoEventWatcher::OnNewDocument(CRhinoDoc&) {}
void CRhinoEventWatcher::OnBeginOpenDocument(CRhinoDoc&, const wchar_t*, bool, bool) {}
void CRhinoEventWatcher::OnEndOpenDocument(CRhinoDoc&, const wchar_t*, bool, bool) {}
void CRhinoEventWatcher::OnBeginSaveDocument(CRhinoDoc&, const wchar_t*, bool) {}
void CRhinoEventWatcher::OnEndSaveDocument(CRhinoDoc&, const wchar_t*, bool) {}
void CRhinoEventWatcher::OnBeginCommand(const CRhinoCommand&, const CRhinoCommandContext&) {}
void CRhinoEventWatcher::OnEndCommand(const CRhinoCommand&, const CRhinoCommandContext&, CRhinoCommand::result) {}
void CRhinoEventWatcher::OnAddObject(CRhinoDoc&, CRhinoObject&) {}
void CRhinoEventWatcher::OnDeleteObject(CRhinoDoc&, CRhinoObject&) {}
void CRhinoEventWatcher::OnReplaceObject(CRhinoDoc&, CRhinoObject&, CRhinoObject&) {}
void CRhinoEventWatcher::OnUnDeleteObject(CRhinoDoc&, CRhinoObject&) {}
void CRhinoEventWatcher::OnPurgeObject(CRhinoDoc&, CRhinoObject&) {}
void CRhinoEventWatcher::OnSelectObject(CRhinoDoc&, const CRhinoObject&) {}
void CRhinoEventWatcher::OnSelectObjects(CRhinoDoc&, const ON_SimpleArray<const CRhinoObject*>&) {}
void CRhinoEventWatcher::OnDeselectObject(CRhinoDoc&, const CRhinoObject&) {}
void CRhinoEventWatcher::OnDeselectObjects(CRhinoDoc&, const ON_SimpleArray<const CRhinoObject*>&) {}
void CRhinoEventWatcher::OnDeselectAllObjects(CRhinoDoc&, int) {}
void CRhinoEventWatcher::OnModifyObjectAttributes(CRhinoDoc&, CRhinoObject&, const CRhinoObjectAttributes&) {}
void CRhinoEventWatcher::LayerTableEvent(layer_event, const CRhinoLayerTable&, int, const ON_Layer*) {}
void CRhinoEventWatcher::UndoEvent(CRhinoDoc&, undo_event, unsigned int) {}
void CRhinoEventWatcher::OnDocumentRedraw(CRhinoDoc&) {}
void CRhinoEventWatcher::OnCreateView(CRhinoView*) {}

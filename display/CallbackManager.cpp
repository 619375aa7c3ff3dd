/*
 * Ties the plug-in's draw callbacks to the host's views. One list holds the callbacks, and a view
 * is looked up afresh from the callback's serial number when it is needed, so no view pointer is
 * kept. Add registers with the view before the list takes the callback; Remove works the other
 * way, list first, then view, then deletion. A callback whose view has closed stays listed until
 * DropClosedViews or a removal takes it out.
 */
#include "display/CallbackManager.h"

#include "display/MDBaseViewInterface.h"
#include "platform/rhino/CRhinoView.h"

namespace {

// Unregisters the callback from its view when the view is still open (a closed one dropped it already).
void Unregister(CTarnwickDrawCallback* callback)
{
    if (CRhinoView* view = CRhinoView::FromRuntimeSerialNumber(callback->GetViewSerialNumber()))
        view->RemoveDrawCallback(callback);
}

} // namespace

CCallbackManager::~CCallbackManager() { RemoveAll(); }

CTarnwickDrawCallback* CCallbackManager::FindByView(const CRhinoView* view) const
{
    if (view == nullptr) return nullptr;
    for (int i = 0; i < m_callbacks.Count(); ++i)
        if (m_callbacks[i]->GetViewSerialNumber() == view->RuntimeSerialNumber()) return m_callbacks[i];
    return nullptr;
}

bool CCallbackManager::Add(CTarnwickDrawCallback* callback)
{
    if (callback == nullptr || m_callbacks.Search(callback) >= 0) return false;
    CRhinoView* view = CRhinoView::FromRuntimeSerialNumber(callback->GetViewSerialNumber());
    if (view == nullptr || FindByView(view) != nullptr) return false;
    // The view is asked before the list grows, so a refusal leaves nothing to undo.
    if (!view->AddDrawCallback(callback)) return false;
    m_callbacks.Append(callback);
    return true;
}

bool CCallbackManager::Remove(CTarnwickDrawCallback* callback)
{
    const int index = m_callbacks.Search(callback);
    if (index < 0) return false;
    m_callbacks.Remove(index);
    Unregister(callback);
    delete callback;
    return true;
}

void CCallbackManager::RemoveAll()
{
    // Emptied first, so that nothing deleted here is found through the list while the callbacks go.
    ON_SimpleArray<CTarnwickDrawCallback*> callbacks;
    for (int i = 0; i < m_callbacks.Count(); ++i) callbacks.Append(m_callbacks[i]);
    m_callbacks.Empty();
    for (int i = 0; i < callbacks.Count(); ++i) {
        Unregister(callbacks[i]);
        delete callbacks[i];
    }
}

int CCallbackManager::DropClosedViews()
{
    int dropped = 0;
    // Runs from the end because Remove closes the gap: going up, with entries 1 and 2 both closed,
    // removing 1 would move 2 into its place and the next step would miss it.
    for (int i = m_callbacks.Count() - 1; i >= 0; --i) {
        CTarnwickDrawCallback* callback = m_callbacks[i];
        if (CRhinoView::FromRuntimeSerialNumber(callback->GetViewSerialNumber()) != nullptr) continue;
        m_callbacks.Remove(i);
        delete callback;
        ++dropped;
    }
    return dropped;
}

CTarnwickDrawCallback* CCallbackManager::At(int index) const
{
    return index >= 0 && index < m_callbacks.Count() ? m_callbacks[index] : nullptr;
}

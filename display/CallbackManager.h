#pragma once
// The plug-in's draw callbacks, at most one per host view, in the order they
// were added. The manager owns them: removing one takes it off its view and
// deletes it. Views are told apart by their serial numbers, which the host
// never reuses, so a callback is never matched to a later view that happens
// to get the address of a closed one.

#include "platform/opennurbs/ON_SimpleArray.h"

class CRhinoView;
class CTarnwickDrawCallback;

class CCallbackManager {
public:
    CCallbackManager() = default;
    // Removes every callback (RemoveAll).
    virtual ~CCallbackManager();
    CCallbackManager(const CCallbackManager&) = delete;
    CCallbackManager& operator=(const CCallbackManager&) = delete;

    // The callback of the view, else null (also for a null view).
    CTarnwickDrawCallback* FindByView(const CRhinoView* view) const;
    // Takes the callback and adds it to its view when that view is open and has no callback yet; true then.
    // Otherwise nothing changes, false, and the caller keeps the callback.
    bool Add(CTarnwickDrawCallback* callback);
    // Takes the callback off its view and deletes it; true. A callback that is not in the list is left alone
    // (false).
    bool Remove(CTarnwickDrawCallback* callback);
    // Removes every callback, in list order.
    void RemoveAll();
    // Deletes the callbacks whose view has closed; a closed view has already let go of them. Their number.
    int DropClosedViews();

    int Count() const { return m_callbacks.Count(); }
    CTarnwickDrawCallback* At(int index) const;

private:
    ON_SimpleArray<CTarnwickDrawCallback*> m_callbacks;
};

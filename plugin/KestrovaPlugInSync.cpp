// The plug-in object's forwarders of host object news from its watcher to the
// browser bar, which brings the model into step. Without a bar the news end
// here. The bar's operations keep no state of its own, so no bar object is
// named here: a library that takes the watcher does not take the browser.

#include "plugin/BrowserControlBar.h"
#include "plugin/KestrovaPlugIn.h"

// All five lists have the same type, so two swapped arguments would still compile: the order
// deselected, deleted, undeleted, added, selected has to match in the caller, here and in
// SyncObjects.
void CKestrovaPlugIn::UpdateBrowserObjects(CRhinoDoc* doc, const ON_SimpleArray<CRhinoObject*>& deselected,
                                           const ON_SimpleArray<CRhinoObject*>& deleted,
                                           const ON_SimpleArray<CRhinoObject*>& undeleted,
                                           const ON_SimpleArray<CRhinoObject*>& added,
                                           const ON_SimpleArray<CRhinoObject*>& selected)
{
    // The bar is looked up anew on each call and serves only as a condition. News that comes while
    // there is none is dropped, not queued for a bar made later.
    if (BrowserBar() != nullptr) CBrowserControlBar::SyncObjects(doc, deselected, deleted, undeleted, added, selected);
}

// Differs from UpdateBrowserObjects only in the function it ends in. Nothing here detects an
// opening, so the caller must pick the right one of the two.
void CKestrovaPlugIn::UpdateBrowserObjectsAfterOpen(CRhinoDoc* doc, const ON_SimpleArray<CRhinoObject*>& deselected,
                                                    const ON_SimpleArray<CRhinoObject*>& deleted,
                                                    const ON_SimpleArray<CRhinoObject*>& undeleted,
                                                    const ON_SimpleArray<CRhinoObject*>& added,
                                                    const ON_SimpleArray<CRhinoObject*>& selected)
{
    if (BrowserBar() != nullptr)
        CBrowserControlBar::SyncObjectsAfterOpen(doc, deselected, deleted, undeleted, added, selected);
}

// The kind goes on as a bare number, neither checked nor translated, and a null document or object
// is not stopped here.
void CKestrovaPlugIn::NotifyHostObjectEvent(CRhinoDoc* doc, int kind, CRhinoObject* object)
{
    if (BrowserBar() != nullptr) CBrowserControlBar::OnHostObjectEvent(doc, kind, object);
}

void CKestrovaPlugIn::NotifyHostSelectionEvent(CRhinoDoc* doc, int kind,
                                               const ON_SimpleArray<const CRhinoObject*>& objects)
{
    if (BrowserBar() != nullptr) CBrowserControlBar::OnHostSelectionEvent(doc, kind, objects);
}

// Four lists, with no undeleted one between deleted and added: a call copied from
// UpdateBrowserObjects does not fit.
void CKestrovaPlugIn::NotifyHostObjectsReplaced(CRhinoDoc* doc, const ON_SimpleArray<CRhinoObject*>& deselected,
                                                const ON_SimpleArray<CRhinoObject*>& deleted,
                                                const ON_SimpleArray<CRhinoObject*>& added,
                                                const ON_SimpleArray<CRhinoObject*>& selected)
{
    if (BrowserBar() != nullptr) CBrowserControlBar::OnHostObjectsReplaced(doc, deselected, deleted, added, selected);
}

void CKestrovaPlugIn::NotifyHostObjectAttributes(CRhinoDoc* doc, CRhinoObject* object,
                                                 const ON_3dmObjectAttributes& old_attributes)
{
    if (BrowserBar() != nullptr) CBrowserControlBar::OnHostObjectAttributes(doc, object, old_attributes);
}

// The layer table is a reference and must exist, but old_settings is a pointer handed on untested,
// so a null reaches OnHostLayerEvent.
void CKestrovaPlugIn::NotifyHostLayerEvent(CRhinoDoc* doc, int event, const CRhinoLayerTable& layer_table,
                                           int layer_index, const ON_Layer* old_settings)
{
    if (BrowserBar() != nullptr)
        CBrowserControlBar::OnHostLayerEvent(doc, event, layer_table, layer_index, old_settings);
}

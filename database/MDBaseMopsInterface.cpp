#include "database/MDBaseMopsInterface.h"

#include "database/MObject.h"
#include "framework/KdrDoc.h"
#include "kernel/foundation/status.h"
#include "platform/mfc/CObList.h"
#include "platform/mfc/afx_message_box.h"
#include "plugin/KestrovaCmdHandler.h"
#include "project/ROpman.h"

MDBaseMopsInterface::MDBaseMopsInterface() : m_viewState(nullptr), m_document(nullptr), m_appServices(nullptr) {}

MDBaseMopsInterface::MDBaseMopsInterface(int, int) : MDBaseMopsInterface() {}

MDBaseMopsInterface::~MDBaseMopsInterface() = default;

bool MDBaseMopsInterface::IsObjectUsed(MObject* object) const
{
    if (!object) return false;
    const int flags = object->GetTypeFlags();
    if (flags & MTYPE_CURVE) {
        CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
        return handler && handler->opman && handler->opman->IsObjectReferenced(object) != 0;
    }
    return (flags & MTYPE_SURFACE) != 0;
}

namespace {

constexpr UINT IDS_DELETE_USED_CURVES = 62077;

bool isCurve(const MObject* object) { return object && (object->GetTypeFlags() & MTYPE_CURVE) != 0; }

} // namespace

int MDBaseMopsInterface::ConfirmDeleteUsedObject(MObject* object) const
{
    if (!isCurve(object) || !IsObjectUsed(object)) return 0;
    return AfxMessageBox(IDS_DELETE_USED_CURVES, MB_YESNO | MB_ICONQUESTION) == IDYES ? 2 : 1;
}

int MDBaseMopsInterface::ConfirmDeleteUsedObjects(CObList* objects) const
{
    if (!objects) return 0;
    for (POSITION at = objects->GetHeadPosition(); at != nullptr;) {
        MObject* object = static_cast<MObject*>(objects->GetNext(at));
        if (isCurve(object) && IsObjectUsed(object)) return ConfirmDeleteUsedObject(object);
    }
    return 0;
}

bool MDBaseMopsInterface::ReleaseObject(MObject* object, bool notify)
{
    if (!isCurve(object) || !IsObjectUsed(object)) return false;
    CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
    if (!handler || !handler->opman || handler->opman->ReleaseObjectReferences(object) != KRT_OK) return false;
    if (notify) CKdrDoc::GetInstance()->UpdateAllViews(nullptr, HINT_OBJECT_REFERENCES_RELEASED, nullptr);
    return true;
}

bool MDBaseMopsInterface::ForgetObject(MObject* object)
{
    if (!isCurve(object) || !IsObjectUsed(object)) return false;
    CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
    return handler && handler->opman && handler->opman->RemoveObjectReferences(object) == KRT_OK;
}

bool MDBaseMopsInterface::ReleaseObjects(CObList* objects)
{
    bool released = false;
    if (!objects) return false;
    for (POSITION at = objects->GetHeadPosition(); at != nullptr;)
        if (ReleaseObject(static_cast<MObject*>(objects->GetNext(at)), false)) released = true;
    if (released) {
        m_document = CKdrDoc::GetInstance();
        m_document->UpdateAllViews(nullptr, HINT_OBJECT_REFERENCES_RELEASED, nullptr);
    }
    return released;
}

bool MDBaseMopsInterface::OnCurveDeleting(MObject* object)
{
    if (!isCurve(object) || !IsObjectUsed(object)) return false;
    return ReleaseObject(object, true);
}

bool MDBaseMopsInterface::OnCurvesUndeleted()
{
    CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
    return handler && handler->opman && handler->opman->RebindObjectIds() == KRT_OK;
}

bool MDBaseMopsInterface::OnSurfaceDeleting(MObject*) { return false; }

bool MDBaseMopsInterface::OnObjectAdded(MObject*) { return false; }

bool MDBaseMopsInterface::OnObjectReplaced(MObject*, MObject*) { return false; }

bool MDBaseMopsInterface::OnObjectChanged(MObject*, MObject*, int) { return false; }

bool MDBaseMopsInterface::OnObjectsChanged(CObList* oldObjects, CObList* newObjects)
{
    if (!oldObjects || !newObjects) return false;
    bool changed = false;
    POSITION a = oldObjects->GetHeadPosition();
    POSITION b = newObjects->GetHeadPosition();
    while (a != nullptr && b != nullptr) {
        MObject* oldObject = static_cast<MObject*>(oldObjects->GetNext(a));
        MObject* newObject = static_cast<MObject*>(newObjects->GetNext(b));
        if (OnObjectChanged(oldObject, newObject, 0)) changed = true;
    }
    if (changed) m_document = CKdrDoc::GetInstance();
    return changed;
}

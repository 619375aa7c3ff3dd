/*
 * Answers whether operations still need a model object, and makes them let go of curves that are
 * going away. Nothing about usage is stored here: each query fetches the command handler and asks
 * its operation manager, so answers follow the operations as they stand at that moment. Releasing
 * and forgetting both pass the same test first, a curve that IsObjectUsed reports, while the
 * delete questions use a wider search by the manager. Views hear of a release only after the
 * manager has succeeded.
 */
#include "database/MDBaseMopsInterface.h"

#include <string>
#include <vector>

#include "database/MObject.h"
#include "framework/KdrDoc.h"
#include "kernel/foundation/status.h"
#include "platform/mfc/CObList.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/afx_message_box.h"
#include "platform/mfc/afx_module_state.h"
#include "plugin/KestrovaCmdHandler.h"
#include "plugin/ProjectPlace.h"
#include "project/ROpman.h"

MDBaseMopsInterface::MDBaseMopsInterface() : m_viewState(nullptr), m_document(nullptr), m_appServices(nullptr) {}

MDBaseMopsInterface::MDBaseMopsInterface(int, int) : MDBaseMopsInterface() {}

MDBaseMopsInterface::~MDBaseMopsInterface() = default;

// The curve flag is tested first, so flags 0x18 are judged as a curve. Without a handler or
// manager a curve counts as unused, whereas a surface counts as used without either being asked.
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

// "Some of these curves are used by %1. Delete them anyway?"
constexpr UINT IDS_DELETE_USED_CURVES = 62077;

bool isCurve(const MObject* object) { return object && (object->GetTypeFlags() & MTYPE_CURVE) != 0; }

// Asks whether to delete `curves` although operations compute from them, naming those operations: 2 for Yes, 1 for
// any other answer; 0 without asking when none does. A relief's containment curves count: the relief keeps a
// deleted one listed (an Undo gives it back), so nothing holds it in the model, but it loses its limit.
int askBeforeDeleting(const std::vector<const MObject*>& curves)
{
    CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
    CROpman* manager = handler ? handler->opman : nullptr;
    // Having no manager gives the same 0 as having no users, so 0 means that no question was
    // needed and 1 that it was not answered Yes; the result is not a plain yes or no.
    if (!manager || curves.empty()) return 0;
    const std::vector<Rop*> users = manager->OperationsUsing(curves);
    if (users.empty()) return 0;
    // Makes this module's resources current until the function returns; the string id could
    // otherwise be looked up in the host program's resources.
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    const std::wstring names =
        OperationsInWords(std::vector<const Rop*>(users.begin(), users.end()), manager->operations, *manager);
    // Only a pointer into `names` is stored, so that string must live until the text has been
    // formatted.
    const LPCWSTR values[] = {names.c_str()};
    CString question;
    AfxFormatStrings(question, IDS_DELETE_USED_CURVES, values, 1);
    return AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) == IDYES ? 2 : 1;
}

} // namespace

int MDBaseMopsInterface::ConfirmDeleteUsedObject(MObject* object) const
{
    if (!isCurve(object)) return 0;
    return askBeforeDeleting({object});
}

int MDBaseMopsInterface::ConfirmDeleteUsedObjects(CObList* objects) const
{
    if (!objects) return 0;
    std::vector<const MObject*> curves;
    // GetNext hands out the current entry and advances `at`, so null ends the loop and an empty
    // list never enters it.
    for (POSITION at = objects->GetHeadPosition(); at != nullptr;) {
        const MObject* object = static_cast<MObject*>(objects->GetNext(at));
        if (isCurve(object)) curves.push_back(object);
    }
    return askBeforeDeleting(curves);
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
    // A curve that cannot be released does not stop the rest. Notification is off for each one, so
    // releasing five curves causes one broadcast below, not five.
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
    // The manager rebinds from the ids it kept, so no object needs to be passed in.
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
    // Pairs are matched by position and the walk ends with the shorter list: three old and two new
    // objects give two calls.
    while (a != nullptr && b != nullptr) {
        MObject* oldObject = static_cast<MObject*>(oldObjects->GetNext(a));
        MObject* newObject = static_cast<MObject*>(newObjects->GetNext(b));
        if (OnObjectChanged(oldObject, newObject, 0)) changed = true;
    }
    if (changed) m_document = CKdrDoc::GetInstance();
    return changed;
}

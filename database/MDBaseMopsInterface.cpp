#include "database/MDBaseMopsInterface.h"

#include "database/MObject.h"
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

/*
 * Sets up three lists of copied objects and deletes those objects on request.
 */
#include "database/MDataBaseClipBoard.h"

#include "platform/mfc/CArchive.h"

IMPLEMENT_SERIAL(MDataBaseClipBoard, CObject, 1)

MDataBaseClipBoard::MDataBaseClipBoard() : m_curves(10), m_surfaces(10), m_others(10) {}

MDataBaseClipBoard::~MDataBaseClipBoard() = default;

void MDataBaseClipBoard::Serialize(CArchive&) {}

void MDataBaseClipBoard::Empty()
{
    for (CObList* list : {&m_curves, &m_surfaces, &m_others}) {
        // Deleting leaves the list's pointers dangling until RemoveAll drops them, so nothing may
        // read the list in between.
        for (POSITION at = list->GetHeadPosition(); at != nullptr;) delete list->GetNext(at);
        list->RemoveAll();
    }
}

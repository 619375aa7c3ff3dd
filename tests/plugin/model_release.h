#pragma once
// The command handler released with its model: the database keeps its model
// objects, deleted ones too, for its whole life, so a test that drops it frees
// them first.

#include <vector>

#include "database/MDataBase.h"
#include "plugin/KestrovaCmdHandler.h"
#include "project/ROpman.h"

namespace model_release {

inline void ReleaseHandlerAndModel()
{
    CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
    if (handler == nullptr) return;
    handler->opman->ClearOperations();
    MDataBase& model = *handler->GetModelDataBase();
    model.ResetContents(true);
    std::vector<CObject*> objects;
    for (CMObList* list : {&model.m_curveList, &model.m_surfaceList, &model.m_otherList})
        for (POSITION at = list->GetHeadPosition(); at != nullptr;) objects.push_back(list->GetNext(at));
    for (CMObList* list : {&model.m_curveList, &model.m_surfaceList, &model.m_otherList, &model.m_deletedCurveList,
                           &model.m_deletedSurfaceList, &model.m_deletedOtherList, &model.m_curveSelection,
                           &model.m_surfaceSelection, &model.m_otherSelection})
        list->RemoveAll();
    for (CObject* object : objects) delete object;
    CKestrovaCmdHandler::ReleaseInstance();
}

} // namespace model_release

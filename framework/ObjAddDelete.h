#pragma once
// A stateful command made from a list of model objects to add to the host
// document and a list whose host objects are to go: it does all its work in
// its constructor. Curves and points are added as host curves and points,
// surfaces as meshes; the delete list is committed only when the operation
// guard allows (it asks the user about curves that operations use; No keeps
// them).

#include "framework/StatefulCmd.h"

class CObjAddDelete : public CStatefulCmd {
public:
    // Init, then Setup with the lists (either may be null; neither is kept).
    CObjAddDelete(CObList* added, CObList* deleted);
    ~CObjAddDelete() override;

    // The lists emptied, the processor's flag true, the command begun.
    void Init();
    // Commits the lists: false with nothing done when neither holds an object; else whether anything was added
    // or deleted.
    bool Setup(CObList* added, CObList* deleted);
};

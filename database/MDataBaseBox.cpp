// The database box: the extent of what the model objects cover.

#include "database/MDataBase.h"
#include "kernel/foundation/box.h"

void MDataBase::UnionBox(const Box* box)
{
    if (box) BOXUnion(&m_box, box, &m_box);
}

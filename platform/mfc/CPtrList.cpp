/*
 * Gives CPtrList its run-time class record and its out-of-line destructor.
 */
#include "platform/mfc/CPtrList.h"

IMPLEMENT_DYNAMIC(CPtrList, CObject)

CPtrList::~CPtrList() = default;

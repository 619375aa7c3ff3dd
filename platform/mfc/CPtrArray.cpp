/*
 * Gives CPtrArray its run-time class record and its out-of-line destructor.
 */
#include "platform/mfc/CPtrArray.h"

IMPLEMENT_DYNAMIC(CPtrArray, CObject)

CPtrArray::~CPtrArray() = default;

/*
 * Forwards construction, emptying and single removal to CObList, adding only the kind.
 */
#include "database/CMObList.h"

CMObList::CMObList() : CObList(10), m_kind(0) {}

CMObList::~CMObList() { RemoveAll(); }

void CMObList::RemoveAllObjects() { RemoveAll(); }

void CMObList::RemoveObjectAt(POSITION position) { RemoveAt(position); }

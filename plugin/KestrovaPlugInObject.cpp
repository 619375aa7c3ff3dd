// The one plug-in object, in a file of its own: it is linked in only with what
// asks for it (GetInstance), so a library that takes the object layer under a
// plug-in object of its own (the test plug-ins) never holds two. Whatever of
// the object layer only passes news on to the plug-in asks CKestrovaPlugIn::Find.

#include "plugin/KestrovaPlugIn.h"

namespace {

// Made while the host loads the library, so that the host finds it; before every other static object of the
// library, which is destroyed after them all.
__attribute__((init_priority(101))) CKestrovaPlugIn thePlugIn;

} // namespace

CKestrovaPlugIn& CKestrovaPlugIn::GetInstance() { return thePlugIn; }

// The one plug-in object, in a file of its own: it is linked in only with what
// asks for it (GetInstance), so a library that takes the object layer under a
// plug-in object of its own (the test plug-ins) never holds two.

#include "plugin/KestrovaPlugIn.h"

namespace {

// Made while the host loads the library, so that the host finds it.
CKestrovaPlugIn thePlugIn;

} // namespace

CKestrovaPlugIn& CKestrovaPlugIn::GetInstance() { return thePlugIn; }

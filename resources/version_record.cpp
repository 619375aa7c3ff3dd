// The plug-in's version record, in the file of its resource module: the About box reads the product version
// from it through the module's file name. The numbers are the project's version, set in CMakeLists.txt.

#include "platform/win32/version_info.h"

namespace {

VERSION_RECORD(KESTROVA_VERSION_MAJOR, KESTROVA_VERSION_MINOR, KESTROVA_VERSION_PATCH, KESTROVA_VERSION_TWEAK, VFT_DLL);

} // namespace

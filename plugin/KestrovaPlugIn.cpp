#include "plugin/KestrovaPlugIn.h"

namespace {

// Made while the host loads the library, so that the host finds it.
CKestrovaPlugIn thePlugIn;

} // namespace

CKestrovaPlugIn::CKestrovaPlugIn() : m_version(L"" __DATE__ "  " __TIME__) {}

CKestrovaPlugIn::~CKestrovaPlugIn() = default;

CKestrovaPlugIn& CKestrovaPlugIn::GetInstance() { return thePlugIn; }

ON_UUID CKestrovaPlugIn::PlugInID() const { return ON_UuidFromString("900B004D-582D-44B7-A17E-E9DC3504DCF0"); }

const wchar_t* CKestrovaPlugIn::PlugInName() const { return L"Kestrova"; }

const wchar_t* CKestrovaPlugIn::PlugInVersion() const { return m_version; }

void CKestrovaPlugIn::EnterBusyState() {}

void CKestrovaPlugIn::LeaveBusyState() {}

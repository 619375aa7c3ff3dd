#pragma once
// The plug-in object: the one object through which the host knows the
// plug-in, a static object of the library, which the host finds while it
// loads the library. Every other part of the plug-in reaches it through
// GetInstance.

#include "platform/opennurbs/ON_wString.h"
#include "platform/rhino/CRhinoPlugIn.h"

class CKestrovaPlugIn : public CRhinoUtilityPlugIn {
public:
    CKestrovaPlugIn();
    ~CKestrovaPlugIn() override;

    // The one plug-in object.
    static CKestrovaPlugIn& GetInstance();

    // {900B004D-582D-44B7-A17E-E9DC3504DCF0}.
    ON_UUID PlugInID() const override;
    // "Kestrova".
    const wchar_t* PlugInName() const override;
    // The build stamp: the build date and time, "Mar 27 2007  10:14:09".
    const wchar_t* PlugInVersion() const override;

    // Hooks around the life of a parameter sheet and around host commands; nothing happens in them.
    void EnterBusyState();
    void LeaveBusyState();

private:
    ON_wString m_version;
};

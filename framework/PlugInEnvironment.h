#pragma once
// The plug-in's environment: where the plug-in lives (its folder and its
// help file). One object, made on the first call of GetInstance and kept for
// the whole process.

#include "platform/mfc/CString.h"

class CPlugInEnvironment {
public:
    // The one object, made on the first call.
    static CPlugInEnvironment* GetInstance();
    // Deletes the object; the next GetInstance makes a new one.
    static void Release();

    // The plug-in's folder as the host gives it (with its trailing separator); empty before the host loaded it.
    CString GetPlugInFolder() const;
    // The help file: the plug-in folder's drive and directory, then "Help/Kestrova" with the three-letter
    // abbreviation of the user's language and ".chm" when that file can be read, else "Help/Kestrova.chm"
    // there, which is not checked.
    CString GetHelpFilePath() const;

private:
    CPlugInEnvironment() = default;
    ~CPlugInEnvironment() = default;
    CPlugInEnvironment(const CPlugInEnvironment&) = delete;
    CPlugInEnvironment& operator=(const CPlugInEnvironment&) = delete;

    static CPlugInEnvironment* s_instance;
};

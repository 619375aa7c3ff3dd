#pragma once
// The plug-in library's application object: made with the library, used by
// nothing of the plug-in.

#include "platform/mfc/CWinApp.h"

class CKestrovaApp : public CWinApp {
public:
    CKestrovaApp();

protected:
    DECLARE_MESSAGE_MAP()
};

/*
 * Builds the application object from a null name, with an empty message map.
 */
#include "plugin/KestrovaApp.h"

BEGIN_MESSAGE_MAP(CKestrovaApp, CWinApp)
END_MESSAGE_MAP()

CKestrovaApp::CKestrovaApp() : CWinApp(nullptr) {}

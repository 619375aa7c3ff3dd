#pragma once
// AfxMessageBox: a message box titled with the application's name, with a
// help context, its text given or loaded from the resource module.

#include "platform/mfc/afx_module_state.h"
#include "platform/win32/message_box.h"
#include "platform/win32/resource_strings.h"
// Shows `text` with MB_* style and help context; returns the button pressed.
int AfxMessageBox(LPCWSTR text, UINT type = MB_OK, UINT helpId = 0);
// Shows the string `promptId` (the current module's resources, then the host's); help context `helpId`,
// or the string id when `helpId` is (UINT)-1; returns the button pressed.
int AfxMessageBox(UINT promptId, UINT type = MB_OK, UINT helpId = static_cast<UINT>(-1));

#pragma once
// Everything of the MFC substitute in one include.

#include "platform/win32/windows.h"
#include "platform/mfc/CObject.h"
#include "platform/mfc/CObList.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/CStringArray.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afx_message_box.h"

#pragma once
// Everything of the Win32 substitute in one include.

#include "platform/win32/win_types.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/error_codes.h"
#include "platform/win32/gdi.h"
#include "platform/win32/heap.h"
#include "platform/win32/local_time.h"
#include "platform/win32/message_box.h"
#include "platform/win32/message_queue.h"
#include "platform/win32/module_file.h"
#include "platform/win32/registry.h"
#include "platform/win32/resource_strings.h"
#include "platform/win32/sleep.h"
#include "platform/win32/system_metrics.h"
#include "platform/win32/threads.h"
#include "platform/win32/window.h"

#pragma once
// The plug-in's menus.

#include "platform/win32/resource_strings.h"

enum : UINT {
    IDR_KESTROVA_MENU = 6000, // the plug-in's pop-up "Kestrova" in the host's menu bar
};

// The plug-in's menu commands, in the order of the pop-up.
enum : UINT {
    ID_KESTROVA_BROWSER = 33009,
    ID_KESTROVA_GETTING_STARTED = 33005,
    ID_KESTROVA_HELP_TOPICS = 33004,
    ID_KESTROVA_WEBSITE = 33007,
    ID_KESTROVA_UNLOAD = 33146,
    ID_KESTROVA_ABOUT = 33011,
};

// Every menu of the plug-in.
extern const ResourceMenu kestrovaMenus[];
extern const int kestrovaMenuCount;

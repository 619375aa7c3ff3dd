/*
 * Describes the plug-in's pop-up menu as constant rows, which a one-entry menu table then points
 * to under its resource id.
 */
#include "resources/menus.h"

#include "platform/win32/menu.h"

namespace {

// The first number is the nesting depth: the pop-up at 0 must come directly before its nine rows
// at 1, because row order alone ties them together.
const ResourceMenuItem kestrovaMenuItems[] = {
    {0, MF_POPUP, 0, L"Kestrova"},
    {1, MF_STRING | MF_CHECKED, ID_KESTROVA_BROWSER, L"Browser"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, MF_STRING, ID_KESTROVA_GETTING_STARTED, L"Getting Started"},
    {1, MF_STRING, ID_KESTROVA_HELP_TOPICS, L"Help Topics"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, MF_STRING, ID_KESTROVA_WEBSITE, L"Website"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, MF_STRING, ID_KESTROVA_UNLOAD, L"&Unload"},
    {1, MF_STRING, ID_KESTROVA_ABOUT, L"&About ..."},
};

} // namespace

const ResourceMenu kestrovaMenus[] = {
    {IDR_KESTROVA_MENU, kestrovaMenuItems, static_cast<int>(sizeof(kestrovaMenuItems) / sizeof(kestrovaMenuItems[0]))},
};
const int kestrovaMenuCount = static_cast<int>(sizeof(kestrovaMenus) / sizeof(kestrovaMenus[0]));

#pragma once
// The fixed screen and frame measures of the headless desktop.

#include "platform/win32/win_types.h"

constexpr int SM_CXSCREEN = 0;     // screen width: 1024
constexpr int SM_CYSCREEN = 1;     // screen height: 768
constexpr int SM_CXVSCROLL = 2;    // width of a vertical scroll bar: 17
constexpr int SM_CYMENU = 15;      // a menu bar's height: 19
constexpr int SM_CYHSCROLL = 3;    // height of a horizontal scroll bar: 17
constexpr int SM_CYCAPTION = 4;    // caption bar height: 19
constexpr int SM_CXBORDER = 5;     // thin border: 1
constexpr int SM_CYBORDER = 6;     // thin border: 1
constexpr int SM_CXDLGFRAME = 7;   // dialog frame: 3
constexpr int SM_CYDLGFRAME = 8;   // dialog frame: 3
constexpr int SM_CXFRAME = 32;     // sizing frame: 4
constexpr int SM_CYFRAME = 33;     // sizing frame: 4
constexpr int SM_CXEDGE = 45;      // sunken client edge: 2
constexpr int SM_CYEDGE = 46;      // sunken client edge: 2
constexpr int SM_CXMINIMIZED = 57; // a minimised window's width: 160
constexpr int SM_CYMINIMIZED = 58; // a minimised window's height: 24
constexpr int SM_CXDRAG = 68;      // drag threshold: 4
constexpr int SM_CYDRAG = 69;      // drag threshold: 4
constexpr int SM_CXMENUCHECK = 71; // menu check mark: 13
constexpr int SM_CYMENUCHECK = 72; // menu check mark: 13

// The measure of `index`; 0 for an index not listed above.
int GetSystemMetrics(int index);
// The most milliseconds between the two presses of a double click: 500.
UINT GetDoubleClickTime();

/*
 * Lays out the plug-in's dialogs as constant data; there are no functions here. A table of
 * controls gives class, text, style, extended style, position, size and id for each control, and a
 * row of kestrovaDialogTemplates ties such a table to a dialog id, a window style, a size and a
 * title. A second table gives two of the dialogs a text name, so a lookup can go from name to id,
 * from id to row and from row to controls. Positions and sizes are dialog units; the pixel sizes
 * noted below fit about 1.5 pixels per unit across and 1.625 down.
 */
#include "resources/dialog_templates.h"

#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/list_view.h"
#include "platform/win32/message_box.h"
#include "platform/win32/tree_view.h"
#include "platform/win32/window.h"

namespace {

// Despite the name, six rows of kestrovaDialogTemplates use this style: both progress dialogs, the
// colour picker, "Arc Fitting", "Enter Co-Ordinates" and "Kestrova Options". A change made for one
// of them reaches all six. WS_POPUP makes a window of its own and not a child, and WS_SYSMENU
// gives the caption its close button.
constexpr DWORD progressDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;

// "Processing...": the bar across the top, Abort centred below it.
const DialogItemTemplate kesProgressItems[] = {
    {WC_BUTTON, L"Abort", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 103, 26, 50, 14, IDC_KES_PROGRESS_ABORT},
    {PROGRESS_CLASS, nullptr, WS_BORDER | WS_VISIBLE, 0, 7, 7, 243, 12, IDC_PROGRESS_BAR},
};

// The toolkit's own: the same arrangement with Cancel.
const DialogItemTemplate progressCtrlItems[] = {
    {PROGRESS_CLASS, nullptr, WS_BORDER | WS_VISIBLE, 0, 7, 7, 186, 12, IDC_PROGRESS_BAR},
    {WC_BUTTON, L"Cancel", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 75, 26, 50, 14, IDC_PROGRESS_CANCEL},
};

// The colour picker. Its field, bar, swatches and custom boxes are painted at fixed pixels (up to x = 251
// left of y = 262, the swatches at y 29 to 50 from x = 271); the controls stay right of x = 255 and below
// y = 52, the two labels above the swatches, and all above the bottom band that starts at y = 263.
constexpr DWORD editStyle = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE;
// Used for the colour picker's labels only. Tab passes a label by, and a mnemonic in its text goes
// to the next control in the table that can take the focus: Alt+E for "Hu&e:" reaches the hue edit
// because that edit is the very next row. Keep each label directly before its edit when rows are
// moved.
constexpr DWORD labelStyle = SS_LEFT | WS_VISIBLE;
// The pixel limits above become units at 1.5 pixels across and 1.625 down. x = 255 is 170 units,
// the left edge of the first column; y = 52 is 32 units, and the first edits start at 36. The last
// row ends at 140 + 14 = 154 units, about 250 pixels, clear of the band at 263. A control that is
// added or moved has to pass the same sums, or it lands on the painted parts.
const DialogItemTemplate selColorItems[] = {
    {WC_STATIC, L"Current Colour:", labelStyle, 0, 181, 7, 50, 8, 0xFFFF},
    {WC_STATIC, L"New Colour:", labelStyle, 0, 234, 7, 42, 8, 0xFFFF},
    {WC_STATIC, L"Hu&e:", labelStyle, 0, 170, 38, 22, 8, 0xFFFF},
    {WC_EDIT, nullptr, editStyle, 0, 193, 36, 22, 12, IDC_SEL_HUE},
    {WC_STATIC, L"&Sat:", labelStyle, 0, 170, 54, 22, 8, 0xFFFF},
    {WC_EDIT, nullptr, editStyle, 0, 193, 52, 22, 12, IDC_SEL_SATURATION},
    {WC_STATIC, L"&Lum:", labelStyle, 0, 170, 70, 22, 8, 0xFFFF},
    {WC_EDIT, nullptr, editStyle, 0, 193, 68, 22, 12, IDC_SEL_LUMINANCE},
    {WC_STATIC, L"&Red:", labelStyle, 0, 221, 38, 24, 8, 0xFFFF},
    {WC_EDIT, nullptr, editStyle, 0, 246, 36, 24, 12, IDC_SEL_RED},
    {WC_STATIC, L"&Green:", labelStyle, 0, 221, 54, 24, 8, 0xFFFF},
    {WC_EDIT, nullptr, editStyle, 0, 246, 52, 24, 12, IDC_SEL_GREEN},
    {WC_STATIC, L"&Blue:", labelStyle, 0, 221, 70, 24, 8, 0xFFFF},
    {WC_EDIT, nullptr, editStyle, 0, 246, 68, 24, 12, IDC_SEL_BLUE},
    {WC_STATIC, L"Ref:", labelStyle, 0, 170, 88, 22, 8, 0xFFFF},
    {WC_EDIT, nullptr, editStyle, 0, 193, 86, 40, 12, IDC_SEL_HEX},
    {WC_BUTTON, L"<< &Add Custom Colour", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 170, 106, 100, 14,
     IDC_SEL_ADD_CUSTOM},
    {WC_BUTTON, L"&OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 170, 140, 48, 14, IDOK},
    {WC_BUTTON, L"&Cancel", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 222, 140, 48, 14, IDCANCEL},
};

// Win32's usual id for controls that no code addresses, -1 as a WORD. Many rows of one dialog
// share it, so a lookup by this id cannot single out one of them. A label that must change at run
// time needs an id of its own, as IDC_SETUP_UNIT_LABEL is for the setup page. Some tables write
// 0xFFFF out instead, with the same effect.
constexpr WORD staticId = 0xFFFF;
// SS_LEFT wraps text at the control's width and cuts what passes its height, so the box must be
// sized for the wrapped text. A line takes 8 units: the welcome window's descriptions get 198 x
// 30, room for three lines, and "Select Containment Curves" gets 84 x 16, room for two.
constexpr DWORD textStyle = SS_LEFT | WS_VISIBLE;
// A group box is only a frame drawn by a button control; it does not own the controls inside it.
// Their positions count from the dialog's corner, so moving a group means moving each control
// within it as well: "Project Extents" stands at 7, 7 and its length edit at 46, 22, which is not
// an offset from the box.
constexpr DWORD groupStyle = BS_GROUPBOX | WS_VISIBLE;
// Used by the welcome window's five text buttons. None of them is a BS_DEFPUSHBUTTON, so the
// window marks no button as the default for Enter. The banner is a button too, but its own style
// has no WS_TABSTOP, so Tab skips the picture and the first stop is "Feature Presentation".
constexpr DWORD pushStyle = BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE;

// The welcome window: the banner (433 x 69 pixels) across the top, a group per document with its button on the
// right, the two addresses side by side, the start-up box at the bottom.
const DialogItemTemplate evaluationItems[] = {
    {WC_BUTTON, nullptr, BS_PUSHBUTTON | BS_ICON | BS_FLAT | WS_VISIBLE, 0, 9, 7, 289, 43, IDC_EVAL_PICTURE},
    {WC_STATIC, L"Welcome to Kestrova!", SS_CENTER | WS_VISIBLE, 0, 9, 54, 289, 10, staticId},
    {WC_STATIC, L"To get started with Kestrova please use the following resources:", textStyle, 0, 9, 66, 289, 10,
     staticId},
    {WC_BUTTON, L"Kestrova Feature Presentation ", groupStyle, 0, 9, 80, 289, 46, staticId},
    {WC_STATIC,
     L"The Feature Presentation hilights the various important features of the Kestrova product.  This is a good "
     L"way of getting introduced to the product.",
     textStyle, 0, 16, 91, 198, 30, staticId},
    {WC_BUTTON, L"Feature Presentation", pushStyle, 0, 216, 97, 78, 14, IDC_EVAL_FEATURES},
    {WC_BUTTON, L"Kestrova Getting Started Guide", groupStyle, 0, 9, 128, 289, 46, staticId},
    {WC_STATIC,
     L"Getting started guide will help you go through the tutorials and before long, you will be making Relief "
     L"models using Kestrova",
     textStyle, 0, 16, 139, 198, 30, staticId},
    {WC_BUTTON, L"Getting Started Tutorial", pushStyle, 0, 216, 145, 78, 14, IDC_EVAL_GETTING_STARTED},
    {WC_BUTTON, L"Kestrova Online Help", groupStyle, 0, 9, 176, 289, 46, staticId},
    {WC_STATIC,
     L"Use the Online Help as a reference after you have familiarised with Kestrova using the Online Video and "
     L"Getting Started Guide",
     textStyle, 0, 16, 187, 198, 30, staticId},
    {WC_BUTTON, L"On-Line Help", pushStyle, 0, 216, 193, 78, 14, IDC_EVAL_ONLINE_HELP},
    {WC_BUTTON, L"www.kestrova.example", pushStyle, 0, 9, 230, 140, 14, IDC_EVAL_WEB_SITE},
    {WC_BUTTON, L"support@kestrova.example", pushStyle, 0, 158, 230, 140, 14, IDC_EVAL_MAIL_TO},
    {WC_BUTTON, L"Do not show this window at startup", BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE, 0, 9, 256, 200, 10,
     IDC_EVAL_DO_NOT_SHOW},
};

// The browser's client dialog: one tab control; the dock bar makes the dialog a child of itself.
const DialogItemTemplate browserItems[] = {
    {WC_TABCONTROL, nullptr, WS_TABSTOP | WS_VISIBLE, 0, 7, 7, 126, 208, IDC_BROWSER_TABS},
};

// The Projects page: the tree fills it, a hidden marker in each corner.
const DialogItemTemplate kesViewItems[] = {
    {WC_TREEVIEW, nullptr,
     WS_BORDER | WS_TABSTOP | WS_VISIBLE | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | TVS_INFOTIP, 0, 7, 7,
     146, 183, IDC_KES_VIEW_TREE},
    {WC_STATIC, L"Static", SS_LEFT, 0, 7, 7, 19, 8, IDC_KES_VIEW_TOP_LEFT},
    {WC_STATIC, L"Static", SS_LEFT, 0, 134, 7, 19, 8, IDC_KES_VIEW_TOP_RIGHT},
    {WC_STATIC, L"Static", SS_LEFT, 0, 7, 182, 19, 8, IDC_KES_VIEW_BOTTOM_LEFT},
    {WC_STATIC, L"Static", SS_LEFT, 0, 134, 182, 19, 8, IDC_KES_VIEW_BOTTOM_RIGHT},
};

// The Vectors page: laid out as the Projects page.
const DialogItemTemplate kesRasvecItems[] = {
    {WC_TREEVIEW, nullptr,
     WS_BORDER | WS_TABSTOP | WS_VISIBLE | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | TVS_INFOTIP, 0, 7, 7,
     146, 183, IDC_KES_RASVEC_TREE},
    {WC_STATIC, L"Static", SS_LEFT, 0, 7, 7, 19, 8, IDC_KES_RASVEC_TOP_LEFT},
    {WC_STATIC, L"Static", SS_LEFT, 0, 134, 7, 19, 8, IDC_KES_RASVEC_TOP_RIGHT},
    {WC_STATIC, L"Static", SS_LEFT, 0, 7, 182, 19, 8, IDC_KES_RASVEC_BOTTOM_LEFT},
    {WC_STATIC, L"Static", SS_LEFT, 0, 134, 182, 19, 8, IDC_KES_RASVEC_BOTTOM_RIGHT},
};

} // namespace

// "Enter Co-Ordinates": X above Y, each edit with its arrows (no buddy), OK and Cancel on the right.
const DialogItemTemplate enterCoordsItems[] = {
    {WC_STATIC, L"X:", SS_LEFT | WS_VISIBLE, 0, 7, 12, 12, 8, 0xFFFF},
    {WC_EDIT, nullptr, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 0, 21, 10, 60, 12, IDC_ENTER_COORDS_X},
    {UPDOWN_CLASS, nullptr, UDS_ARROWKEYS | WS_VISIBLE, 0, 82, 10, 10, 12, IDC_ENTER_COORDS_X_SPIN},
    {WC_STATIC, L"Y:", SS_LEFT | WS_VISIBLE, 0, 7, 32, 12, 8, 0xFFFF},
    {WC_EDIT, nullptr, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 0, 21, 30, 60, 12, IDC_ENTER_COORDS_Y},
    {UPDOWN_CLASS, nullptr, UDS_ARROWKEYS | WS_VISIBLE, 0, 82, 30, 10, 12, IDC_ENTER_COORDS_Y_SPIN},
    {WC_BUTTON, L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 99, 7, 47, 14, IDOK},
    {WC_BUTTON, L"Cancel", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 99, 26, 47, 14, IDCANCEL},
};

// "Arc Fitting": three values on the left with their labels, three options below, OK, Cancel and Help on the
// right.
const DialogItemTemplate arcFitItems[] = {
    {WC_STATIC, L"Tolerance:", SS_LEFT | WS_VISIBLE, 0, 7, 9, 60, 8, 0xFFFF},
    {WC_EDIT, nullptr, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 0, 70, 7, 60, 12, IDC_ARC_FIT_TOLERANCE},
    {WC_STATIC, L"Minimum radius:", SS_LEFT | WS_VISIBLE, 0, 7, 25, 60, 8, 0xFFFF},
    {WC_EDIT, nullptr, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 0, 70, 23, 60, 12, IDC_ARC_FIT_MIN_RADIUS},
    {WC_STATIC, L"Maximum radius:", SS_LEFT | WS_VISIBLE, 0, 7, 41, 60, 8, 0xFFFF},
    {WC_EDIT, nullptr, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 0, 70, 39, 60, 12, IDC_ARC_FIT_MAX_RADIUS},
    {WC_BUTTON, L"Fit arcs", BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE, 0, 7, 58, 123, 10, IDC_ARC_FIT_ARCS},
    {WC_BUTTON, L"Keep straight lines", BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE, 0, 7, 71, 123, 10, IDC_ARC_FIT_LINES},
    {WC_BUTTON, L"Close small gaps", BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE, 0, 7, 84, 123, 10, IDC_ARC_FIT_CLOSE},
    {WC_BUTTON, L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 140, 7, 50, 14, IDOK},
    {WC_BUTTON, L"Cancel", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 140, 24, 50, 14, IDCANCEL},
    {WC_BUTTON, L"Help", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 140, 41, 50, 14, IDHELP},
};

// The open-file dialog's child: the system's controls go over placeholder 1119 on the left, the preview pane
// over the hidden group box on the right, the label in the pane's middle.
constexpr DWORD fileOpenStyle = WS_CHILD | WS_CLIPSIBLINGS | DS_3DLOOK | DS_CONTROL;
// The placeholder spans x = 5 to 361 and the preview box x = 367 to 532, which leaves 6 units
// between the system's controls and the preview. The box has no WS_VISIBLE: it only marks a
// rectangle that code can find by its id. Its 165 x 165 units are not a square in pixels, as a
// unit is taller than wide: roughly 247 x 268 at the scale of the other layouts. The id 1119 must
// stay, because the system finds its placeholder by it.
const DialogItemTemplate fileOpenItems[] = {
    {WC_BUTTON, nullptr, BS_GROUPBOX, WS_EX_TRANSPARENT, 367, 28, 165, 165, IDC_FILEOPEN_PREVIEW_BOX},
    {WC_STATIC, nullptr, SS_LEFT | WS_BORDER, 0, 5, 5, 356, 219, 1119},
    {WC_STATIC, L"Preview not available", SS_LEFT | WS_VISIBLE, 0, 395, 74, 67, 10, IDC_FILEOPEN_NO_PREVIEW},
};
// The same three rows as fileOpenItems followed by two check boxes, so a change to the preview
// area has to be made in both tables. The check boxes use the strip under the preview: that ends
// at 28 + 165 = 193, they start at 198 and 211, and the lower one ends at 221 in a dialog 230
// units high. A third at the same spacing would end at 234 and need a taller template.
const DialogItemTemplate fileOpen1Items[] = {
    {WC_BUTTON, nullptr, BS_GROUPBOX, WS_EX_TRANSPARENT, 367, 28, 165, 165, IDC_FILEOPEN_PREVIEW_BOX},
    {WC_STATIC, nullptr, SS_LEFT | WS_BORDER, 0, 5, 5, 356, 219, 1119},
    {WC_STATIC, L"Preview not available", SS_LEFT | WS_VISIBLE, 0, 395, 74, 67, 10, IDC_FILEOPEN_NO_PREVIEW},
    {WC_BUTTON, L"Overwrite Geometry?", BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE, 0, 367, 198, 100, 10,
     IDC_FILEOPEN_OVERWRITE_GEOMETRY},
    {WC_BUTTON, L"Overwrite Mops?", BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE, 0, 367, 211, 100, 10,
     IDC_FILEOPEN_OVERWRITE_MOPS},
};

// "Parameters" of the project setup: the extents on the left above the resolution, the location on the right.
constexpr DWORD setupEditStyle = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE;
// UDS_ARROWKEYS lets the Up and Down keys move the value. UDS_SETBUDDYINT and the alignment flags
// are left out, so the arrows stay where the table puts them and do not write a number into the
// edit by themselves; code has to carry each step over. In the setup page they start one unit
// after their edit: 46 + 56 = 102, arrows at 103.
constexpr DWORD setupSpinStyle = UDS_ARROWKEYS | WS_VISIBLE;
// The group boxes leave an even margin of 7 units: the right-hand one ends at 131 + 118 = 249 of
// 256, and both columns end at y = 156 of 163. "Medium" is centred on 50 + 15 = 65 and the slider
// on 10 + 55 = 65, so moving or widening the slider means placing the words above it anew. The
// slider's range is not part of a template and has to be set at run time.
const DialogItemTemplate setupItems[] = {
    {WC_BUTTON, L"Project Extents", groupStyle, 0, 7, 7, 118, 58, staticId},
    {WC_STATIC, L"Length:", textStyle, 0, 14, 24, 30, 8, staticId},
    {WC_EDIT, nullptr, setupEditStyle, 0, 46, 22, 56, 12, IDC_SETUP_LENGTH},
    {UPDOWN_CLASS, nullptr, setupSpinStyle, 0, 103, 22, 10, 12, IDC_SETUP_LENGTH_SPIN},
    {WC_STATIC, L"Width:", textStyle, 0, 14, 44, 30, 8, staticId},
    {WC_EDIT, nullptr, setupEditStyle, 0, 46, 42, 56, 12, IDC_SETUP_WIDTH},
    {UPDOWN_CLASS, nullptr, setupSpinStyle, 0, 103, 42, 10, 12, IDC_SETUP_WIDTH_SPIN},
    {WC_BUTTON, L"Resolution", groupStyle, 0, 7, 70, 118, 86, staticId},
    {WC_EDIT, nullptr, setupEditStyle, 0, 14, 84, 40, 12, IDC_SETUP_DOTS},
    {UPDOWN_CLASS, nullptr, setupSpinStyle, 0, 55, 84, 10, 12, IDC_SETUP_DOTS_SPIN},
    {WC_STATIC, L"Dots/Unit", textStyle, 0, 70, 86, 50, 8, IDC_SETUP_UNIT_LABEL},
    {WC_STATIC, L"Standard", textStyle, 0, 12, 104, 34, 8, staticId},
    {WC_STATIC, L"Medium", SS_CENTER | WS_VISIBLE, 0, 50, 104, 30, 8, staticId},
    {WC_STATIC, L"Fine", textStyle, 0, 104, 104, 18, 8, staticId},
    {TRACKBAR_CLASS, nullptr, TBS_TOP | TBS_AUTOTICKS | WS_TABSTOP | WS_VISIBLE, 0, 10, 116, 110, 24, IDC_SETUP_SLIDER},
    {WC_BUTTON, L"Location && Extents ", groupStyle, 0, 131, 7, 118, 149, staticId},
    {WC_STATIC, nullptr, SS_ICON | WS_VISIBLE, 0, 147, 20, 86, 79, IDC_SETUP_PICTURE},
    {WC_BUTTON, nullptr, BS_PUSHBUTTON | BS_ICON | WS_TABSTOP | WS_VISIBLE, 0, 165, 126, 50, 20, IDC_SETUP_PICK},
};

// "Kestrova Options": two groups on the left (load and export, display), decimation on the right, the buttons
// at the bottom right. The radios form one group, ended by the untitled group box of the colours.
constexpr DWORD checkStyle = BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE;
// Text longer than the box scrolls sideways instead of being refused. ES_NUMBER would block the
// decimal point and the minus sign; without it the edit accepts any character, so whoever reads
// the value has to check the text. The select-by-diameter page uses this style as well.
constexpr DWORD optionsEditStyle = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE;
// The same flags as setupSpinStyle, but here the arrows touch their edit: 84 + 46 = 130 for the
// base height, 233 + 46 = 279 in the decimation group, 70 + 50 = 120 on the select-by-diameter
// page. Widening an edit means moving its arrows by the same amount.
constexpr DWORD optionsSpinStyle = UDS_ARROWKEYS | WS_VISIBLE;
// The same value as textStyle, used by the options dialog and the select-by-diameter page. "Base
// Color" and "Base Z Height" have ids of their own, so code can address those two labels; the
// others share 0xFFFF.
constexpr DWORD optionsLabelStyle = SS_LEFT | WS_VISIBLE;
// With BS_OWNERDRAW the system paints nothing of the button: the dialog gets WM_DRAWITEM and must
// draw all of it, including the look when pressed or focused. BS_OWNERDRAW is a button type and
// not an extra flag, so it cannot be combined with another type such as BS_PUSHBUTTON.
constexpr DWORD colourButtonStyle = BS_OWNERDRAW | WS_TABSTOP | WS_VISIBLE;
// WS_GROUP on the "Single Relief Color" radio starts the radio group and WS_GROUP on the untitled
// box ends it, so those rows must stay directly around the second radio. Within the group the
// automatic radios clear each other and the arrow keys move between them. The base height's arrows
// end at 130 + 10 = 140, in line with the colour buttons at 84 + 56 = 140. In a caption, && shows
// as one &.
const DialogItemTemplate optionsItems[] = {
    {WC_BUTTON, L"File Load Options ", BS_GROUPBOX | WS_VISIBLE, 0, 7, 7, 150, 46, 0xFFFF},
    {WC_BUTTON, L"Auto Regenerate Projects on File Load", checkStyle, 0, 14, 20, 138, 10, IDC_OPTIONS_REGEN_ON_LOAD},
    {WC_BUTTON, L"Output Mesh with Base", checkStyle, 0, 14, 36, 138, 10, IDC_OPTIONS_MESH_WITH_BASE},
    {WC_BUTTON, L"Display Options", BS_GROUPBOX | WS_VISIBLE, 0, 7, 60, 150, 154, 0xFFFF},
    {WC_BUTTON, L"Display Projects in Single Relief Color",
     BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP | WS_VISIBLE, 0, 14, 73, 140, 10, IDC_OPTIONS_SINGLE_COLOR},
    {WC_BUTTON, L"Display Projects in Relief && Base Colors", BS_AUTORADIOBUTTON | WS_VISIBLE, 0, 14, 88, 140, 10,
     IDC_OPTIONS_TWO_COLORS},
    {WC_BUTTON, nullptr, BS_GROUPBOX | WS_GROUP | WS_VISIBLE, 0, 14, 104, 136, 102, 0xFFFF},
    {WC_STATIC, L"Relief Color", optionsLabelStyle, 0, 22, 120, 56, 8, 0xFFFF},
    {WC_BUTTON, nullptr, colourButtonStyle, 0, 84, 116, 56, 16, IDC_OPTIONS_RELIEF_COLOR},
    {WC_STATIC, L"Base Color", optionsLabelStyle, 0, 22, 148, 56, 8, IDC_OPTIONS_BASE_COLOR_LABEL},
    {WC_BUTTON, nullptr, colourButtonStyle, 0, 84, 144, 56, 16, IDC_OPTIONS_BASE_COLOR},
    {WC_STATIC, L"Base Z Height", optionsLabelStyle, 0, 22, 178, 56, 8, IDC_OPTIONS_BASE_HEIGHT_LABEL},
    {WC_EDIT, nullptr, optionsEditStyle, 0, 84, 176, 46, 12, IDC_OPTIONS_BASE_HEIGHT},
    {UPDOWN_CLASS, nullptr, optionsSpinStyle, 0, 130, 176, 10, 12, IDC_OPTIONS_BASE_HEIGHT_SPIN},
    {WC_BUTTON, L"Decimate Mesh", BS_GROUPBOX | WS_VISIBLE, 0, 164, 7, 136, 100, 0xFFFF},
    {WC_BUTTON, L"Decimate Mesh on Export", checkStyle, 0, 171, 20, 122, 10, IDC_OPTIONS_DECIMATE},
    {WC_STATIC, L"Aspect Ratio", optionsLabelStyle, 0, 171, 41, 60, 8, 0xFFFF},
    {WC_EDIT, nullptr, optionsEditStyle, 0, 233, 39, 46, 12, IDC_OPTIONS_ASPECT_RATIO},
    {UPDOWN_CLASS, nullptr, optionsSpinStyle, 0, 279, 39, 10, 12, IDC_OPTIONS_ASPECT_SPIN},
    {WC_STATIC, L"Limiting Length", optionsLabelStyle, 0, 171, 62, 60, 8, 0xFFFF},
    {WC_EDIT, nullptr, optionsEditStyle, 0, 233, 60, 46, 12, IDC_OPTIONS_LIMITING_LENGTH},
    {UPDOWN_CLASS, nullptr, optionsSpinStyle, 0, 279, 60, 10, 12, IDC_OPTIONS_LENGTH_SPIN},
    {WC_STATIC, L"Cordal Deviation", optionsLabelStyle, 0, 171, 83, 60, 8, 0xFFFF},
    {WC_EDIT, nullptr, optionsEditStyle, 0, 233, 81, 46, 12, IDC_OPTIONS_CHORDAL_DEVIATION},
    {UPDOWN_CLASS, nullptr, optionsSpinStyle, 0, 279, 81, 10, 12, IDC_OPTIONS_DEVIATION_SPIN},
    {WC_BUTTON, L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 250, 160, 50, 14, IDOK},
    {WC_BUTTON, L"Cancel", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 250, 180, 50, 14, IDCANCEL},
    {WC_BUTTON, L"Help", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 250, 200, 50, 14, 9},
};

// The region list: the list fills the dialog above OK; its one column (167 pixels) fits inside it.
const DialogItemTemplate regionSelectorItems[] = {
    {WC_LISTVIEW, nullptr, LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 0, 7, 7, 116, 96,
     IDC_REGION_LIST},
    {WC_BUTTON, L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 40, 109, 50, 14, IDOK},
};

// The select-by-diameter page: a row per diameter, its label, edit, arrows and pick button.
const DialogItemTemplate selectByGeomItems[] = {
    {WC_STATIC, L"Inner Diameter", optionsLabelStyle, 0, 7, 10, 60, 8, 0xFFFF},
    {WC_EDIT, nullptr, optionsEditStyle, 0, 70, 8, 50, 12, IDC_GEOM_INNER},
    {UPDOWN_CLASS, nullptr, optionsSpinStyle, 0, 120, 8, 10, 12, IDC_GEOM_INNER_SPIN},
    {WC_BUTTON, nullptr, BS_PUSHBUTTON | BS_ICON | WS_TABSTOP | WS_VISIBLE, 0, 134, 7, 16, 14, IDC_GEOM_INNER_PICK},
    {WC_STATIC, L"Outer Diameter", optionsLabelStyle, 0, 7, 30, 60, 8, 0xFFFF},
    {WC_EDIT, nullptr, optionsEditStyle, 0, 70, 28, 50, 12, IDC_GEOM_OUTER},
    {UPDOWN_CLASS, nullptr, optionsSpinStyle, 0, 120, 28, 10, 12, IDC_GEOM_OUTER_SPIN},
    {WC_BUTTON, nullptr, BS_PUSHBUTTON | BS_ICON | WS_TABSTOP | WS_VISIBLE, 0, 134, 27, 16, 14, IDC_GEOM_OUTER_PICK},
};

// The relief sheet's "Parameters": name and type on top with Reset and the invert box, the source preview left
// of the grey one, the nested sheet below. The tool bar goes above everything when the page opens and moves the
// controls down by its height, which keeps the previews between y = 96 and y = 376 pixels.
constexpr DWORD reliefEditStyle = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE;
// Again the flags of setupSpinStyle, for the relief pages. The arrows stand one unit to the right
// of their edit: 40 + 30 = 70 with arrows at 71 for the colour weights, 172 + 50 = 222 with arrows
// at 223 for the relief height. The traced-curves pages use rasvecSpinStyle instead, which adds
// UDS_ALIGNRIGHT.
constexpr DWORD reliefSpinStyle = UDS_ARROWKEYS | WS_VISIBLE;
// A horizontal slider, since TBS_VERT is not given. TBS_AUTOTICKS draws a tick for each step of
// the range, which code has to set once the control exists. The three colour weights and the
// smoothing slider share this style, so a change shows on two pages.
constexpr DWORD reliefSliderStyle = TBS_AUTOTICKS | WS_TABSTOP | WS_VISIBLE;
// The previews get equal room: x = 7 to 207 and 214 to 414, with 7 units left at the right of the
// 421-unit page. The three group boxes at the end have no WS_VISIBLE and only reserve rectangles.
// The lowest is 421 x 176, while the pages "Image Edits" and "Parameter Edits" are 420 x 130, so
// 46 units of height remain for the nested sheet's tabs and edges. The combo box's 60 units
// include its opened list; a height of one line would leave no room for the choices.
const DialogItemTemplate reliefParametersItems[] = {
    {WC_STATIC, L"Operation Name:", textStyle, 0, 7, 9, 56, 8, staticId},
    {WC_EDIT, nullptr, reliefEditStyle, 0, 64, 7, 120, 12, IDC_RELIEF_NAME},
    {WC_STATIC, L"Operation Type:", textStyle, 0, 192, 9, 54, 8, staticId},
    {WC_COMBOBOX, nullptr, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE, 0, 248, 7, 80, 60, IDC_RELIEF_MODE},
    {WC_BUTTON, L"Reset", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 364, 6, 50, 14, IDC_RELIEF_RESET},
    {WC_BUTTON, L"Invert Black/White", BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE, 0, 7, 24, 90, 10, IDC_RELIEF_INVERT},
    {WC_STATIC, L"Original Image", textStyle, 0, 7, 37, 80, 8, staticId},
    {WC_STATIC, L"Gray Scale Image", textStyle, 0, 214, 37, 80, 8, staticId},
    {WC_BUTTON, nullptr, BS_GROUPBOX, 0, 7, 47, 200, 158, IDC_RELIEF_SOURCE_BOX},
    {WC_BUTTON, nullptr, BS_GROUPBOX, 0, 214, 47, 200, 158, IDC_RELIEF_GREY_BOX},
    {WC_BUTTON, nullptr, BS_GROUPBOX, 0, 0, 212, 421, 176, IDC_RELIEF_NESTED_BOX},
};

// "Image Edits": two rows of sixteen colour buttons, the filter switch beside them, the three weights below.
#define RELIEF_COLOR_BUTTON(i)                                                                                        \
    {WC_BUTTON, nullptr, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, static_cast<short>(12 + ((i) % 16) * 16),         \
     static_cast<short>(18 + ((i) / 16) * 16), 14, 12, static_cast<WORD>(IDC_RELIEF_COLOR_FIRST + (i))}
// Button i stands in column i % 16 and row i / 16. For i = 17 that is column 1, row 1: x = 12 + 16
// = 28, y = 18 + 16 = 34. The last, i = 31, ends at 252 + 14 = 266 and 34 + 12 = 46, inside the
// group that ends at 279 and 55. The 32 ids are consecutive, so code can get the index back by
// subtracting the first, and no other control of the page may take an id in that range.
const DialogItemTemplate reliefImageItems[] = {
    {WC_BUTTON, L"Filter Colors", groupStyle, 0, 7, 5, 272, 50, staticId},
    RELIEF_COLOR_BUTTON(0), RELIEF_COLOR_BUTTON(1), RELIEF_COLOR_BUTTON(2), RELIEF_COLOR_BUTTON(3),
    RELIEF_COLOR_BUTTON(4), RELIEF_COLOR_BUTTON(5), RELIEF_COLOR_BUTTON(6), RELIEF_COLOR_BUTTON(7),
    RELIEF_COLOR_BUTTON(8), RELIEF_COLOR_BUTTON(9), RELIEF_COLOR_BUTTON(10), RELIEF_COLOR_BUTTON(11),
    RELIEF_COLOR_BUTTON(12), RELIEF_COLOR_BUTTON(13), RELIEF_COLOR_BUTTON(14), RELIEF_COLOR_BUTTON(15),
    RELIEF_COLOR_BUTTON(16), RELIEF_COLOR_BUTTON(17), RELIEF_COLOR_BUTTON(18), RELIEF_COLOR_BUTTON(19),
    RELIEF_COLOR_BUTTON(20), RELIEF_COLOR_BUTTON(21), RELIEF_COLOR_BUTTON(22), RELIEF_COLOR_BUTTON(23),
    RELIEF_COLOR_BUTTON(24), RELIEF_COLOR_BUTTON(25), RELIEF_COLOR_BUTTON(26), RELIEF_COLOR_BUTTON(27),
    RELIEF_COLOR_BUTTON(28), RELIEF_COLOR_BUTTON(29), RELIEF_COLOR_BUTTON(30), RELIEF_COLOR_BUTTON(31),
    {WC_BUTTON, L"Filter Off", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP | WS_VISIBLE, 0, 296, 20, 60, 10,
     IDC_RELIEF_FILTER_OFF},
    {WC_BUTTON, L"Filter On", BS_AUTORADIOBUTTON | WS_VISIBLE, 0, 296, 34, 60, 10, IDC_RELIEF_FILTER_ON},
    {WC_BUTTON, L"Filter", groupStyle, 0, 287, 5, 126, 50, staticId},
    {WC_STATIC, L"Red:", textStyle, 0, 14, 72, 24, 8, staticId},
    {WC_EDIT, nullptr, reliefEditStyle, 0, 40, 70, 30, 12, IDC_RELIEF_RED},
    {UPDOWN_CLASS, nullptr, reliefSpinStyle, 0, 71, 70, 10, 12, IDC_RELIEF_RED_SPIN},
    {TRACKBAR_CLASS, nullptr, reliefSliderStyle, 0, 86, 68, 320, 16, IDC_RELIEF_RED_SLIDER},
    {WC_STATIC, L"Green:", textStyle, 0, 14, 90, 24, 8, staticId},
    {WC_EDIT, nullptr, reliefEditStyle, 0, 40, 88, 30, 12, IDC_RELIEF_GREEN},
    {UPDOWN_CLASS, nullptr, reliefSpinStyle, 0, 71, 88, 10, 12, IDC_RELIEF_GREEN_SPIN},
    {TRACKBAR_CLASS, nullptr, reliefSliderStyle, 0, 86, 86, 320, 16, IDC_RELIEF_GREEN_SLIDER},
    {WC_STATIC, L"Blue:", textStyle, 0, 14, 108, 24, 8, staticId},
    {WC_EDIT, nullptr, reliefEditStyle, 0, 40, 106, 30, 12, IDC_RELIEF_BLUE},
    {UPDOWN_CLASS, nullptr, reliefSpinStyle, 0, 71, 106, 10, 12, IDC_RELIEF_BLUE_SPIN},
    {TRACKBAR_CLASS, nullptr, reliefSliderStyle, 0, 86, 104, 320, 16, IDC_RELIEF_BLUE_SLIDER},
    {WC_BUTTON, L"Gray Scale Value of Color Components (0-255) ", groupStyle, 0, 7, 58, 406, 68, staticId},
};
#undef RELIEF_COLOR_BUTTON

// "Parameter Edits": smoothing on the left, the relief's height, size and insertion point in the middle, the
// containment curves on the right.
constexpr DWORD reliefIconButtonStyle = BS_PUSHBUTTON | BS_ICON | WS_TABSTOP | WS_VISIBLE;
// Size and insertion point share two columns of edits, x = 150 and x = 220. The labels "0" and
// "20" under the smoothing slider are plain text and do not follow its range; if code sets another
// range, they must be changed here too. The size note fits the free corner: y = 70 to 110 below
// the smoothing box, which ends at 65, and x = 7 to 107, left of the box that starts at 114.
const DialogItemTemplate reliefParamItems[] = {
    {WC_BUTTON, L"Smoothing", groupStyle, 0, 7, 5, 100, 60, staticId},
    {TRACKBAR_CLASS, nullptr, reliefSliderStyle, 0, 12, 18, 90, 16, IDC_RELIEF_SMOOTHING_SLIDER},
    {WC_STATIC, L"0", textStyle, 0, 14, 36, 8, 8, staticId},
    {WC_STATIC, L"20", textStyle, 0, 92, 36, 10, 8, staticId},
    {WC_EDIT, nullptr, reliefEditStyle, 0, 38, 46, 26, 12, IDC_RELIEF_SMOOTHING},
    {UPDOWN_CLASS, nullptr, reliefSpinStyle, 0, 65, 46, 10, 12, IDC_RELIEF_SMOOTHING_SPIN},
    {WC_BUTTON, L"Relief Parameters", groupStyle, 0, 114, 5, 200, 120, staticId},
    {WC_STATIC, L"Relief Height:", textStyle, 0, 120, 20, 50, 8, staticId},
    {WC_EDIT, nullptr, reliefEditStyle, 0, 172, 18, 50, 12, IDC_RELIEF_HEIGHT},
    {UPDOWN_CLASS, nullptr, reliefSpinStyle, 0, 223, 18, 10, 12, IDC_RELIEF_HEIGHT_SPIN},
    {WC_STATIC, L"Size:", textStyle, 0, 120, 40, 20, 8, staticId},
    {WC_STATIC, L"X", textStyle, 0, 142, 40, 6, 8, staticId},
    {WC_EDIT, nullptr, reliefEditStyle, 0, 150, 38, 46, 12, IDC_RELIEF_SIZE_X},
    {UPDOWN_CLASS, nullptr, reliefSpinStyle, 0, 197, 38, 10, 12, IDC_RELIEF_SIZE_X_SPIN},
    {WC_STATIC, L"Y", textStyle, 0, 212, 40, 6, 8, staticId},
    {WC_EDIT, nullptr, reliefEditStyle, 0, 220, 38, 46, 12, IDC_RELIEF_SIZE_Y},
    {UPDOWN_CLASS, nullptr, reliefSpinStyle, 0, 267, 38, 10, 12, IDC_RELIEF_SIZE_Y_SPIN},
    {WC_BUTTON, nullptr, reliefIconButtonStyle, 0, 284, 37, 22, 16, IDC_RELIEF_PICK_RECT},
    {WC_BUTTON, L"Maintain Aspect Ratio", BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE, 0, 150, 58, 100, 10,
     IDC_RELIEF_KEEP_ASPECT},
    {WC_STATIC, L"Insertion Point:", textStyle, 0, 120, 80, 56, 8, staticId},
    {WC_BUTTON, nullptr, reliefIconButtonStyle, 0, 284, 92, 22, 16, IDC_RELIEF_PICK_POINT},
    {WC_EDIT, nullptr, reliefEditStyle, 0, 150, 94, 46, 12, IDC_RELIEF_INSERT_X},
    {UPDOWN_CLASS, nullptr, reliefSpinStyle, 0, 197, 94, 10, 12, IDC_RELIEF_INSERT_X_SPIN},
    {WC_EDIT, nullptr, reliefEditStyle, 0, 220, 94, 46, 12, IDC_RELIEF_INSERT_Y},
    {UPDOWN_CLASS, nullptr, reliefSpinStyle, 0, 267, 94, 10, 12, IDC_RELIEF_INSERT_Y_SPIN},
    {WC_BUTTON, L"Containment Curves", groupStyle, 0, 321, 5, 92, 60, staticId},
    {WC_BUTTON, nullptr, reliefIconButtonStyle, 0, 356, 20, 22, 16, IDC_RELIEF_PICK_CURVES},
    {WC_STATIC, L"Select Containment Curves", textStyle, 0, 326, 42, 84, 16, staticId},
    // Hidden until the page has a note on the sizes: below the smoothing, beside the sizes it explains.
    {WC_STATIC, nullptr, SS_LEFT, 0, 7, 70, 100, 40, IDC_RELIEF_SIZE_NOTE},
};

// The traced-curves sheet's "Parameters": name, invert box and Reset on top, the source preview left and the
// black-and-white preview right over their hidden placeholders, the nested sheet's placeholder below.
constexpr DWORD rasvecSpinStyle = UDS_ALIGNRIGHT | UDS_ARROWKEYS | WS_VISIBLE;
// Unlike on the relief sheet, the captions stand under the previews: the boxes end at 24 + 175 =
// 199 and the captions start at 201. The placeholders lack WS_VISIBLE, so the text "Group" of the
// last one is not seen. In "Black&&White Image" the doubled & shows as one; a single & would make
// the W a mnemonic instead.
const DialogItemTemplate rasvecParametersItems[] = {
    {WC_STATIC, L"Operation Name:", textStyle, 0, 7, 9, 56, 8, staticId},
    {WC_EDIT, nullptr, reliefEditStyle, 0, 64, 7, 150, 12, IDC_RASVEC_NAME},
    {WC_BUTTON, L"Invert Black White", BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE, 0, 226, 8, 90, 10, IDC_RASVEC_INVERT},
    {WC_BUTTON, L"Reset", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 364, 6, 50, 14, IDC_RASVEC_RESET},
    {WC_BUTTON, nullptr, BS_GROUPBOX, 0, 7, 24, 200, 175, IDC_RASVEC_SOURCE_BOX},
    {WC_BUTTON, nullptr, BS_GROUPBOX, 0, 215, 24, 200, 175, IDC_RASVEC_BW_BOX},
    {WC_STATIC, L"Original Image", textStyle, 0, 7, 201, 80, 8, staticId},
    {WC_STATIC, L"Black&&White Image", textStyle, 0, 215, 201, 80, 8, staticId},
    {WC_BUTTON, L"Group", BS_GROUPBOX, 0, 7, 213, 408, 118, IDC_RASVEC_NESTED_BOX},
};

// "Image Edits": the filter switch left, the threshold slider, edit and spin right, two rows of sixteen colour
// buttons below.
#define RASVEC_COLOR_BUTTON(i)                                                                                        \
    {WC_BUTTON, nullptr, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, static_cast<short>(54 + ((i) % 16) * 19),         \
     static_cast<short>(56 + ((i) / 16) * 18), 12, 12, static_cast<WORD>(IDC_RELIEF_COLOR_FIRST + (i))}
// The colour grid works as on the relief page but with its own steps, 19 across and 18 down:
// button 17 is at x = 54 + 19 = 73, y = 56 + 18 = 74, and button 31 ends at 351 and 86, inside the
// group that ends at 359 and 90. The colour and filter ids are those of the relief page, which
// works because ids need to be unique only within one dialog. "Light" starts with the slider at
// 152 and "Dark" ends with it at 321.
const DialogItemTemplate rasvecImageItems[] = {
    {WC_BUTTON, L"Filter Colors", groupStyle, 0, 7, 2, 130, 42, staticId},
    {WC_BUTTON, L"Filter Off", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP | WS_VISIBLE, 0, 16, 15, 60, 10,
     IDC_RELIEF_FILTER_OFF},
    {WC_BUTTON, L"Filter On", BS_AUTORADIOBUTTON | WS_VISIBLE, 0, 16, 29, 60, 10, IDC_RELIEF_FILTER_ON},
    {WC_BUTTON, L"Threshold Criteria", groupStyle, 0, 145, 2, 258, 42, staticId},
    {WC_STATIC, L"Light", textStyle, 0, 152, 11, 24, 8, staticId},
    {WC_STATIC, L"Dark", textStyle, 0, 303, 11, 18, 8, staticId},
    {TRACKBAR_CLASS, nullptr, TBS_TOP | TBS_AUTOTICKS | WS_TABSTOP | WS_VISIBLE, 0, 152, 20, 169, 18,
     IDC_RASVEC_THRESHOLD_SLIDER},
    {WC_STATIC, L"Threshold Value:", textStyle, 0, 330, 11, 60, 8, staticId},
    {WC_EDIT, nullptr, reliefEditStyle, 0, 330, 22, 36, 12, IDC_RASVEC_THRESHOLD},
    {UPDOWN_CLASS, nullptr, rasvecSpinStyle, 0, 366, 22, 10, 12, IDC_RASVEC_THRESHOLD_SPIN},
    {WC_BUTTON, L"Filter Colors", groupStyle, 0, 47, 46, 312, 44, staticId},
    RASVEC_COLOR_BUTTON(0), RASVEC_COLOR_BUTTON(1), RASVEC_COLOR_BUTTON(2), RASVEC_COLOR_BUTTON(3),
    RASVEC_COLOR_BUTTON(4), RASVEC_COLOR_BUTTON(5), RASVEC_COLOR_BUTTON(6), RASVEC_COLOR_BUTTON(7),
    RASVEC_COLOR_BUTTON(8), RASVEC_COLOR_BUTTON(9), RASVEC_COLOR_BUTTON(10), RASVEC_COLOR_BUTTON(11),
    RASVEC_COLOR_BUTTON(12), RASVEC_COLOR_BUTTON(13), RASVEC_COLOR_BUTTON(14), RASVEC_COLOR_BUTTON(15),
    RASVEC_COLOR_BUTTON(16), RASVEC_COLOR_BUTTON(17), RASVEC_COLOR_BUTTON(18), RASVEC_COLOR_BUTTON(19),
    RASVEC_COLOR_BUTTON(20), RASVEC_COLOR_BUTTON(21), RASVEC_COLOR_BUTTON(22), RASVEC_COLOR_BUTTON(23),
    RASVEC_COLOR_BUTTON(24), RASVEC_COLOR_BUTTON(25), RASVEC_COLOR_BUTTON(26), RASVEC_COLOR_BUTTON(27),
    RASVEC_COLOR_BUTTON(28), RASVEC_COLOR_BUTTON(29), RASVEC_COLOR_BUTTON(30), RASVEC_COLOR_BUTTON(31),
};
#undef RASVEC_COLOR_BUTTON

// "Vector Edits": size, aspect, the rectangle pick, insertion point and resolution left; smoothing and arc
// fitting with their tolerances right.
const DialogItemTemplate rasvecVectorItems[] = {
    {WC_BUTTON, L"Vector Parameters", groupStyle, 0, 7, 2, 250, 94, staticId},
    {WC_STATIC, L"Size:", textStyle, 0, 14, 16, 20, 8, staticId},
    {WC_STATIC, L"W", textStyle, 0, 36, 16, 8, 8, staticId},
    {WC_EDIT, nullptr, reliefEditStyle, 0, 46, 14, 40, 12, IDC_RASVEC_SIZE_W},
    {UPDOWN_CLASS, nullptr, rasvecSpinStyle, 0, 86, 14, 10, 12, IDC_RASVEC_SIZE_W_SPIN},
    {WC_STATIC, L"H", textStyle, 0, 100, 16, 8, 8, staticId},
    {WC_EDIT, nullptr, reliefEditStyle, 0, 110, 14, 40, 12, IDC_RASVEC_SIZE_H},
    {UPDOWN_CLASS, nullptr, rasvecSpinStyle, 0, 150, 14, 10, 12, IDC_RASVEC_SIZE_H_SPIN},
    {WC_BUTTON, L"Maintain Aspect Ratio", BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE, 0, 46, 30, 100, 10,
     IDC_RASVEC_KEEP_ASPECT},
    {WC_BUTTON, nullptr, reliefIconButtonStyle, 0, 170, 36, 22, 16, IDC_RASVEC_PICK_RECT},
    {WC_STATIC, L"Insertion Point:", textStyle, 0, 14, 48, 56, 8, staticId},
    {WC_STATIC, L"X", textStyle, 0, 36, 62, 8, 8, staticId},
    {WC_EDIT, nullptr, reliefEditStyle, 0, 46, 60, 40, 12, IDC_RASVEC_INSERT_X},
    {UPDOWN_CLASS, nullptr, rasvecSpinStyle, 0, 86, 60, 10, 12, IDC_RASVEC_INSERT_X_SPIN},
    {WC_STATIC, L"Y", textStyle, 0, 100, 62, 8, 8, staticId},
    {WC_EDIT, nullptr, reliefEditStyle, 0, 110, 60, 40, 12, IDC_RASVEC_INSERT_Y},
    {UPDOWN_CLASS, nullptr, rasvecSpinStyle, 0, 150, 60, 10, 12, IDC_RASVEC_INSERT_Y_SPIN},
    {WC_STATIC, L"Resolution:", textStyle, 0, 14, 80, 40, 8, staticId},
    {WC_EDIT, nullptr, reliefEditStyle, 0, 56, 78, 40, 12, IDC_RASVEC_RESOLUTION},
    {UPDOWN_CLASS, nullptr, rasvecSpinStyle, 0, 96, 78, 10, 12, IDC_RASVEC_RESOLUTION_SPIN},
    {WC_BUTTON, L"Curve Fitting", groupStyle, 0, 264, 2, 139, 94, staticId},
    {WC_BUTTON, L"Smooth Jagged Edges", BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE, 0, 270, 16, 100, 10,
     IDC_RASVEC_SMOOTH},
    {WC_STATIC, L"Tolerance", textStyle, 0, 280, 30, 36, 8, staticId},
    {WC_EDIT, nullptr, reliefEditStyle, 0, 318, 28, 50, 12, IDC_RASVEC_SMOOTH_TOL},
    {UPDOWN_CLASS, nullptr, rasvecSpinStyle, 0, 368, 28, 10, 12, IDC_RASVEC_SMOOTH_TOL_SPIN},
    {WC_BUTTON, L"Arc Fitting", BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE, 0, 270, 50, 80, 10, IDC_RASVEC_ARC_FIT},
    {WC_STATIC, L"Tolerance", textStyle, 0, 280, 64, 36, 8, staticId},
    {WC_EDIT, nullptr, reliefEditStyle, 0, 318, 62, 50, 12, IDC_RASVEC_ARC_TOL},
    {UPDOWN_CLASS, nullptr, rasvecSpinStyle, 0, 368, 62, 10, 12, IDC_RASVEC_ARC_TOL_SPIN},
};

// "Create Swept Volume": the operation box on top, the section box at the lower left with its picture above it,
// the plot's frame on the right. The tool bar goes above everything when the page opens.
constexpr DWORD sweepEditStyle = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE;
// Shared by the swept-volume and puff pages. The puff smoothing arrows start where their edit
// ends, 254 + 31 = 285. The scale and puff height arrows start one unit further left, on the
// edit's border: 38 + 40 = 78 with arrows at 77, 258 + 32 = 290 with arrows at 289.
constexpr DWORD sweepSpinStyle = UDS_ARROWKEYS | WS_VISIBLE;
// The same flags as reliefIconButtonStyle, for the pick buttons of the swept-volume and puff
// pages. BS_ICON makes the button show an image, which code has to send with BM_SETIMAGE once the
// dialog exists. The rows give no text, so the label to the left, such as "Pick Rail Curve:",
// tells the user what the button is for.
constexpr DWORD pickIconStyle = BS_PUSHBUTTON | BS_ICON | WS_TABSTOP | WS_VISIBLE;
// The plot's frame is visible, unlike the preview placeholders of the relief sheet, and runs from
// x = 100 to 302 and y = 51 to 240 in a page of 310 x 247. The read-outs after "X" and "Y" start
// without text and have room for about five characters each. The picture's 20 x 20 is only a
// start: an SS_BITMAP control takes the size of its bitmap, which has the space down to the
// section box at y = 142.
const DialogItemTemplate sweptVolumeItems[] = {
    {WC_BUTTON, L"Operation", groupStyle, 0, 7, 7, 296, 40, staticId},
    {WC_STATIC, L"Name:", textStyle, 0, 22, 24, 24, 8, staticId},
    {WC_EDIT, nullptr, sweepEditStyle, 0, 47, 22, 99, 14, IDC_SWEEP_NAME},
    {WC_STATIC, L"Type:", textStyle, 0, 164, 24, 24, 8, staticId},
    {WC_COMBOBOX, nullptr, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE, 0, 190, 22, 104, 65,
     IDC_SWEEP_MODE},
    {WC_BUTTON, L"Cross Section", groupStyle, 0, 7, 142, 89, 97, staticId},
    {WC_BUTTON, nullptr, BS_GROUPBOX | WS_VISIBLE, WS_EX_TRANSPARENT, 100, 51, 202, 189, IDC_SWEEP_PLOT_BOX},
    {WC_BUTTON, nullptr, pickIconStyle, 0, 67, 156, 16, 16, IDC_SWEEP_PICK_RAILS},
    {WC_STATIC, L"Pick Rail Curve:", textStyle, 0, 11, 159, 54, 8, staticId},
    {WC_STATIC, L"X", textStyle, 0, 246, 47, 6, 8, staticId},
    {WC_STATIC, L"Y", textStyle, 0, 274, 47, 6, 8, staticId},
    {WC_STATIC, nullptr, textStyle, 0, 253, 47, 20, 8, IDC_SWEEP_CURSOR_X},
    {WC_STATIC, nullptr, textStyle, 0, 281, 47, 20, 8, IDC_SWEEP_CURSOR_Y},
    {WC_STATIC, L"Scale", textStyle, 0, 10, 185, 24, 8, staticId},
    {WC_EDIT, nullptr, sweepEditStyle, 0, 38, 185, 40, 14, IDC_SWEEP_SCALE},
    {UPDOWN_CLASS, nullptr, sweepSpinStyle, 0, 77, 185, 10, 14, IDC_SWEEP_SCALE_SPIN},
    {WC_BUTTON, L"Fill Insides if Closed", BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE, 0, 12, 211, 73, 10,
     IDC_SWEEP_FILL},
    {WC_STATIC, nullptr, SS_BITMAP | WS_VISIBLE, 0, 10, 55, 20, 20, IDC_SWEEP_PICTURE},
};

// The puff page "Parameters": name and type on top, the preview's frame at the left, the boundary, height and
// smoothing boxes at the right. The tool bar goes above everything when the page opens.
const DialogItemTemplate puffItems[] = {
    {WC_STATIC, L"Name:", textStyle, 0, 10, 30, 24, 8, staticId},
    {WC_EDIT, nullptr, sweepEditStyle, 0, 39, 28, 92, 14, IDC_PUFF_NAME},
    {WC_STATIC, L"Type:", textStyle, 0, 152, 30, 24, 8, staticId},
    {WC_COMBOBOX, nullptr, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE, 0, 182, 28, 95, 78,
     IDC_PUFF_MODE},
    {WC_BUTTON, nullptr, BS_GROUPBOX | WS_VISIBLE, WS_EX_TRANSPARENT, 8, 50, 202, 190, IDC_PUFF_PREVIEW_BOX},
    {WC_BUTTON, L"Puff Boundary", groupStyle, 0, 215, 50, 88, 53, staticId},
    {WC_STATIC, L"Select Borders", textStyle, 0, 221, 68, 50, 8, staticId},
    {WC_BUTTON, nullptr, pickIconStyle, 0, 274, 63, 14, 14, IDC_PUFF_PICK_BORDERS},
    {WC_STATIC, L"Select Detail", textStyle, 0, 221, 85, 50, 8, staticId},
    {WC_BUTTON, nullptr, pickIconStyle, 0, 274, 82, 14, 14, IDC_PUFF_PICK_DETAILS},
    {WC_BUTTON, L"Puffing Height", groupStyle, 0, 215, 106, 88, 35, staticId},
    {WC_STATIC, L"Maximum", textStyle, 0, 218, 123, 36, 8, staticId},
    {WC_EDIT, nullptr, sweepEditStyle, 0, 258, 120, 32, 14, IDC_PUFF_HEIGHT},
    {UPDOWN_CLASS, nullptr, sweepSpinStyle, 0, 289, 119, 11, 14, IDC_PUFF_HEIGHT_SPIN},
    {WC_BUTTON, L"Smoothing", groupStyle, 0, 215, 143, 88, 97, staticId},
    {WC_BUTTON, L"Smooth Geometry", BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE, 0, 221, 154, 72, 10, IDC_PUFF_SMOOTH},
    {TRACKBAR_CLASS, nullptr, TBS_VERT | TBS_AUTOTICKS | WS_TABSTOP | WS_VISIBLE, 0, 217, 169, 17, 63,
     IDC_PUFF_SMOOTHING_SLIDER},
    {WC_STATIC, L"20", textStyle, 0, 237, 173, 10, 8, staticId},
    {WC_STATIC, L"0", textStyle, 0, 239, 220, 8, 8, staticId},
    {WC_EDIT, nullptr, sweepEditStyle, 0, 254, 194, 31, 14, IDC_PUFF_SMOOTHING},
    {UPDOWN_CLASS, nullptr, sweepSpinStyle, 0, 285, 194, 11, 14, IDC_PUFF_SMOOTHING_SPIN},
};

// The About box: bitmap 596 (465 x 284 pixels) fills the 310 x 175 units; the version edit lies on its foot. Both
// take clicks, which close the box.
const DialogItemTemplate aboutItems[] = {
    {WC_EDIT, nullptr, ES_READONLY | ES_AUTOHSCROLL | WS_VISIBLE, 0, 7, 158, 150, 12, IDC_ABOUT_VERSION},
    {WC_STATIC, nullptr, SS_BITMAP | SS_NOTIFY | WS_VISIBLE, 0, 0, 0, 310, 175, IDC_ABOUT_PICTURE},
};

// Most rows take their count from sizeof and so follow their table, but "Enter Co-Ordinates",
// "Processing..." and "Working..." write 8, 2 and 2 by hand: a control added there counts only
// once the number is raised. Rows with WS_CHILD and DS_CONTROL describe pages that live inside
// another window; DS_CONTROL lets Tab move between the page's controls and those of the parent. On
// a property-sheet page the title is the text of its tab.
const DialogTemplate kestrovaDialogTemplates[] = {
    {IDD_ABOUTBOX, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 0, 310, 175, L"About Kestrova", nullptr,
     aboutItems, static_cast<int>(sizeof(aboutItems) / sizeof(aboutItems[0]))},
    {IDD_ARC_FIT, progressDialogStyle, 0, 0, 0, 197, 101, L"Arc Fitting", nullptr, arcFitItems,
     static_cast<int>(sizeof(arcFitItems) / sizeof(arcFitItems[0]))},
    {IDD_EVALUATION, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME, 0, 0, 0, 307, 279, L"Dialog",
     nullptr, evaluationItems, static_cast<int>(sizeof(evaluationItems) / sizeof(evaluationItems[0]))},
    {IDD_FILEOPEN_TEMPLATE, fileOpenStyle, 0, 0, 0, 543, 230, nullptr, nullptr, fileOpenItems,
     static_cast<int>(sizeof(fileOpenItems) / sizeof(fileOpenItems[0]))},
    {IDD_FILEOPEN_TEMPLATE1, fileOpenStyle, 0, 0, 0, 543, 230, nullptr, nullptr, fileOpen1Items,
     static_cast<int>(sizeof(fileOpen1Items) / sizeof(fileOpen1Items[0]))},
    {IDD_RELIEF_PARAMETERS, WS_CHILD | WS_CAPTION | DS_CONTROL, 0, 0, 0, 421, 391, L"Parameters", nullptr,
     reliefParametersItems, static_cast<int>(sizeof(reliefParametersItems) / sizeof(reliefParametersItems[0]))},
    {IDD_RELIEF_IMAGE_EDITS, WS_CHILD | WS_CAPTION | DS_CONTROL, 0, 0, 0, 420, 130, L"Image Edits", nullptr,
     reliefImageItems, static_cast<int>(sizeof(reliefImageItems) / sizeof(reliefImageItems[0]))},
    {IDD_RELIEF_PARAM_EDITS, WS_CHILD | WS_CAPTION | DS_CONTROL, 0, 0, 0, 420, 130, L"Parameter Edits", nullptr,
     reliefParamItems, static_cast<int>(sizeof(reliefParamItems) / sizeof(reliefParamItems[0]))},
    {IDD_RASVEC_PARAMETERS, WS_CHILD | WS_CAPTION | DS_CONTROL, 0, 0, 0, 421, 351, L"Parameters", nullptr,
     rasvecParametersItems, static_cast<int>(sizeof(rasvecParametersItems) / sizeof(rasvecParametersItems[0]))},
    {IDD_RASVEC_IMAGE_EDITS, WS_CHILD | WS_CAPTION | DS_CONTROL, 0, 0, 0, 410, 100, L"Image Edits", nullptr,
     rasvecImageItems, static_cast<int>(sizeof(rasvecImageItems) / sizeof(rasvecImageItems[0]))},
    {IDD_RASVEC_VECTOR_EDITS, WS_CHILD | WS_CAPTION | DS_CONTROL, 0, 0, 0, 410, 100, L"Vector Edits", nullptr,
     rasvecVectorItems, static_cast<int>(sizeof(rasvecVectorItems) / sizeof(rasvecVectorItems[0]))},
    {IDD_KES_SETUP, WS_CHILD | WS_CAPTION | DS_CONTROL, 0, 0, 0, 256, 163, L"Parameters", nullptr, setupItems,
     static_cast<int>(sizeof(setupItems) / sizeof(setupItems[0]))},
    {IDD_BROWSER, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, WS_EX_DLGMODALFRAME, 0, 0, 140, 222, nullptr,
     nullptr, browserItems, static_cast<int>(sizeof(browserItems) / sizeof(browserItems[0]))},
    {IDD_ENTER_COORDS, progressDialogStyle, 0, 0, 0, 153, 66, L"Enter Co-Ordinates", nullptr, enterCoordsItems, 8},
    {IDD_KES_VIEW, WS_CHILD | DS_CONTROL, 0, 0, 0, 160, 197, nullptr, nullptr, kesViewItems,
     static_cast<int>(sizeof(kesViewItems) / sizeof(kesViewItems[0]))},
    {IDD_KES_RASVEC, WS_CHILD | DS_CONTROL, 0, 0, 0, 160, 197, nullptr, nullptr, kesRasvecItems,
     static_cast<int>(sizeof(kesRasvecItems) / sizeof(kesRasvecItems[0]))},
    {IDD_KESTROVA_OPTIONS, progressDialogStyle, 0, 0, 0, 307, 221, L"Kestrova Options", nullptr, optionsItems,
     static_cast<int>(sizeof(optionsItems) / sizeof(optionsItems[0]))},
    {IDD_REGION_SELECTOR, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_MODALFRAME, 0, 0, 0, 130, 130,
     L"Region Selector",
     nullptr, regionSelectorItems, static_cast<int>(sizeof(regionSelectorItems) / sizeof(regionSelectorItems[0]))},
    {IDD_SWEPT_VOLUME, WS_CHILD | WS_CAPTION | DS_CONTROL, 0, 0, 0, 310, 247, L"Create Swept Volume", nullptr,
     sweptVolumeItems, static_cast<int>(sizeof(sweptVolumeItems) / sizeof(sweptVolumeItems[0]))},
    {IDD_PUFF_PARAMETERS, WS_CHILD | WS_CAPTION | DS_CONTROL, 0, 0, 0, 310, 271, L"Parameters", nullptr, puffItems,
     static_cast<int>(sizeof(puffItems) / sizeof(puffItems[0]))},
    {IDD_SELECT_BY_GEOM, WS_CHILD | WS_CAPTION | DS_CONTROL, 0, 0, 0, 160, 50, L"Select by Diameter", nullptr,
     selectByGeomItems, static_cast<int>(sizeof(selectByGeomItems) / sizeof(selectByGeomItems[0]))},
    {IDD_KES_PROGRESS, progressDialogStyle, 0, 0, 0, 257, 47, L"Processing...", nullptr, kesProgressItems, 2},
    {IDD_PROGRESS_CTRL, progressDialogStyle, 0, 0, 0, 200, 47, L"Working...", nullptr, progressCtrlItems, 2},
    {IDD_SEL_COLOR, progressDialogStyle, 0, 0, 0, 277, 183, L"Select Colour", nullptr, selColorItems,
     static_cast<int>(sizeof(selColorItems) / sizeof(selColorItems[0]))},
};
// Computed at compile time, so adding a dialog above needs no second change. It has to follow the
// table, whose size is known only once its initialiser is complete. The division works on the
// array itself; on a pointer it would give a wrong number.
const int kestrovaDialogTemplateCount =
    static_cast<int>(sizeof(kestrovaDialogTemplates) / sizeof(kestrovaDialogTemplates[0]));

// Gives the two open-file templates a text name besides their number, as the Win32 file dialog can
// be handed a template by name. Each id here needs a row in kestrovaDialogTemplates, or the name
// leads nowhere. The names differ only in the final 1, which picks the version with the overwrite
// check boxes.
const ResourceDialogName kestrovaDialogNames[] = {
    {L"FILEOPEN_TEMPLATE", IDD_FILEOPEN_TEMPLATE},
    {L"FILEOPEN_TEMPLATE1", IDD_FILEOPEN_TEMPLATE1},
};
// Follows the table in the same way, so a new name needs only its own row. It counts names, not
// dialogs: 2 here.
const int kestrovaDialogNameCount = static_cast<int>(sizeof(kestrovaDialogNames) / sizeof(kestrovaDialogNames[0]));

#pragma once
// The plug-in's dialog templates and the ids of their controls.

#include "platform/win32/dialog_template.h"
#include "platform/win32/resource_strings.h"

// The progress dialogs of regeneration and export: a bar and an Abort button.
enum : UINT {
    IDD_KES_PROGRESS = 6011,
    IDC_KES_PROGRESS_ABORT = 6007,
};
// The toolkit's thread-run progress dialogs: a bar and a Cancel button.
enum : UINT {
    IDD_PROGRESS_CTRL = 504,
    IDC_PROGRESS_CANCEL = 1666,
};
// The progress bar of both.
enum : UINT { IDC_PROGRESS_BAR = 1665 };

// The colour picker: its edits, the button that adds the new colour to the custom boxes, and its cursor.
enum : UINT {
    IDD_SEL_COLOR = 129,
    IDC_SEL_HUE = 1003,
    IDC_SEL_SATURATION = 1004,
    IDC_SEL_LUMINANCE = 1005,
    IDC_SEL_RED = 1006,
    IDC_SEL_GREEN = 1007,
    IDC_SEL_BLUE = 1008,
    IDC_SEL_HEX = 1012,
    IDC_SEL_ADD_CUSTOM = 3,
    IDC_SEL_DRAG_CURSOR = 132,
};

// The welcome window: a banner, three documents, the web site, the support address and the start-up box.
enum : UINT {
    IDD_EVALUATION = 6006,
    IDC_EVAL_FEATURES = 6030,
    IDC_EVAL_GETTING_STARTED = 6031,
    IDC_EVAL_ONLINE_HELP = 6032,
    IDC_EVAL_WEB_SITE = 6033,
    IDC_EVAL_MAIL_TO = 6034,
    IDC_EVAL_DO_NOT_SHOW = 6035,
    IDC_EVAL_PICTURE = 6037,
};

// The coordinate entry dialog: X and Y edits, each with an up-down control beside it.
enum : UINT {
    IDD_ENTER_COORDS = 1378,
    IDC_ENTER_COORDS_X = 1010,
    IDC_ENTER_COORDS_Y = 1011,
    IDC_ENTER_COORDS_X_SPIN = 1012,
    IDC_ENTER_COORDS_Y_SPIN = 1013,
};

// The browser's Projects page: the operations tree and four hidden markers at its corners.
enum : UINT {
    IDD_KES_VIEW = 6002,
    IDC_KES_VIEW_TREE = 6001,
    IDC_KES_VIEW_TOP_LEFT = 6056,
    IDC_KES_VIEW_BOTTOM_LEFT = 6057,
    IDC_KES_VIEW_BOTTOM_RIGHT = 6058,
    IDC_KES_VIEW_TOP_RIGHT = 6059,
};

// The browser's Vectors page: the raster-to-vector tree and four hidden markers at its corners.
enum : UINT {
    IDD_KES_RASVEC = 6012,
    IDC_KES_RASVEC_TREE = 6029,
    IDC_KES_RASVEC_TOP_LEFT = 6060,
    IDC_KES_RASVEC_TOP_RIGHT = 6061,
    IDC_KES_RASVEC_BOTTOM_LEFT = 6062,
    IDC_KES_RASVEC_BOTTOM_RIGHT = 6063,
};

// The open-file dialog's child templates (known by name, see kestrovaDialogNames): the hidden group box that
// marks the preview's place, the label shown when there is no preview, and in the second the two check boxes.
enum : UINT {
    IDD_FILEOPEN_TEMPLATE = 30001,
    IDD_FILEOPEN_TEMPLATE1 = 30002,
    IDC_FILEOPEN_PREVIEW_BOX = 6000,
    IDC_FILEOPEN_NO_PREVIEW = 1655,
    IDC_FILEOPEN_OVERWRITE_GEOMETRY = 1000,
    IDC_FILEOPEN_OVERWRITE_MOPS = 1002,
};

// The project setup page "Parameters": length and width with their arrows, dots per unit with its arrows, unit
// label and slider, the picture and the rectangle pick button.
enum : UINT {
    IDD_KES_SETUP = 6004,
    IDC_SETUP_LENGTH = 6002,
    IDC_SETUP_WIDTH = 6003,
    IDC_SETUP_DOTS = 6004,
    IDC_SETUP_LENGTH_SPIN = 1334,
    IDC_SETUP_WIDTH_SPIN = 1335,
    IDC_SETUP_DOTS_SPIN = 1336,
    IDC_SETUP_UNIT_LABEL = 6026,
    IDC_SETUP_SLIDER = 6024,
    IDC_SETUP_PICTURE = 6025,
    IDC_SETUP_PICK = 6007,
};

// The preferences dialog "Kestrova Options": the load and export checks, the display type with the two colour
// buttons and the base height, and the decimation values, each edit with its arrows (no buddy).
enum : UINT {
    IDD_KESTROVA_OPTIONS = 6023,
    IDC_OPTIONS_REGEN_ON_LOAD = 6049,
    IDC_OPTIONS_MESH_WITH_BASE = 6050,
    IDC_OPTIONS_SINGLE_COLOR = 6051,
    IDC_OPTIONS_TWO_COLORS = 6052,
    IDC_OPTIONS_RELIEF_COLOR = 6045,
    IDC_OPTIONS_BASE_COLOR = 6047,
    IDC_OPTIONS_BASE_COLOR_LABEL = 6054,
    IDC_OPTIONS_BASE_HEIGHT_LABEL = 6055,
    IDC_OPTIONS_BASE_HEIGHT = 1675,
    IDC_OPTIONS_BASE_HEIGHT_SPIN = 1334,
    IDC_OPTIONS_DECIMATE = 6063,
    IDC_OPTIONS_ASPECT_RATIO = 6056,
    IDC_OPTIONS_LIMITING_LENGTH = 6057,
    IDC_OPTIONS_CHORDAL_DEVIATION = 6058,
    IDC_OPTIONS_ASPECT_SPIN = 6060,
    IDC_OPTIONS_LENGTH_SPIN = 6061,
    IDC_OPTIONS_DEVIATION_SPIN = 6062,
};

// The region list: a report list with one column and OK.
enum : UINT {
    IDD_REGION_SELECTOR = 1346,
    IDC_REGION_LIST = 1147,
};

// The select-by-diameter page: the inner and outer diameters, each an edit with its arrows and a pick button.
enum : UINT {
    IDD_SELECT_BY_GEOM = 535,
    IDC_GEOM_INNER = 1600,
    IDC_GEOM_INNER_SPIN = 1601,
    IDC_GEOM_INNER_PICK = 1604,
    IDC_GEOM_OUTER = 1570,
    IDC_GEOM_OUTER_SPIN = 1571,
    IDC_GEOM_OUTER_PICK = 1605,
};

// Every template of the plug-in, in no particular order.
extern const DialogTemplate kestrovaDialogTemplates[];
extern const int kestrovaDialogTemplateCount;
// The templates known by name.
extern const ResourceDialogName kestrovaDialogNames[];
extern const int kestrovaDialogNameCount;

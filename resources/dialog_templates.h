#pragma once
// The plug-in's dialog templates and the ids of their controls.

#include "platform/win32/dialog_template.h"
#include "platform/win32/resource_strings.h"

// The About box: the splash picture over the whole dialog, the product version in a read-only edit on it.
enum : UINT {
    IDD_ABOUTBOX = 100,
    IDC_ABOUT_VERSION = 1276,
    IDC_ABOUT_PICTURE = 1326,
};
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

// The browser's client dialog: the tab control holding the Projects and Vectors pages.
enum : UINT {
    IDD_BROWSER = 6000,
    IDC_BROWSER_TABS = 6000,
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

// The arc-fitting dialog: tolerance and the two radius limits of fitted arcs, and three options.
enum : UINT {
    IDD_ARC_FIT = 292,
    IDC_ARC_FIT_TOLERANCE = 1293,
    IDC_ARC_FIT_MIN_RADIUS = 1292,
    IDC_ARC_FIT_MAX_RADIUS = 1291,
    IDC_ARC_FIT_ARCS = 1288,
    IDC_ARC_FIT_LINES = 1049,
    IDC_ARC_FIT_CLOSE = 1050,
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

// The relief sheet: its page "Parameters" (1375) with the two previews and the nested sheet, and the nested pages
// "Image Edits" (6021: 32 colour buttons, filter radios, weights) and "Parameter Edits" (6022: height, sizes,
// smoothing, insertion point, the three pick buttons). 1318 is the invert box on the first page and colour
// button 0 on the second.
enum : UINT {
    IDD_RELIEF_PARAMETERS = 1375,
    IDD_RELIEF_IMAGE_EDITS = 6021,
    IDD_RELIEF_PARAM_EDITS = 6022,
    IDC_RELIEF_NAME = 1000,
    IDC_RELIEF_MODE = 1001,
    IDC_RELIEF_INVERT = 1318,
    IDC_RELIEF_RESET = 1667,
    IDC_RELIEF_SOURCE_BOX = 6016,
    IDC_RELIEF_GREY_BOX = 6017,
    IDC_RELIEF_NESTED_BOX = 6039,
    IDC_RELIEF_COLOR_FIRST = 1318, // colour buttons 1318 to 1349
    IDC_RELIEF_COLOR_LAST = 1349,
    IDC_RELIEF_FILTER_OFF = 6042,
    IDC_RELIEF_FILTER_ON = 6043,
    IDC_RELIEF_RED = 1023,
    IDC_RELIEF_GREEN = 1024,
    IDC_RELIEF_BLUE = 1008,
    IDC_RELIEF_RED_SPIN = 1005,
    IDC_RELIEF_GREEN_SPIN = 1009,
    IDC_RELIEF_BLUE_SPIN = 1010,
    IDC_RELIEF_RED_SLIDER = 1006,
    IDC_RELIEF_GREEN_SLIDER = 1011,
    IDC_RELIEF_BLUE_SLIDER = 1012,
    IDC_RELIEF_HEIGHT = 1015,
    IDC_RELIEF_HEIGHT_SPIN = 1026,
    IDC_RELIEF_SIZE_X = 1018,
    IDC_RELIEF_SIZE_Y = 1007,
    IDC_RELIEF_SIZE_X_SPIN = 1028,
    IDC_RELIEF_SIZE_Y_SPIN = 1029,
    IDC_RELIEF_KEEP_ASPECT = 1019,
    IDC_RELIEF_SMOOTHING = 1025,
    IDC_RELIEF_SMOOTHING_SPIN = 1013,
    IDC_RELIEF_SMOOTHING_SLIDER = 1676,
    IDC_RELIEF_INSERT_X = 6019,
    IDC_RELIEF_INSERT_Y = 1014,
    IDC_RELIEF_INSERT_X_SPIN = 6020,
    IDC_RELIEF_INSERT_Y_SPIN = 6021,
    IDC_RELIEF_PICK_RECT = 1670,
    IDC_RELIEF_PICK_POINT = 1671,
    IDC_RELIEF_PICK_CURVES = 1672,
    IDC_RELIEF_SIZE_NOTE = 1030, // how the sizes were chosen, when the page has something to say
    IDR_RELIEF_TOOLBAR = 137,        // one 18 x 18 button: 32775
    ID_RELIEF_OPEN_IMAGE = 32775,    // "Open Raster Image"
};

// The traced-curves sheet: its page "Parameters" (1376) with the two previews and the nested sheet, and the nested
// pages "Image Edits" (6019: threshold, filter radios and the 32 colour buttons, whose ids are the relief page's,
// IDC_RELIEF_COLOR_FIRST to IDC_RELIEF_COLOR_LAST and IDC_RELIEF_FILTER_OFF/ON) and "Vector Edits" (6020: size,
// insertion point, resolution, smoothing and arc fitting). The tool bar is the relief page's (137, 32775).
enum : UINT {
    IDD_RASVEC_PARAMETERS = 1376,
    IDD_RASVEC_IMAGE_EDITS = 6019,
    IDD_RASVEC_VECTOR_EDITS = 6020,
    IDC_RASVEC_NAME = 1000,
    IDC_RASVEC_INVERT = 1318,
    IDC_RASVEC_RESET = 1667,
    IDC_RASVEC_SOURCE_BOX = 6016,
    IDC_RASVEC_BW_BOX = 6017,
    IDC_RASVEC_NESTED_BOX = 6039,
    IDC_RASVEC_THRESHOLD_SLIDER = 1672,
    IDC_RASVEC_THRESHOLD = 1673,
    IDC_RASVEC_THRESHOLD_SPIN = 1674,
    IDC_RASVEC_SIZE_W = 6009,
    IDC_RASVEC_SIZE_H = 6010,
    IDC_RASVEC_SIZE_W_SPIN = 6011,
    IDC_RASVEC_SIZE_H_SPIN = 6012,
    IDC_RASVEC_KEEP_ASPECT = 1019,
    IDC_RASVEC_PICK_RECT = 1670,
    IDC_RASVEC_INSERT_X = 6022,
    IDC_RASVEC_INSERT_Y = 6023,
    IDC_RASVEC_INSERT_X_SPIN = 1030,
    IDC_RASVEC_INSERT_Y_SPIN = 1031,
    IDC_RASVEC_RESOLUTION = 1440,
    IDC_RASVEC_RESOLUTION_SPIN = 1668,
    IDC_RASVEC_SMOOTH = 1319,
    IDC_RASVEC_SMOOTH_TOL = 1671,
    IDC_RASVEC_SMOOTH_TOL_SPIN = 1008,
    IDC_RASVEC_ARC_FIT = 1320,
    IDC_RASVEC_ARC_TOL = 1675,
    IDC_RASVEC_ARC_TOL_SPIN = 1009,
};

// The swept-volume page "Create Swept Volume" (1377): name and type, the section's tool bar (599) and picture,
// the profile plot over frame 6017 (the plot window itself has id 100), the cursor read-out, the scale, the fill
// box and the rail pick button.
enum : UINT {
    IDD_SWEPT_VOLUME = 1377,
    IDC_SWEEP_NAME = 1000,
    IDC_SWEEP_MODE = 1001,
    IDC_SWEEP_PICK_RAILS = 1003,
    IDC_SWEEP_CURSOR_Y = 1005,
    IDC_SWEEP_CURSOR_X = 1006,
    IDC_SWEEP_SCALE = 1008,
    IDC_SWEEP_SCALE_SPIN = 1009,
    IDC_SWEEP_FILL = 1318,
    IDC_SWEEP_PICTURE = 1679,
    IDC_SWEEP_PLOT_BOX = 6017,
    IDC_SWEEP_PLOT = 100,
    IDR_SWEEP_TOOLBAR = 599,   // four 24 x 24 buttons with separators between them
    ID_SWEEP_LINE = 33274,
    ID_SWEEP_CONVEX_ARC = 33275,
    ID_SWEEP_ELLIPSE = 33276,
    ID_SWEEP_CONCAVE_ARC = 33277,
    ID_SWEEP_SPLINE = 33278,   // no button; always disabled
    IDS_OPERATION_INFO = 62172,
};

// The puff page "Parameters" (511): name and type, the preview over frame 6017, the border and detail pick
// buttons, the puffing height and the smoothing; its tool bar (601) chooses the shape.
enum : UINT {
    IDD_PUFF_PARAMETERS = 511,
    IDC_PUFF_NAME = 1000,
    IDC_PUFF_MODE = 1018,
    IDC_PUFF_SMOOTH = 1318,
    IDC_PUFF_SMOOTHING = 1440,
    IDC_PUFF_PICK_BORDERS = 1680,
    IDC_PUFF_PICK_DETAILS = 1682,
    IDC_PUFF_HEIGHT = 1683,
    IDC_PUFF_HEIGHT_SPIN = 1684,
    IDC_PUFF_SMOOTHING_SLIDER = 1685,
    IDC_PUFF_SMOOTHING_SPIN = 1686,
    IDC_PUFF_PREVIEW_BOX = 6017,
    IDR_PUFF_TOOLBAR = 601,    // three 25 x 25 buttons with separators between them
    ID_PUFF_SPHERE = 33280,
    ID_PUFF_ELLIPSE = 33281,
    ID_PUFF_PARABOLA = 33286,
};

// Every template of the plug-in, in no particular order.
extern const DialogTemplate kestrovaDialogTemplates[];
extern const int kestrovaDialogTemplateCount;
// The templates known by name.
extern const ResourceDialogName kestrovaDialogNames[];
extern const int kestrovaDialogNameCount;

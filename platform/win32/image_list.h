#pragma once
// Image lists: rows of same-sized pictures, each with an optional mask, drawn
// into device contexts; icons taken out of them; and the one drag image of
// the process.
//
// - Pictures are kept as 24-bit colour; a list made with ILC_MASK keeps a
//   mask per picture: a pixel is transparent where the mask is set. Adding
//   with a mask colour (ImageList_AddMasked) sets the mask wherever the
//   picture has that colour (its top byte ignored); adding with a mask
//   bitmap sets it where the mask bitmap is white (not black).
// - A bitmap wider than the list's width adds one picture per whole width,
//   left to right; a bitmap narrower than one width, or less high than the
//   list, adds nothing (-1).
// - Drawing: a masked picture draws only its opaque pixels when the
//   background colour is CLR_NONE (a list's background at first); with a
//   colour, its transparent pixels take that colour. Pictures of lists
//   without a mask draw every pixel. ILD_MASK draws the mask (black where
//   opaque, white where transparent).
// - The drag image: BeginDrag copies a picture; DragEnter shows it at a
//   point (screen coordinates, or the lock window's when one is given),
//   DragMove moves it, DragShowNolock hides and shows it, DragLeave hides it,
//   EndDrag forgets it. No screen exists to show it on: the state is kept
//   and ImageList_GetDragImage tells it.

#include "platform/win32/gdi.h"
#include "platform/win32/win_types.h"

struct _IMAGELIST;
typedef _IMAGELIST* HIMAGELIST;

constexpr UINT ILC_MASK = 0x0001;
constexpr UINT ILC_COLOR = 0x0000;
constexpr UINT ILC_COLOR4 = 0x0004;
constexpr UINT ILC_COLOR8 = 0x0008;
constexpr UINT ILC_COLOR16 = 0x0010;
constexpr UINT ILC_COLOR24 = 0x0018;
constexpr UINT ILC_COLOR32 = 0x0020;

constexpr UINT ILD_NORMAL = 0x0000;
constexpr UINT ILD_TRANSPARENT = 0x0001;
constexpr UINT ILD_MASK = 0x0010;
constexpr UINT ILD_IMAGE = 0x0020;

constexpr COLORREF CLR_NONE = 0xFFFFFFFF;

// A list of pictures `cx` by `cy`; null for a size not above 0. `initial` and `grow` are accepted.
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
// Frees the list; FALSE for a dead one.
BOOL ImageList_Destroy(HIMAGELIST list);
// The number of pictures; 0 for a dead list.
int ImageList_GetImageCount(HIMAGELIST list);
BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy);
// Adds the pictures of `image` (and their masks from `mask` when the list is masked and one is given); the
// index of the first, -1 on failure.
int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask);
// Adds the pictures of `image`, transparent where they have the colour `maskColour`.
int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF maskColour);
// Replaces picture `index` with the icon's, or adds it with `index` -1; the index, -1 on failure.
int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon);
inline int ImageList_AddIcon(HIMAGELIST list, HICON icon) { return ImageList_ReplaceIcon(list, -1, icon); }
// Removes picture `index`, or every picture with -1.
BOOL ImageList_Remove(HIMAGELIST list, int index);
COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF colour);
COLORREF ImageList_GetBkColor(HIMAGELIST list);
// Draws picture `index` with its top-left at (x, y).
BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style);
// The same, `dx` by `dy` of it (0: the whole width or height) from its top-left; `background` CLR_NONE,
// CLR_DEFAULT (the list's) or a colour for the transparent pixels; `foreground` is accepted.
BOOL ImageList_DrawEx(HIMAGELIST list, int index, HDC dc, int x, int y, int dx, int dy, COLORREF background,
                      COLORREF foreground, UINT style);
// An icon of picture `index` (its colours and mask); null for a bad index. DestroyIcon frees it.
HICON ImageList_GetIcon(HIMAGELIST list, int index, UINT flags);

// Icons made from image lists.
BOOL DestroyIcon(HICON icon);
constexpr UINT DI_MASK = 0x0001;
constexpr UINT DI_IMAGE = 0x0002;
constexpr UINT DI_NORMAL = 0x0003;
// Draws the icon's opaque pixels at (x, y) (the sizes are its own when 0; no scaling otherwise).
BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int cx, int cy, UINT step, HBRUSH flicker, UINT flags);
// The icon's size; FALSE for a dead icon.
BOOL GetIconSize(HICON icon, int* cx, int* cy);

// ---- The drag image ----
BOOL ImageList_BeginDrag(HIMAGELIST list, int index, int hotX, int hotY);
BOOL ImageList_DragEnter(HWND lock, int x, int y);
BOOL ImageList_DragMove(int x, int y);
BOOL ImageList_DragShowNolock(BOOL show);
BOOL ImageList_DragLeave(HWND lock);
void ImageList_EndDrag();
// The list holding the drag image (one picture; owned by the drag, null when no drag is under way), its
// position and hot spot.
HIMAGELIST ImageList_GetDragImage(POINT* point, POINT* hotSpot);
// Whether the drag image shows now (entered and not hidden); for tests.
BOOL ImageList_DragShowing();

#pragma once
// The OpenGL binding of windows (WGL), on GLX.
//
// A pixel format is one of the X display's frame-buffer configurations that
// can draw RGBA into a pbuffer, numbered from 1. A window takes one pixel
// format, once (SetPixelFormat on a device context of the window). Drawing to
// a window goes to an off-screen pbuffer of the window's client size that
// lives with the window: made when a context is first made current on the
// window, made again at the new size when the client area has changed since,
// freed when the window is destroyed. SwapBuffers finishes the drawing and
// copies the frame into the window's client picture (gdi.h), where it stays
// until the window draws again; script pictures (`snap`) thus show it
// unchanged.
//
// Without an X display (x_display.h) there are no pixel formats:
// ChoosePixelFormat answers 0 and contexts cannot be made. A context is
// current on at most one thread; a null pair given to wglMakeCurrent releases
// the calling thread's context.
//
// Windows that make, use and delete a context on every paint would pay for a
// GLX context each time: a deleted context's GLX context is kept instead (a
// few per pixel format, until the process ends) and serves the next context
// of its format. At its first bind it is set back to what a new context shows:
// every attribute group, every matrix stack at depth 1 and identity, viewport
// and scissor box of the surface, no display list or texture of the earlier
// owner, no pending error. A context left where that cannot be done (inside
// glBegin, a display list or selection, attributes pushed and not popped, an
// image in a default texture, a program or framebuffer bound) is replaced by
// a new one. Every context, new or not, starts with its defaults saved on the
// server and client attribute stacks (depth 1 where a bare GLX context shows
// 0), and the names glGen* gives go on above the earlier owners' ones.

#include "platform/win32/gdi.h"

struct HGLRC__;
// An OpenGL rendering context.
typedef HGLRC__* HGLRC;

// What a pixel format is, or what a caller asks for.
struct PIXELFORMATDESCRIPTOR {
    WORD nSize;    // sizeof(PIXELFORMATDESCRIPTOR)
    WORD nVersion; // 1
    DWORD dwFlags; // PFD_*
    BYTE iPixelType;
    BYTE cColorBits; // red, green and blue bits together
    BYTE cRedBits;
    BYTE cRedShift;
    BYTE cGreenBits;
    BYTE cGreenShift;
    BYTE cBlueBits;
    BYTE cBlueShift;
    BYTE cAlphaBits;
    BYTE cAlphaShift;
    BYTE cAccumBits;
    BYTE cAccumRedBits;
    BYTE cAccumGreenBits;
    BYTE cAccumBlueBits;
    BYTE cAccumAlphaBits;
    BYTE cDepthBits;
    BYTE cStencilBits;
    BYTE cAuxBuffers;
    BYTE iLayerType;
    BYTE bReserved;
    DWORD dwLayerMask;
    DWORD dwVisibleMask;
    DWORD dwDamageMask;
};
typedef PIXELFORMATDESCRIPTOR* LPPIXELFORMATDESCRIPTOR;

// dwFlags.
constexpr DWORD PFD_DOUBLEBUFFER = 0x00000001;
constexpr DWORD PFD_STEREO = 0x00000002;
constexpr DWORD PFD_DRAW_TO_WINDOW = 0x00000004;
constexpr DWORD PFD_DRAW_TO_BITMAP = 0x00000008;
constexpr DWORD PFD_SUPPORT_GDI = 0x00000010;
constexpr DWORD PFD_SUPPORT_OPENGL = 0x00000020;
constexpr DWORD PFD_DEPTH_DONTCARE = 0x20000000;
constexpr DWORD PFD_DOUBLEBUFFER_DONTCARE = 0x40000000;
constexpr DWORD PFD_STEREO_DONTCARE = 0x80000000;
// iPixelType.
constexpr BYTE PFD_TYPE_RGBA = 0;
constexpr BYTE PFD_TYPE_COLORINDEX = 1;
// iLayerType.
constexpr BYTE PFD_MAIN_PLANE = 0;

// The pixel format that best matches `wanted` (RGBA only; drawing to bitmaps and through GDI are not offered):
// double buffering and stereo as asked unless the *_DONTCARE flags say otherwise, then at least the colour, alpha,
// depth and stencil bits asked for, then the fewest bits beyond them; the lowest number among equals. 0 without a
// display, for a device context that names no window, or when no format fits (colour index).
int ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* wanted);
// Gives the device context's window the pixel format; FALSE for a number that names no format, a context of no
// window, or a window that has another format already (setting the same one again succeeds).
BOOL SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR* wanted);
// Describes format `format` into `out` when `out` is given and `bytes` is at least its size; the number of pixel
// formats (the highest number), 0 when there is none, the context names no window or `format` names none.
int DescribePixelFormat(HDC dc, int format, UINT bytes, LPPIXELFORMATDESCRIPTOR out);

// A rendering context for windows of the device context's window's pixel format; null without a display or
// when the window has no pixel format.
HGLRC wglCreateContext(HDC dc);
// Makes `context` the calling thread's current one, drawing into the device context's window, whose pbuffer is
// made (again) at the client size; a null context releases the calling thread's context (the device context is
// then not looked at). FALSE for a dead context, one current on another thread, a window of another pixel format
// or no pbuffer.
BOOL wglMakeCurrent(HDC dc, HGLRC context);
// Deletes a context, first releasing it when it is the calling thread's; FALSE for a dead context or one current
// on another thread.
BOOL wglDeleteContext(HGLRC context);
// The calling thread's current context of these calls; null when none is (or another binding's is).
HGLRC wglGetCurrentContext();
// Finishes the drawing into the device context's window and copies the frame into the window's client picture.
// FALSE when the window has never had a context made current on it.
BOOL SwapBuffers(HDC dc);

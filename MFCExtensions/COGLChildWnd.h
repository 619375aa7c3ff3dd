#pragma once
// COGLChildWnd: a child window whose client area is drawn with OpenGL. Its
// pixel format (RGBA, 24 colour bits, 32 depth bits, double-buffered) is set
// when the window is created; every paint makes a rendering context of its
// own current, calls DrawScene, shows the frame (SwapBuffers) and deletes the
// context again. Nothing of OpenGL survives between paints: a subclass sets
// up its projection, state and textures in DrawScene each time. Without a
// pixel format (no display) a paint draws nothing and shows nothing.

#include "platform/mfc/CWnd.h"

class COGLChildWnd : public CWnd {
public:
    COGLChildWnd();
    ~COGLChildWnd() override;

    // Draws the picture with the window's rendering context current; nothing here.
    virtual void DrawScene();
    // Chooses the pixel format closest to the window's needs and sets it on the device context's window;
    // FALSE when none can be chosen or set.
    BOOL SetupPixelFormat(HDC dc);

    // A frame drawn now, without waiting for a paint message: the rendering context made current, DrawScene, the
    // buffers swapped, the context deleted. Nothing without a window or a context.
    void RenderNow();

    int OnCreate(LPCREATESTRUCTW create);
    void OnPaint();

protected:
    DECLARE_MESSAGE_MAP()
};

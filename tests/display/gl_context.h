#pragma once
// A small off-screen OpenGL context for tests that draw: a GLX pbuffer on the
// X display named by DISPLAY (Xvfb under scripts/test), with a pixel-unit
// orthographic view so that window pixel (x, y) is world point (x, y).

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "kernel/foundation/types.h"

// The window pixel of a point in that view from above: x and y rounded.
inline void topViewPixel(const Point3* p, int* x, int* y)
{
    *x = static_cast<int>(std::lround(p->x));
    *y = static_cast<int>(std::lround(p->y));
}

// One GLX pbuffer with its context, current on the creating thread.
class GlContext {
public:
    // The context, or null with the reason in `why`.
    static std::unique_ptr<GlContext> create(int width, int height, std::string& why);
    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

private:
    struct Handles;
    explicit GlContext(std::unique_ptr<Handles> handles);
    std::unique_ptr<Handles> handles_;
};

// Fixture for pixel tests: a 64 x 64 context cleared to the background
// colour, depth test and lighting off; skips when there is no display.
class GlPixelTest : public ::testing::Test {
protected:
    static constexpr int kSize = 64;
    // Background the fixture clears to, distinct from every preset colour.
    static constexpr std::array<int, 3> kBackground{64, 128, 192};

    void SetUp() override;
    void TearDown() override;

    // Colour of window pixel (x, y), rows counted from the bottom.
    std::array<int, 3> pixel(int x, int y) const;
    // Number of pixels in column x that differ from the background.
    int drawnRowsInColumn(int x) const;

private:
    std::unique_ptr<GlContext> context_;
};

// Directional white light along `direction`, no ambient, the current colour
// as the material: a lit face shows its colour times max(0, n . direction).
void lightFrom(const Point3& direction);

#include "display/viewdraw.h"

#include <GL/gl.h>

#include "display/gl_context.h"

namespace {

constexpr std::array<int, 3> kGreen{0, 255, 0};

class ViewDraw : public GlPixelTest {};

} // namespace

TEST_F(ViewDraw, ColourLineAndPoint)
{
    VIEWSetColor(0, 255, 0);
    GLfloat rgba[4] = {};
    glGetFloatv(GL_CURRENT_COLOR, rgba);
    EXPECT_EQ(rgba[0], 0.0f);
    EXPECT_EQ(rgba[1], 1.0f);
    EXPECT_EQ(rgba[2], 0.0f);

    const Point3 a{4.5, 10.5, 0}, b{60.5, 10.5, 0};
    VIEWDrawLine(&a, &b);
    EXPECT_EQ(pixel(30, 10), kGreen);
    EXPECT_EQ(drawnRowsInColumn(30), 1);

    // The point is drawn at the kernel size: granularity x 25 above the smallest size; the context's size stays.
    GLfloat range[2] = {}, granularity = 0;
    glGetFloatv(GL_POINT_SIZE_RANGE, range);
    glGetFloatv(GL_POINT_SIZE_GRANULARITY, &granularity);
    EXPECT_EQ(VIEWPointSize(), granularity * 25.0f + range[0]);
    glPointSize(1.0f);
    const Point3 p{32, 40, 0};
    VIEWDrawPoint(&p);
    GLfloat size = 0;
    glGetFloatv(GL_POINT_SIZE, &size);
    EXPECT_EQ(size, 1.0f);
    EXPECT_EQ(pixel(32, 40), kGreen);
    // Wider than one pixel whenever the size is: the column through the point holds about that many pixels.
    const int rows = drawnRowsInColumn(32);
    EXPECT_GE(rows, 1 + static_cast<int>(VIEWPointSize()) - 1);
    EXPECT_LE(rows, 1 + static_cast<int>(VIEWPointSize()) + 1);
}

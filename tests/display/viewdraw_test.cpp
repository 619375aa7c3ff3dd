#include "display/viewdraw.h"

#include <GL/gl.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "display/gl_context.h"
#include "display/viewhooks.h"
#include "kernel/mesh/mesh_draw.h"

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

// ---- The drawing target ----

namespace {

// What the host calls received, one line per call.
std::vector<std::string> hostLog;

std::string format(const Point3* p)
{
    char text[64];
    std::snprintf(text, sizeof text, "(%g,%g,%g)", p->x, p->y, p->z);
    return text;
}

void logColour(CRhinoViewport*, unsigned int packed) { hostLog.push_back("colour " + std::to_string(packed)); }
void logLine(CRhinoViewport*, const Point3* p0, const Point3* p1)
{
    hostLog.push_back("line " + format(p0) + format(p1));
}
void logPoint(CRhinoViewport*, const Point3* p) { hostLog.push_back("point " + format(p)); }

constexpr ViewHostDrawing kLogCalls{logColour, logLine, logPoint};
// Never dereferenced: the logging calls ignore the viewport.
CRhinoViewport* const kSomeViewport = reinterpret_cast<CRhinoViewport*>(alignof(std::max_align_t));

class DrawingTarget : public GlPixelTest {
protected:
    void SetUp() override
    {
        GlPixelTest::SetUp();
        hostLog.clear();
    }
    void TearDown() override
    {
        VIEWUseOpenGL();
        VIEWSetHostTarget(nullptr, nullptr);
        GlPixelTest::TearDown();
    }
    // Sets a colour and draws a line along row 20 and a point at (32, 40) through the primitives.
    static void drawSample()
    {
        VIEWSetColor(0, 255, 0);
        const Point3 a{4.5, 20.5, 0}, b{60.5, 20.5, 0}, p{32, 40, 0};
        VIEWDrawLine(&a, &b);
        VIEWDrawPoint(&p);
    }
    std::array<float, 3> currentColour() const
    {
        GLfloat rgba[4] = {};
        glGetFloatv(GL_CURRENT_COLOR, rgba);
        return {rgba[0], rgba[1], rgba[2]};
    }
};

} // namespace

TEST_F(DrawingTarget, OpenGLDrawsWhateverViewportIsSet)
{
    VIEWSetHostTarget(kSomeViewport, &kLogCalls);
    EXPECT_EQ(VIEWTargetViewport(), kSomeViewport);
    VIEWUseOpenGL();
    drawSample();
    EXPECT_EQ(pixel(30, 20), kGreen);
    EXPECT_EQ(pixel(32, 40), kGreen);
    EXPECT_TRUE(hostLog.empty());
}

TEST_F(DrawingTarget, HostDrawingGoesToTheViewportCallsAlone)
{
    VIEWSetHostTarget(kSomeViewport, &kLogCalls);
    VIEWUseHostViewport();
    glColor3ub(9, 9, 9);
    drawSample();
    VIEWSetColor(255, 0, 0);
    VIEWSetColor(0, 0, 255);
    const std::vector<std::string> expected{"colour 65280", "line (4.5,20.5,0)(60.5,20.5,0)", "point (32,40,0)",
                                            "colour 255", "colour 16711680"};
    EXPECT_EQ(hostLog, expected);
    EXPECT_EQ(drawnRowsInColumn(30), 0) << "nothing reached OpenGL";
    EXPECT_EQ(drawnRowsInColumn(32), 0);
    EXPECT_EQ(currentColour(), (std::array<float, 3>{9 / 255.0f, 9 / 255.0f, 9 / 255.0f}));
    // Lines need no open primitive on the host: the brackets issue nothing (an unmatched glEnd would be an error).
    VIEWBeginLines();
    VIEWEndLines();
    VIEWEndLines();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(DrawingTarget, HostWithoutViewportDrawsNothingAndForgetsTheColour)
{
    struct Case {
        const char* what;
        CRhinoViewport* viewport;
        const ViewHostDrawing* calls;
    };
    const ViewHostDrawing noPoint{logColour, logLine, nullptr};
    for (const Case& c : {Case{"null viewport", nullptr, &kLogCalls}, Case{"no calls", kSomeViewport, nullptr},
                          Case{"incomplete calls", kSomeViewport, &noPoint}}) {
        VIEWSetHostTarget(kSomeViewport, &kLogCalls);
        VIEWSetHostTarget(c.viewport, c.calls);
        EXPECT_EQ(VIEWTargetViewport(), nullptr) << c.what;
        VIEWUseHostViewport();
        glColor3ub(9, 9, 9);
        drawSample();
        EXPECT_TRUE(hostLog.empty()) << c.what;
        EXPECT_EQ(drawnRowsInColumn(30), 0) << c.what;
        EXPECT_EQ(currentColour(), (std::array<float, 3>{9 / 255.0f, 9 / 255.0f, 9 / 255.0f})) << c.what;
        // A viewport set afterwards starts without the colour that was dropped.
        VIEWSetHostTarget(kSomeViewport, &kLogCalls);
        const Point3 a{1, 1, 0};
        VIEWDrawPoint(&a);
        EXPECT_EQ(hostLog, std::vector<std::string>{"point (1,1,0)"}) << c.what;
        hostLog.clear();
    }
}

TEST(ColourPacking, RedInTheLowByte)
{
    struct Case {
        unsigned char r, g, b;
        unsigned int packed;
    };
    for (const Case& c :
         {Case{255, 0, 0, 255u}, Case{0, 0, 255, 255u * 65536u}, Case{0, 255, 0, 255u * 256u},
          Case{1, 2, 3, 1u + 2u * 256u + 3u * 65536u}, Case{255, 255, 255, 0xFFFFFFu}, Case{0, 0, 0, 0u}}) {
        const unsigned int packed = VIEWPackColor(c.r, c.g, c.b);
        EXPECT_EQ(packed, c.packed);
        EXPECT_EQ(packed & 0xFFu, c.r);
        EXPECT_EQ((packed >> 8) & 0xFFu, c.g);
        EXPECT_EQ(packed >> 16, c.b);
    }
}

TEST_F(DrawingTarget, LineBracketsAndEdgeCallbackDrawInOpenGLWhateverTheSwitch)
{
    VIEWSetColor(0, 255, 0);
    VIEWBeginLines();
    const Point3 a{4.5, 10.5, 0}, b{60.5, 10.5, 0};
    VIEWLineVertices(&a, &b);
    // The mesh walkers hand their vertex records to the same callback.
    const MeshEdgeCallback edge = VIEWLineVertices;
    const MeshVertex c{10.5, 4.5, 0, nullptr, 0, 0, 0}, d{10.5, 60.5, 0, nullptr, 0, 0, 0};
    edge(&c, &d);
    VIEWEndLines();
    EXPECT_EQ(pixel(30, 10), kGreen);
    EXPECT_EQ(pixel(10, 30), kGreen);
    EXPECT_EQ(drawnRowsInColumn(30), 1);

    // Host drawing selected: the callback still emits OpenGL vertices inside the caller's primitive.
    VIEWSetHostTarget(kSomeViewport, &kLogCalls);
    VIEWUseHostViewport();
    glBegin(GL_LINES);
    const Point3 e{4.5, 50.5, 0}, f{60.5, 50.5, 0};
    VIEWLineVertices(&e, &f);
    glEnd();
    EXPECT_EQ(pixel(30, 50), kGreen);
    EXPECT_TRUE(hostLog.empty());
}

namespace {

// White light straight down the view axis, no ambient light: a face whose normal points at the viewer is bright,
// one whose normal points away is black.
void lightFromViewer()
{
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    const GLfloat direction[4] = {0, 0, 1, 0}, white[4] = {1, 1, 1, 1}, none[4] = {0, 0, 0, 1};
    glLightfv(GL_LIGHT0, GL_POSITION, direction);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glLightfv(GL_LIGHT0, GL_AMBIENT, none);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, none);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, white);
    glShadeModel(GL_SMOOTH);
}

int brightness(const std::array<int, 3>& rgb) { return rgb[0] + rgb[1] + rgb[2]; }

} // namespace

TEST_F(DrawingTarget, TriangleCallbacksGiveEachCornerItsNormal)
{
    lightFromViewer();
    const Point3 up{0, 0, 1}, down{0, 0, -1};
    // Flat: one normal for the whole triangle, given before its corners.
    const Point3 a{2, 2, 0}, b{30, 2, 0}, c{2, 30, 0};
    const Point3 a2{34, 34, 0}, b2{62, 34, 0}, c2{34, 62, 0};
    const MeshTriangleCallback flat = VIEWFlatTriangle;
    const MeshVertex ma{a2.x, a2.y, 0, nullptr, 0, 0, 0}, mb{b2.x, b2.y, 0, nullptr, 0, 0, 0},
        mc{c2.x, c2.y, 0, nullptr, 0, 0, 0};
    glBegin(GL_TRIANGLES);
    VIEWFlatTriangle(&a, &b, &c, &up);
    flat(&ma, &mb, &mc, &down);
    glEnd();
    EXPECT_GT(brightness(pixel(8, 8)), 3 * 240) << "lit from the front";
    EXPECT_EQ(brightness(pixel(40, 40)), 0) << "facing away";
    GLfloat normal[3] = {};
    glGetFloatv(GL_CURRENT_NORMAL, normal);
    EXPECT_EQ(normal[2], -1.0f);

    // Smooth: bright at the corners whose normal faces the light, dark at the one whose normal faces away.
    glClear(GL_COLOR_BUFFER_BIT);
    const Point3 s0{2, 2, 0}, s1{62, 2, 0}, s2{2, 62, 0};
    const MeshShadedTriangleCallback smooth = VIEWSmoothTriangle;
    const MeshVertex m0{s0.x, s0.y, 0, nullptr, 0, 0, 0}, m1{s1.x, s1.y, 0, nullptr, 0, 0, 0},
        m2{s2.x, s2.y, 0, nullptr, 0, 0, 0};
    for (int form = 0; form < 2; ++form) {
        glClear(GL_COLOR_BUFFER_BIT);
        glBegin(GL_TRIANGLES);
        if (form == 0)
            VIEWSmoothTriangle(&s0, &up, &s1, &down, &s2, &up);
        else
            smooth(&m0, &up, &m1, &down, &m2, &up);
        glEnd();
        EXPECT_GT(brightness(pixel(4, 3)), 3 * 200) << form;
        EXPECT_LT(brightness(pixel(58, 3)), 3 * 40) << form;
        EXPECT_GT(brightness(pixel(3, 58)), 3 * 200) << form;
    }
    glDisable(GL_LIGHTING);
}

TEST_F(DrawingTarget, SolidBoxFillsItsFacesInOpenGLWhateverTheSwitch)
{
    VIEWSetHostTarget(kSomeViewport, &kLogCalls);
    VIEWUseHostViewport();
    const Box box{{10, 10, 10, 50, 50, 50}};
    glNormal3f(0, 1, 0);
    VIEWDrawSolidBox(0, 255, 0, &box);
    EXPECT_TRUE(hostLog.empty());
    for (const auto& [x, y] : {std::pair{12, 12}, std::pair{30, 30}, std::pair{48, 48}}) EXPECT_EQ(pixel(x, y), kGreen);
    EXPECT_EQ(pixel(8, 30), kBackground);
    EXPECT_EQ(pixel(52, 30), kBackground);
    // Seen along the y axis only the side faces cover it: z becomes the window's rows.
    glClear(GL_COLOR_BUFFER_BIT);
    glRotated(-90, 1, 0, 0);
    VIEWDrawSolidBox(255, 0, 0, &box);
    EXPECT_EQ(pixel(30, 30), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(pixel(30, 55), kBackground);
    EXPECT_EQ(pixel(30, 5), kBackground);
    glLoadIdentity();
    // The faces carry no normals of their own.
    GLfloat normal[3] = {};
    glGetFloatv(GL_CURRENT_NORMAL, normal);
    EXPECT_EQ(normal[1], 1.0f);
}

TEST(ViewHooks, EmptyHooksStayCallable)
{
    VIEWSetColorIndex(3);
    VIEWDrawPolyline(nullptr);
    double points[6] = {0, 0, 0, 1, 1, 1};
    const ElemArray list{points, sizeof(Point3), 2, 2, 2, 5};
    VIEWDrawPolyline(&list);
    EXPECT_EQ(points[3], 1.0);
}

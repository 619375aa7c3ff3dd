// The image windows in the host: the test plug-in's sheet (tests/dialogs/plugin) holds a colour-to-grey pair
// (2001, 2002: 250 x 250) and a raster-to-vector pair (2003: 250 x 250, 2004: 200 x 250). A host session
// drives them and snaps their pictures, which OpenCV reads. The test picture has a red top band and a green
// bottom band, a tenth of its height each, grey between; the window's background is (0, 63, 128).

#include "dialogs/sheet_host.h"
#include "platform/cximage/CxImage.h"

namespace {

using sheet_test::HostRun;

std::string Repeat(const std::string& line, int times)
{
    std::string lines;
    for (int i = 0; i < times; ++i) lines += line;
    return lines;
}

// The points whose colours every picture reports.
const std::vector<int> imageProbes = {125, 80, 125, 125, 125, 170, 10, 10, 124, 117, 124, 130};

// The drawn rectangle, inclusive, and its size.
void ExpectBox(const sheet_test::Picture& picture, std::vector<int> box, int tolerance = 0)
{
    ASSERT_TRUE(picture.drawn) << "nothing drawn";
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(picture.box[k], box[k], tolerance) << "box side " << k;
}

void ExpectSize(const sheet_test::Picture& picture, int width, int height)
{
    ASSERT_TRUE(picture.drawn) << "nothing drawn";
    EXPECT_NEAR(picture.box[2] - picture.box[0] + 1, width, 1);
    EXPECT_NEAR(picture.box[3] - picture.box[1] + 1, height, 1);
}

void ExpectColour(const sheet_test::Picture& picture, int x, int y, std::vector<int> rgb)
{
    const auto found = picture.at.find({x, y});
    ASSERT_NE(found, picture.at.end()) << x << ", " << y;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(found->second[k], rgb[k], 1) << "channel " << k << " at " << x << ", " << y;
}

class ImageWindow : public sheet_test::SheetHost {
protected:
    void SetUp() override
    {
        if (!HaveDisplay()) GTEST_SKIP() << "no X display (run under xvfb-run)";
        SheetHost::SetUp();
    }
};

// One session, since every paint makes a rendering context: the pictures of each step are checked in turn.
TEST_F(ImageWindow, ZoomsPansFitsAndTheDefaultPictureInOneSession)
{
    // An 8-bit picture beside the plug-in: yellow top rows, magenta below. A different one in the folder the host
    // runs in must not be the one shown.
    CxImage beside;
    ASSERT_TRUE(beside.Create(40, 20, 8));
    beside.SetPaletteColor(1, RGBQUAD{0, 255, 255, 0});
    beside.SetPaletteColor(2, RGBQUAD{255, 0, 255, 0});
    for (long y = 0; y < 20; ++y)
        for (long x = 0; x < 40; ++x) beside.SetPixelIndex(x, y, y >= 15 ? 1 : 2);
    ASSERT_TRUE(beside.Save(File("Default.bmp").c_str(), CXIMAGE_FORMAT_BMP));
    const std::string work = File("work");
    std::filesystem::create_directories(work);
    CxImage decoy;
    ASSERT_TRUE(decoy.Create(60, 30, 24));
    for (long y = 0; y < 30; ++y)
        for (long x = 0; x < 60; ++x) decoy.SetPixelColor(x, y, RGBQUAD{255, 255, 255, 0});
    ASSERT_TRUE(decoy.Save((work + "/Default.bmp").c_str(), CXIMAGE_FORMAT_BMP));

    const auto snap = [this](const char* window, const char* png) {
        return std::string("snap ") + window + " \"" + File(std::string(png) + ".png") + "\"\n";
    };
    const std::string script = "TestPickSheet\n" + snap("2002", "default") +
                               // The page's own picture, then a copy in its place.
                               "gllend 2001 80 40\n" + snap("2001", "lent") +
                               "glimage 2001 100 50\nglimage 2002 100 50\n" + snap("2001", "one") +
                               // Ten steps in over the first window of the colour-to-grey pair, one out over the
                               // second.
                               Repeat("wheel 2001 120\n", 10) + snap("2001", "two") + snap("2002", "two partner") +
                               "wheel 2002 -120\n" + snap("2001", "back") + snap("2002", "back partner") +
                               // The raster-to-vector pair: a drag in one window, a move without the button in
                               // the other, one step in.
                               "tab 1\nglimage 2003 100 50\nglimage 2004 60 40\n"
                               "mouse 2003 down 100 100\nmouse 2003 move 120 95\nmouse 2003 move 130 90\n"
                               "mouse 2003 up 130 90\nmouse 2004 move 10 10\n" +
                               snap("2003", "dragged") + snap("2004", "dragged partner") + "wheel 2003 120\n" +
                               snap("2003", "stepped") + snap("2004", "stepped partner") +
                               // Fits, then steps out past the lowest zoom.
                               "glimage 2003 400 200\nglimage 2004 400 200\nglfit 2003\nglfit 2004\n" +
                               snap("2003", "fit wide") + snap("2004", "fit narrow") + Repeat("wheel 2004 -120\n", 6) +
                               snap("2003", "lowest") + snap("2004", "lowest partner") +
                               "glimage 2004 0 0\nglfit 2004\n" + snap("2004", "empty") + "close\n";
    const HostRun run = Host(script, "", work);
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    // Every snap read by one start of Python, each with the same probes.
    std::vector<std::pair<std::string, std::vector<int>>> snaps;
    for (const char* png :
         {"default", "lent", "one", "two", "two partner", "back", "back partner", "dragged", "dragged partner",
          "stepped", "stepped partner", "fit wide", "fit narrow", "lowest", "lowest partner", "empty"})
        snaps.emplace_back(std::string(png) + ".png", imageProbes);
    const std::map<std::string, sheet_test::Picture> read = ReadAll(snaps);
    std::map<std::string, sheet_test::Picture> pictures;
    for (const auto& [file, picture] : read) {
        const std::string png = file.substr(0, file.size() - 4);
        ASSERT_TRUE(picture.read) << png;
        pictures[png] = picture;
    }

    {
        SCOPED_TRACE("centred at its zoom, the right way up, over the background");
        for (const char* name : {"one", "two", "two partner"}) {
            SCOPED_TRACE(name);
            const sheet_test::Picture& picture = pictures[name];
            EXPECT_EQ(picture.width, 250);
            EXPECT_EQ(picture.height, 250);
            EXPECT_EQ(std::vector<int>(picture.background, picture.background + 3), (std::vector<int>{0, 63, 128}));
            EXPECT_EQ(picture.holes, 0);
        }
        // Zoom 1: 100 x 50 pixels in the middle.
        ExpectBox(pictures["one"], {75, 100, 174, 149});
        // Ten steps later, zoom 2 in both windows of the pair: x 25-224, rows 75-174, the red band on top.
        for (const char* name : {"two", "two partner"}) {
            SCOPED_TRACE(name);
            const sheet_test::Picture& zoomed = pictures[name];
            ExpectBox(zoomed, {25, 75, 224, 174});
            ExpectColour(zoomed, 125, 80, {255, 0, 0});
            ExpectColour(zoomed, 125, 125, {128, 128, 128});
            ExpectColour(zoomed, 125, 170, {0, 255, 0});
            ExpectColour(zoomed, 10, 10, {0, 63, 128});
        }
    }
    {
        SCOPED_TRACE("a wheel step over either window zooms both windows of the page by a tenth");
        // Colour-to-grey: the step over the second window took both from 2 to 1.9.
        ExpectSize(pictures["back"], 190, 95);
        ExpectSize(pictures["back partner"], 190, 95);
        // Raster-to-vector: the page zoomed both from 1 to 1.1, each picture in its own size.
        ExpectSize(pictures["stepped"], 110, 55);
        ExpectSize(pictures["stepped partner"], 66, 44);
        // Out from the fitted 0.625 by six steps, the last of which would go below a tenth: a tenth, in both.
        ExpectBox(pictures["lowest"], {105, 115, 144, 134}, 1);
        ExpectBox(pictures["lowest partner"], {80, 115, 119, 134}, 1);
    }
    {
        SCOPED_TRACE("a drag moves both windows of the pair alike");
        // 30 pixels right and 10 up in both windows; the move without the button down moved nothing.
        ExpectBox(pictures["dragged"], {105, 90, 204, 139});
        ExpectBox(pictures["dragged partner"], {100, 95, 159, 134});
    }
    {
        SCOPED_TRACE("fitting uses the window's height only and resets the pan");
        // 400 x 200 into windows 250 high: zoom 0.625, 250 x 125, centred again after the drag, in the 250-wide
        // window and cut at the sides of the 200-wide one.
        for (const char* name : {"fit wide", "fit narrow"}) {
            SCOPED_TRACE(name);
            const sheet_test::Picture& fitted = pictures[name];
            ASSERT_TRUE(fitted.drawn);
            EXPECT_NEAR(fitted.box[3] - fitted.box[1] + 1, 125, 1);
            EXPECT_NEAR((fitted.box[1] + fitted.box[3]) / 2.0, 124.5, 1.0);
            EXPECT_EQ(fitted.box[0], 0);
            EXPECT_EQ(fitted.box[2], fitted.width - 1);
        }
        EXPECT_EQ(pictures["fit wide"].width, 250);
        EXPECT_EQ(pictures["fit narrow"].width, 200);
        // An empty picture fits to nothing: only the background shows.
        EXPECT_FALSE(pictures["empty"].drawn);
    }
    {
        SCOPED_TRACE("the default picture comes from the plug-in's folder, whatever its depth");
        const sheet_test::Picture& shown = pictures["default"];
        ExpectBox(shown, {105, 115, 144, 134});
        EXPECT_EQ(shown.holes, 0);
        ExpectColour(shown, 124, 117, {255, 255, 0});
        ExpectColour(shown, 124, 130, {255, 0, 255});
    }
    {
        SCOPED_TRACE("a lent picture shows and stays the page's");
        // 80 x 40 at zoom 1; the window later showed a copy in its place and the page freed its own at the end.
        ExpectBox(pictures["lent"], {85, 105, 164, 144});
        ExpectColour(pictures["lent"], 125, 125, {128, 128, 128});
    }
}

class ImageWindowHeadless : public sheet_test::SheetHost {};

TEST_F(ImageWindowHeadless, WithoutADisplayEachWindowSaysItHasNoPixelFormat)
{
    const HostRun run = Host("TestPickSheet\nEcho opened\ntab 1\nclose\n", "-u DISPLAY");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    const std::size_t opened = run.Find("opened\n");
    ASSERT_NE(opened, std::string::npos);
    const auto count = [&run](std::size_t from, std::size_t to) {
        int found = 0;
        for (std::size_t at = run.Find("message: ChoosePixelFormat Failed", from); at < to;
             at = run.Find("message: ChoosePixelFormat Failed", at + 1))
            ++found;
        return found;
    };
    // Two windows on the first page, two more when the second is first shown; none could set a format.
    EXPECT_EQ(count(0, opened), 2);
    EXPECT_EQ(count(opened, std::string::npos), 2);
    EXPECT_EQ(run.Find("SetPixelFormat Failed"), std::string::npos);
}

} // namespace

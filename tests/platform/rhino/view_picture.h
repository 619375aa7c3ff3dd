#pragma once
// Pictures of the host's views for tests: a view captured to PNG and read
// back by an independent reader (Pillow), and the screen position of a
// world point.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/rhino/rhino_test_support.h"

namespace rhino_test {

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

inline Rgb FromColor(ON_Color c) { return {c.Red(), c.Green(), c.Blue()}; }

// A picture read back from a PNG with Pillow: rows from the top.
struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;

    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    // The pixel at (x, y). A point outside the picture is the test's fault, not the view's: it fails the test
    // and reads as kOutside, a colour no pixel has, in place of memory beyond the picture.
    Rgb At(int x, int y) const
    {
        if (!Inside(x, y) || rgb.size() < 3u * width * height) {
            ADD_FAILURE() << "pixel (" << x << ", " << y << ") outside the " << width << " x " << height
                          << " picture";
            return kOutside;
        }
        const unsigned char* p = &rgb[3 * (static_cast<std::size_t>(y) * width + x)];
        return {p[0], p[1], p[2]};
    }
    static constexpr Rgb kOutside{-1, -1, -1};
    // True when a pixel of the colour lies within one pixel of the screen point.
    bool Near(const ON_3dPoint& screen, const Rgb& colour) const
    {
        const int cx = static_cast<int>(std::floor(screen.x)), cy = static_cast<int>(std::floor(screen.y));
        for (int y = cy - 1; y <= cy + 1; ++y)
            for (int x = cx - 1; x <= cx + 1; ++x)
                if (Inside(x, y) && At(x, y) == colour) return true;
        return false;
    }
    // The mean position of the pixels of the colour, and their count.
    int Centroid(const Rgb& colour, double& mx, double& my) const
    {
        int count = 0;
        mx = my = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (At(x, y) == colour) {
                    mx += x + 0.5;
                    my += y + 0.5;
                    ++count;
                }
        if (count) {
            mx /= count;
            my /= count;
        }
        return count;
    }
};

// A file name in the test folder, named by process too: ctest runs each test in a process of its own, several at
// once.
inline std::string TempPicture(const std::string& name)
{
    return ::testing::TempDir() + "kestrova_view_" + std::to_string(getpid()) + "_" + name + ".png";
}

// Reads a PNG back with Pillow and removes it.
inline ::testing::AssertionResult ReadPicture(const std::string& png, Picture& picture)
{
    const std::string raw = png + ".rgb";
    const std::string command =
        "/usr/bin/python3 " KESTROVA_TEST_TOOLS "/picture_reference.py read " + png + " " + raw + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return ::testing::AssertionFailure() << "cannot run the PNG reader";
    char line[256] = {0};
    std::string output;
    while (std::fgets(line, sizeof line, pipe)) output += line;
    if (pclose(pipe) != 0) return ::testing::AssertionFailure() << "PNG reader failed: " << output;
    std::istringstream sizes(output);
    sizes >> picture.width >> picture.height;
    std::ifstream in(raw, std::ios::binary);
    picture.rgb.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::remove(png.c_str());
    std::remove(raw.c_str());
    if (picture.rgb.size() != 3u * picture.width * picture.height)
        return ::testing::AssertionFailure() << "picture bytes do not match its size: " << output;
    return ::testing::AssertionSuccess();
}

// Captures the view and reads the PNG back with Pillow.
inline ::testing::AssertionResult CaptureAndRead(CRhinoView& view, Picture& picture)
{
    const std::string png = TempPicture(std::to_string(view.RuntimeSerialNumber()));
    ON_wString reason;
    if (!view.Capture(std::wstring(png.begin(), png.end()).c_str(), &reason))
        return ::testing::AssertionFailure() << "capture failed: " << rhino_test::narrow(reason.Array());
    return ReadPicture(png, picture);
}

// The view's own world-to-screen transform (screen pixels, rows from the top).
inline ON_Xform ScreenXform(const CRhinoView& view)
{
    ON_Xform xform;
    EXPECT_TRUE(view.Viewport().VP().GetXform(ON::world_cs, ON::screen_cs, xform));
    return xform;
}

inline ON_3dPoint ToScreen(const CRhinoView& view, const ON_3dPoint& world) { return ScreenXform(view) * world; }

} // namespace rhino_test

/*
 * Checks the conversions between byte colours, real-valued colours and packed COLORREF values, and
 * the two index tables, mostly by running rows of inputs against expected channels. The rows
 * concentrate on the edges: wraparound to 16 bits, clamping, NaN, truncation and indexes outside a
 * table.
 */
#include "kernel/foundation/colour.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

void expectRGB(const ColorRGB& c, int r, int g, int b)
{
    EXPECT_EQ(c.red, r);
    EXPECT_EQ(c.green, g);
    EXPECT_EQ(c.blue, b);
}

TEST(Colours, SetRGBClampsSixteenBitChannelsGivenApartOrAsATriple)
{
    struct Row {
        int r, g, b;
        int er, eg, eb;
    };
    // Channels are cut to 16 bits first and clamped to 255 second: 65543 wraps to 7 and stays 7,
    // while 300 fits in 16 bits and becomes 255.
    const Row rows[] = {
        {300, -1, 128, 255, 255, 128}, // -1 taken as 65535
        {0, 255, 256, 0, 255, 255},
        {65536 + 7, 65535, 12, 7, 255, 12}, // only the low 16 bits count
    };
    for (const Row& r : rows) {
        ColorRGB c{};
        CLRSetRGB(r.r, r.g, r.b, &c);
        expectRGB(c, r.er, r.eg, r.eb);
        // Starts at 1 so that an expected 0 shows the channel was really written.
        ColorRGB t{1, 1, 1};
        CLRSetRGBFromTriple({uint16_t(r.r), uint16_t(r.g), uint16_t(r.b)}, &t);
        expectRGB(t, r.er, r.eg, r.eb);
    }
}

TEST(Colours, SetRGBAClampsToUnitRange)
{
    ColorRGBA c{};
    CLRSetRGBA(1.5, -0.2, 0.5, 1.0, &c);
    EXPECT_EQ(c.red, 1.0);
    EXPECT_EQ(c.green, 0.0);
    EXPECT_EQ(c.blue, 0.5);
    EXPECT_EQ(c.alpha, 1.0);
    // NaN ends at the upper bound here, unlike in CLRRGBAToRGB, where the test below expects 0 for
    // it.
    CLRSetRGBA(NAN, 0.25, -INFINITY, INFINITY, &c);
    EXPECT_EQ(c.red, 1.0);
    EXPECT_EQ(c.green, 0.25);
    EXPECT_EQ(c.blue, 0.0);
    EXPECT_EQ(c.alpha, 1.0);
}

TEST(Colours, IntegerAndRealChannels)
{
    const ColorRGB in{255, 0, 51};
    ColorRGBA real{};
    CLRRGBToRGBA(&in, &real);
    EXPECT_EQ(real.red, 1.0);
    EXPECT_EQ(real.green, 0.0);
    EXPECT_DOUBLE_EQ(real.blue, 0.2);
    EXPECT_EQ(real.alpha, 1.0);

    struct Row {
        ColorRGBA in;
        int r, g, b;
    };
    // Scaling is by 255 without rounding: 0.999 gives 254.745 and so 254, and 0.5 gives 127.5 and
    // so 127. Alpha has no effect on the result.
    const Row rows[] = {
        {{0.999, 0.5, 0, 0.3}, 254, 127, 0}, // truncated toward zero
        {{1, 1, 1, 1}, 255, 255, 255},
        {{1.5, -0.5, NAN, 1}, 255, 0, 0}, // out of range held to 0..255
    };
    for (const Row& r : rows) {
        ColorRGB c{};
        CLRRGBAToRGB(&r.in, &c);
        expectRGB(c, r.r, r.g, r.b);
    }
}

TEST(Colours, ColorRefRoundTrip)
{
    ColorRGB c{};
    // Red sits in the lowest byte and blue in the third, so 0x00332211 reads as red 0x11, green
    // 0x22, blue 0x33.
    CLRFromColorRef(&c, 0x00332211);
    expectRGB(c, 0x11, 0x22, 0x33);
    EXPECT_EQ(CLRToColorRef(c), 0x00332211u);
    CLRFromColorRef(&c, 0xFF00FF80); // the top byte is not a channel
    expectRGB(c, 0x80, 0xFF, 0x00);
    EXPECT_EQ(CLRToColorRef(c), 0x0000FF80u);
}

TEST(Colours, PrimaryTable)
{
    struct Row {
        int index, r, g, b;
    };
    const Row rows[] = {
        {0, 255, 0, 0},   {1, 0, 0, 255},   {2, 0, 255, 0},     {3, 0, 255, 255},    {4, 255, 0, 0},
        {5, 255, 0, 255}, {6, 255, 255, 0}, {7, 255, 255, 255}, {-1, 255, 255, 255},
    };
    // The call also returns the pointer it was given, so it can be used inside an expression.
    // Index -1 gives white rather than an error.
    for (const Row& r : rows) {
        ColorRGB c{};
        EXPECT_EQ(CLRIndexColor(&c, r.index), &c);
        expectRGB(c, r.r, r.g, r.b);
    }
}

TEST(Colours, Palette)
{
    struct Row {
        int index;
        COLORREF colour;
    };
    // Values are in COLORREF order, so 0x0000FF at index 8 is red. Indexes 47, -1 and 1000 all
    // give white, so a caller cannot tell a bad index from a white entry by the result.
    const Row rows[] = {
        {0, 0x8080FF},  {7, 0xFF80FF},  {8, 0x0000FF},  {23, 0x8000FF}, {29, 0xA00000}, {38, 0x400040},
        {40, 0x000000}, {45, 0xC0C0C0}, {46, 0x400040}, {47, 0xFFFFFF}, {-1, 0xFFFFFF}, {1000, 0xFFFFFF},
    };
    for (const Row& r : rows) EXPECT_EQ(CLRPaletteColor(r.index), r.colour) << "index " << r.index;
}

} // namespace

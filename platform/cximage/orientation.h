#pragma once
// How a picture is stored against how it is shown. A camera saves its pixels
// as the sensor read them and records in the JPEG's EXIF block (tag 0x0112)
// which of eight orientations shows them upright: 1 as stored, 2 mirrored
// left to right, 3 turned half round, 4 mirrored top to bottom, 5 mirrored
// along the top-left to bottom-right diagonal, 6 turned a quarter clockwise,
// 7 mirrored along the other diagonal, 8 turned a quarter anticlockwise.
// Orientations 5 to 8 swap the picture's width and height.

#include <cstddef>
#include <cstdint>

#include "platform/cximage/CxImage.h"

namespace cximage {

// The orientation an APP1 marker's bytes (from "Exif\0\0" on) give; 1 for any other marker, a block without the
// tag, a value outside 1 to 8, or a block cut short. Reads nothing past `size`.
int ExifOrientation(const BYTE* data, size_t size);

// True when the orientation swaps width and height (5 to 8).
bool OrientationSwapsSides(int orientation);

// Where the pixels of one stored row go in the shown picture: the first pixel's bytes at `first`, each next
// pixel `step` bytes on (a step across a row or down a column of the bits).
struct PixelRun {
    BYTE* first;
    ptrdiff_t step;
};

// The run of stored row `row` (0: the top row as stored) of a picture stored `storedWidth` x `storedHeight`, in
// `shown`, the picture already made at the shown size with `bytesPerPixel` bytes a pixel.
PixelRun ShownRunOfStoredRow(CxImage& shown, int orientation, DWORD storedWidth, DWORD storedHeight, DWORD row,
                             int bytesPerPixel);

} // namespace cximage

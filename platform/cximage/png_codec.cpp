// PNG files through libpng: 8-bit RGB rows, top row first, and a pHYs chunk
// when the picture has a resolution. libpng reports errors by a long jump;
// the function that sets the jump point holds no object with a destructor.

#include <png.h>

#include <csetjmp>

#include "platform/cximage/codecs.h"

namespace cximage {

namespace {

// Everything one encode needs, owned by the caller.
struct PngJob {
    const CxImage* image = nullptr;
    std::vector<BYTE>* out = nullptr;
    std::vector<BYTE> row; // one RGB row
    bool outOfMemory = false;
};

void WriteBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
    try {
        job->out->insert(job->out->end(), data, data + length);
    } catch (const std::bad_alloc&) {
        job->outOfMemory = true;
        png_error(png, "out of memory");
    }
}

void Flush(png_structp) {}

// Fills the job's row with picture row y as red, green, blue.
void FillRow(PngJob* job, DWORD y)
{
    const CxImage& image = *job->image;
    BYTE* to = job->row.data();
    if (image.GetBpp() == 24) {
        const BYTE* from = image.GetBits(y);
        for (DWORD x = 0; x < image.GetWidth(); ++x, to += 3, from += 3) {
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
        }
        return;
    }
    for (DWORD x = 0; x < image.GetWidth(); ++x, to += 3) {
        const RGBQUAD c = image.GetPixelColor(static_cast<long>(x), static_cast<long>(y));
        to[0] = c.rgbRed;
        to[1] = c.rgbGreen;
        to[2] = c.rgbBlue;
    }
}

// Runs libpng over the job; false on any libpng error. No object with a destructor lives here.
bool RunEncoder(PngJob* job)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    const CxImage& image = *job->image;
    png_set_write_fn(png, job, WriteBytes, Flush);
    // One row filter and zlib's fastest level: a large picture (a relief's hillshade of millions of pixels) is saved
    // several times faster than with every filter tried on every row at the default level, for files somewhat
    // larger.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, image.GetWidth(), image.GetHeight(), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (image.GetXDPI() > 0 && image.GetYDPI() > 0)
        png_set_pHYs(png, info, static_cast<png_uint_32>(PixelsPerMetre(image.GetXDPI())),
                     static_cast<png_uint_32>(PixelsPerMetre(image.GetYDPI())), PNG_RESOLUTION_METER);
    png_write_info(png, info);
    for (DWORD r = 0; r < image.GetHeight(); ++r) {
        // PNG rows run from the top; the picture keeps them from the bottom.
        FillRow(job, image.GetHeight() - 1 - r);
        png_write_row(png, job->row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

bool EncodePng(const CxImage& image, std::vector<BYTE>& out, std::string& error)
{
    if (!image.IsValid()) {
        error = "the picture is empty";
        return false;
    }
    PngJob job;
    job.image = &image;
    job.out = &out;
    out.clear();
    try {
        job.row.resize(size_t(image.GetWidth()) * 3);
    } catch (const std::bad_alloc&) {
        error = "out of memory";
        return false;
    }
    if (!RunEncoder(&job)) {
        error = job.outOfMemory ? "out of memory" : "cannot encode the picture as PNG";
        return false;
    }
    return true;
}

} // namespace cximage

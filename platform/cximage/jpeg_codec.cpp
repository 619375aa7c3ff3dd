// JPEG streams through libjpeg-turbo. libjpeg reports a fatal error by a long
// jump back to the decoder; the function that sets the jump point holds no
// object with a destructor, and everything libjpeg touches lives in a job
// record that the caller owns, so the jump never skips a destructor.
//
// What a stream may cost. libjpeg given a cut stream would make up the rest
// (an end marker, then zero coefficients for every block still to come) and
// decode a declared 16384 x 16384 picture from a few hundred bytes: here the
// first read past the end stops the decode. A file read in several scans
// keeps coefficient buffers for the whole picture, checked against
// CXIMAGE_JPEG_MAX_COEFFICIENT_BYTES before libjpeg makes them, and libjpeg's
// memory is bounded besides. A file of one Huffman-coded scan holds every
// block of every component, each at least two bits (a DC code and an end of
// block code of one bit each), so its size bounds the picture it can describe.
//
// The picture comes out as it is meant to be shown: the EXIF orientation a
// camera records is applied while the rows are placed, and CMYK and YCCK
// pictures (print work, some scanners) are turned into RGB. An Adobe marker
// means the CMYK samples are stored inverted (255 no ink), as Adobe's
// programs write them; without it they are plain (0 no ink).

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

#include "platform/cximage/codecs.h"
#include "platform/cximage/orientation.h"

namespace cximage {

namespace {

// Bytes of coefficients per 8 x 8 block in libjpeg's buffers.
constexpr uint64_t kBlockBytes = sizeof(JBLOCK);
// Blocks a byte of a Huffman-coded scan can hold at most: each takes two bits or more.
constexpr uint64_t kBlocksPerByte = 4;
// libjpeg's memory besides the coefficient buffers: rows of samples for the widest picture, tables.
constexpr uint64_t kRowBufferBytes = uint64_t(64) << 20;
// An APP1 marker is at most 65533 bytes; libjpeg keeps the first whole for the EXIF orientation.
constexpr unsigned int kExifMarkerBytes = 0xFFFF;

// libjpeg's source of bytes: runs taken from the reader.
struct JpegSource {
    jpeg_source_mgr pub; // first, so that libjpeg's pointer is ours
    ByteReader* reader;
    bool ended; // the bytes ran out before the end marker: the decode stops there
};

struct JpegErrors {
    jpeg_error_mgr pub; // first, as above
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Everything one decode needs, owned by the caller.
struct JpegJob {
    jpeg_decompress_struct cinfo{};
    JpegErrors errors{};
    JpegSource source{};
    CxImage* out = nullptr;
    std::string* error = nullptr;
    bool headerRead = false;       // past jpeg_read_header: a cut stream is cut in its data
    int orientation = 1;           // EXIF orientation, 1 to 8
    bool cmyk = false;             // libjpeg hands out CMYK samples, turned into blue, green, red here
    bool invertedCmyk = false;     // the samples are Adobe's inverted ones
    std::vector<JSAMPLE> scanline; // a row as libjpeg hands it out, where it is not read straight into the picture
    std::vector<BYTE> converted;   // a CMYK row as blue, green, red
};

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

boolean FillInput(j_decompress_ptr cinfo)
{
    auto* source = reinterpret_cast<JpegSource*>(cinfo->src);
    size_t length = 0;
    const BYTE* run = source->reader->NextRun(&length);
    if (run == nullptr) {
        // libjpeg would carry on with a made-up end marker and zeros for the rest of the picture.
        source->ended = true;
        ERREXIT(cinfo, JERR_INPUT_EOF);
    }
    source->pub.next_input_byte = run;
    source->pub.bytes_in_buffer = length;
    return TRUE;
}

void SkipInput(j_decompress_ptr cinfo, long count)
{
    auto* source = reinterpret_cast<JpegSource*>(cinfo->src);
    if (count <= 0) return;
    while (static_cast<size_t>(count) > source->pub.bytes_in_buffer) {
        count -= static_cast<long>(source->pub.bytes_in_buffer);
        FillInput(cinfo);
    }
    source->pub.next_input_byte += count;
    source->pub.bytes_in_buffer -= static_cast<size_t>(count);
}

void ErrorExit(j_common_ptr cinfo)
{
    auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
    errors->pub.format_message(cinfo, errors->message);
    std::longjmp(errors->jump, 1);
}

// Warnings (corrupt data that libjpeg works around) are not printed; a cut stream stops at the source.
void EmitMessage(j_common_ptr, int) {}

// The orientation of the first EXIF block among the markers libjpeg kept (an APP1 marker may hold other data,
// such as XMP); 1 without one.
int ExifOrientationOf(const jpeg_decompress_struct& cinfo)
{
    for (jpeg_saved_marker_ptr marker = cinfo.marker_list; marker; marker = marker->next)
        if (marker->marker == JPEG_APP0 + 1 && marker->data_length >= 6 &&
            std::memcmp(marker->data, "Exif\0\0", 6) == 0)
            return ExifOrientation(marker->data, marker->data_length);
    return 1;
}

// Checks the header and makes the picture the stream will fill; false with the reason otherwise.
bool Prepare(JpegJob* job)
{
    jpeg_decompress_struct& cinfo = job->cinfo;
    if (!CheckDeclaredSize(cinfo.image_width, cinfo.image_height, "JPEG", *job->error)) return false;
    // Blocks of all components, and the coefficient buffers a file read in several scans needs for them (each
    // component's rows and columns of blocks rounded up to whole sampling units, as libjpeg keeps them).
    uint64_t blocks = 0, buffered = 0;
    for (int c = 0; c < cinfo.num_components; ++c) {
        const jpeg_component_info& component = cinfo.comp_info[c];
        const uint64_t wide = component.width_in_blocks, high = component.height_in_blocks;
        const uint64_t h = component.h_samp_factor > 0 ? uint64_t(component.h_samp_factor) : 1;
        const uint64_t v = component.v_samp_factor > 0 ? uint64_t(component.v_samp_factor) : 1;
        blocks += wide * high;
        buffered += (wide + h - 1) / h * h * ((high + v - 1) / v * v) * kBlockBytes;
    }
    if (jpeg_has_multiple_scans(&cinfo)) {
        if (buffered > CXIMAGE_JPEG_MAX_COEFFICIENT_BYTES) {
            const uint64_t megabytes = (buffered + (uint64_t(1) << 20) - 1) >> 20;
            *job->error = "JPEG read in several scans (progressive) needs " + std::to_string(megabytes) +
                          " MB of coefficient buffers, past the limit of " +
                          std::to_string(CXIMAGE_JPEG_MAX_COEFFICIENT_BYTES >> 20) + " MB";
            return false;
        }
    } else if (!cinfo.arith_code) {
        const uint64_t available = job->source.reader->Remaining() + job->source.pub.bytes_in_buffer;
        const uint64_t needed = (blocks + kBlocksPerByte - 1) / kBlocksPerByte;
        if (needed > available) {
            *job->error = "truncated JPEG data: a " + std::to_string(cinfo.image_width) + " x " +
                          std::to_string(cinfo.image_height) + " picture needs " + std::to_string(needed) +
                          " bytes or more, " + std::to_string(available) + " remain";
            return false;
        }
    }
    DWORD bpp = 24;
    switch (cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE:
        cinfo.out_color_space = JCS_GRAYSCALE;
        bpp = 8;
        break;
    case JCS_YCbCr:
    case JCS_RGB: cinfo.out_color_space = JCS_EXT_BGR; break;
    case JCS_CMYK:
    case JCS_YCCK:
        // libjpeg turns YCCK back into the CMYK samples it was made from.
        cinfo.out_color_space = JCS_CMYK;
        job->cmyk = true;
        job->invertedCmyk = cinfo.saw_Adobe_marker;
        break;
    default: *job->error = "unknown JPEG colour space"; return false;
    }
    job->orientation = ExifOrientationOf(cinfo);
    const bool swapped = OrientationSwapsSides(job->orientation);
    const DWORD shownWidth = swapped ? cinfo.image_height : cinfo.image_width;
    const DWORD shownHeight = swapped ? cinfo.image_width : cinfo.image_height;
    if (!job->out->Create(shownWidth, shownHeight, bpp, CXIMAGE_FORMAT_JPG)) {
        *job->error = job->out->GetLastError();
        return false;
    }
    if (job->cmyk || job->orientation != 1) {
        // No exception may leave here: libjpeg's memory is freed only on the paths that return.
        try {
            job->scanline.resize(size_t(cinfo.image_width) * (job->cmyk ? 4 : bpp / 8));
            if (job->cmyk) job->converted.resize(size_t(cinfo.image_width) * 3);
        } catch (const std::bad_alloc&) {
            *job->error = "out of memory";
            return false;
        }
    }
    long xDpi = 0, yDpi = 0;
    if (cinfo.saw_JFIF_marker && cinfo.density_unit == 1) {
        xDpi = cinfo.X_density;
        yDpi = cinfo.Y_density;
    } else if (cinfo.saw_JFIF_marker && cinfo.density_unit == 2) {
        // Dots per centimetre.
        xDpi = (long(cinfo.X_density) * 254 + 50) / 100;
        yDpi = (long(cinfo.Y_density) * 254 + 50) / 100;
    }
    job->out->SetXDPI(swapped ? yDpi : xDpi);
    job->out->SetYDPI(swapped ? xDpi : yDpi);
    return true;
}

// One colour of a CMYK pixel: what is left of the light after the colour's ink and the black ink, from samples
// that count light left (255 - ink): light x black light / 255, rounded.
BYTE LightLeft(unsigned int colourLight, unsigned int blackLight)
{
    return BYTE((colourLight * blackLight + 127) / 255);
}

// A row of CMYK samples as blue, green, red.
void ConvertCmykRow(const JSAMPLE* cmyk, DWORD width, bool inverted, BYTE* bgr)
{
    for (DWORD x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
        const unsigned int flip = inverted ? 0 : 255;
        const unsigned int black = cmyk[3] ^ flip;
        bgr[0] = LightLeft(cmyk[2] ^ flip, black);
        bgr[1] = LightLeft(cmyk[1] ^ flip, black);
        bgr[2] = LightLeft(cmyk[0] ^ flip, black);
    }
}

// Puts a row of pixels as stored where the orientation shows it.
void PlaceRow(JpegJob* job, const BYTE* pixels, DWORD row, int bytesPerPixel)
{
    const jpeg_decompress_struct& cinfo = job->cinfo;
    const PixelRun run =
        ShownRunOfStoredRow(*job->out, job->orientation, cinfo.image_width, cinfo.image_height, row, bytesPerPixel);
    BYTE* to = run.first;
    for (DWORD x = 0; x < cinfo.image_width; ++x, to += run.step, pixels += bytesPerPixel)
        std::memcpy(to, pixels, size_t(bytesPerPixel));
}

// Reads the next row as stored and puts it where it is shown.
void ReadRow(JpegJob* job)
{
    jpeg_decompress_struct* cinfo = &job->cinfo;
    const DWORD row = cinfo->output_scanline;
    if (job->scanline.empty()) {
        // Upright and not CMYK: straight into the picture, whose rows are kept bottom first.
        JSAMPROW bits = job->out->GetBits(cinfo->output_height - 1 - row);
        jpeg_read_scanlines(cinfo, &bits, 1);
        return;
    }
    JSAMPROW samples = job->scanline.data();
    jpeg_read_scanlines(cinfo, &samples, 1);
    const BYTE* pixels = samples;
    if (job->cmyk) {
        ConvertCmykRow(samples, cinfo->image_width, job->invertedCmyk, job->converted.data());
        pixels = job->converted.data();
    }
    PlaceRow(job, pixels, row, job->out->GetBpp() / 8);
}

// Runs libjpeg over the job; false with the job's error set. No object with a destructor lives here.
bool RunDecoder(JpegJob* job)
{
    jpeg_decompress_struct* cinfo = &job->cinfo;
    cinfo->err = jpeg_std_error(&job->errors.pub);
    job->errors.pub.error_exit = ErrorExit;
    job->errors.pub.emit_message = EmitMessage;
    if (setjmp(job->errors.jump)) {
        if (job->source.ended)
            *job->error = job->headerRead ? "truncated JPEG data" : "truncated JPEG header";
        else
            *job->error = job->errors.message;
        jpeg_destroy_decompress(cinfo);
        return false;
    }
    jpeg_create_decompress(cinfo);
    cinfo->mem->max_memory_to_use = static_cast<long>(CXIMAGE_JPEG_MAX_COEFFICIENT_BYTES + kRowBufferBytes);
    job->source.pub.init_source = InitSource;
    job->source.pub.fill_input_buffer = FillInput;
    job->source.pub.skip_input_data = SkipInput;
    job->source.pub.resync_to_restart = jpeg_resync_to_restart;
    job->source.pub.term_source = TermSource;
    cinfo->src = &job->source.pub;
    jpeg_save_markers(cinfo, JPEG_APP0 + 1, kExifMarkerBytes);
    jpeg_read_header(cinfo, TRUE);
    job->headerRead = true;
    if (!Prepare(job)) {
        jpeg_destroy_decompress(cinfo);
        return false;
    }
    jpeg_start_decompress(cinfo);
    // libjpeg hands rows out top first.
    while (cinfo->output_scanline < cinfo->output_height) ReadRow(job);
    jpeg_finish_decompress(cinfo);
    job->source.reader->GiveBack(job->source.pub.bytes_in_buffer);
    jpeg_destroy_decompress(cinfo);
    return true;
}

} // namespace

bool DecodeJpeg(ByteReader& reader, CxImage& out, std::string& error)
{
    JpegJob job;
    job.source.reader = &reader;
    job.out = &out;
    job.error = &error;
    return RunDecoder(&job);
}

} // namespace cximage

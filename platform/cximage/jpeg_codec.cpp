// JPEG streams through libjpeg-turbo. libjpeg reports a fatal error by a long
// jump back to the decoder; the function that sets the jump point holds no
// object with a destructor, and everything libjpeg touches lives in a job
// record that the caller owns, so the jump never skips a destructor.

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>
#include <jerror.h>

#include "platform/cximage/codecs.h"

namespace cximage {

namespace {

const JOCTET kEndMarker[2] = {0xFF, JPEG_EOI};

// libjpeg's source of bytes: runs taken from the reader.
struct JpegSource {
    jpeg_source_mgr pub; // first, so that libjpeg's pointer is ours
    ByteReader* reader;
    bool ended; // the bytes ran out before the end marker; a made-up marker stands in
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
};

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

boolean FillInput(j_decompress_ptr cinfo)
{
    auto* source = reinterpret_cast<JpegSource*>(cinfo->src);
    size_t length = 0;
    const BYTE* run = source->reader->NextRun(&length);
    if (run == nullptr) {
        source->ended = true;
        WARNMS(cinfo, JWRN_JPEG_EOF);
        source->pub.next_input_byte = kEndMarker;
        source->pub.bytes_in_buffer = sizeof kEndMarker;
    } else {
        source->pub.next_input_byte = run;
        source->pub.bytes_in_buffer = length;
    }
    return TRUE;
}

void SkipInput(j_decompress_ptr cinfo, long count)
{
    auto* source = reinterpret_cast<JpegSource*>(cinfo->src);
    if (count <= 0) return;
    while (static_cast<size_t>(count) > source->pub.bytes_in_buffer) {
        count -= static_cast<long>(source->pub.bytes_in_buffer);
        FillInput(cinfo);
        if (source->ended) return;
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

// Warnings (corrupt data that libjpeg works around) are not printed; a cut stream is seen by the source.
void EmitMessage(j_common_ptr, int) {}

// Checks the header and makes the picture the stream will fill; false with the reason otherwise.
bool Prepare(JpegJob* job)
{
    jpeg_decompress_struct& cinfo = job->cinfo;
    if (!CxImage::FitsLimits(cinfo.image_width, cinfo.image_height)) {
        *job->error = "JPEG size is zero or past the limits";
        return false;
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
    case JCS_YCCK: *job->error = "CMYK JPEG pictures are not supported"; return false;
    default: *job->error = "unknown JPEG colour space"; return false;
    }
    if (!job->out->Create(cinfo.image_width, cinfo.image_height, bpp, CXIMAGE_FORMAT_JPG)) {
        *job->error = job->out->GetLastError();
        return false;
    }
    if (cinfo.saw_JFIF_marker && cinfo.density_unit == 1) {
        job->out->SetXDPI(cinfo.X_density);
        job->out->SetYDPI(cinfo.Y_density);
    } else if (cinfo.saw_JFIF_marker && cinfo.density_unit == 2) {
        // Dots per centimetre.
        job->out->SetXDPI((long(cinfo.X_density) * 254 + 50) / 100);
        job->out->SetYDPI((long(cinfo.Y_density) * 254 + 50) / 100);
    }
    return true;
}

// Runs libjpeg over the job; false with the job's error set. No object with a destructor lives here.
bool RunDecoder(JpegJob* job)
{
    jpeg_decompress_struct* cinfo = &job->cinfo;
    cinfo->err = jpeg_std_error(&job->errors.pub);
    job->errors.pub.error_exit = ErrorExit;
    job->errors.pub.emit_message = EmitMessage;
    if (setjmp(job->errors.jump)) {
        *job->error = job->errors.message;
        jpeg_destroy_decompress(cinfo);
        return false;
    }
    jpeg_create_decompress(cinfo);
    job->source.pub.init_source = InitSource;
    job->source.pub.fill_input_buffer = FillInput;
    job->source.pub.skip_input_data = SkipInput;
    job->source.pub.resync_to_restart = jpeg_resync_to_restart;
    job->source.pub.term_source = TermSource;
    cinfo->src = &job->source.pub;
    jpeg_read_header(cinfo, TRUE);
    if (job->source.ended || !Prepare(job)) {
        if (job->source.ended) *job->error = "truncated JPEG header";
        jpeg_destroy_decompress(cinfo);
        return false;
    }
    jpeg_start_decompress(cinfo);
    const DWORD height = cinfo->output_height;
    while (cinfo->output_scanline < height) {
        // libjpeg hands rows out top first; the picture keeps them bottom first.
        JSAMPROW row = job->out->GetBits(height - 1 - cinfo->output_scanline);
        jpeg_read_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_decompress(cinfo);
    if (!job->source.ended) job->source.reader->GiveBack(job->source.pub.bytes_in_buffer);
    jpeg_destroy_decompress(cinfo);
    if (job->source.ended) {
        *job->error = "truncated JPEG data";
        return false;
    }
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

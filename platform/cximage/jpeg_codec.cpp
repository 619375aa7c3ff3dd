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

#include <csetjmp>
#include <cstdio>
#include <string>

#include <jpeglib.h>
#include <jerror.h>

#include "platform/cximage/codecs.h"

namespace cximage {

namespace {

// Bytes of coefficients per 8 x 8 block in libjpeg's buffers.
constexpr uint64_t kBlockBytes = sizeof(JBLOCK);
// Blocks a byte of a Huffman-coded scan can hold at most: each takes two bits or more.
constexpr uint64_t kBlocksPerByte = 4;
// libjpeg's memory besides the coefficient buffers: rows of samples for the widest picture, tables.
constexpr uint64_t kRowBufferBytes = uint64_t(64) << 20;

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
    bool headerRead = false; // past jpeg_read_header: a cut stream is cut in its data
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
    jpeg_read_header(cinfo, TRUE);
    job->headerRead = true;
    if (!Prepare(job)) {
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

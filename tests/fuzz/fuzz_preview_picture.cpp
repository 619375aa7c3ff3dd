// Fuzz target: the preview reader's scan for a picture embedded in a data
// file. The bytes are written to a file of their own and scanned; whatever
// they hold, the scan ends, closes the file and leaves either no picture or
// one the picture checks accept (an empty one when its stream did not
// decode).
// Seeds: a data file written by tests/tools/preview_picture.py (embed).

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "MFCExtensions/CKDRReadBitmap.h"
#include "picture_checks.h"
#include "project/RasterImage.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    picture_fuzz::LowerPixelLimit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = "/tmp/kestrova_fuzz_preview_" + std::to_string(getpid()) + ".bin";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    CKDRReadBitmap reader(CString(std::wstring(path.begin(), path.end()).c_str()));
    reader.ReadEmbeddedImage();
    picture_fuzz::Check(reader.m_pFile == nullptr);
    if (const CRasterImage* image = reader.GetImage())
        picture_fuzz::CheckOutcome(*image, image->IsValid());
    return 0;
}

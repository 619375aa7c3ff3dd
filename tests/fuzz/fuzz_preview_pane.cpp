// Fuzz target: the file dialog's preview pane given a selected file. The
// first byte chooses the file's name (picture and other extensions, in
// either case), the rest is the file. Whatever the bytes, the pane ends up
// with no picture or a whole one, which its drawing's conversion makes 24
// bits; an empty path then lets the picture go.
// Seeds: the image library's and the embedded-picture seeds, each behind a name byte.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "display/PreviewFileDialog.h"
#include "picture_checks.h"
#include "project/RasterImage.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    picture_fuzz::LowerPixelLimit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const char* const extensions[] = {".bmp", ".BMP", ".gif", ".jpg", ".JPG", ".jpeg", ".txt", ".kdr"};
    if (size == 0) return 0;
    const std::string path = "/tmp/kestrova_fuzz_pane_" + std::to_string(getpid()) + extensions[data[0] % 8];
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return 0;
    std::fwrite(data + 1, 1, size - 1, file);
    std::fclose(file);
    CPreviewOGLChildWnd pane;
    pane.SetPicturePath(CString(std::wstring(path.begin(), path.end()).c_str()));
    if (CRasterImage* picture = pane.GetPicture()) {
        picture_fuzz::CheckOutcome(*picture, true);
        picture_fuzz::Check(picture->GetBpp() == 24 || picture->IncreaseBpp(24));
        picture_fuzz::Check(picture->GetBpp() == 24 && picture->GetBits() != nullptr);
    }
    pane.SetPicturePath(L"");
    picture_fuzz::Check(pane.m_pReader == nullptr && pane.GetPicture() == nullptr);
    std::remove(path.c_str());
    return 0;
}
